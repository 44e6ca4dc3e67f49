#pragma once
// The about box: title, version and description, and a button that starts the system-information
// tool named in the registry.
#include "ui/SecondaryWindow.h"

class QFrame;
class QLabel;
class QPushButton;

class frmAbout : public ui::SecondaryWindow {
    Q_OBJECT
public:
    // Leaves the main window enabled.
    frmAbout();

    // Starts the system-information tool, or says that it is not available.
    void StartSysInfo();

    // Reads a value of the registry stand-in into value: a text as it is, a 4-byte number as
    // "&h" and its hexadecimal digits, any other type leaves value alone. False, with value
    // emptied, when the key or value is missing or longer than 1024 bytes. A value of zero bytes
    // raises std::runtime_error.
    static bool GetKeyValue(quint32 root, const QString &keyName, const QString &valueName,
                            QString &value);

    QLabel *picIcon, *lblTitle, *lblVersion, *lblDescription;
    QPushButton *cmdSysInfo, *cmdOK;
    QFrame *Line1[2];

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Load();
};

// The system-information tool's registry locations.
inline constexpr char kSysInfoPathKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr char kSysInfoPathValue[] = "PATH";
inline constexpr char kSysInfoFolderKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr char kSysInfoFolderValue[] = "MSINFO";
