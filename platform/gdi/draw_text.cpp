// DrawText: formatted text in a rectangle (alignment, line and word
// breaking, tabs, prefix characters, end ellipsis, measuring).
#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/gdi/raster.h"
#include "platform/gdi/text_run.h"

using namespace platform;

namespace {

struct Line {
  std::u16string text;
  int underline = -1;  // index of the character a '&' prefix marks
};

// Splits at line ends ("\r\n", "\r" or "\n") unless the text is single-line;
// resolves '&' prefixes. Plain stretches are copied whole.
std::vector<Line> SplitLines(std::u16string_view text, UINT format) {
  const bool lineEnds = !(format & DT_SINGLELINE), prefixes = !(format & DT_NOPREFIX);
  const std::u16string_view special = lineEnds ? (prefixes ? u"\r\n&" : u"\r\n") : (prefixes ? u"&" : u"");
  std::vector<Line> lines(1);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t stop = std::min(text.find_first_of(special, i), text.size());
    lines.back().text.append(text.substr(i, stop - i));
    if (stop == text.size()) break;
    i = stop + 1;
    const char16_t c = text[stop];
    if (c != u'&') {
      if (c == u'\r' && i < text.size() && text[i] == u'\n') ++i;
      lines.emplace_back();
    } else if (i < text.size()) {
      if (text[i] != u'&') lines.back().underline = int(lines.back().text.size());
      lines.back().text.push_back(text[i++]);
    } else {
      lines.back().text.push_back(c);
    }
  }
  return lines;
}

std::u16string ExpandTabs(const std::u16string& text, FontFace& face) {
  std::u16string out;
  const int space = std::max(1, face.Advance(U' '));
  const int stop = 8 * std::max<int>(1, face.Metrics().tmAveCharWidth);
  int width = 0;
  for (char16_t c : text) {
    if (c != u'\t') {
      out.push_back(c);
      width += face.Advance(c);
      continue;
    }
    const int next = (width / stop + 1) * stop;
    while (width < next) {
      out.push_back(u' ');
      width += space;
    }
  }
  return out;
}

int Width(FontFace& face, const std::u16string& text) {
  return MeasureRun(face, text.data(), int(text.size()), nullptr);
}

// Breaks a line between words so that each piece fits `width` where it can;
// a single word wider than the line stays whole.
std::vector<Line> WrapLine(const Line& line, FontFace& face, int width) {
  std::vector<Line> out;
  const std::u16string& t = line.text;
  std::size_t start = 0;
  while (true) {
    std::size_t end = start, lastBreak = std::u16string::npos;
    int used = 0;
    while (end < t.size()) {
      const int advance = face.Advance(t[end]);
      if (t[end] == u' ') lastBreak = end;
      if (used + advance > width && t[end] != u' ' && lastBreak != std::u16string::npos && lastBreak >= start)
        break;
      used += advance;
      ++end;
    }
    Line piece;
    std::size_t cut = end;
    if (end < t.size()) cut = lastBreak;
    piece.text = t.substr(start, cut - start);
    while (!piece.text.empty() && piece.text.back() == u' ') piece.text.pop_back();
    if (line.underline >= int(start) && line.underline < int(cut)) piece.underline = line.underline - int(start);
    out.push_back(piece);
    if (end >= t.size()) break;
    start = cut;
    while (start < t.size() && t[start] == u' ') ++start;
    if (start >= t.size()) break;
  }
  return out;
}

// Cuts a line wider than `width` to the longest start that fits with "..."
// after it. The text is measured only as far as the width reaches, so that
// a title of a million characters costs what one of a hundred does.
void Ellipsize(Line& line, FontFace& face, int width) {
  static constexpr char16_t kDots[] = u"...";
  const int dotsWidth = MeasureRun(face, kDots, 3, nullptr);
  const std::u16string& t = line.text;
  const int length = int(t.size());
  int used = 0, keep = 0;
  for (int i = 0; i < length;) {
    int units = 1;
    used += face.Advance(CodePointAt(t.data(), length, i, units));
    if (used > width) {
      line.text.resize(std::size_t(keep));
      line.text += kDots;
      if (line.underline >= keep) line.underline = -1;
      return;
    }
    i += units;
    if (used + dotsWidth <= width) keep = i;
  }
}

}  // namespace

int DrawTextW(HDC handle, LPCWSTR text, int length, LPRECT rect, UINT format) {
  auto dc = LookupDC(handle);
  if (!dc || !rect || (!text && length != 0)) return 0;
  if (length < 0) {
    length = 0;
    while (text[length]) ++length;
  }
  FontFace& face = SelectedFace(*dc);
  const TEXTMETRICW& m = face.Metrics();
  const int rectWidth = rect->right - rect->left;
  std::vector<Line> lines;
  for (Line& line : SplitLines(std::u16string_view(text, std::size_t(length)), format)) {
    if (format & DT_EXPANDTABS) line.text = ExpandTabs(line.text, face);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      for (Line& piece : WrapLine(line, face, rectWidth)) lines.push_back(std::move(piece));
    } else {
      lines.push_back(std::move(line));
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (Line& line : lines) Ellipsize(line, face, rectWidth);

  const int lineHeight = m.tmHeight;
  const int height = lineHeight * int(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, Width(face, line.text));
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || widest > rectWidth) rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }

  // Vertical placement applies to single-line text only, as on the device.
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
  }
  RECT clip{dc->DeviceX(rect->left), dc->DeviceY(rect->top), dc->DeviceX(rect->right), dc->DeviceY(rect->bottom)};
  const RECT* clipping = (format & DT_NOCLIP) ? nullptr : &clip;
  Brush background;
  background.color = dc->state.bkColor;
  // A left-aligned line on a clear background is drawn without measuring
  // it whole: only as much of a long line costs time as shows.
  const bool measured = (format & (DT_CENTER | DT_RIGHT)) || dc->state.bkMode == OPAQUE;
  int y = top;
  for (const Line& line : lines) {
    const int w = measured ? Width(face, line.text) : 0;
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (rectWidth - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    if (dc->state.bkMode == OPAQUE) {
      RECT cell{dc->DeviceX(x), dc->DeviceY(y), dc->DeviceX(x + w), dc->DeviceY(y + lineHeight)};
      if (clipping) IntersectRect(&cell, &cell, clipping);
      FillDeviceRect(*dc, cell, background);
    }
    DrawRun(*dc, face, x, y, line.text.data(), int(line.text.size()), nullptr, clipping);
    if (line.underline >= 0) {
      // Up to the marked character, and the second half of a pair it begins.
      const int upTo = std::min(int(line.text.size()), line.underline + 2);
      std::vector<int> cumulative(std::size_t(upTo), 0);
      MeasureRun(face, line.text.data(), upTo, cumulative.data());
      const int from = line.underline > 0 ? cumulative[std::size_t(line.underline - 1)] : 0;
      const int to = cumulative[std::size_t(line.underline)];
      Brush ink;
      ink.color = dc->state.textColor;
      RECT bar{dc->DeviceX(x + from), dc->DeviceY(y + m.tmAscent + 1), dc->DeviceX(x + to),
               dc->DeviceY(y + m.tmAscent + 2)};
      if (clipping) IntersectRect(&bar, &bar, clipping);
      FillDeviceRect(*dc, bar, ink);
    }
    y += lineHeight;
  }
  if (format & (DT_VCENTER | DT_BOTTOM)) return y - rect->top;
  return height;
}
