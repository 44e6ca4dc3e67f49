/*
 * Builds the about box at fixed twips positions, fills its title and version from the settings,
 * and starts the system-information tool whose location it reads from the registry. The
 * constructor creates every control before calling Load, which writes into them. StartSysInfo asks
 * GetKeyValue for the tool's full path first and for its folder second; any failure, thrown or
 * returned, ends in one message box. keyPressEvent routes Enter and Escape to the buttons.
 */
#include "frmAbout.h"
#include "Settings.h"
#include "ui/Twips.h"
#include "ui/MessageBox.h"
#include "ui/ProgramIcon.h"
#include "ui/Registry.h"
#include "ui/Shell.h"
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <stdexcept>

namespace {

// The fixed description, followed by the home and forum page addresses from the settings.
QString description() {
    return QStringLiteral(
               "本版将数据库连接方式改成了ADO，加入了分页查询功能，直接选择相应的内容就可以显示相关的查询，"
               "减少了手工的输入，当然要想更精确的操作数据库，少不了要多掌握些SQL语言的，"
               "本程序就是给你练习的最佳学习工具。现在可以进行操作的数据库有：ACCESS,MSSQL,DB2,Oracle.    "
               "对于ACCESS数据库可以在本地新建，压缩。对于SQL查询后的结果可以另存为文本文件，"
               "同时也可以把它当成一个记事本来用。  更多功能尚在设想中，欢迎提出你的宝贵意见。") +
           " 欢迎访问本站：" + settings::HomePageUrl + " " + settings::ForumPageUrl +
           " 作者：Kelpwright 电话：见网站";
}

// All separator lines share the object name Line1 and are told apart by their index property. The
// background fill is needed for the palette colour to show.
QFrame *line(QWidget *parent, int index, const QColor &colour) {
    auto *l = new QFrame(parent);
    l->setObjectName("Line1");
    l->setProperty("index", index);
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, colour);
    l->setPalette(pal);
    return l;
}

} // namespace

frmAbout::frmAbout() : SecondaryWindow(MainWindowLock::None, OnClose::Delete) {
    setObjectName("frmAbout");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui::setFixedClientTwips(this, 5730, 4620);

    picIcon = new QLabel(this);
    picIcon->setObjectName("picIcon");
    picIcon->setPixmap(ui::programIcon(QStringLiteral("quillmere")).pixmap(45, 45));
    ui::placeTwips(picIcon, 240, 240, 735, 735);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName("lblTitle");
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    ui::placeTwips(lblTitle, 1080, 360, 3885, 360);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName("lblVersion");
    ui::placeTwips(lblVersion, 1050, 780, 3885, 225);

    lblDescription = new QLabel(description(), this);
    lblDescription->setObjectName("lblDescription");
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // a size smaller than the other labels, so the whole text fits its place
    QFont small = lblDescription->font();
    small.setPointSizeF(7);
    lblDescription->setFont(small);
    ui::placeTwips(lblDescription, 1050, 1125, 3885, 2490);

    // etched separator: grey with white beneath it
    Line1[0] = line(this, 0, QColor(0xFF, 0xFF, 0xFF));
    ui::placeTwips(Line1[0], 120, 3840, 5669 - 120, 15);
    // The white line is moved one pixel down so that it shows below the grey line. The grey line
    // is created after it and drawn over it at the same twips place.
    Line1[0]->move(Line1[0]->x(), Line1[0]->y() + 1);
    Line1[1] = line(this, 1, QColor(0x80, 0x80, 0x80));
    ui::placeTwips(Line1[1], 120, 3840, 5684 - 120, 15);

    cmdSysInfo = new QPushButton("系统信息(&S)...", this);
    cmdSysInfo->setObjectName("cmdSysInfo");
    ui::placeTwips(cmdSysInfo, 2400, 3960, 1485, 465);
    cmdOK = new QPushButton("确定", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    ui::placeTwips(cmdOK, 4080, 3960, 1500, 465);

    // OK comes before the system-information button in tab order and takes the focus at opening.
    setTabOrder(cmdOK, cmdSysInfo);
    cmdOK->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    // Runs last because it writes into lblTitle and lblVersion, which must exist by then.
    Load();
}

void frmAbout::Load() {
    setWindowTitle("关于 " + settings::AppTitle);
    lblVersion->setText(QString("版本 %1.%2.%3")
                            .arg(settings::VersionMajor)
                            .arg(settings::VersionMinor)
                            .arg(settings::VersionRevision));
    lblTitle->setText(settings::AppTitle);
}

void frmAbout::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the button that has the focus, else the default button
        if (auto *b = qobject_cast<QPushButton *>(focusWidget()))
            b->click();
        else
            cmdOK->click();
        return;
    case Qt::Key_Escape:
        // Escape clicks OK, which closes the window.
        cmdOK->click();
        return;
    default:
        ui::SecondaryWindow::keyPressEvent(event);
    }
}

