// Where the online update keeps its files, beside the program's own file:
// the update folder (the download and the installer's staged files), the
// backup folder (the files an installed update replaced), and the package.
// Paths are device paths; every one ends below the program folder.
#pragma once

#include <cstdint>

#include "platform/sys/wide_string.h"

// The folder of the program's own file, with its trailing backslash;
// fetched once and kept for the program's life.
const WideString& GetProgramFolder();
WideString GetUpdateFolder();
WideString GetBackupFolder();
WideString GetPackageFile();

// The folder, a backslash unless it already ends with one, and the name.
WideString JoinPath(WideStringView folder, WideStringView name);

// Removes the folder with everything below it (read-only entries too); a
// link left there, or in the folder's place, goes as an entry of its own,
// so that it never blocks a later update. True when the folder itself is
// gone at the end.
bool DeleteTree(WideStringView folder);

// Four 16-bit parts a.b.c.d as (a << 16 | b) and (c << 16 | d).
struct FileVersion {
  std::uint32_t ms = 0;
  std::uint32_t ls = 0;
};
// The running program's version.
FileVersion GetProgramVersion();
// Whether a package of that version would be an update of the running
// program (and not the same version again, or an older one).
bool IsNewerThanProgram(FileVersion version);

// At start-up: a downloaded package stays only when its version is newer
// than the running program's; otherwise it goes, with the update and the
// backup folders.
void RemoveStaleUpdate();
