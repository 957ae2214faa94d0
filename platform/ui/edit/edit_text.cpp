#include "platform/ui/edit/edit_text.h"

#include <algorithm>

#include "platform/sys/wide_string.h"

namespace platform {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether text[at - 1] and text[at] belong together.
bool JoinedAt(std::u16string_view text, std::size_t at) {
  if (at == 0 || at >= text.size()) return false;
  return (text[at - 1] == u'\r' && text[at] == u'\n') || (IsHighSurrogate(text[at - 1]) && IsLowSurrogate(text[at]));
}

}  // namespace

std::u16string EditText::SelectedText() const {
  return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

std::size_t EditText::Settle(std::size_t position) const {
  position = std::min(position, text_.size());
  return JoinedAt(text_, position) ? position - 1 : position;
}

std::size_t EditText::Previous(std::size_t position) const {
  position = Settle(position);
  if (position == 0) return 0;
  return JoinedAt(text_, position - 1) ? position - 2 : position - 1;
}

std::size_t EditText::Next(std::size_t position) const {
  position = Settle(position);
  if (position >= text_.size()) return text_.size();
  return JoinedAt(text_, position + 1) ? position + 2 : position + 1;
}

void EditText::Select(std::size_t anchor, std::size_t caret) {
  anchor_ = Settle(anchor);
  caret_ = Settle(caret);
  group_ = Group::None;
}

void EditText::SetText(std::u16string_view text) {
  const std::size_t before = text_.size();
  text_ = Filtered(text, Source::Program);
  lastChange_ = EditChange{0, before, text_.size()};
  anchor_ = caret_ = 0;
  EmptyUndo();
  modified_ = false;
}

std::u16string EditText::Filtered(std::u16string_view text, Source source) const {
  std::u16string out;
  out.reserve(text.size());
  const bool user = source != Source::Program;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (user && (c == u'\r' || c == u'\n')) {
      if (!multiLine_) break;  // a field of one line takes the first line
      // Every break the user brings in becomes "\r\n", whatever its form.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u"\r\n";
      continue;
    }
    if (case_ == Case::Upper) c = ToUpper16(c);
    else if (case_ == Case::Lower) c = ToLower16(c);
    out.push_back(c);
  }
  return out;
}

EditText::Outcome EditText::Insert(std::u16string_view text, Source source, bool undoable) {
  Outcome outcome;
  const bool user = source != Source::Program;
  if (user && readOnly_) {
    outcome.refused = true;
    return outcome;
  }
  std::u16string add = Filtered(text, source);
  if (user && numberOnly_ && std::any_of(add.begin(), add.end(), [](char16_t c) { return c < u'0' || c > u'9'; })) {
    outcome.refused = true;
    return outcome;
  }
  const std::size_t start = SelectionStart();
  const std::size_t end = SelectionEnd();
  const std::size_t kept = text_.size() - (end - start);
  const std::size_t room = limit_ > kept ? limit_ - kept : 0;
  if (add.size() > room) {
    std::size_t fit = room;
    if (JoinedAt(add, fit)) --fit;  // never half a pair
    add.resize(fit);
    outcome.limited = true;
  }
  if (user && fits_) {
    const std::size_t fit = Fitting(add, start, end);
    if (fit < add.size()) {
      add.resize(fit);
      outcome.limited = true;
    }
  }
  if (outcome.limited && add.empty()) return outcome;  // nothing fits: the selection stays too
  if (add.empty() && start == end) return outcome;

  const bool continues = source == Source::Typed && group_ == Group::Typing && start == end && undo_.valid &&
                         undo_.position + undo_.inserted.size() == start;
  const std::u16string removed = text_.substr(start, end - start);
  text_.replace(start, end - start, add);
  lastChange_ = EditChange{start, end - start, add.size()};
  if (!undoable) {
    EmptyUndo();
  } else if (continues) {
    undo_.inserted += add;
  } else {
    Record(start, removed, add);
  }
  group_ = source == Source::Typed ? Group::Typing : Group::None;
  anchor_ = caret_ = start + add.size();
  modified_ = true;
  outcome.changed = true;
  return outcome;
}

std::size_t EditText::Fitting(std::u16string_view add, std::size_t start, std::size_t end) const {
  auto fits = [&](std::size_t count) { return fits_(start, end, add.substr(0, count)); };
  if (fits(add.size())) return add.size();
  // The longest beginning that fits: a text that fits stays fitting when shortened.
  std::size_t low = 0;
  std::size_t high = add.size();
  while (low + 1 < high) {
    const std::size_t middle = (low + high) / 2;
    (fits(middle) ? low : high) = middle;
  }
  return JoinedAt(add, low) ? low - 1 : low;
}

EditText::Outcome EditText::DeleteBackward() {
  if (HasSelection()) return DeleteSelection();
  return Remove(Previous(caret_), caret_, true);
}

EditText::Outcome EditText::DeleteForward() {
  if (HasSelection()) return DeleteSelection();
  return Remove(caret_, Next(caret_), false);
}

EditText::Outcome EditText::DeleteSelection() {
  group_ = Group::None;
  return Remove(SelectionStart(), SelectionEnd(), false);
}

EditText::Outcome EditText::Remove(std::size_t start, std::size_t end, bool backward) {
  Outcome outcome;
  if (readOnly_) {
    outcome.refused = true;
    return outcome;
  }
  if (start >= end) return outcome;
  const bool fromSelection = HasSelection();
  const std::u16string removed = text_.substr(start, end - start);
  const bool deleting = !fromSelection && group_ == Group::Deleting && undo_.valid && undo_.inserted.empty();
  text_.erase(start, end - start);
  lastChange_ = EditChange{start, end - start, 0};
  if (deleting && backward && undo_.position == end) {
    undo_.position = start;
    undo_.removed.insert(0, removed);
  } else if (deleting && !backward && undo_.position == start) {
    undo_.removed += removed;
  } else {
    Record(start, removed, u"");
  }
  group_ = fromSelection ? Group::None : Group::Deleting;
  anchor_ = caret_ = start;
  modified_ = true;
  outcome.changed = true;
  return outcome;
}

void EditText::Record(std::size_t position, std::u16string_view removed, std::u16string_view inserted) {
  undo_.valid = true;
  undo_.position = position;
  undo_.removed = removed;
  undo_.inserted = inserted;
}

bool EditText::Undo() {
  if (!undo_.valid || readOnly_) return false;
  const std::size_t position = std::min(undo_.position, text_.size());
  const std::size_t count = std::min(undo_.inserted.size(), text_.size() - position);
  text_.replace(position, count, undo_.removed);
  lastChange_ = EditChange{position, count, undo_.removed.size()};
  std::swap(undo_.removed, undo_.inserted);
  // The text that came back is selected, so undoing is visible.
  anchor_ = position;
  caret_ = position + undo_.inserted.size();
  group_ = Group::None;
  modified_ = true;
  return true;
}

void EditText::EmptyUndo() {
  undo_ = UndoRecord{};
  group_ = Group::None;
}

}  // namespace platform
