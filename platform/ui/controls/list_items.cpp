#include "platform/ui/controls/list_items.h"

#include <algorithm>

#include "platform/sys/wide_string.h"

namespace platform::controls {
namespace {

// Keeps an index on its row when a row is inserted at `at`.
void ShiftForInsert(int& index, int at) {
  if (index >= at) ++index;
}

// Keeps an index on its row when the row at `at` goes; an index on that
// very row moves to the row that takes its place.
void ShiftForErase(int& index, int at) {
  if (index > at) --index;
}

}  // namespace

int ListItems::Insert(int index, std::u16string text, ULONG_PTR data) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return -1;
  const bool wasEmpty = rows_.empty();
  rows_.insert(rows_.begin() + index, ListRow{std::move(text), data, false});
  if (current_ >= 0) ShiftForInsert(current_, index);
  if (!wasEmpty) {
    ShiftForInsert(caret, index);
    ShiftForInsert(anchor, index);
    if (index < top) ++top;
  }
  return index;
}

int ListItems::SortedPosition(const std::u16string& text) const {
  auto it = std::upper_bound(rows_.begin(), rows_.end(), text, [](const std::u16string& t, const ListRow& row) {
    return CompareNoCase16(t, row.text) < 0;
  });
  return int(it - rows_.begin());
}

bool ListItems::Erase(int index) {
  if (!Valid(index)) return false;
  rows_.erase(rows_.begin() + index);
  if (current_ == index) current_ = -1;
  else ShiftForErase(current_, index);
  ShiftForErase(caret, index);
  ShiftForErase(anchor, index);
  ShiftForErase(top, index);
  const int last = std::max(0, Count() - 1);
  caret = std::min(caret, last);
  anchor = std::min(anchor, last);
  top = std::min(top, last);
  return true;
}

void ListItems::Clear() {
  rows_.clear();
  current_ = -1;
  caret = anchor = top = 0;
}

int ListItems::Find(int start, const std::u16string& prefix, bool exact) const {
  const int count = Count();
  if (count == 0) return -1;
  const int first = Valid(start) ? start + 1 : 0;
  for (int step = 0; step < count; ++step) {
    const int i = (first + step) % count;
    const std::u16string& text = rows_[std::size_t(i)].text;
    const bool match = exact ? EqualsNoCase16(text, prefix)
                             : text.size() >= prefix.size() &&
                                   EqualsNoCase16(WideStringView(text).substr(0, prefix.size()), prefix);
    if (match) return i;
  }
  return -1;
}

bool ListItems::IsSelected(int index) const {
  if (!Valid(index)) return false;
  return MultipleSelection() ? rows_[std::size_t(index)].selected : index == current_;
}

void ListItems::SetSelected(int index, bool selected) {
  if (Valid(index)) rows_[std::size_t(index)].selected = selected;
}

void ListItems::SelectRange(int first, int last, bool selected, bool only) {
  if (first > last) std::swap(first, last);
  for (int i = 0; i < Count(); ++i) {
    if (i >= first && i <= last) rows_[std::size_t(i)].selected = selected;
    else if (only) rows_[std::size_t(i)].selected = false;
  }
}

int ListItems::SelectedCount() const {
  return int(std::count_if(rows_.begin(), rows_.end(), [](const ListRow& r) { return r.selected; }));
}

std::vector<int> ListItems::SelectedRows() const {
  std::vector<int> out;
  for (int i = 0; i < Count(); ++i)
    if (rows_[std::size_t(i)].selected) out.push_back(i);
  return out;
}

}  // namespace platform::controls
