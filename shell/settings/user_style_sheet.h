// The user style sheet made from the appearance settings: the page's
// background, text colour, font and size, the colours of links, visited
// links and the focused link, and the block elements at the chosen size.
#pragma once

#include <cstdint>

#include "platform/sys/wide_string.h"

class SettingsStore;

// Sizes outside this range are taken as its nearest end: 0 points would hide
// the text, and thousands would make every line one letter wide.
constexpr std::int32_t kMinUserFontSize = 6;
constexpr std::int32_t kMaxUserFontSize = 72;

// The sheet's text. Colours are read as the registry keeps them, red in
// the low byte; the font name is written as a CSS string whatever it holds.
WideString FormatUserStyleSheet(const SettingsStore& settings);
