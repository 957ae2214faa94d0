// Conversion between the narrow text of the network and the parse tree and
// the wide (UTF-16) text of the document and the user interface, the code
// page tables, and two in-place wide-string operations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sys/wide_string.h"
#include "platform/sys/win_types.h"

// Narrow text in `codePage` to wide text, up to the first NUL. Code page 0
// is the system default (UTF-8); a code page the system does not know falls
// back to it. With `decodeEntities` character references are replaced.
// A failed conversion gives the empty string.
WideString NarrowToWide(std::string_view text, UINT codePage = 0, bool decodeEntities = false);
WideString NarrowToWide(const char* text, UINT codePage = 0, bool decodeEntities = false);
// The same into `wide`, whose room is kept: for a caller that converts many
// texts one after another.
void NarrowToWide(std::string_view text, UINT codePage, bool decodeEntities, WideString& wide);

// Wide text to narrow text in `codePage` (treated as above), up to the first
// NUL. Characters without a mapping become the system's default character;
// a failed conversion gives the empty string.
std::string WideToNarrow(WideStringView text, UINT codePage = 0);

// The Windows code page of an IANA MIBenum, 0 for numbers not in the list.
UINT MibEnumToCodePage(std::int32_t mibEnum);

// The GDI character set number of a Windows code page (1, the default
// character set, for code pages not in the list).
BYTE CodePageToCharset(UINT codePage);

// Replaces every occurrence of `what` by `by`, searching on behind each
// inserted text; true when at least one replacement was made. An empty
// `what` replaces nothing.
bool ReplaceAll(WideString& text, WideStringView what, WideStringView by);

// Turns tab, line feed, vertical tab, form feed and carriage return into
// spaces and collapses runs of spaces into one. With `stripLeading` the
// leading spaces go too; a single trailing space stays.
void CollapseWhitespace(WideString& text, bool stripLeading);
