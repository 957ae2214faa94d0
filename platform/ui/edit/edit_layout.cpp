#include "platform/ui/edit/edit_layout.h"

#include <algorithm>

namespace platform {
namespace {

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The end of the line break at `at`, or `at` when there is none.
std::size_t BreakEnd(std::u16string_view text, std::size_t at) {
  if (at >= text.size()) return at;
  if (text[at] == u'\r') return at + 1 < text.size() && text[at + 1] == u'\n' ? at + 2 : at + 1;
  return text[at] == u'\n' ? at + 1 : at;
}

}  // namespace

void EditLayout::Build(std::u16string_view text, bool multiLine, int wrapWidth, const Measure& measure) {
  lines_.clear();
  x_.assign(text.size() + 1, 0);
  if (!multiLine) {
    AddParagraph(text, 0, text.size(), text.size(), 0, measure);
    return;
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    const std::size_t next = BreakEnd(text, end);
    AddParagraph(text, start, end, next, wrapWidth, measure);
    if (next == end) break;  // the end of the text
    start = next;
  }
}

void EditLayout::AddParagraph(std::u16string_view text, std::size_t start, std::size_t end, std::size_t next,
                              int wrapWidth, const Measure& measure) {
  std::vector<int> ends;
  if (end > start) measure(text.substr(start, end - start), ends);
  ends.resize(end - start, ends.empty() ? 0 : ends.back());
  auto widthTo = [&](std::size_t position) { return position == start ? 0 : ends[position - start - 1]; };

  std::size_t lineStart = start;
  do {
    std::size_t lineEnd = end;
    const int base = widthTo(lineStart);
    if (wrapWidth > 0 && widthTo(end) - base > wrapWidth) {
      std::size_t fit = lineStart;
      while (fit < end && widthTo(fit + 1) - base <= wrapWidth) ++fit;
      // Break after the last space that fits; spaces after it hang past the
      // edge on this line, so the next line starts with a word.
      std::size_t space = fit;
      while (space > lineStart && text[space - 1] != u' ') --space;
      if (space > lineStart) {
        lineEnd = space;
        while (lineEnd < end && text[lineEnd] == u' ') ++lineEnd;
      } else {
        lineEnd = std::max(fit, lineStart + 1);  // a word longer than the line is cut
        if (lineEnd < end && IsLowSurrogate(text[lineEnd])) ++lineEnd;
      }
    }
    for (std::size_t p = lineStart; p <= lineEnd; ++p) x_[p] = widthTo(p) - base;
    const bool last = lineEnd >= end;
    lines_.push_back(EditLine{lineStart, lineEnd, last ? next : lineEnd, widthTo(lineEnd) - base});
    lineStart = lineEnd;
  } while (lineStart < end);
  // The positions inside the line break stand where the line ends.
  for (std::size_t p = end + 1; p < next; ++p) x_[p] = lines_.back().width;
}

std::size_t EditLayout::LineOf(std::size_t position) const {
  auto after = std::upper_bound(lines_.begin(), lines_.end(), position,
                                [](std::size_t p, const EditLine& line) { return p < line.start; });
  return after == lines_.begin() ? 0 : std::size_t(after - lines_.begin()) - 1;
}

int EditLayout::XOf(std::size_t position) const { return x_[std::min(position, x_.size() - 1)]; }

int EditLayout::XOnLine(std::size_t line, std::size_t position) const {
  const EditLine& l = lines_[std::min(line, lines_.size() - 1)];
  // A wrapped line's end is also the next line's start, whose x is 0.
  return position >= l.end ? l.width : XOf(std::max(position, l.start));
}

std::size_t EditLayout::PositionAt(std::size_t line, int x) const {
  const EditLine& l = lines_[std::min(line, lines_.size() - 1)];
  const std::size_t index = std::size_t(&l - lines_.data());
  // On a wrapped line the caret stops before the end, which would put it
  // on the next line.
  const bool wrapped = l.next == l.end && index + 1 < lines_.size() && l.end > l.start;
  const std::size_t last = wrapped ? l.end - 1 : l.end;
  std::size_t best = l.start;
  for (std::size_t p = l.start; p <= last; ++p) {
    if (std::abs(XOnLine(index, p) - x) < std::abs(XOnLine(index, best) - x)) best = p;
  }
  return best;
}

int EditLayout::Widest() const {
  int widest = 0;
  for (const EditLine& line : lines_) widest = std::max(widest, line.width);
  return widest;
}

}  // namespace platform
