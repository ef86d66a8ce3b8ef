/*
 * Declares the holder of the tray window's widget pointers: setupUi fills each field with a widget
 * it creates on the given dialog, and retranslateUi then sets their texts. Every field is null
 * until setupUi runs. The Qt types are only forward-declared, so including this header pulls in no
 * widget headers; dialogform.cpp needs them in full.
 */
#pragma once

class QCheckBox;
class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class QStackedWidget;
class QTextEdit;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The widgets of the tray window, built on the window by setupUi(). Every
// widget belongs to the window; this object only holds pointers to them.
class Dialog
{
public:
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout_7 = nullptr;
    // The list whose current row picks the visible page of pagesWidget.
    QListWidget *contentsWidget = nullptr;
    QStackedWidget *pagesWidget = nullptr;
    QWidget *monitorPage = nullptr;
    QWidget *verticalLayoutWidget_2 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QTextEdit *log = nullptr;
    QWidget *configPage = nullptr;
    QWidget *verticalLayoutWidget_3 = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLabel *label_4 = nullptr;
    QCheckBox *checkBox = nullptr;
    QSpacerItem *horizontalSpacer_2 = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *label_3 = nullptr;
    // The port field of the configuration page, range 1024 to 65000.
    QSpinBox *spinBox = nullptr;
    QSpacerItem *horizontalSpacer_3 = nullptr;
    QSpacerItem *verticalSpacer = nullptr;
    QFrame *line = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_5 = nullptr;
    QSpacerItem *horizontalSpacer_4 = nullptr;
    QPushButton *acceptButton = nullptr;
    QPushButton *closeButton = nullptr;

    void setupUi(QDialog *window);
    void retranslateUi(QDialog *window);
};

} // namespace Ui
