/*
 * Builds the data layer's exception, handing the description to std::runtime_error for what() and
 * keeping state, code and records.
 */
#include "base/DbError.h"

namespace db {

DbError::DbError(const QString &description, const QString &sqlState, int nativeError,
                 QList<DiagRecord> records)
    : std::runtime_error(description.toStdString()), m_description(description),
      m_sqlState(sqlState), m_nativeError(nativeError), m_records(std::move(records)) {}

} // namespace db
