// The device's signed update packages: the version in the header, the
// publisher's signature, and the files they carry.
//
// Layout (numbers big-endian):
//   0   4  magic "MXUP"
//   4   8  version a.b.c.d, four 16-bit numbers
//   12  4  length C of the content
//   16  C  content: a 16-bit file count, then per file a 16-bit path length,
//          the path (UTF-8, relative, parts separated by backslashes), a
//          32-bit size and that many bytes; the content ends with the last file
//   16+C 4 length S of the signature
//   20+C S the signature: a detached CMS SignedData (DER) over bytes 0 to 16+C,
//          so the version is signed with the files
// Nothing may follow the signature.
//
// The signature is good when it verifies and its signer chains to the
// publisher certificate (a PEM file on the device; the certificate itself
// may be the signer's). Every size is bounded before anything is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/wide_string.h"
#include "platform/sys/win_types.h"

namespace platform {

inline constexpr std::uint32_t kPackageMaxContent = 64u << 20;
inline constexpr std::uint32_t kPackageMaxSignature = 64u << 10;
inline constexpr std::uint32_t kPackageMaxFiles = 1024;
inline constexpr std::uint32_t kPackageMaxPath = 259;

enum class PackageStatus {
  kOk,
  kUnreadable,     // no such file, or it cannot be read
  kMalformed,      // not a package, or a size past its bound, or a bad path
  kBadSignature,   // the signature does not verify or names another publisher
  kNoPublisher,    // the publisher certificate cannot be read
  kWriteFailed,    // a file could not be written
};

// The version from the header only: (a << 16 | b) and (c << 16 | d).
PackageStatus ReadPackageVersion(WideStringView devicePath, DWORD& versionMS, DWORD& versionLS);

// What a sound package holds: its version and the paths of its files.
struct PackageContents {
  DWORD versionMS = 0;
  DWORD versionLS = 0;
  std::vector<WideString> paths;
};

// The whole package checked: layout, paths and signature; on success what
// it holds is given in `contents` when asked for.
PackageStatus VerifyPackage(WideStringView devicePath, WideStringView publisherCertificate,
                            PackageContents* contents = nullptr);

// Verifies the package, then writes each of its files below `targetFolder`
// (a device folder; missing folders are made, a file there is replaced).
// Nothing is written unless the whole package is sound, and nothing
// outside the folder: a symbolic link on the way below it (or the folder
// itself a link) is never followed, and the unpacking fails there; a link
// in place of a file is replaced as the file would be.
PackageStatus UnpackPackage(WideStringView devicePath, WideStringView publisherCertificate,
                            WideStringView targetFolder);

// A path that stays inside whatever folder it is joined to: not empty, no
// root, no drive or other colon, no empty, "." or ".." part, no control
// character. Backslashes and slashes both separate parts.
bool IsContainedRelativePath(WideStringView path);

}  // namespace platform
