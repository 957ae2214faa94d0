#include "platform/ui/edit/edit_layout.h"

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

// Characters measured ahead when a line may wrap, doubled while the line
// goes on: a line is measured about as far as it reaches.
constexpr std::size_t kMeasureAhead = 64;
// The most measured at once: a line of millions of characters needs no
// second array of their widths beside its own.
constexpr std::size_t kMeasurePiece = 4096;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

bool SplitsPair(std::u16string_view text, std::size_t at) {
  return at > 0 && at < text.size() && IsHighSurrogate(text[at - 1]) && IsLowSurrogate(text[at]);
}

// The end of the line break at `at`, or `at` when there is none.
std::size_t BreakEnd(std::u16string_view text, std::size_t at) {
  if (at >= text.size()) return at;
  if (text[at] == u'\r') return at + 1 < text.size() && text[at + 1] == u'\n' ? at + 2 : at + 1;
  return text[at] == u'\n' ? at + 1 : at;
}

}  // namespace

void EditLayout::Build(std::u16string_view text, bool multiLine, int wrapWidth, const Measure& measure) {
  if (!multiLine) wrapWidth = 0;
  lines_.clear();
  x_.clear();
  // The room a long text took goes back when a short one replaces it.
  if (x_.capacity() > 2 * (text.size() + 1) + kMeasurePiece) std::vector<int>().swap(x_);
  Reserve(text.size() + 1);
  Lay(text, 0, multiLine, wrapWidth, measure, lines_, x_, nullptr);
  FindWidest();
}

EditLine EditLayout::LayLine(std::u16string_view text, std::size_t start, bool multiLine, int wrapWidth,
                             const Measure& measure, std::vector<int>& x) const {
  // The x of the line's positions go on the end of `x`, measured a piece
  // at a time. The paragraph's end is looked for only as far as the line
  // is measured: until a break turns up, `end` stands at the end of the text.
  const std::size_t offset = x.size();
  std::size_t end = text.size();
  std::size_t measured = start;
  std::vector<int> ends;
  x.push_back(0);
  auto measureTo = [&](std::size_t to) {
    if (multiLine) {
      const auto found =
          std::find_if(text.begin() + std::ptrdiff_t(measured), text.begin() + std::ptrdiff_t(to), IsBreak);
      if (found != text.begin() + std::ptrdiff_t(to)) to = end = std::size_t(found - text.begin());
    }
    if (SplitsPair(text, to)) ++to;
    while (measured < to) {
      std::size_t piece = std::min(to, measured + kMeasurePiece);
      if (SplitsPair(text, piece)) ++piece;
      measure(text.substr(measured, piece - measured), ends);
      ends.resize(piece - measured, ends.empty() ? 0 : ends.back());
      const int base = x.back();
      for (const int width : ends) x.push_back(base + width);
      measured = piece;
    }
  };
  auto widthTo = [&](std::size_t position) { return x[offset + position - start]; };

  std::size_t lineEnd = end;
  if (wrapWidth <= 0) {
    measureTo(text.size());
    lineEnd = end;
  } else {
    for (std::size_t ahead = kMeasureAhead; measured < end && x.back() <= wrapWidth; ahead *= 2)
      measureTo(std::min(text.size(), measured + ahead));
    lineEnd = end;
    if (x.back() > wrapWidth) {
      std::size_t fit = start;
      while (fit < end && widthTo(fit + 1) <= wrapWidth) ++fit;
      // Break after the last space that fits; spaces after it hang past the
      // edge on this line, so the next line starts with a word.
      std::size_t space = fit;
      while (space > start && text[space - 1] != u' ') --space;
      if (space > start) {
        lineEnd = space;
        while (lineEnd < end && text[lineEnd] == u' ') {
          ++lineEnd;
          if (lineEnd > measured) measureTo(std::min(text.size(), lineEnd + kMeasureAhead));
        }
      } else {
        lineEnd = std::max(fit, start + 1);  // a word longer than the line is cut
        if (lineEnd < end && IsLowSurrogate(text[lineEnd])) ++lineEnd;
      }
    }
  }
  if (lineEnd > measured) measureTo(lineEnd);
  // Everything before `measured` was looked through for a break; one may
  // stand right where the line ends.
  if (multiLine && lineEnd < end && IsBreak(text[lineEnd])) end = lineEnd;
  x.resize(offset + lineEnd - start + 1);
  const bool last = lineEnd >= end;
  const std::size_t next = !last ? lineEnd : multiLine ? BreakEnd(text, end) : end;
  return EditLine{start, lineEnd, next, x.back()};
}

