#pragma once
// The workbench's fixed settings: its title and version, and the maker's web addresses.
#include <QString>

namespace settings {

inline const QString AppTitle = QStringLiteral("Quillmere");
inline constexpr int VersionMajor = 4;
inline constexpr int VersionMinor = 0;
inline constexpr int VersionRevision = 0;

inline const QString HomePageUrl = QStringLiteral("https://kelpwright.example/");
inline const QString ForumPageUrl = QStringLiteral("https://bbs.kelpwright.example/?action=talk&bid=1");

} // namespace settings
