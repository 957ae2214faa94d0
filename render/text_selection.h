// The selected characters of one text box: [start, end), start -1 for none.
// Few boxes ever hold a selection, so the view keeps them (DocumentView)
// and a box only knows that it has one.
#pragma once

#include <cstdint>

struct TextSelection {
  std::int32_t start = -1;
  std::int32_t end = -1;
};
