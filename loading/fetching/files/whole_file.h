// Reading a whole file of the device at once; the loading stores keep their
// files small enough for that and write them back whole (file_commit.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sys/wide_string.h"
#include "platform/sys/win_types.h"

// Reads at most `limit` bytes; false with *error set (ERROR_FILE_NOT_FOUND,
// ERROR_NOT_ENOUGH_MEMORY for a larger file, ...) when the file cannot be
// read, and errno the host's reason where it gave one (EISDIR for a folder).
bool ReadWholeFile(const WideString& path, std::string& out, DWORD* error,
                   std::uint32_t limit = 0x1400000);
// The same into a new block of `length` bytes, which is not cleared before
// the read: a page read for showing is held once, and its block can be
// shared from then on.
bool ReadWholeFile(const WideString& path, std::shared_ptr<std::uint8_t[]>& block, std::uint32_t& length,
                   DWORD* error, std::uint32_t limit);
// Reads the first `limit` bytes of a file, or the whole of a smaller one:
// a store that outgrew its limit still loads what fits.
bool ReadFileStart(const WideString& path, std::string& out, DWORD* error, std::uint32_t limit);

// Replaces the file whole (CommitFileContents) unless it already holds
// `text`, so that a store saved without a change leaves its file, and the
// disk, alone. A missing file counts as holding `missing`: what loading no
// file gives. False when the file had to be written and could not be.
bool CommitChangedFile(const WideString& path, const std::string& text, std::string_view missing);

// After a failed read of a store's file (`error`, and the errno that the
// read left as `reason`): whether the file is there and could not be opened
// or read, rather than missing or larger than the store reads. Such a store
// was left by another account, is kept from its user or is not a file, and
// is left as it is, byte for byte, for as long as it cannot be read: then
// this says so (ReportUnreadableStore, with `consequence`) and answers true.
bool StoreUnreadable(const WideString& path, DWORD error, int reason, const char* consequence);

// The directory part of a device path and a name, joined by a backslash.
WideString JoinDevicePath(const WideString& directory, std::u16string_view name);
