/*
 * Breaks a node's text into words, measures them, sets them on the containing block's lines and
 * then paints, selects and extracts the result. Prepare has to run over neighbouring boxes before
 * Layout: through the block's m_glueText they find words that join without a space, and m_carry
 * holds the width those need together. Layout folds its words into one fragment for each line they
 * reach. Pieces turns the fragments into spans with an x position, which painting, hit testing and
 * selection share. The view stores the selection; the box holds only a flag.
 */
#include "render/text_box.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include "markup/document/document.h"
#include "markup/dom/text_node.h"
#include "render/block_box.h"
#include "render/document_view.h"
#include "render/layout_limits.h"
#include "render/paint/text_painter.h"
#include "render/text_sink.h"
#include "style/computed_style.h"

namespace {

constexpr int kWhiteSpaceNormal = 0;
constexpr int kWhiteSpacePre = 1;
constexpr int kDecorationUnderline = 1;

// The longest text whose characters are measured in one pass.
constexpr std::size_t kMeasuredInOnePass = 512;

bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0xA0; }

// Calls f(start, end) for each word of text[first, end): with normal white
// space a word ends after its space, preformatted text has a word per line
// (the line feed belongs to none), and the other modes keep the text whole.
template <typename F>
void ForEachWord(WideStringView text, int mode, std::int32_t first, std::int32_t end, F f) {
  // The characters ab, a line feed and cd give 0..2 and 3..5. A text that ends in a line feed
  // gives an empty last word, and an empty text gives one empty word.
  if (mode == kWhiteSpacePre) {
    std::int32_t start = first;
    for (std::int32_t i = first; i < end; ++i) {
      if (text[std::size_t(i)] == u'\n') {
        f(start, i);
        start = i + 1;
      }
    }
    f(start, end);
  } else if (mode == kWhiteSpaceNormal) {
    // "ab cd" gives 0..3 and 3..5. Of two spaces in a row the second is a word of its own, and an
    // empty text gives no word at all.
    std::int32_t start = first;
    for (std::int32_t i = first; i < end; ++i) {
      if (text[std::size_t(i)] == u' ') {
        f(start, i + 1);
        start = i + 1;
      }
    }
    if (start < end) f(start, end);
  } else {
    f(first, end);
  }
}

// The first and last words ForEachWord gives of a whole text, and whether
// it gives more than one, found from the text's two ends.
struct EdgeWords {
  std::int32_t firstStart = 0, firstEnd = 0, lastStart = 0, lastEnd = 0;
  bool several = false;
};

// Must agree with ForEachWord, since Prepare decides from these words what Layout later does with
// the full list. "ab cd " has 6 characters: the first word is 0..3, and the search back from index
// 4 finds the space at 2, so the last is 3..6.
EdgeWords FindEdgeWords(WideStringView text, int mode) {
  const auto end = static_cast<std::int32_t>(text.size());
  EdgeWords words{0, end, 0, end, false};
  if (mode == kWhiteSpaceNormal) {
    // A word ends after its space: the last one starts after the last space
    // that is not the text's final character.
    const std::size_t first = text.find(u' ');
    if (first != text.npos) words.firstEnd = static_cast<std::int32_t>(first + 1);
    // Without the test for two characters, a text of one space would make end - 2 wrap to a huge
    // index; the search would find that space and report an empty second word.
    const std::size_t last = end >= 2 ? text.rfind(u' ', std::size_t(end - 2)) : text.npos;
    if (last != text.npos) {
      words.lastStart = static_cast<std::int32_t>(last + 1);
      words.several = true;
    }
  } else if (mode == kWhiteSpacePre) {
    const std::size_t first = text.find(u'\n');
    if (first != text.npos) {
      words.firstEnd = static_cast<std::int32_t>(first);
      words.lastStart = static_cast<std::int32_t>(text.rfind(u'\n') + 1);
      words.several = true;
    }
  }
  return words;
}

