#pragma once
// The file work behind the text area's import and export, and the folder memory of the file
// dialogs. Errors are db::DbError with a description the error box shows.
#include <QByteArray>
#include <QString>

// The most a text file may hold to be loaded into the text area.
inline constexpr qint64 kMaxTextFileBytes = 16 * 1024 * 1024;

// The whole file as text in the user's encoding (file/LocaleText.h); no line-break conversion.
// Refuses files that are not regular files, are larger than kMaxTextFileBytes or do not decode.
QString ReadTextFile(const QString &path);

// Writes text in the user's encoding and then CR LF; refuses a text the encoding cannot hold. An
// existing file is replaced only once the new content is complete; a link is followed and kept; a
// writable file in a folder that takes no new file is written in place.
void WriteTextFile(const QString &path, const QString &text);

// The part of path before its first "."; the whole path when it has none.
QString FolderToRemember(const QString &path);
// LastFolder := FolderToRemember(path).
void RememberFolder(const QString &path);
