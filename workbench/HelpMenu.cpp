/*
 * Supplies the help and tools menu texts and actions. UsageText builds the usage notes as a list
 * of lines joined with CR LF. The two page functions hand fixed addresses from settings to the
 * shell. ShowNoScanMessage shows a fixed notice that the feature is unavailable.
 */
#include "HelpMenu.h"
#include "Settings.h"
#include "ui/MessageBox.h"
#include "ui/Shell.h"
#include <QStringList>

QString UsageText() {
    const QStringList lines = {
        QString(),
        QString(38, ' ') + "使 用 说 明",
        QString(),
        "如果你懂连接字串的语法可以直接在上面的字串输入框输入点确定或直接回车，等待连接响应信息",
        "如不明白的话,点击 数据库连接 菜单 选择相应的数据库进行连接，在弹出的对话框中输入相应的信息即可建立连接",
        "连接成功后：左边的下接框中会出现该数据库的所有数据表名，下接选中要查询的数据表后会自动列出该表下的所有字段",
        "选择要查询的字段和每页显示的记录数点显示所选字段内容就会在右框中显示查询的内容，如果页数超过一页可点下一页显示",
        "也可跳到相应的页数，要想使用其它命令操作数据库，请在左边的SQL输入框中输入SQL语句，点执行就会运行你的SQL语句",
        "要是你还不会用SQL语言，那么还愣什么，学呀，这就是很好的练习工具",
        "还可将查询的内容另存为文本文件，也可打开文本型文件进行编辑，其它的下一版本再说，多用几次你就会用熟的，不用急！",
        QString(),
        "本程序还提供ACCESS数据库的新建，压缩功能。",
        QString(),
        QString(),
        QString(36, ' ') + "更新时间   2004 - 3 - 5",
    };
    return lines.join("\r\n");
}

void OpenHomePage(QWidget *mainWindow) { ui::openUrl(mainWindow, settings::HomePageUrl); }

void OpenForumPage(QWidget *mainWindow) { ui::openUrl(mainWindow, settings::ForumPageUrl); }

// Uses no icon and a single OK button, so the box only informs.
void ShowNoScanMessage(QWidget *mainWindow) {
    ui::showMessage(mainWindow, "很抱歉，此功能暂无", "抱歉", ui::Icon::None, ui::Buttons::Ok);
}