// The words of the text being laid out: on the stack while they are few, as
// most texts' are, on the heap beyond. The room on the stack is left
// uninitialised until a word takes it: a text box of a few words would
// otherwise clear all of it, at every layout of every text.
class Words {
 public:
  void Add(std::int32_t start, std::int32_t end) {
    // Runs once, at the 33rd word: the 32 in place are copied to the heap so that the span All
    // gives is contiguous. Later words go straight to the vector.
    if (m_count == kInPlace) m_heap.assign(InPlace(), InPlace() + kInPlace);
    TextFragment word;
    word.start = start;
    word.length = end - start;
    if (m_count < kInPlace) {
      std::construct_at(InPlace() + m_count, word);
    } else {
      m_heap.push_back(word);
    }
    ++m_count;
  }
  // The span points into this object or its vector, so it is good until the next Add and no longer
  // than the object lives.
  std::span<TextFragment> All() { return {m_count > kInPlace ? m_heap.data() : InPlace(), m_count}; }

 private:
  static constexpr std::size_t kInPlace = 32;
  static_assert(std::is_trivially_destructible_v<TextFragment>);
  TextFragment* InPlace() { return std::launder(reinterpret_cast<TextFragment*>(m_inPlace)); }

  alignas(TextFragment) std::byte m_inPlace[kInPlace * sizeof(TextFragment)];
  std::vector<TextFragment> m_heap;
  std::size_t m_count = 0;
};

}  // namespace

// A page has a text box for each run of text: every byte here counts.
static_assert(sizeof(TextBox) <= 96);

TextBox::TextBox(DocumentView& view, TextNode& node) : InlineBox(view, node) {}

TextBox::~TextBox() {
  // A view taken from its document (as the view goes) forgets its selections itself.
  const Document* document = m_selected ? m_node->GetDocument() : nullptr;
  if (document != nullptr && document->GetView() != nullptr) GetView().SetTextSelection(this, {});
}

// Entry i is the right edge of character i, counted from the start of the text. Without a style
// they all stay 0.
std::vector<std::int32_t> TextBox::Positions() const {
  const WideStringView text = GetText();
  std::vector<std::int32_t> positions(text.size(), 0);
  if (const ComputedStyle* style = GetStyle()) {
    GetCharacterPositions(GetView(), text.data(), static_cast<int>(text.size()), *style, positions.data());
  }
  return positions;
}

// The width of the first `count` characters. With positions 5, 11, 18 a count of 2 gives 11, and a
// count past the end gives the last, 18.
std::int32_t TextBox::Advance(const std::vector<std::int32_t>& positions, std::int32_t count) {
  if (count <= 0 || positions.empty()) return 0;
  return positions[std::min<std::size_t>(std::size_t(count), positions.size()) - 1];
}

std::int32_t TextBox::WordWidth(std::int32_t start, std::int32_t end) const {
  const ComputedStyle* style = GetStyle();
  if (style == nullptr) return 0;
  return GetTextWidth(GetView(), GetText().substr(std::size_t(start), std::size_t(end - start)), *style);
}

void TextBox::Measure(std::span<TextFragment> words) {
  const ComputedStyle* style = GetStyle();
  if (style == nullptr) {
    for (TextFragment& word : words) word.width = 0;
    return;
  }
  DocumentView& view = GetView();
  const WideStringView text = GetText();
  // Most texts are short runs of the basic plane: their characters are
  // measured in one pass, and each word sums its own.
  std::int32_t advances[kMeasuredInOnePass];
  // `advances` is not initialised, so it may be read only after the call has succeeded. A word's
  // indices stay below text.size(), which the first test holds to the array's 512.
  if (text.size() <= kMeasuredInOnePass && GetCharacterAdvances(view, text, *style, advances)) {
    for (TextFragment& word : words) {
      std::int32_t width = 0;
      for (std::int32_t i = word.start; i < word.start + word.length; ++i) width += advances[i];
      word.width = width;
    }
    return;
  }
  // Words never split a character pair: each measures alone as it does
  // within the whole text.
  for (TextFragment& word : words) {
    word.width = GetTextWidth(view, text.substr(std::size_t(word.start), std::size_t(word.length)), *style);
  }
}

std::int32_t TextBox::SpaceWidth() const {
  const ComputedStyle* style = GetStyle();
  return style == nullptr ? 0 : GetTextWidth(GetView(), u" ", *style);
}

