#pragma once
// The single-file database dialog: connect, new and compact tabs, with one shared file dialog.
#include "FormBase.h"
#include "ui/SecondaryWindow.h"
#include "ui/FileDialog.h"

class QLabel;
class QLineEdit;
class QFrame;
class QTabWidget;
class QToolButton;

class TForm7 : public ui::SecondaryWindow {
    Q_OBJECT
public:
    TForm7();
    ~TForm7() override;
    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QLineEdit *MaskEdit1, *MaskEdit2, *MaskEdit3;
    QFrame *Panel1, *Panel2, *Panel3;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5,
        *SpeedButton6, *SpeedButton7, *SpeedButton8, *SpeedButton9;
    // The file dialog's settings; its file name stays from one browse to the next.
    ui::FileDialogRequest OpenDialog1;

    void SpeedButton2Click();   // connect
    void SpeedButton1Click();   // browse, connect tab
    void SpeedButton6Click();   // browse, new tab
    void SpeedButton9Click();   // browse, compact tab
    void SpeedButton3Click();   // cancel, every tab
    void SpeedButton5Click();   // create, new tab
    void SpeedButton8Click();   // compact, compact tab

private:
    void browse(QLineEdit *pathBox);
    int m_releaseHook = 0;   // the main window's connection lets go of a file being compacted
};

extern TForm7 *Form7;
