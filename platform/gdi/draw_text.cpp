// DrawText: formatted text in a rectangle (alignment, line and word
// breaking, tabs, prefix characters, end ellipsis, measuring).
#include <algorithm>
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
// resolves '&' prefixes.
std::vector<Line> SplitLines(const std::u16string& text, UINT format) {
  std::vector<Line> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (!(format & DT_SINGLELINE) && (c == u'\r' || c == u'\n')) {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
      continue;
    }
    if (!(format & DT_NOPREFIX) && c == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&') lines.back().underline = int(lines.back().text.size());
      lines.back().text.push_back(text[i]);
      continue;
    }
    lines.back().text.push_back(c);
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
  std::u16string source(text, std::size_t(length));
  std::vector<Line> lines;
  for (Line& line : SplitLines(source, format)) {
    if (format & DT_EXPANDTABS) line.text = ExpandTabs(line.text, face);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      for (Line& piece : WrapLine(line, face, rectWidth)) lines.push_back(piece);
    } else {
      lines.push_back(line);
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (Line& line : lines) Ellipsize(line, face, rectWidth);

  const int lineHeight = m.tmHeight;
  const int height = lineHeight * int(lines.size());
  int widest = 0;
  for (const Line& line : lines) widest = std::max(widest, Width(face, line.text));

  if (format & DT_CALCRECT) {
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
  int y = top;
  for (const Line& line : lines) {
    const int w = Width(face, line.text);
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
      std::vector<int> cumulative(line.text.size(), 0);
      MeasureRun(face, line.text.data(), int(line.text.size()), cumulative.data());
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
