// A card's entry event whose variables grow by doubling: v0 is "xy" and
// each of v1 to vN twice the one before, so that vN holds 2^(N+1)
// characters from a few hundred bytes of deck.
#pragma once

#include <string>

inline std::string DoublingEntryEvent(int doublings) {
  std::string setvars = "<setvar name=\"v0\" value=\"xy\"/>";
  for (int i = 1; i <= doublings; ++i) {
    const std::string before = "$(v" + std::to_string(i - 1) + ")";
    setvars += "<setvar name=\"v" + std::to_string(i) + "\" value=\"" + before + before + "\"/>";
  }
  return "<onevent type=\"onenterforward\"><refresh>" + setvars + "</refresh></onevent>";
}