void TextBox::KeepRuns(std::span<const TextFragment> words) {
  auto opensRun = [&](std::size_t i) { return i == 0 || words[i].line != words[i - 1].line; };
  std::size_t runs = 0;
  for (std::size_t i = 0; i < words.size(); ++i) runs += opensRun(i) ? 1 : 0;
  m_fragments.Assign(runs);
  std::size_t at = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (opensRun(i)) {
      m_fragments[at++] = words[i];
      continue;
    }
    TextFragment& run = m_fragments[at - 1];
    // Taken from the last word's end rather than summed: in preformatted text that was never
    // placed the words all have line -1 and form one run, which then covers the line feeds between
    // them.
    run.length = words[i].start + words[i].length - run.start;
    run.width = layout::Add(run.width, words[i].width);
  }
}

void TextBox::Prepare(FloatContext&) {
  m_length = static_cast<std::uint32_t>(std::min<std::size_t>(NodeText().size(), kMaxLength));
  if (Selection().end > static_cast<std::int32_t>(m_length)) StoreSelection({});
  const WideStringView text = GetText();
  // An empty text leaves the glue untouched, so the words on its two sides still join.
  if (text.empty() || m_containingBlock == nullptr) return;
  // Only the first and last words reach beyond the box (a word that runs on
  // without a space); the layout measures the rest.
  const EdgeWords words = FindEdgeWords(text, Keyword(kWhiteSpace, kWhiteSpaceNormal));
  BlockBox& block = *m_containingBlock;
  m_carry = 0;
  block.m_lastText = this;
  TextBox* glue = block.m_glueText;
  // Take the texts "foo", "bar" and " baz". foo becomes the glue with its own width as carry; bar
  // passes its width to foo's GrowCarry and leaves foo as the glue, so a further joined text would
  // do the same. The space before baz ends the chain.
  if (glue != nullptr) {
    if (BeginsWithSpace()) {
      block.m_glueText = glue = nullptr;
    } else {
      glue->GrowCarry(WordWidth(words.firstStart, words.firstEnd));
    }
  }
  if (EndsWithSpace()) {
    block.m_glueText = nullptr;
  } else if (glue == nullptr || words.several) {
    block.m_glueText = this;
    m_carry = WordWidth(words.lastStart, words.lastEnd);
  }
}

void TextBox::Layout(FloatContext& floats) {
  m_firstLine = m_lastLine = -1;
  const WideStringView text = GetText();
  const int mode = Keyword(kWhiteSpace, kWhiteSpaceNormal);
  Words buffer;
  ForEachWord(text, mode, 0, static_cast<std::int32_t>(text.size()),
              [&](std::int32_t start, std::int32_t end) { buffer.Add(start, end); });
  const std::span<TextFragment> words = buffer.All();
  const std::size_t count = words.size();
  Measure(words);
  if (words.empty() || text.empty() || m_containingBlock == nullptr) return KeepRuns(words);
  BlockBox& block = *m_containingBlock;
  LineList& lines = block.Lines();
  const bool pre = mode == kWhiteSpacePre;
  // A word that spans two boxes is not broken for want of room: after "foo" without a space, "bar"
  // stays on foo's line even if it does not fit.
  const bool mayBreak = block.m_afterSpace || block.m_glueText == nullptr;
  const ComputedStyle* style = GetStyle();
  m_indent = style ? ResolveLength(style->GetValue(kTextIndent), true, floats) : 0;
  const std::int32_t lineHeight = style ? MeasureTextHeight(GetView(), WideStringView(), *style) : 0;

  TextFragment& first = words.front();
  const std::int32_t firstNeed = layout::Add(m_indent, first.width);
  if (lines.CurrentOrNew(floats, 0).HoldsBlock()) lines.NewLine(floats, firstNeed);
  if (mayBreak && !lines.Current()->Fits(firstNeed)) lines.NewLine(floats, firstNeed);
  // Preformatted text keeps every space; elsewhere a text's leading space
  // is dropped at the start of a line and after a space.
  m_keepLeading = pre || !(block.m_afterSpace || lines.Current()->GetUsedWidth() == 0) ? 1 : 0;

  BeginPlacement(floats);
  LineBox* line = lines.Current();
  line->Add(firstNeed, lineHeight);
  first.line = lines.CurrentIndex();
  if (BeginsWithSpace() && !m_keepLeading) {
    // The word was added whole, so a dropped leading space is taken off again. If it was all the
    // line had, say 4 - 4 = 0, the line gets no height and counts as empty, and the word gets line
    // -1 so that it is not drawn.
    line->Add(-SpaceWidth(), 0);
    if (line->GetUsedWidth() == 0) {
      line->bottom = line->top;
      line->flags |= LineBox::kEmpty;
      first.line = -1;
    }
  }
  // Pieces skips the first character when this is 0, so a text that does not start with a space
  // has to set it.
  if (!BeginsWithSpace()) m_keepLeading = 1;

  auto place = [&](TextFragment& word, std::int32_t need) {
    LineBox* current = lines.Current();
    if (current == nullptr || !current->Fits(need) || pre) current = &lines.NewLine(floats, need);
    current->Add(word.width, lineHeight);
    word.line = lines.CurrentIndex();
  };
  for (std::size_t i = 1; i + 1 < count; ++i) place(words[i], words[i].width);
  if (count >= 2) {
    TextFragment& last = words.back();
    // Tests for room with the carry but adds the word's own width: a last word of 20 with 15
    // joined to it asks for 35, so it moves on from a line with 30 left.
    place(last, m_carry != 0 ? m_carry : last.width);
  }
  if (lines.Current() != nullptr && lines.Current()->GetUsedWidth() > 0) BlockBox::EndMarginCollapse(floats);

  const TextFragment& last = words.back();
  // The next box reads this to drop its leading space, so "foo " before " bar" shows one space.
  block.m_afterSpace = last.length > 0 && text[std::size_t(last.start + last.length - 1)] == u' ';
  // The same chain as in Prepare, walked again because Layout of the next box reads m_glueText to
  // decide whether it may break.
  TextBox* glue = BeginsWithSpace() ? nullptr : block.m_glueText;
  if (EndsWithSpace()) {
    block.m_glueText = nullptr;
  } else if (glue == nullptr || count > 1) {
    block.m_glueText = this;
  }
  KeepRuns(words);
  EndPlacement(floats);
}

