// The view's cursor codes and the system cursors they show.
#pragma once

#include <map>

#include "platform/ui/ui_types.h"

class CursorSet {
 public:
  // Loads every system cursor of the table.
  CursorSet();
  virtual ~CursorSet() = default;
  // Shows the cursor of the code; a code not in the table shows the arrow.
  virtual void SetCursor(int code);
  HCURSOR CursorOf(int code) const;

 private:
  std::map<int, HCURSOR> m_cursors;
};