std::size_t EditLayout::Lay(std::u16string_view text, std::size_t from, bool multiLine, int wrapWidth,
                            const Measure& measure, std::vector<EditLine>& lines, std::vector<int>& x,
                            const Stop& stop) const {
  std::size_t start = from;
  for (;;) {
    const EditLine line = LayLine(text, start, multiLine, wrapWidth, measure, x);
    lines.push_back(line);
    if (line.end == text.size()) return text.size() + 1;
    // A wrapped line's end is the next line's start, whose x is 0; the
    // positions inside a line break stand where the line ends.
    x.pop_back();
    x.insert(x.end(), line.next - line.end, line.width);
    start = line.next;
    if (stop && stop(start)) return start;
  }
}

void EditLayout::Update(std::u16string_view text, const EditChange& change, bool multiLine, int wrapWidth,
                        const Measure& measure) {
  if (!multiLine) wrapWidth = 0;
  const std::ptrdiff_t shift = std::ptrdiff_t(change.inserted) - std::ptrdiff_t(change.removed);
  const std::size_t changed = change.start + change.inserted;  // the change's end, in the new text
  if (lines_.empty() || changed > text.size() || std::ptrdiff_t(x_.size()) + shift != std::ptrdiff_t(text.size()) + 1) {
    Build(text, multiLine, wrapWidth, measure);
    return;
  }
  const std::size_t line = LineOf(change.start);
  if (wrapWidth <= 0 && KeepsLines(text, change, line, multiLine)) {
    UpdateLine(text, change, line, measure);
    return;
  }
  // A change may pull a word back onto the line before its own, and the
  // character before it may pair with what came: the lines before the one
  // ahead of that character's stay as they are.
  const std::size_t touched = LineOf(change.start > 0 ? change.start - 1 : 0);
  const std::size_t first = touched > 0 ? touched - 1 : 0;
  const std::size_t from = lines_[first].start;
  std::vector<EditLine> fresh;
  std::vector<int> freshX;
  std::size_t rejoined = lines_.size();
  const std::size_t resumed = Lay(text, from, multiLine, wrapWidth, measure, fresh, freshX, [&](std::size_t start) {
    // From a line start past the change on, the text is the old text from
    // the same place, and so are its lines, when a line started there.
    if (start < changed) return false;
    const std::size_t before = std::size_t(std::ptrdiff_t(start) - shift);
    const auto found = std::lower_bound(lines_.begin() + std::ptrdiff_t(first) + 1, lines_.end(), before,
                                        [](const EditLine& l, std::size_t p) { return l.start < p; });
    if (found == lines_.end() || found->start != before) return false;
    rejoined = std::size_t(found - lines_.begin());
    return true;
  });
  const std::size_t oldEnd = rejoined < lines_.size() ? std::size_t(std::ptrdiff_t(resumed) - shift) : x_.size();
  x_.erase(x_.begin() + std::ptrdiff_t(from), x_.begin() + std::ptrdiff_t(oldEnd));
  Reserve(x_.size() + freshX.size());
  x_.insert(x_.begin() + std::ptrdiff_t(from), freshX.begin(), freshX.end());
  lines_.erase(lines_.begin() + std::ptrdiff_t(first), lines_.begin() + std::ptrdiff_t(rejoined));
  ShiftLines(first, shift);
  lines_.insert(lines_.begin() + std::ptrdiff_t(first), fresh.begin(), fresh.end());
  FindWidest();
}

bool EditLayout::KeepsLines(std::u16string_view text, const EditChange& change, std::size_t line,
                            bool multiLine) const {
  if (change.start + change.removed > lines_[line].end) return false;  // a line break went
  if (!multiLine) return true;
  const std::size_t changed = change.start + change.inserted;
  if (std::any_of(text.begin() + std::ptrdiff_t(change.start), text.begin() + std::ptrdiff_t(changed), IsBreak))
    return false;
  // "\r" and "\n" that came together make one break of two.
  return !(change.start > 0 && text[change.start - 1] == u'\r' && changed < text.size() && text[changed] == u'\n');
}

