#pragma once
// The one error type of the data layer. It never shows anything: callers decide how to report.
#include <QList>
#include <QString>
#include <stdexcept>

namespace db {

// One diagnostic record as a driver gives it (ODBC: SQLGetDiagRecW).
struct DiagRecord {
    QString sqlState;   // five characters, empty when the source has none
    int nativeError = 0;
    QString message;
};

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &description, const QString &sqlState = {}, int nativeError = 0,
                     QList<DiagRecord> records = {});
    // What the user sees: the provider's or driver's own text.
    const QString &description() const { return m_description; }
    const QString &sqlState() const { return m_sqlState; }
    int nativeError() const { return m_nativeError; }
    const QList<DiagRecord> &records() const { return m_records; }

private:
    QString m_description;
    QString m_sqlState;
    int m_nativeError;
    QList<DiagRecord> m_records;
};

} // namespace db
