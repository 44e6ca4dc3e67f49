/*
 * Implements the in-memory registry. Keys are stored under a normalised id built from the root and
 * the path, and each key holds its values by lower-cased name. The fill calls create keys on
 * demand. openKey hands out increasing handles recorded in m_open, and queryValue and closeKey
 * look them up there. registry() returns the store set by setRegistry, or else one machine store
 * built on first use.
 */
#include "ui/Registry.h"
#include <QStandardPaths>
#include <QtEndian>
#include <cstring>

namespace ui {

// Example: root 0x80000002 and "/Software\X/" give "80000002:software\x"; lower-casing, slash
// conversion and trimming make differently written paths of one key meet.
QString Registry::keyId(quint32 root, const QString &key) {
    QString path = key.toLower();
    path.replace('/', '\\');
    while (path.startsWith('\\'))
        path.remove(0, 1);
    while (path.endsWith('\\'))
        path.chop(1);
    return QString::number(root, 16) + ':' + path;
}

// operator[] inserts an empty key when it is missing; an existing key keeps its values.
void Registry::addKey(quint32 root, const QString &key) { m_keys[keyId(root, key)]; }

void Registry::setValue(quint32 root, const QString &key, const QString &name, quint32 type,
                        const QByteArray &data) {
    // Creates the key when needed and replaces any value of the same name, whatever letter case
    // that value was written in.
    m_keys[keyId(root, key)][name.toLower()] = Value{type, data};
}

void Registry::setText(quint32 root, const QString &key, const QString &name, const QString &text) {
    // Example: "ab" becomes the three bytes a, b, NUL.
    QByteArray data = text.toLocal8Bit();
    data.append('\0');
    setValue(root, key, name, reg::REG_SZ, data);
}

void Registry::setNumber(quint32 root, const QString &key, const QString &name, quint32 number) {
    QByteArray data(4, '\0');
    // Example: 1 is stored as the bytes 01 00 00 00.
    qToLittleEndian(number, data.data());
    setValue(root, key, name, reg::REG_DWORD, data);
}

long Registry::openKey(quint32 root, const QString &key, quint32 access, Handle *handle) const {
    *handle = 0;
    // Any of these rights fails the open even for an existing key; existence is checked first, so
    // a missing key reports not found rather than access denied.
    constexpr quint32 changes = reg::KEY_SET_VALUE | reg::KEY_CREATE_SUB_KEY | reg::KEY_CREATE_LINK |
                                reg::DELETE_ACCESS | reg::WRITE_DAC | reg::WRITE_OWNER;
    const QString id = keyId(root, key);
    if (m_keys.find(id) == m_keys.end())
        return reg::ERROR_FILE_NOT_FOUND;
    if (access & changes)
        return reg::ERROR_ACCESS_DENIED;
    *handle = m_nextHandle++;
    m_open[*handle] = id;
    return reg::ERROR_SUCCESS;
}

long Registry::queryValue(Handle handle, const QString &name, quint32 *type, char *buffer,
                          quint32 *size) const {
    const auto open = m_open.find(handle);
    if (open == m_open.end())
        return reg::ERROR_INVALID_HANDLE;
    const Key &key = m_keys.at(open->second);
    const auto it = key.find(name.toLower());
    if (it == key.end())
        return reg::ERROR_FILE_NOT_FOUND;
    const quint32 need = quint32(it->second.data.size());
    if (type)
        *type = it->second.type;
    // With no buffer the call only reports the size and succeeds; a too-small buffer gets the size
    // and ERROR_MORE_DATA, its bytes untouched. Example: a 5-byte value with *size 4 sets *size to
    // 5.
    if (!buffer || need > *size) {
        *size = need;
        return buffer ? reg::ERROR_MORE_DATA : reg::ERROR_SUCCESS;
    }
    std::memcpy(buffer, it->second.data.constData(), need);
    *size = need;
    return reg::ERROR_SUCCESS;
}

long Registry::closeKey(Handle handle) const {
    // erase returns the number of entries removed, so closing the same handle twice fails the
    // second time.
    return m_open.erase(handle) ? reg::ERROR_SUCCESS : reg::ERROR_INVALID_HANDLE;
}

Registry Registry::systemStore() {
    Registry store;
    // Tried in this order, and only the first program found is recorded; with none found the store
    // stays empty and opening that key reports not found.
    for (const char *program : {"hardinfo2", "hardinfo", "kinfocenter", "gnome-system-monitor"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (!path.isEmpty()) {
            store.setText(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                          "PATH", path);
            break;
        }
    }
    return store;
}

namespace {
Registry *g_store = nullptr;
}

Registry &registry() {
    // Built on the first call only; a store installed later takes precedence without this one
    // being rebuilt.
    static Registry machine = Registry::systemStore();
    return g_store ? *g_store : machine;
}

void setRegistry(Registry *store) { g_store = store; }

} // namespace ui