void EditLayout::UpdateLine(std::u16string_view text, const EditChange& change, std::size_t line,
                            const Measure& measure) {
  const std::ptrdiff_t shift = std::ptrdiff_t(change.inserted) - std::ptrdiff_t(change.removed);
  EditLine& l = lines_[line];
  const std::size_t lineEnd = std::size_t(std::ptrdiff_t(l.end) + shift);
  // Only the new characters are measured, with a lone half of a surrogate
  // pair either side that they may have made whole.
  std::size_t from = change.start;
  if (from > l.start && IsHighSurrogate(text[from - 1])) --from;
  std::size_t to = change.start + change.inserted;
  if (to < lineEnd && IsLowSurrogate(text[to])) ++to;
  const std::size_t oldTo = std::size_t(std::ptrdiff_t(to) - shift);
  std::vector<int> ends;
  if (to > from) measure(text.substr(from, to - from), ends);
  ends.resize(to - from, ends.empty() ? 0 : ends.back());
  const int base = x_[from];
  for (int& width : ends) width += base;
  const int moved = (ends.empty() ? base : ends.back()) - x_[oldTo];
  x_.erase(x_.begin() + std::ptrdiff_t(from) + 1, x_.begin() + std::ptrdiff_t(oldTo) + 1);
  Reserve(x_.size() + ends.size());
  x_.insert(x_.begin() + std::ptrdiff_t(from) + 1, ends.begin(), ends.end());
  // The rest of the line, its line break and, on the last line, the end of
  // the text move by what the change added or took away.
  const std::size_t rest =
      line + 1 < lines_.size() ? std::size_t(std::ptrdiff_t(lines_[line + 1].start) + shift) : text.size() + 1;
  for (std::size_t p = to + 1; p < rest; ++p) x_[p] += moved;
  l.end = lineEnd;
  l.next = std::size_t(std::ptrdiff_t(l.next) + shift);
  l.width += moved;
  ShiftLines(line + 1, shift);
  FindWidest();
}

void EditLayout::ShiftLines(std::size_t from, std::ptrdiff_t by) {
  for (std::size_t i = from; i < lines_.size(); ++i) {
    EditLine& l = lines_[i];
    l.start = std::size_t(std::ptrdiff_t(l.start) + by);
    l.end = std::size_t(std::ptrdiff_t(l.end) + by);
    l.next = std::size_t(std::ptrdiff_t(l.next) + by);
  }
}

void EditLayout::Reserve(std::size_t count) {
  // A sixteenth to spare: typing into a long text seldom moves the array,
  // and never to twice its size.
  if (count > x_.capacity()) x_.reserve(count + count / 16);
}

void EditLayout::FindWidest() {
  widest_ = 0;
  for (const EditLine& line : lines_) widest_ = std::max(widest_, line.width);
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

std::size_t EditLayout::FirstAt(std::size_t line, std::size_t from, std::size_t last, int x) const {
  // The x of a line's positions never decrease.
  std::size_t low = from;
  std::size_t high = last + 1;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (XOnLine(line, middle) < x) low = middle + 1;
    else high = middle;
  }
  return low;
}

std::size_t EditLayout::PositionAt(std::size_t line, int x) const {
  const std::size_t index = std::min(line, lines_.size() - 1);
  const EditLine& l = lines_[index];
  // On a wrapped line the caret stops before the end, which would put it
  // on the next line.
  const bool wrapped = l.next == l.end && index + 1 < lines_.size() && l.end > l.start;
  const std::size_t last = wrapped ? l.end - 1 : l.end;
  // The nearest is the first position at or right of x or the first of
  // those left of it that stand nearest; a tie goes to the left.
  const std::size_t right = FirstAt(index, l.start, last, x);
  if (right == l.start) return right;
  const int leftX = XOnLine(index, right - 1);
  if (right <= last && XOnLine(index, right) - x < x - leftX) return right;
  return FirstAt(index, l.start, last, leftX);
}

std::pair<std::size_t, std::size_t> EditLayout::Between(std::size_t line, int left, int right) const {
  const EditLine& l = lines_[std::min(line, lines_.size() - 1)];
  const std::size_t from = FirstAt(line, l.start, l.end, left);
  return {std::min(from, l.end), std::min(FirstAt(line, from, l.end, right), l.end)};
}

}  // namespace platform
