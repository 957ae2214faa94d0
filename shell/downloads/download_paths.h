// Where a download goes: the folder its content type picks below
// "\My Documents", and the file name it gets. A name that a server offers
// (Content-Disposition) is outside input: without the quotes around it,
// only its last path segment is
// kept, a name that holds control or reserved characters or is "." or ".."
// gives "unnamed", and a long name is shortened, keeping its extension,
// so that a download never lands outside its folder.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/sys/wide_string.h"

inline constexpr const char16_t* kDefaultFolder = u"\\My Documents\\";
inline constexpr const char16_t* kPicturesFolder = u"\\My Documents\\My Pictures\\";
inline constexpr const char16_t* kMusicFolder = u"\\My Documents\\My Music\\";
inline constexpr const char16_t* kVideoFolder = u"\\My Documents\\My Video\\";
inline constexpr const char16_t* kUnnamed = u"unnamed";
// Characters of a path, the terminator not counted.
inline constexpr std::size_t kMaxPathLength = 259;
// Characters of a proposed file name: the longest folder, the name and a
// temporary suffix stay within a path.
inline constexpr std::size_t kMaxFileNameLength = 128;

// Whether the content type names an OMA DRM forward-lock message
// (parameters after the type do not matter; letter case does).
bool IsDrmMessage(std::string_view contentType);
// Pictures, audio and video by their content type; nothing for others.
const char16_t* MediaFolder(std::string_view contentType);
// The folder for the content type, ending in a backslash: its media folder
// or "\My Documents\".
const char16_t* DownloadFolder(std::string_view contentType);

// A safe file name from an offered one (see above).
WideString SafeFileName(WideStringView offered);
// The proposed name: the offered one (in the system code page) when there
// is one, otherwise the last segment of the address's path.
WideString ProposedFileName(std::string_view suggested, std::string_view url);

// The parts of a path: its folder (up to and including the last slash or
// backslash), its base name, and its extension from the last dot (with
// the dot; empty when there is none).
struct PathParts {
  WideString folder;
  WideString base;
  WideString extension;
};
PathParts SplitPath(WideStringView path);
