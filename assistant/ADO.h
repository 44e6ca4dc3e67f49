#pragma once
// The assistant's Access file tools: create and compact. Neither routine throws or shows anything;
// the result says whether the file at the path is the new one.
#include <QString>

// A new, empty database protected by password at path; never replaces an existing file.
bool CreateAccessDatabase(const QString &path, const QString &password);

// Replaces the file at path by its compacted copy, which opens with destPassword. On any failure
// (among them: the file is in use by another program, or is read-only) the file at path is left
// as it was.
bool CompactAccessDatabase(const QString &path, const QString &sourcePassword,
                           const QString &destPassword);
