#pragma once
// The two engine objects the Access tools call: "ADOX.Catalog" creates a database file,
// "JRO.JetEngine" compacts one into a new file. Both take Jet connection strings
// ("Provider=...;Data Source=<path>;Jet OLEDB:Database Password=<password>;") and throw
// db::DbError with a clear description when they fail.
#include <QString>

namespace adox {

class Catalog {
public:
    // A new, empty database at the string's Data Source, protected by its password. Refuses an
    // existing file.
    void Create(const QString &connectionString);
};

} // namespace adox

namespace jro {

class JetEngine {
public:
    // Writes a compacted copy of the source to the destination, which must not exist. The copy
    // keeps the source's password; the source is not changed.
    void CompactDatabase(const QString &sourceConnection, const QString &destConnection);
    // Compacts the string's file in place; the file keeps its password (newPassword must be it).
    // Refuses a file in use by another program or one the user may not write.
    void CompactDatabaseInPlace(const QString &connection, const QString &newPassword);
};

} // namespace jro

namespace adox {

// Path and password of a Jet connection string. Throws db::DbError when the string does not parse
// or names no Data Source.
struct JetTarget {
    QString path;
    QString password;
};
JetTarget parseJetConnectionString(const QString &connectionString);

} // namespace adox