std::vector<TextBox::Piece> TextBox::Pieces() const {
  std::vector<Piece> pieces;
  const WideStringView text = GetText();
  if (m_containingBlock == nullptr || text.empty()) return pieces;
  const LineList& lines = m_containingBlock->Lines();
  bool firstPiece = true;
  for (std::size_t i = 0; i < m_fragments.Size();) {
    const TextFragment& fragment = m_fragments[i];
    std::size_t j = i + 1;
    while (j < m_fragments.Size() && m_fragments[j].line == fragment.line) ++j;
    const LineBox* line = lines.At(fragment.line);
    if (line != nullptr) {
      Piece piece{fragment.line, fragment.start, m_fragments[j - 1].start + m_fragments[j - 1].length, line->left};
      if (firstPiece) {
        // m_startX and the indent shift the first piece; later ones begin at their line's left
        // edge. A fragment without a line does not use up firstPiece.
        piece.x = layout::Add(line->left, m_startX, m_indent);
        if (piece.first == 0 && !m_keepLeading) {
          // Layout took this space's width off the line, so x stays. In the underline case below
          // the space still has its width, so x moves past it.
          piece.first = 1;
        } else if (piece.first == 0 && Keyword(kTextDecoration, 0) == kDecorationUnderline &&
                   IsWhiteSpace(text[0])) {
          // The underline does not run under a leading space.
          piece.first = 1;
          piece.x = layout::Add(piece.x, SpaceWidth());
        }
      }
      firstPiece = false;
      pieces.push_back(piece);
    }
    i = j;
  }
  return pieces;
}

void TextBox::Paint() {
  if (m_containingBlock == nullptr) return;
  const LineList& lines = m_containingBlock->Lines();
  const RECT& visible = GetView().GetVisibleRect();
  const LineBox* first = lines.At(m_firstLine);
  const LineBox* last = lines.At(m_lastLine);
  if (first == nullptr || last == nullptr || first->top >= visible.bottom || last->bottom <= visible.top) return;
  const ComputedStyle* style = GetStyle();
  if (style == nullptr || IsHidden()) return;
  const bool singleLine = Keyword(kWhiteSpace, kWhiteSpaceNormal) == kWhiteSpaceNormal;
  for (const Piece& piece : Pieces()) {
    const LineBox* line = lines.At(piece.line);
    if (piece.end <= piece.first || line->bottom <= visible.top || line->top >= visible.bottom) continue;
    const RECT rect{piece.x, line->top, layout::Add(piece.x, line->GetUsedWidth()), line->bottom};
    DrawStyledText(GetView(), GetText().data() + piece.first, piece.end - piece.first, *style, rect, singleLine);
  }
  PaintSelection(false);
}

