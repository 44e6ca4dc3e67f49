#pragma once
// A small stand-in for the system registry: typed values under root keys, read with calls shaped
// like the platform's (open a key, query a value, close the key). The program only reads it; the
// store is filled by whoever builds it: systemStore() for this machine, tests for themselves.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <map>

namespace ui {

namespace reg {
// root keys
inline constexpr quint32 HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr quint32 HKEY_CURRENT_USER = 0x80000001;
inline constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr quint32 HKEY_USERS = 0x80000003;
// value types
inline constexpr quint32 REG_NONE = 0;
inline constexpr quint32 REG_SZ = 1;
inline constexpr quint32 REG_EXPAND_SZ = 2;
inline constexpr quint32 REG_BINARY = 3;
inline constexpr quint32 REG_DWORD = 4;
inline constexpr quint32 REG_MULTI_SZ = 7;
// access rights
inline constexpr quint32 KEY_QUERY_VALUE = 0x0001;
inline constexpr quint32 KEY_SET_VALUE = 0x0002;
inline constexpr quint32 KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr quint32 KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr quint32 KEY_NOTIFY = 0x0010;
inline constexpr quint32 KEY_CREATE_LINK = 0x0020;
inline constexpr quint32 DELETE_ACCESS = 0x10000;
inline constexpr quint32 READ_CONTROL = 0x20000;
inline constexpr quint32 WRITE_DAC = 0x40000;
inline constexpr quint32 WRITE_OWNER = 0x80000;
inline constexpr quint32 KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
// results
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_MORE_DATA = 234;
} // namespace reg

class Registry {
public:
    using Handle = quintptr;

    // Filling the store. Key paths use backslashes; keys and value names ignore letter case.
    void addKey(quint32 root, const QString &key);
    void setValue(quint32 root, const QString &key, const QString &name, quint32 type,
                  const QByteArray &data);
    // A text value in the locale's encoding with its terminating NUL.
    void setText(quint32 root, const QString &key, const QString &name, const QString &text);
    // A 4-byte number, lowest byte first.
    void setNumber(quint32 root, const QString &key, const QString &name, quint32 number);

    // Reading. The store is read-only: asking for a right to change it is refused.
    long openKey(quint32 root, const QString &key, quint32 access, Handle *handle) const;
    // size: in, the buffer's size; out, the value's size (also when the buffer is too small).
    long queryValue(Handle handle, const QString &name, quint32 *type, char *buffer,
                    quint32 *size) const;
    long closeKey(Handle handle) const;
    // Keys opened and not yet closed.
    int openHandles() const { return int(m_open.size()); }

    // What this machine answers: the system-information tool's path (the first of a few common
    // system-information programs found on PATH) under
    // HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO, value PATH; nothing else.
    static Registry systemStore();

private:
    struct Value {
        quint32 type;
        QByteArray data;
    };
    using Key = std::map<QString, Value>; // by lower-cased value name
    static QString keyId(quint32 root, const QString &key);

    std::map<QString, Key> m_keys;
    mutable std::map<Handle, QString> m_open;
    mutable Handle m_nextHandle = 1;
};

// The store in use: the machine's unless replaced. Passing nullptr restores the machine's.
Registry &registry();
void setRegistry(Registry *store);

} // namespace ui
