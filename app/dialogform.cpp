/*
 * Creates every widget of the tray window in code and parents it to the given dialog, directly or
 * through a layout host, keeping a pointer to each in the Ui::Dialog fields. setupUi builds a
 * fixed 560 by 380 window: a narrow list beside a stacked widget holding a monitor page and a
 * configuration page, then a horizontal rule and a bottom row with the version text and two
 * buttons. All texts are set apart in retranslateUi, which setupUi calls last.
 */
#include "app/dialogform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace Ui {

namespace {

// Each call returns a new spacer, because a layout takes ownership of an item added to it and one
// item cannot sit in two layouts.
QSpacerItem *rowSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

void Dialog::setupUi(QDialog *window)
{
    // A name the caller already set is kept; only an unnamed window is named Dialog.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("Dialog"));
    window->setModal(false);
    // Equal minimum and maximum sizes fix the window at 560 by 380, so the absolute geometries
    // below always fit inside it.
    window->resize(560, 380);
    window->setMinimumSize(560, 380);
    window->setMaximumSize(560, 380);
    window->setContextMenuPolicy(Qt::NoContextMenu);

    verticalLayoutWidget = new QWidget(window);
    verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
    // The host sits at 10,10 with a size of 550 by 370 instead of following a layout on the
    // window, which works only because the window size never changes.
    verticalLayoutWidget->setGeometry(10, 10, 550, 370);
    verticalLayout = new QVBoxLayout(verticalLayoutWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    horizontalLayout_7 = new QHBoxLayout();
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setSpacing(6);
    // Dialog's constructor adds this list's items; their row order decides which page each one
    // selects.
    contentsWidget = new QListWidget(verticalLayoutWidget);
    contentsWidget->setObjectName(QStringLiteral("contentsWidget"));
    horizontalLayout_7->addWidget(contentsWidget);

    pagesWidget = new QStackedWidget(verticalLayoutWidget);
    pagesWidget->setObjectName(QStringLiteral("pagesWidget"));

    // Page 0: the monitor.
    monitorPage = new QWidget();
    // Created without a parent; addWidget on the stacked widget below reparents it, after which
    // the window owns it.
    monitorPage->setObjectName(QStringLiteral("monitorPage"));
    verticalLayoutWidget_2 = new QWidget(monitorPage);
    verticalLayoutWidget_2->setObjectName(QStringLiteral("verticalLayoutWidget_2"));
    // Sized by hand to 416 by 320 because the page itself has no layout to stretch its content.
    verticalLayoutWidget_2->setGeometry(0, 0, 416, 320);
    verticalLayout_2 = new QVBoxLayout(verticalLayoutWidget_2);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(11, 11, 11, 11);
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    label = new QLabel(verticalLayoutWidget_2);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout_2->addWidget(label);
    label_2 = new QLabel(verticalLayoutWidget_2);
    label_2->setObjectName(QStringLiteral("label_2"));
    horizontalLayout_2->addWidget(label_2);
    horizontalSpacer = rowSpacer();
    horizontalLayout_2->addItem(horizontalSpacer);
    verticalLayout_2->addLayout(horizontalLayout_2);
    log = new QTextEdit(verticalLayoutWidget_2);
    log->setObjectName(QStringLiteral("log"));
    verticalLayout_2->addWidget(log);
    // Added first, so this is index 0, the page that setCurrentIndex(0) shows at the end of
    // setupUi.
    pagesWidget->addWidget(monitorPage);

    // Page 1: the configuration, which nothing reads.
    configPage = new QWidget();
    // Reparented by addWidget below as index 1, like the monitor page.
    configPage->setObjectName(QStringLiteral("configPage"));
    verticalLayoutWidget_3 = new QWidget(configPage);
    verticalLayoutWidget_3->setObjectName(QStringLiteral("verticalLayoutWidget_3"));
    verticalLayoutWidget_3->setGeometry(0, 0, 416, 320);
    verticalLayout_3 = new QVBoxLayout(verticalLayoutWidget_3);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(6);
    verticalLayout_3->setContentsMargins(11, 11, 11, 11);
    horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    label_4 = new QLabel(verticalLayoutWidget_3);
    label_4->setObjectName(QStringLiteral("label_4"));
    horizontalLayout_4->addWidget(label_4);
    checkBox = new QCheckBox(verticalLayoutWidget_3);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setChecked(false);
    horizontalLayout_4->addWidget(checkBox);
    horizontalSpacer_2 = rowSpacer();
    horizontalLayout_4->addItem(horizontalSpacer_2);
    verticalLayout_3->addLayout(horizontalLayout_4);
    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    label_3 = new QLabel(verticalLayoutWidget_3);
    label_3->setObjectName(QStringLiteral("label_3"));
    horizontalLayout_3->addWidget(label_3);
    spinBox = new QSpinBox(verticalLayoutWidget_3);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    spinBox->setFixedWidth(80);
    // Accepts 1024 to 65000 and starts at 1977; QSpinBox clamps typed input into that range.
    spinBox->setRange(1024, 65000);
    spinBox->setValue(1977);
    horizontalLayout_3->addWidget(spinBox);
    horizontalSpacer_3 = rowSpacer();
    horizontalLayout_3->addItem(horizontalSpacer_3);
    verticalLayout_3->addLayout(horizontalLayout_3);
    // The expanding vertical spacer pushes both rows to the top of the page.
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_3->addItem(verticalSpacer);
    pagesWidget->addWidget(configPage);

    // The pages take the rest of the row, since Dialog caps the list at 128 pixels wide.
    horizontalLayout_7->addWidget(pagesWidget);
    verticalLayout->addLayout(horizontalLayout_7);

    line = new QFrame(verticalLayoutWidget);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    verticalLayout->addWidget(line);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    label_5 = new QLabel(verticalLayoutWidget);
    label_5->setObjectName(QStringLiteral("label_5"));
    horizontalLayout->addWidget(label_5);
    horizontalSpacer_4 = rowSpacer();
    horizontalLayout->addItem(horizontalSpacer_4);
    acceptButton = new QPushButton(verticalLayoutWidget);
    acceptButton->setObjectName(QStringLiteral("acceptButton"));
    horizontalLayout->addWidget(acceptButton);
    closeButton = new QPushButton(verticalLayoutWidget);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // As the default button, Cerrar is pressed by Enter, and Dialog connects it to close().
    closeButton->setDefault(true);
    horizontalLayout->addWidget(closeButton);
    verticalLayout->addLayout(horizontalLayout);

    retranslateUi(window);
    // Shows the monitor page first, matching the list row 0 that Dialog selects.
    pagesWidget->setCurrentIndex(0);
}

// Every visible text passes through QCoreApplication::translate with context Dialog, so an
// installed translator can replace these Spanish source strings; it writes through pointers that
// setupUi sets and must run after it.
void Dialog::retranslateUi(QDialog *window)
{
    window->setWindowTitle(QCoreApplication::translate("Dialog", "ZELAccelerator"));
    label->setText(QCoreApplication::translate("Dialog", "Estado : "));
    label_2->setText(QCoreApplication::translate("Dialog", "Activo"));
    label_4->setText(QCoreApplication::translate("Dialog", "¿ Esta seguro que desea modificar este parametro ?"));
    checkBox->setText(QCoreApplication::translate("Dialog", "SI"));
    label_3->setText(QCoreApplication::translate("Dialog", "Puerto: "));
    label_5->setText(QCoreApplication::translate("Dialog", "Version: 1.0"));
    acceptButton->setText(QCoreApplication::translate("Dialog", "Aceptar"));
    closeButton->setText(QCoreApplication::translate("Dialog", "Cerrar"));
}

} // namespace Ui