bool frmAbout::GetKeyValue(quint32 root, const QString &keyName, const QString &valueName,
                           QString &value) {
    const ui::Registry &store = ui::registry();
    ui::Registry::Handle key = 0;
    // Read rights only: the tool's location is read, never changed.
    if (store.openKey(root, keyName, ui::reg::KEY_READ, &key) != ui::reg::ERROR_SUCCESS) {
        value.clear();
        return false;
    }
    // Closes the key on every later return and on the throw below.
    struct Closer {
        const ui::Registry &store;
        ui::Registry::Handle key;
        ~Closer() { store.closeKey(key); }
    } closer{store, key};

    char buffer[1024] = {};
    quint32 size = sizeof buffer;
    quint32 type = ui::reg::REG_NONE;
    if (store.queryValue(key, valueName, &type, buffer, &size) != ui::reg::ERROR_SUCCESS) {
        value.clear();
        return false;
    }
    // A zero-byte value is treated as an error rather than as an empty text; StartSysInfo catches
    // it.
    if (size == 0)
        throw std::runtime_error("无效的过程调用或参数：注册表值 " + valueName.toStdString() + " 为空");

    switch (type) {
    case ui::reg::REG_SZ: {
        // the terminating NUL is not part of the text
        const qsizetype kept = buffer[size - 1] == '\0' ? size - 1 : size;
        value = QString::fromLocal8Bit(buffer, kept);
        break;
    }
    case ui::reg::REG_DWORD: {
        // the number's bytes, highest first, two digits each
        QString digits;
        // With bytes 10 00 00 00 in buffer, the loop reads from the last byte down and yields
        // "&h00000010".
        for (qsizetype i = qsizetype(size) - 1; i >= 0; --i)
            digits += QString::asprintf("%02X", static_cast<unsigned char>(buffer[i]));
        value = "&h" + digits;
        break;
    }
    default:
        break; // the caller's text stays as it was
    }
    return true;
}

void frmAbout::StartSysInfo() {
    try {
        QString path;
        // The tool's full path is tried first, and it is used as read, without checking that the
        // file exists.
        bool found = GetKeyValue(ui::reg::HKEY_LOCAL_MACHINE, kSysInfoPathKey, kSysInfoPathValue, path);
        if (!found && GetKeyValue(ui::reg::HKEY_LOCAL_MACHINE, kSysInfoFolderKey,
                                  kSysInfoFolderValue, path)) {
            // The folder value counts only when MSINFO32.EXE is actually in it; otherwise found
            // stays false.
            const QString program = QDir(path).filePath("MSINFO32.EXE");
            if (QFileInfo::exists(program)) {
                path = program;
                found = true;
            }
        }
        // A start that ui::startProgram reports as failed falls through to the message, the same
        // as a missing entry.
        if (found && ui::startProgram(path))
            return;
    } catch (const std::exception &) {
        // reported below like every other failure
    }
    ui::showMessage(this, "此时系统信息不可用", settings::AppTitle, ui::Icon::None, ui::Buttons::Ok);
}