// Counts from the piece's first character: with positions 5, 11, 18, a piece from character 1 at x
// 100 has character 3 at 100 + 18 - 5 = 113.
std::int32_t TextBox::XOf(const Piece& piece, std::int32_t character, const std::vector<std::int32_t>& positions) {
  return layout::Add(piece.x, layout::Sub(Advance(positions, character), Advance(positions, piece.first)));
}

std::int32_t TextBox::CharacterAt(const Piece& piece, std::int32_t x, const std::vector<std::int32_t>& positions) {
  if (x < piece.x) return piece.first;
  // The first character whose right edge reaches x + 1.
  const std::int64_t target = std::int64_t(x) - piece.x + 1 + Advance(positions, piece.first);
  const auto begin = positions.begin() + piece.first;
  const auto end = positions.begin() + piece.end;
  // With positions 5, 11, 18 and a piece from character 0 at x 100, x 104 gives target 5 and
  // character 0, and x 105 gives 6 and character 1. Past the last character the result is
  // piece.end. The search needs positions that never decrease.
  const auto found = std::lower_bound(begin, end, target);
  return static_cast<std::int32_t>(found - positions.begin());
}

// Returns -1 above the lines or in a gap between them, and Count() below them. Both edges belong
// to a line, so a y shared by two lines goes to the upper one.
int TextBox::LineAtY(std::int32_t y, int from) const {
  const LineList& lines = m_containingBlock->Lines();
  for (int i = std::max(from, 0); i < lines.Count(); ++i) {
    const LineBox* line = lines.At(i);
    if (line->top <= y && y <= line->bottom) return i;
  }
  if (lines.Count() > 0 && y > lines.At(lines.Count() - 1)->bottom) return lines.Count();
  return -1;
}

void TextBox::SelectRange(POINT from, POINT to) {
  if (m_fragments.Empty() || m_containingBlock == nullptr) return;
  POINT a = from;
  POINT b = to;
  // From here a is the upper point, or the left one at equal height, whichever way the drag went,
  // so the search for b's line can start at a's.
  if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
  const std::vector<Piece> pieces = Pieces();
  if (pieces.empty()) return ClearSelection();
  const int lineA = LineAtY(a.y, 0);
  const int lineB = LineAtY(b.y, lineA);
  const int firstLine = pieces.front().line;
  const int lastLine = pieces.back().line;
  // Above every line a point lies before the box; below every line, after it.
  if (lineB < firstLine || lineA > lastLine) return ClearSelection();
  const std::vector<std::int32_t> positions = Positions();
  auto pieceFrom = [&](int line) -> const Piece* {
    for (const Piece& piece : pieces) {
      if (piece.line >= line) return &piece;
    }
    return nullptr;
  };
  auto pieceOn = [&](int line) -> const Piece* {
    const Piece* piece = pieceFrom(line);
    return piece != nullptr && piece->line == line ? piece : nullptr;
  };
  std::int32_t start;
  std::int32_t end;
  if (lineA < firstLine) {
    start = pieces.front().first;
  } else if (const Piece* piece = pieceOn(lineA)) {
    start = CharacterAt(*piece, a.x, positions);
    // Past the end of its line a drag that goes on starts at the box's next piece; on a single
    // line it stays at the end.
    if (start >= piece->end && lineB != lineA) {
      const Piece* next = pieceFrom(lineA + 1);
      start = next != nullptr ? next->first : piece->end;
    }
  } else {
    const Piece* next = pieceFrom(lineA);
    start = next != nullptr ? next->first : pieces.back().end;
  }
  if (lineB > lastLine) {
    end = pieces.back().end;
  } else if (const Piece* piece = pieceOn(lineB)) {
    // The end is exclusive: the character under b is not selected.
    end = CharacterAt(*piece, b.x, positions);
  } else {
    const Piece* next = pieceFrom(lineB);
    end = next != nullptr ? next->first : pieces.back().end;
  }
  if ((lineA == lineB && a.x == b.x) || start >= end) return ClearSelection();
  SetSelection(start, end);
}

