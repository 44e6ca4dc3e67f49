/*
 * Runs a statement typed in the console against the main window's connection. The memo's text,
 * each line ended by CR LF, must be a single statement. Any row in edit in the main grid is posted
 * first, and then the grid is pointed at the query dataset. Text containing select is opened and
 * its record count goes to band 2; other text is executed. An executed statement ends with a
 * success message.
 */
#include "Unit6.h"
#include "Unit1.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/SqlShape.h"
#include "ui/DBGrid.h"
#include "ui/DataSource.h"
#include "ui/ErrorBox.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace assistant;

TForm6 *Form6 = nullptr;

TForm6::TForm6() : SecondaryWindow(MainWindowLock::WhileShown, OnClose::Hide) {
    setUpDialogFrame(this, QStringLiteral("执行SQL语句"), 385, 102, 334, 165);
    setObjectName(QStringLiteral("Form6"));
    auto button = [this](const char *name, const QString &text, int x) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 75, 75, 25);
        b->setAutoDefault(false);
        return b;
    };
    Button1 = button("Button1", QStringLiteral("执行(&O)"), 310);
    Button2 = button("Button2", QStringLiteral("清空(&L)"), 232);
    Button3 = button("Button3", QStringLiteral("取消(&C)"), 155);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(0, 0, 385, 73);
    // Tab moves on to the buttons instead of typing a tab into the statement.
    Memo1->setTabChangesFocus(true);
    QWidget::setTabOrder(Memo1, Button1);
    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, Button3);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    onKeyPress(Memo1, [this](QChar &key) { Memo1KeyPress(key); });
}

QString TForm6::statementText() const {
    const QString plain = Memo1->toPlainText();
    // An empty memo gives empty text, which Button1Click takes as nothing to run.
    if (plain.isEmpty())
        return {};
    // For example, 'a\nb\n' splits into a, b and an empty line; dropping that line gives
    // 'a\r\nb\r\n', while 'a' alone gives 'a\r\n'.
    QStringList lines = plain.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();   // a trailing line break ends the last line; it makes no new one
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}

void TForm6::Button1Click() {
    const QString text = statementText();
    if (text.isEmpty())
        return;
    TForm1 *f = Form1;
    // Several statements are refused as a whole before anything runs, on every kind of database.
    try {
        db::requireSingleStatement(text, f->ADOConnection1->dialect());
    } catch (const db::DbError &e) {
        // The refusal is shown, and nothing is posted or changed in the main window.
        ui::showTextMessage(this, e.description());
        return;
    }
    // A row left in edit in the grid is posted before the grid shows the query.
    if (!f->postPendingEdit())
        return;
    try {
        // From here on the grid shows the query dataset, whether the statement gives rows or not.
        f->DataSource1->setDataSet(f->ADOQuery1);
        f->ADOQuery1->Close();
        f->ADOQuery1->SQL().clear();
        f->ADOQuery1->SQL().append(text);
        bool executed = false;
        // The choice rests on whether the lowered text contains select: such text is opened for
        // rows, and any other text is executed with no rows asked for.
        if (text.toLower().contains(QLatin1String("select"))) {
            try {
                databaseWork([f] { f->ADOQuery1->Open(); });
                f->setCountBand(f->ADOQuery1, QStringLiteral(" 共找到记录：("), QStringLiteral(")"));
            } catch (const db::NoRowSetError &) {
                // It ran (an insert from a select, say) but gave no rows: an executed statement.
                executed = true;
            }
        } else {
            databaseWork([f] { f->ADOQuery1->ExecSQL(); });
            executed = true;
        }
        if (executed) {
            if (f->R1->isEnabled())
                f->R1Click();
            ui::showTextMessage(this, QStringLiteral("执行") + text + QStringLiteral("成功"));
        }
        // Reached after either kind of statement: the main window's search box and button are
        // switched off and its combo box is emptied.
        f->Edit1->setEnabled(false);
        f->ComboBox1->clear();
        f->SpeedButton1->setEnabled(false);
        f->DBGrid1->viewport()->update();
    } catch (const db::DbError &e) {
        // A change refused on a read-only database says why; any other failure keeps the short text.
        ui::showTextMessage(this, e.description() == db::readOnlyMessage() ? e.description()
                                                                            : QStringLiteral("执行错误!"));
    } catch (const std::exception &) {
        ui::showTextMessage(this, QStringLiteral("执行错误!"));
    }
}

void TForm6::Button2Click() { Memo1->clear(); }

void TForm6::Button3Click() { hide(); }

void TForm6::Memo1KeyPress(QChar &key) {
    // Not wrapped in runHandler, because Button1Click catches DbError and std::exception itself
    // and shows them in its own box.
    if (key == QChar('\r'))
        Button1Click();
}
