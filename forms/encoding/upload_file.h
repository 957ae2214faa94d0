// A file the user chose for upload: the name a server is told, the type it
// is sent as, and its contents, read whole within a limit.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sys/wide_string.h"

// The part of the path after its last "/" or "\": what a server learns of a
// chosen file. Empty for a path that ends in a separator.
WideString UploadBaseName(WideStringView path);

// The MIME type for the base name's extension (from its last ".", case
// counted) in the browser's content-type table; "application/octet-stream"
// for no extension or one the table does not know.
std::string UploadContentType(WideStringView baseName);

enum class UploadReadResult {
  kRead,      // `contents` holds the whole file
  kNoData,    // missing, unreadable, cut short or empty: the part stays empty
  kTooLarge,  // larger than `limit`; nothing was read
};

// Appends the file's bytes to `contents`, or nothing unless all could be read.
UploadReadResult ReadUploadFile(WideStringView path, std::uint32_t limit, std::string& contents);
