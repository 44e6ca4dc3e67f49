/*
 * Asks the unixODBC driver manager about installed drivers and data sources. Each query opens its
 * own ODBC 3 environment through Env and frees it on return, so no state is kept between calls.
 * resolveDriver chains the driver list with driverLibraryDirs to find a DRIVER= value.
 */
#include "data/OdbcCatalog.h"
#include <QFileInfo>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

// fromW reinterprets SQLWCHAR buffers as char16_t, which needs equal sizes.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR must be UTF-16");

namespace db::odbc {

namespace {

// A short-lived environment for the catalog calls; failures just give empty answers.
struct Env {
    SQLHENV h = SQL_NULL_HENV;
    Env() {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h))) {
            h = SQL_NULL_HENV;
            return;
        }
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~Env() {
        if (h)
            SQLFreeHandle(SQL_HANDLE_ENV, h);
    }
};

QString fromW(const SQLWCHAR *s, qsizetype n) {
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(s), n);
}

} // namespace

QList<InstalledDriver> installedDrivers() {
    QList<InstalledDriver> out;
    Env env;
    if (!env.h)
        return out;
    SQLWCHAR desc[512];
    SQLWCHAR attrs[4096];
    SQLSMALLINT descLen = 0, attrLen = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    // The first call uses SQL_FETCH_FIRST and later ones SQL_FETCH_NEXT; the loop stops at the
    // first unsuccessful return, such as SQL_NO_DATA.
    while (SQL_SUCCEEDED(SQLDriversW(env.h, dir, desc, 512, &descLen, attrs, 4096, &attrLen))) {
        dir = SQL_FETCH_NEXT;
        InstalledDriver d;
        // A cut-off name can report a length beyond the buffer; clamping to 511 keeps decoding
        // inside it.
        d.name = fromW(desc, qMin<qsizetype>(descLen, 511));
        // Attributes: "key=value\0key=value\0\0".
        const SQLWCHAR *p = attrs;
        const SQLWCHAR *end = attrs + qMin<qsizetype>(attrLen, 4095);
        // A pair ends at its null; an empty pair, the list's second null, or the clamped end stops
        // the scan.
        while (p < end && *p) {
            const SQLWCHAR *q = p;
            while (q < end && *q)
                ++q;
            const QString kv = fromW(p, q - p);
            if (kv.startsWith(QLatin1String("Driver="), Qt::CaseInsensitive))
                d.library = kv.mid(7).trimmed();
            p = q + 1;
        }
        out.append(d);
    }
    return out;
}

QString dataSourceDriver(const QString &dsn) {
    Env env;
    if (!env.h)
        return {};
    SQLWCHAR name[SQL_MAX_DSN_LENGTH + 256];
    SQLWCHAR desc[1024];
    SQLSMALLINT nameLen = 0, descLen = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSourcesW(env.h, dir, name, SQL_MAX_DSN_LENGTH + 256, &nameLen,
                                         desc, 1024, &descLen))) {
        dir = SQL_FETCH_NEXT;
        // Compared case-insensitively with the trimmed dsn; the first match wins.
        if (fromW(name, qMin<qsizetype>(nameLen, SQL_MAX_DSN_LENGTH + 255))
                .compare(dsn.trimmed(), Qt::CaseInsensitive) == 0)
            return fromW(desc, qMin<qsizetype>(descLen, 1023));
    }
    return {};
}

QStringList driverLibraryDirs() {
    QStringList dirs;
#if defined(__x86_64__)
    dirs << "/usr/lib/x86_64-linux-gnu/odbc";
#elif defined(__aarch64__)
    dirs << "/usr/lib/aarch64-linux-gnu/odbc";
#elif defined(__i386__)
    dirs << "/usr/lib/i386-linux-gnu/odbc";
#elif defined(__arm__)
    dirs << "/usr/lib/arm-linux-gnueabihf/odbc";
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    dirs << "/usr/lib/powerpc64le-linux-gnu/odbc";
#elif defined(__s390x__)
    dirs << "/usr/lib/s390x-linux-gnu/odbc";
#elif defined(__riscv) && __riscv_xlen == 64
    dirs << "/usr/lib/riscv64-linux-gnu/odbc";
#endif
    dirs << "/usr/lib/odbc" << "/usr/lib64" << "/usr/local/lib";
    return dirs;
}

QString resolveDriver(const QStringList &nameKeywords, const QString &libraryFile) {
    const auto drivers = installedDrivers();
    // Drivers form the outer loop, so the first listed driver matching any keyword wins, not the
    // first keyword.
    for (const auto &d : drivers)
        for (const auto &k : nameKeywords)
            if (d.name.contains(k, Qt::CaseInsensitive))
                return d.name;
    for (const auto &d : drivers)
        if (QFileInfo(d.library).fileName() == libraryFile)
            return d.name;
    // Reached only when no installed driver matched; the first folder holding the file wins.
    for (const auto &dir : driverLibraryDirs()) {
        const QString path = dir + u'/' + libraryFile;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace db::odbc
