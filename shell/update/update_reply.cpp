#include "shell/update/update_reply.h"

#include <algorithm>
#include <cstdint>

#include "base/bytes/byte_reader.h"
#include "platform/services/update_package.h"
#include "platform/sys/files.h"
#include "shell/downloads/download_files.h"

namespace {

constexpr std::uint8_t kTag[3] = {0x5E, 0xFC, 0x74};
constexpr std::uint8_t kNothingFlags = 0x03;
constexpr std::size_t kShortestLoad = 14;

bool HasTag(const std::uint8_t* bytes) { return bytes[0] == kTag[0] && bytes[1] == kTag[1] && bytes[2] == kTag[2]; }

// Callers have checked that the four bytes are there.
std::uint32_t Read32(const std::uint8_t* p) { return *ByteReader(p, 4).Uint32(); }

void SetError(UpdateLoad& load, UpdateErrorKind kind, UINT messageId) {
  load.errorKind = kind;
  load.messageId = messageId;
}

// A zero-terminated 8-bit text at `at`, one wide character per byte; false
// when it is cut off or longer than `limit`.
bool ReadText(const std::uint8_t*& at, const std::uint8_t* end, WideString& text, std::size_t limit = SIZE_MAX) {
  text.clear();
  while (at < end && *at != 0 && text.size() < limit) text += static_cast<char16_t>(*at++);
  if (at == end || *at != 0) return false;
  ++at;
  return true;
}

bool IsFolderName(WideStringView part, WideStringView name) { return platform::EqualsNoCase16(part, name); }

}  // namespace

void ParseCheckReply(UpdateCheck& check, const std::uint8_t* bytes, std::size_t length) {
  check.result = kUpdateCheckError;
  if (length < 4 || !HasTag(bytes)) return;
  const bool nothing = (bytes[3] & kNothingFlags) != 0;
  if (nothing && length == 4) {
    check.result = kNoUpdate;
  } else if (!nothing && length == 8) {
    check.result = kUpdateAvailable;
    check.number = Read32(bytes + 4);
  }
}

bool IsUpdateEntryPath(WideStringView path) {
  if (path.size() > MAX_PATH - 1 || !platform::IsContainedRelativePath(path)) return false;
  const std::size_t separator = path.find_first_of(u"\\/");
  const WideStringView first = path.substr(0, separator);
  return !IsFolderName(first, u"UPDATE") && !IsFolderName(first, u"BACKUP");
}

void ParseLoadReply(UpdateLoad& load, const std::uint8_t* bytes, std::size_t length, WideStringView packageFile) {
  load.entries.clear();
  load.text.clear();
  if (length < 4) return SetError(load, kUpdateRetry, kTextNetworkProblem);
  if (!HasTag(bytes)) return SetError(load, kUpdateFailed, kTextMalformedReply);
  load.replyFlags = bytes[3];
  if ((load.replyFlags & kNothingFlags) != 0) {
    if (length != 4) return SetError(load, kUpdateRetry, kTextNetworkProblem);
    return SetError(load, kUpdateStop, (load.replyFlags & 0x02) != 0 ? kTextUpToDate : kTextNothingToLoad);
  }
  if (length < kShortestLoad) return SetError(load, kUpdateRetry, kTextNetworkProblem);
  load.expectedExitCode = Read32(bytes + 4);
  const std::uint8_t count = bytes[8];
  const std::uint8_t* at = bytes + 9;
  const std::uint8_t* const end = bytes + length;
  for (unsigned i = 0; i < count; ++i) {
    if (at == end) return SetError(load, kUpdateFailed, kTextMalformedReply);
    UpdateEntry entry;
    entry.flags = *at++;
    if (!ReadText(at, end, entry.path, MAX_PATH)) return SetError(load, kUpdateFailed, kTextMalformedReply);
    load.entries.push_back(std::move(entry));
  }
  if (!ReadText(at, end, load.text)) return SetError(load, kUpdateFailed, kTextMalformedReply);
  // Every path is checked before any file is written.
  for (UpdateEntry& entry : load.entries) {
    if (!IsUpdateEntryPath(entry.path)) return SetError(load, kUpdateFailed, kTextMalformedReply);
    std::replace(entry.path.begin(), entry.path.end(), u'/', u'\\');
  }
  if (!WriteWholeFile(WideString(packageFile), at, static_cast<std::size_t>(end - at))) {
    return SetError(load, kUpdateFailed, kTextPackageNotSaved);
  }
  SetError(load, kUpdateDone, 0);
}
