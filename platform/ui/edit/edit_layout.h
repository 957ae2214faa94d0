// Where the characters of an edit control stand: its lines (one, or the
// paragraphs of a multi-line text wrapped at word boundaries) and the
// x of every caret position, from the widths a measuring function gives.
// A field may hold millions of characters: a change lays out again only
// the lines it touches (measuring only the changed characters of a line
// that never wraps), and every question is answered by halving, so that a
// key costs what the changed lines cost, not what the whole text does.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/edit/edit_change.h"

namespace platform {

struct EditLine {
  std::size_t start = 0;
  std::size_t end = 0;   // after the last character shown
  std::size_t next = 0;  // the next line's start: after the line break, if any
  int width = 0;
};

class EditLayout {
 public:
  // Fills ends[i] with the width of text[0..i], the whole run. Widths add
  // up: a run measures as its parts do one after the other.
  using Measure = std::function<void(std::u16string_view text, std::vector<int>& ends)>;

  // wrapWidth <= 0 keeps every paragraph on one line.
  void Build(std::u16string_view text, bool multiLine, int wrapWidth, const Measure& measure);
  // The same lines as Build gives for `text`, which `change` made of the
  // text laid out before.
  void Update(std::u16string_view text, const EditChange& change, bool multiLine, int wrapWidth,
              const Measure& measure);

  std::size_t LineCount() const { return lines_.size(); }
  const EditLine& Line(std::size_t index) const { return lines_[index]; }
  // The line a caret position belongs to; a position where a wrapped line
  // ends belongs to the line it starts.
  std::size_t LineOf(std::size_t position) const;
  // From the start of the position's line, or of the given line.
  int XOf(std::size_t position) const;
  int XOnLine(std::size_t line, std::size_t position) const;
  // The caret position of the line nearest to x.
  std::size_t PositionAt(std::size_t line, int x) const;
  // The positions of a line from the first at or right of x `left` to the
  // first at or right of `right`: the characters that start between them.
  std::pair<std::size_t, std::size_t> Between(std::size_t line, int left, int right) const;
  int Widest() const { return widest_; }

 private:
  using Stop = std::function<bool(std::size_t lineStart)>;

  EditLine LayLine(std::u16string_view text, std::size_t start, bool multiLine, int wrapWidth, const Measure& measure,
                   std::vector<int>& x) const;
  std::size_t Lay(std::u16string_view text, std::size_t from, bool multiLine, int wrapWidth, const Measure& measure,
                  std::vector<EditLine>& lines, std::vector<int>& x, const Stop& stop) const;
  bool KeepsLines(std::u16string_view text, const EditChange& change, std::size_t line, bool multiLine) const;
  void UpdateLine(std::u16string_view text, const EditChange& change, std::size_t line, const Measure& measure);
  void ShiftLines(std::size_t from, std::ptrdiff_t by);
  std::size_t FirstAt(std::size_t line, std::size_t from, std::size_t last, int x) const;
  void Reserve(std::size_t count);  // room for the x of `count` positions
  void FindWidest();

  std::vector<EditLine> lines_;
  std::vector<int> x_;  // per position, from its line's start
  int widest_ = 0;
};

}  // namespace platform
