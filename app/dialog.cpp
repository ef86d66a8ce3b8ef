/*
 * Builds the tray window. The constructor first starts the local listener, so a second instance
 * exits before any widget or icon exists; only then does it lay out the generated form, fill the
 * page list and wire the tray menu. Selecting a list row shows the stacked page with the same
 * index through changePage. Closing only hides the window while the icon shows, so the program
 * ends through the menu's quit action, which stops the event loop that runTray waits on.
 */
#include "app/dialog.h"

#include "app/dialogform.h"
#include "service/jobcommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QHostAddress>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

#include <cstdlib>

namespace {

// Resource path of the single icon used for both the tray and the window.
const char kTrayImage[] = ":/images/Restart16.png";

} // namespace

Dialog::Dialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Dialog)
    , server(nullptr)
{
    if (!server.listen(QHostAddress(QHostAddress::LocalHost), kServicePort)) {
        // Another instance holds the port: leave silently, before any tray
        // icon exists.
        std::exit(0);
    }
    qDebug() << server.isListening();
    server.setCancelJobs(cancelAllJobs);

    ui->setupUi(this);
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->acceptButton, &QPushButton::clicked, this, &QDialog::close);

    QListWidget *contents = ui->contentsWidget;
    contents->setViewMode(QListView::IconMode);
    contents->setIconSize(QSize(96, 84));
    contents->setMovement(QListView::Static);
    contents->setMaximumWidth(128);
    contents->setSpacing(12);

    auto *monitorItem = new QListWidgetItem(contents);
    monitorItem->setIcon(QIcon(QStringLiteral(":/images/update.png")));
    monitorItem->setText(tr("Monitor"));
    monitorItem->setTextAlignment(Qt::AlignHCenter);
    monitorItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    auto *configItem = new QListWidgetItem(contents);
    configItem->setIcon(QIcon(QStringLiteral(":/images/config.png")));
    configItem->setText(tr("Configuración"));
    configItem->setTextAlignment(Qt::AlignHCenter);
    configItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    connect(contents, &QListWidget::currentItemChanged, this, &Dialog::changePage);
    // Going from no current item to row 0 emits currentItemChanged, so changePage shows the
    // monitor page before the window is ever shown.
    contents->setCurrentRow(0);

    hideAction = new QAction(tr("&Ocultar"), this);
    connect(hideAction, &QAction::triggered, this, &QWidget::hide);
    restoreAction = new QAction(tr("&Mostrar"), this);
    connect(restoreAction, &QAction::triggered, this, &QWidget::showNormal);
    quitAction = new QAction(tr("&Salir"), this);
    connect(quitAction, &QAction::triggered, qApp, &QCoreApplication::quit);
    // Hide and Show start disabled and nothing in this file enables them, so Quit is the only menu
    // entry that acts.
    hideAction->setEnabled(false);
    restoreAction->setEnabled(false);

    trayMenu = new QMenu(this);
    trayMenu->addAction(hideAction);
    trayMenu->addAction(restoreAction);
    trayMenu->addSeparator();
    trayMenu->addAction(quitAction);
    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setContextMenu(trayMenu);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &Dialog::iconActivated);

    const QIcon icon(QString::fromLatin1(kTrayImage));
    trayIcon->setIcon(icon);
    trayIcon->setToolTip(tr("ZEL5BetaAcelerador"));
    setWindowIcon(icon);

    trayIcon->show();
}

Dialog::~Dialog()
{
    delete ui;
}

void Dialog::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the dialog alive, only hidden; with no icon the close goes ahead,
    // and the loop still runs because runTray turned quitOnLastWindowClosed off.
    if (trayIcon->isVisible()) {
        hide();
        event->ignore();
    }
}

void Dialog::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    Q_UNUSED(reason)
}

void Dialog::changePage(QListWidgetItem *current, QListWidgetItem *previous)
{
    // A null current item falls back to the previous one; with both null the shown page stays as
    // it is.
    if (!current)
        current = previous;
    if (!current)
        return;
    // The page index equals the row: row 0 is the monitor and row 1 the configuration, the order
    // in which setupUi added the pages.
    ui->pagesWidget->setCurrentIndex(ui->contentsWidget->row(current));
}
