#pragma once

#include "service/libroserver.h"

#include <QDialog>
#include <QSystemTrayIcon>

class QAction;
class QCloseEvent;
class QListWidgetItem;
class QMenu;

namespace Ui {
class Dialog;
}

// The tray window. It owns the listener, which it starts on 127.0.0.1:1984
// while it is being built, and the tray icon whose menu ends the program.
// The window itself stays hidden; its configuration page has no effect.
class Dialog : public QDialog
{
    Q_OBJECT

public:
    // Ends the process with status 0 when the listener cannot be started
    // (for instance when another instance holds the port).
    explicit Dialog(QWidget *parent = nullptr);
    ~Dialog() override;

    // LibroServer::shutDown for the listener; false when some connection
    // thread has not ended within waitMs (the window must then not be destroyed).
    bool shutDownServer(int waitMs) { return server.shutDown(waitMs); }

protected:
    // Hides the window instead of closing it while the tray icon is visible.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void changePage(QListWidgetItem *current, QListWidgetItem *previous);

private:
    Ui::Dialog *ui;
    QAction *hideAction = nullptr;
    QAction *restoreAction = nullptr;
    QAction *quitAction = nullptr;
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayMenu = nullptr;
    LibroServer server;
};