TextSelection TextBox::Selection() const { return m_selected ? GetView().GetTextSelection(this) : TextSelection{}; }

// A negative start means no selection. Flag and stored range change together, since Selection goes
// by the flag and does not ask the view when it is 0.
void TextBox::StoreSelection(TextSelection selection) {
  m_selected = selection.start >= 0 ? 1 : 0;
  GetView().SetTextSelection(this, selection);
}

void TextBox::SetSelection(std::int32_t start, std::int32_t end) {
  const TextSelection before = Selection();
  if (start == before.start && end == before.end) return;
  if (before.start >= 0) GetView().InvalidateAll();
  StoreSelection({start, end});
  GetView().BeginDraw();
  PaintSelection(true);
  GetView().EndDraw();
}

void TextBox::ClearSelection() {
  if (Selection().start < 0) return;
  StoreSelection({});
  GetView().InvalidateAll();
}

void TextBox::PaintSelection(bool invalidate) {
  const ComputedStyle* style = GetStyle();
  const TextSelection selection = Selection();
  if (selection.start < 0 || style == nullptr || m_containingBlock == nullptr) return;
  const LineList& lines = m_containingBlock->Lines();
  const bool singleLine = Keyword(kWhiteSpace, kWhiteSpaceNormal) == kWhiteSpaceNormal;
  const std::vector<std::int32_t> positions = Positions();
  for (const Piece& piece : Pieces()) {
    const std::int32_t first = std::max(piece.first, selection.start);
    const std::int32_t end = std::min(piece.end, selection.end);
    if (first >= end) continue;
    const LineBox* line = lines.At(piece.line);
    const RECT rect{XOf(piece, first, positions), line->top, XOf(piece, end, positions), line->bottom};
    DrawSelectedText(GetView(), GetText().data() + first, end - first, *style, rect, singleLine);
    if (invalidate) GetView().InvalidateRect(rect);
  }
}

bool TextBox::HasSelection() {
  const TextSelection selection = Selection();
  return selection.start >= 0 && selection.end > selection.start;
}

WideString TextBox::GetSelectedText() const {
  const WideStringView text = GetText();
  const TextSelection selection = Selection();
  if (selection.start < 0 || selection.end <= selection.start || std::size_t(selection.end) > text.size()) {
    return WideString();
  }
  return WideString(text.substr(std::size_t(selection.start), std::size_t(selection.end - selection.start)));
}

void TextBox::CollectText(TextCollection& request) {
  const WideString text = GetSelectedText();
  if (!text.empty()) request.sink.AddText(text);
}

bool TextBox::WordAt(const Piece& piece, const TextFragment& run, std::int32_t x,
                     const std::vector<std::int32_t>& positions, RECT& word) const {
  bool found = false;
  ForEachWord(GetText(), Keyword(kWhiteSpace, kWhiteSpaceNormal), run.start, run.start + run.length,
              [&](std::int32_t start, std::int32_t end) {
                // ForEachWord cannot be stopped, so later calls return at once; an x on the edge
                // between two words picks the left one.
                if (found) return;
                const std::int32_t left = XOf(piece, std::max(start, piece.first), positions);
                const std::int32_t right = XOf(piece, end, positions);
                if (x < left || x > right) return;
                word.left = left;
                word.right = right;
                found = true;
              });
  return found;
}

void TextBox::SelectAt(POINT point) {
  if (m_containingBlock == nullptr) return;
  const LineList& lines = m_containingBlock->Lines();
  const std::vector<std::int32_t> positions = Positions();
  for (const Piece& piece : Pieces()) {
    const LineBox* line = lines.At(piece.line);
    if (point.y < line->top || point.y > line->bottom) continue;
    for (const TextFragment& run : m_fragments) {
      RECT word{};
      if (run.line != piece.line || !WordAt(piece, run, point.x, positions, word)) continue;
      // Goes through two points: one pixel inside the left edge finds the word's first character,
      // one pixel past the right edge finds what follows, and the end is exclusive. With normal
      // white space a word's closing space is selected with it.
      SelectRange(POINT{word.left + 1, line->top + 1}, POINT{word.right + 1, line->top + 1});
      return;
    }
  }
}
