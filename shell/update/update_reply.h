// The update server's two binary replies. Both begin with the tag
// 5E FC 74 and a flags byte.
//
// Check reply: flags with bit 0 or 1 set and nothing more = no update; both
// clear and a 32-bit big-endian number = an update exists.
//
// Load reply: flags (bit 0 or 1: nothing to load, and nothing more), the
// installer's expected exit code (32-bit big-endian), an entry count N,
// N entries (a kind-flags byte and a zero-terminated 8-bit path), one more
// zero-terminated text, and the package's bytes up to the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sys/wide_string.h"
#include "platform/sys/win_types.h"

enum UpdateCheckResult : int {
  kNoUpdate = 0,
  kUpdateAvailable = 1,
  kUpdateCheckError = 2,
};

struct UpdateCheck {
  int result = kUpdateCheckError;
  std::uint32_t number = 0;
};

// How an update step ended: 0 done, 1 the user may try again, 2 stop
// without failure, 3 stop with failure.
enum UpdateErrorKind : std::uint8_t {
  kUpdateDone = 0,
  kUpdateRetry = 1,
  kUpdateStop = 2,
  kUpdateFailed = 3,
};

// Texts of the string table the update shows.
enum UpdateText : UINT {
  kTextLoadNotice = 21100,
  kTextPressUpdate = 21102,
  kTextCheckFailed = 21103,
  kTextMalformedReply = 21104,
  kTextNetworkProblem = 21105,
  kTextPackageNotSaved = 21106,
  kTextNotUsable = 21107,
  kTextNothingToLoad = 21108,
  kTextUpToDate = 21109,
  kTextCouldNotUpdate = 21110,
  kTextRestartToInstall = 21111,
  kTextOnlineUpdate = 21112,
  kTextUpdateKey = 21113,
  kTextCancelKey = 21114,
  kTextChecking = 21117,
  kTextInstalling = 21118,
  kTextInternalError = 21119,
  kTextAlreadyInstalled = 21120,
  kTextNoUpdateServer = 21121,
};

enum UpdateEntryFlag : std::uint8_t {
  kEntryInstall = 1,    // move the staged file into place
  kEntryBackup = 2,     // move the existing file to the backup folder first
  kEntryCopyFirst = 4,  // copy the existing file into the update folder before the installer runs
};

// One file of the load reply. The path is relative to the program folder
// and has been checked to stay inside it.
struct UpdateEntry {
  std::uint8_t flags = 0;
  WideString path;
  WideString backupPath;  // filled while the update is committed
};

// What the load query brought.
struct UpdateLoad {
  std::uint8_t errorKind = kUpdateDone;
  UINT messageId = 0;
  std::uint8_t replyFlags = 0;
  std::uint32_t expectedExitCode = 0;
  std::vector<UpdateEntry> entries;
  WideString text;
};

void ParseCheckReply(UpdateCheck& check, const std::uint8_t* bytes, std::size_t length);

// Reads the entries, checks every path (a path that would leave the program
// folder, or names the update or backup folder, makes the reply malformed),
// and only then writes the rest of the reply to `packageFile`.
void ParseLoadReply(UpdateLoad& load, const std::uint8_t* bytes, std::size_t length, WideStringView packageFile);

// An entry path the update may touch: relative, inside the program folder,
// not in the update's own folders.
bool IsUpdateEntryPath(WideStringView path);
