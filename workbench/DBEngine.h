#pragma once
// The database engine object of the Access file tools: creates an empty database file and writes
// a compacted copy of one into a new file, over the single-file engine. Errors are db::DbError
// with a description the error box shows.
#include <QString>
#include <QVariant>
#include <optional>

class DBEngine {
public:
    // Creates an empty database at Name; refuses an existing file. Locale is the sort-order text
    // (";LANGID=...;CP=...;COUNTRY=0"); a ";pwd=..." part in it sets the database password.
    // Option is accepted as passed (the file format has no encryption).
    void CreateDatabase(const QString &Name, const QString &Locale, const QVariant &Option = {});

    // Writes a compacted copy of SrcName to DstName, which must not exist; SrcLocale carries the
    // source's password as ";pwd=...;". The copy keeps the source's password; the source is left
    // unchanged, and a failed call leaves no file at DstName.
    void CompactDatabase(const QString &SrcName, const QString &DstName,
                         const std::optional<QString> &DstLocale = std::nullopt,
                         const std::optional<QVariant> &Options = std::nullopt,
                         const QString &SrcLocale = {});

    // Compacts Name in place, keeping its password (Locale carries it as ";pwd=...;"): the copy
    // takes the file's place in one rename while the file's write lock is held. A file in use by
    // another program, a read-only file or folder fail with a description; the file is then as
    // it was.
    void CompactDatabaseInPlace(const QString &Name, const QString &Locale);

    // The password part of a locale text: what follows ";pwd=" up to a closing ";" at the end.
    static QString passwordFromLocale(const QString &locale);
};

// The one engine object of the process, created at first use.
DBEngine &dbEngine();
