#include "render/cursor_set.h"

#include <cstdint>

#include "platform/ui/windows.h"

namespace {

struct CursorRow {
  int code;
  std::uintptr_t systemCursor;
};

constexpr CursorRow kCursors[] = {
    {0, 32512},  {2, 32512},  {1, 32515},  {4, 32646},  {5, 32644},  {12, 32644}, {6, 32643}, {10, 32643},
    {7, 32642},  {9, 32642},  {8, 32645},  {11, 32645}, {13, 32513}, {14, 32514}, {15, 32516}, {16, 32648},
};

}  // namespace

CursorSet::CursorSet() {
  for (const CursorRow& row : kCursors) {
    m_cursors[row.code] = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(row.systemCursor));
  }
}

HCURSOR CursorSet::CursorOf(int code) const {
  auto it = m_cursors.find(code);
  return it != m_cursors.end() ? it->second : m_cursors.at(0);
}

void CursorSet::SetCursor(int code) { ::SetCursor(CursorOf(code)); }
