// Where the characters of an edit control stand: its lines (one, or the
// paragraphs of a multi-line text wrapped at word boundaries) and the
// x of every caret position, from the widths a measuring function gives.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace platform {

struct EditLine {
  std::size_t start = 0;
  std::size_t end = 0;   // after the last character shown
  std::size_t next = 0;  // the next line's start: after the line break, if any
  int width = 0;
};

class EditLayout {
 public:
  // Fills ends[i] with the width of text[0..i], the whole run.
  using Measure = std::function<void(std::u16string_view text, std::vector<int>& ends)>;

  // wrapWidth <= 0 keeps every paragraph on one line.
  void Build(std::u16string_view text, bool multiLine, int wrapWidth, const Measure& measure);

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
  int Widest() const;

 private:
  void AddParagraph(std::u16string_view text, std::size_t start, std::size_t end, std::size_t next, int wrapWidth,
                    const Measure& measure);

  std::vector<EditLine> lines_;
  std::vector<int> x_;  // per position, from its line's start
};

}  // namespace platform
