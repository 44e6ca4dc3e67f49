#pragma once
// The workbench's main window: connection box, table and field lists, page-size and separator
// boxes, the SQL box, the result text area with its page controls, and the status box.
#include "Controls.h"
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    // Creating the window runs its Load event.
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // The one main window, or nullptr when there is none.
    static Form1 *instance();

    // Puts the controls into their state without a connection.
    void resetdata();

    // Paged text view.
    void ShowFieldPage();
    void ShowSqlPage();
    void RefreshPage();
    void UpdatePageButtons();

    // Controls, by their names (also their object names).
    QWidget *client = nullptr;   // the client area
    wb::Frame *Frame1 = nullptr;
    QLabel *Label6 = nullptr;
    wb::ComboBox *Combo2 = nullptr;
    QPushButton *Command1 = nullptr;
    wb::ComboBox *Combo1 = nullptr;
    QLabel *Label1 = nullptr;
    QListWidget *List1 = nullptr;
    QLabel *Label3 = nullptr;
    wb::ComboBox *Combo3 = nullptr;
    QLabel *Label5 = nullptr;
    wb::ComboBox *Combo4 = nullptr;
    QPushButton *Command2 = nullptr;
    wb::TextBox *Text3 = nullptr;
    wb::TextBox *Text2 = nullptr;
    QPushButton *Command6 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *firstpage = nullptr;
    QPushButton *prevpage = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *nextpage = nullptr;
    QPushButton *lastpage = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command4 = nullptr;
    QLineEdit *Text4 = nullptr;

    // Menus and their items.
    QMenu *datamenu = nullptr, *optionmenu = nullptr, *sqlmenu = nullptr, *showmenu = nullptr,
          *othermenu = nullptr, *helpmenu = nullptr;
    QAction *dataaccess = nullptr, *datamssql = nullptr, *dataodbc = nullptr, *datadb2 = nullptr,
            *dataoracle = nullptr, *datamysql = nullptr, *fileexit = nullptr;
    QAction *optiontable = nullptr, *optiondrop = nullptr, *optiondcol = nullptr;
    QAction *sqlselect = nullptr, *sqladd = nullptr, *sqlmodify = nullptr, *sqldel = nullptr,
            *sqlnew = nullptr, *sqldr = nullptr, *sqltabad = nullptr, *sqltabdr = nullptr;
    QAction *showlock = nullptr, *showbg = nullptr, *showfont = nullptr, *showclear = nullptr,
            *showopen = nullptr, *showsave = nullptr;
    QAction *otheraccess = nullptr, *othercom = nullptr, *otherscan = nullptr, *othermd5 = nullptr;
    QAction *helpabout = nullptr, *helphelp = nullptr, *mysite = nullptr, *helpforum = nullptr,
            *helptools = nullptr;

    // Text-area tools and single-file database tools.
    void showlock_Click();
    void showbg_Click();
    void showfont_Click();
    void showclear_Click();
    void showopen_Click();
    void showsave_Click();
    void otheraccess_Click();
    void othercom_Click();

    // The layout rule of the Resize event; public so a test can run it for a given size (twips).
    void applyLayout(int W, int H, int V);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void connectFileTools();
    void Form_Load();
    void Form_Resize();

    void Combo2_Change();
    void Combo2_Enter();
    void Command1_Click();
    void fileexit_Click();
    void Combo1_Click(int index);
    void Command2_Click();
    void Command4_Click();
    void goToPage(qint64 page);
    void renderView(bool manual);

    QString m_lastStatement;   // the statement of the last render, once built
    int m_layoutBorders = -1;  // the window's border width (pixels) the last layout took
    int windowBorders() const;
    void Command5_Click();
    void Command6_Click();
};
