// Per-user data protection for stored secrets (the passwords of the network
// settings): AES-256-GCM with a key kept in a file only its owner can read.
// A blob protected here opens only with the same key file and entropy; a
// changed byte, another key or other entropy is refused.
#pragma once

#include <string>

#include "platform/services/local_memory.h"
#include "platform/sys/win_types.h"

struct DATA_BLOB {
  DWORD cbData;
  BYTE* pbData;
};
using PDATA_BLOB = DATA_BLOB*;

constexpr DWORD CRYPTPROTECT_UI_FORBIDDEN = 0x1;
constexpr DWORD CRYPTPROTECT_LOCAL_MACHINE = 0x4;  // refused: every key here belongs to one user

// The output blob's memory is the caller's, to free with LocalFree. The
// description, prompt and reserved arguments are accepted and not stored.
// Fails with ERROR_ACCESS_DENIED when the key cannot be used: the key file or
// its folder can be read or changed by others, is not the user's own, or the
// file is not a regular one (DataProtectionKeyProblem says which).
BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR description, DATA_BLOB* optionalEntropy, void* reserved,
                      void* promptStruct, DWORD flags, DATA_BLOB* dataOut);

// `description`, when given, is set to null. Fails with ERROR_INVALID_DATA
// for a blob that was changed, was made with another key or other entropy,
// or is not a protected blob at all; nothing is written to `dataOut` then.
BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* optionalEntropy, void* reserved,
                        void* promptStruct, DWORD flags, DATA_BLOB* dataOut);

namespace platform {

// The folder holding the key file: $XDG_CONFIG_HOME/marlix/keys, else
// ~/.config/marlix/keys. Created with mode 0700 on first use.
std::string DataProtectionKeyFolder();
// The key file in that folder, as the user is told of it.
std::string DataProtectionKeyFile();
// Why the key cannot be used, naming the file or folder at fault ("" when it
// can; a missing key is made first). Nothing that stands in the key file's
// place but a regular file (a FIFO, a folder, a device, a link) is waited
// on or read.
std::string DataProtectionKeyProblem();
// Points the key at another folder (tests use a temporary one); empty goes
// back to the default.
void SetDataProtectionKeyFolder(const std::string& folder);

}  // namespace platform
