// The text of an edit control apart from its window: the characters, the
// selection and caret, one level of undo, the length limit and the filters
// of typed text. Positions count UTF-16 units; a line break is "\r\n" and,
// like a surrogate pair, the caret never stands inside one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/edit/edit_change.h"

namespace platform {

class EditText {
 public:
  enum class Case { Any, Upper, Lower };
  // Who inserts: the user (typing or pasting) goes through the number-only
  // filter and the read-only state; a program (EM_REPLACESEL) does not.
  enum class Source { Typed, Pasted, Program };

  struct Outcome {
    bool changed = false;
    bool limited = false;  // the limit kept some or all of the text out
    bool refused = false;  // a filter or the read-only state refused it
  };

  const std::u16string& Text() const { return text_; }
  std::size_t Length() const { return text_.size(); }

  // The selection runs from the anchor to the caret, either way round.
  std::size_t Anchor() const { return anchor_; }
  std::size_t Caret() const { return caret_; }
  std::size_t SelectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  std::size_t SelectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool HasSelection() const { return anchor_ != caret_; }
  std::u16string SelectedText() const;
  // Clamps both ends to the text and off the inside of a line break or a
  // surrogate pair; ends the running undo group.
  void Select(std::size_t anchor, std::size_t caret);

  // Replaces everything, as a program does: no limit, no undo, not modified.
  void SetText(std::u16string_view text);

  // Replaces the selection with text (the case filter always applies; a
  // single-line text keeps only the first line of what the user inserts).
  // Typing one character after another is undone as one step.
  Outcome Insert(std::u16string_view text, Source source, bool undoable = true);
  // The selection, or else the character before (Back) or after (Delete)
  // the caret; a user action, refused when read-only.
  Outcome DeleteBackward();
  Outcome DeleteForward();
  Outcome DeleteSelection();

  // One level: undoing twice gives back what the first undo took away.
  bool CanUndo() const { return undo_.valid; }
  bool Undo();
  void EmptyUndo();

  // What the last change of the text did.
  const EditChange& LastChange() const { return lastChange_; }

  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  std::size_t Limit() const { return limit_; }
  void SetLimit(std::size_t limit) { limit_ = limit; }
  void SetMultiLine(bool multiLine) { multiLine_ = multiLine; }
  void SetNumberOnly(bool numberOnly) { numberOnly_ = numberOnly; }
  void SetCase(Case c) { case_ = c; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool ReadOnly() const { return readOnly_; }

  // What the user inserts is also cut to what leaves a text this accepts
  // (a field that does not scroll takes only what it can show): whether
  // the text with [start, end) replaced by `insert` would do.
  using Fits = std::function<bool(std::size_t start, std::size_t end, std::u16string_view insert)>;
  void SetFits(Fits fits) { fits_ = std::move(fits); }

  // The caret positions either side of `position`, stepping over a line
  // break or a surrogate pair as one.
  std::size_t Previous(std::size_t position) const;
  std::size_t Next(std::size_t position) const;

 private:
  enum class Group { None, Typing, Deleting };
  // What the last change did at `position`: `removed` went out and
  // `inserted` came in.
  struct UndoRecord {
    bool valid = false;
    std::size_t position = 0;
    std::u16string removed;
    std::u16string inserted;
  };

  std::size_t Settle(std::size_t position) const;
  std::u16string Filtered(std::u16string_view text, Source source) const;
  std::size_t Fitting(std::u16string_view add, std::size_t start, std::size_t end) const;
  Outcome Remove(std::size_t start, std::size_t end, bool backward);
  void Record(std::size_t position, std::u16string_view removed, std::u16string_view inserted);

  std::u16string text_;
  EditChange lastChange_;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  UndoRecord undo_;
  Group group_ = Group::None;
  bool modified_ = false;
  std::size_t limit_ = 32767;
  bool multiLine_ = false;
  bool numberOnly_ = false;
  Case case_ = Case::Any;
  bool readOnly_ = false;
  Fits fits_;
};

}  // namespace platform
