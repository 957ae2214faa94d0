// The search of find in page inside one text box, and the rectangle of
// the selected match.
#include <algorithm>

#include "render/block_box.h"
#include "render/text_box.h"

namespace {

bool Same(char16_t a, char16_t b, bool matchCase) {
  return a == b || (!matchCase && platform::ToLower16(a) == platform::ToLower16(b));
}

bool Matches(WideStringView text, WideStringView pattern, bool matchCase) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (!Same(text[i], pattern[i], matchCase)) return false;
  }
  return true;
}

}  // namespace

bool TextBox::FindInText(TextSearch& search) const {
  const WideStringView text = GetText();
  const auto n = static_cast<std::int64_t>(text.size());
  const auto p = static_cast<std::int64_t>(search.pattern.size());
  if (p == 0 || n == 0) return false;
  const bool continuation = search.length != 0;
  auto wordAt = [&](std::int64_t i) { return i >= 0 && i < n && platform::IsAlnum16(text[std::size_t(i)]); };
  std::int64_t first = 0;
  std::int64_t count = 0;
  bool found = false;
  if (!search.backward) {
    for (std::int64_t i = std::max<std::int64_t>(search.position + 1, 0); i < n && !found; ++i) {
      if (continuation && i != 0) break;
      count = std::min(p, n - i);
      if (!Matches(text.substr(std::size_t(i), std::size_t(count)), search.pattern.substr(0, std::size_t(count)),
                   search.matchCase))
        continue;
      if (search.wholeWord) {
        // A match that goes on from the box before has its word start there.
        if (!continuation && (i > 0 ? wordAt(i - 1) : search.edge)) continue;
        if (count == p && wordAt(i + count)) continue;
      }
      first = i;
      found = true;
    }
  } else {
    for (std::int64_t i = std::min<std::int64_t>(search.position - 1, n - 1); i >= 0 && !found; --i) {
      if (continuation && i != n - 1) break;
      count = std::min(p, i + 1);
      if (!Matches(text.substr(std::size_t(i + 1 - count), std::size_t(count)),
                   search.pattern.substr(std::size_t(p - count)), search.matchCase))
        continue;
      if (search.wholeWord) {
        if (!continuation && (i < n - 1 ? wordAt(i + 1) : search.edge)) continue;
        if (count == p && wordAt(i - count)) continue;
      }
      first = i + 1 - count;
      found = true;
    }
  }
  if (!found) return false;
  search.position = static_cast<std::int32_t>(search.backward ? first + count - 1 : first);
  search.length = static_cast<std::int32_t>(count);
  search.edge = search.backward ? first == 0 : first + count == n;
  return true;
}

bool TextBox::GetSelectionRect(RECT& rect) const {
  const TextSelection selection = Selection();
  if (selection.start < 0 || selection.end <= selection.start || m_containingBlock == nullptr) return false;
  const LineList& lines = m_containingBlock->Lines();
  bool started = false;
  const std::vector<std::int32_t> positions = Positions();
  for (const Piece& piece : Pieces()) {
    const LineBox* line = lines.At(piece.line);
    if (!started && selection.start >= piece.first && selection.start < piece.end) {
      rect.left = XOf(piece, selection.start, positions);
      rect.top = line->top + 1;
      started = true;
    }
    if (started && selection.end > piece.first && selection.end <= piece.end) {
      rect.right = XOf(piece, selection.end, positions);
      rect.bottom = line->bottom - 1;
      return true;
    }
  }
  return false;
}
