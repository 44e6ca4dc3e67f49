#pragma once
// Running a test in another locale's character set (LC_CTYPE), the way a user's session sets it.
#include <QByteArray>

namespace testing_support {

// Switches LC_CTYPE to name ("zh_CN.GBK", "C.UTF-8") for the life of the object and back after.
// A locale the machine lacks is built from its source and character map with localedef into a
// private folder (LOCPATH). ok() is false when neither works; the message says why.
class ScopedCtype {
public:
    ScopedCtype(const char *name, const char *source, const char *charmap);
    ~ScopedCtype();
    ScopedCtype(const ScopedCtype &) = delete;
    ScopedCtype &operator=(const ScopedCtype &) = delete;
    bool ok() const { return m_ok; }
    const QByteArray &message() const { return m_message; }

private:
    QByteArray m_saved;
    QByteArray m_message;
    bool m_ok = false;
};

} // namespace testing_support
