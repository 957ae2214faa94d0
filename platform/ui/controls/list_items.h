// The rows of a list box and which of them are selected, kept apart from
// the window so that insertion, removal and selection keep every index
// (current row, caret, anchor, top row) pointing at the same row.
#pragma once

#include <string>
#include <vector>

#include "platform/sys/win_types.h"

namespace platform::controls {

enum class SelectionMode { Single, Multiple, Extended, None };

struct ListRow {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;  // multiple and extended selection only
};

class ListItems {
 public:
  explicit ListItems(SelectionMode mode = SelectionMode::Single) : mode_(mode) {}

  SelectionMode Mode() const { return mode_; }
  bool MultipleSelection() const { return mode_ == SelectionMode::Multiple || mode_ == SelectionMode::Extended; }
  int Count() const { return int(rows_.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  const ListRow& Row(int index) const { return rows_[std::size_t(index)]; }
  void SetData(int index, ULONG_PTR data) { rows_[std::size_t(index)].data = data; }

  // Inserts before index (at the end when index is -1 or the count);
  // answers the row's index, or -1 for an index past the end.
  int Insert(int index, std::u16string text, ULONG_PTR data);
  // Where a row of this text goes in a list kept in order (ignoring case;
  // after rows that compare equal).
  int SortedPosition(const std::u16string& text) const;
  bool Erase(int index);
  void Clear();

  // First row from after `start` (wrapping; -1 searches from the top)
  // whose text begins with `prefix`, or equals `text` when exact; -1 when
  // none.
  int Find(int start, const std::u16string& prefix, bool exact) const;

  // Selection. Single: the current row (-1 for none). Multiple and
  // extended: each row's own flag.
  int Current() const { return current_; }
  void SetCurrent(int index) { current_ = Valid(index) ? index : -1; }
  bool IsSelected(int index) const;
  void SetSelected(int index, bool selected);
  // Selects [first, last] and, when `only`, clears every other row.
  void SelectRange(int first, int last, bool selected, bool only);
  int SelectedCount() const;
  std::vector<int> SelectedRows() const;

  // The row with the focus mark, the anchor of extended ranges and the
  // first row shown; all follow their rows across insertions and removals.
  int caret = 0;
  int anchor = 0;
  int top = 0;

 private:
  SelectionMode mode_;
  std::vector<ListRow> rows_;
  int current_ = -1;
};

}  // namespace platform::controls
