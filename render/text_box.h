// The box of a text node: at each layout it cuts the text into words (each
// with its trailing space, lines of preformatted text, or the whole text),
// measures them and places them into the lines of the containing block,
// breaking lines only between words; it keeps what stands on each line as
// one fragment. A word that runs on into the next text box without a space
// keeps room for the rest on its line (the carry width). The box also holds
// the page selection within its text.
#pragma once

#include <cstdint>
#include <vector>

#include "markup/dom/text_node.h"
#include "render/inline_box.h"
#include "render/text_fragment_list.h"
#include "render/text_selection.h"

// One step of find in page inside one text box.
struct TextSearch {
  WideStringView pattern;      // what is still to be matched
  std::int32_t position = -1;  // in: search after it (backward: before it); out: the match's first (last) character
  bool backward = false;
  bool matchCase = false;
  bool wholeWord = false;
  bool edge = false;        // in: the character outside the box where the search comes from is a letter or digit;
                            // out: the match reaches the box's far edge
  std::int32_t length = 0;  // in: nonzero when the match must go on exactly at the box's edge; out: characters matched
};

class TextBox : public InlineBox {
 public:
  TextBox(DocumentView& view, TextNode& node);
  ~TextBox() override;

  BoxKind Kind() const override { return BoxKind::kText; }
  void Prepare(FloatContext& floats) override;
  void Layout(FloatContext& floats) override;
  void Paint() override;
  void SelectRange(POINT from, POINT to) override;
  bool HasSelection() override;
  void CollectText(TextCollection& request) override;
  void SelectAt(POINT point) override;

  WideString GetSelectedText() const;
  // Finds the next occurrence of the pattern (or of its beginning, cut at
  // the end of the text); false leaves the search as it was.
  bool FindInText(TextSearch& search) const;
  // Selects characters [start, end) (a find match).
  void SelectCharacters(std::int32_t start, std::int32_t end) { SetSelection(start, end); }
  // The selected characters' rectangle: from the first character's line to
  // the last one's, inside the lines; false without a selection.
  bool GetSelectionRect(RECT& rect) const;
  // The room the last fragment needs on its line grows (text or spacing
  // that follows without a break).
  void GrowCarry(std::int32_t width) { m_carry += width; }

  // The node's text as the last layout measured it; empty before the
  // first layout and while the node's text has changed length since (the
  // fragments point into the text the layout saw). Defined here: layout
  // asks for it several times for every box.
  WideStringView GetText() const {
    const WideStringView text = NodeText();
    return text.size() == std::size_t(m_length) ? text : WideStringView();
  }
  std::span<const TextFragment> GetFragments() const { return m_fragments.All(); }
  std::int32_t GetCarry() const { return m_carry; }
  // Selected characters [start, end); start -1 for none.
  std::int32_t GetSelectionStart() const { return Selection().start; }
  std::int32_t GetSelectionEnd() const { return Selection().end; }

 private:
  // Where the box draws on one line: characters [first, end) with character
  // `first` at x.
  struct Piece {
    int line = -1;
    std::int32_t first = 0;
    std::int32_t end = 0;
    std::int32_t x = 0;
  };

  // The box's node is the text node it was made for.
  WideStringView NodeText() const { return static_cast<const TextNode&>(*m_node).GetText(); }
  // The width of characters [start, end) alone.
  std::int32_t WordWidth(std::int32_t start, std::int32_t end) const;
  // Measures each word.
  void Measure(std::span<TextFragment> words);
  // The width of a space in the box's font.
  std::int32_t SpaceWidth() const;
  // Keeps the words laid out on each line as one fragment.
  void KeepRuns(std::span<const TextFragment> words);
  // The width of the text up to and with each character; selections alone
  // need them, so they are measured when asked for, not kept.
  std::vector<std::int32_t> Positions() const;
  // The width of the text's first `count` characters.
  static std::int32_t Advance(const std::vector<std::int32_t>& positions, std::int32_t count);
  bool BeginsWithSpace() const { return !GetText().empty() && GetText().front() == u' '; }
  bool EndsWithSpace() const { return !GetText().empty() && GetText().back() == u' '; }
  std::vector<Piece> Pieces() const;
  // The character whose cell holds page x on the piece; left of it the
  // piece's first character, right of it the piece's end.
  static std::int32_t CharacterAt(const Piece& piece, std::int32_t x, const std::vector<std::int32_t>& positions);
  static std::int32_t XOf(const Piece& piece, std::int32_t character, const std::vector<std::int32_t>& positions);
  // The left and right of the word of `run` whose cell holds page x, cut as
  // the layout cuts the text; false when none does.
  bool WordAt(const Piece& piece, const TextFragment& run, std::int32_t x, const std::vector<std::int32_t>& positions,
              RECT& word) const;
  // The first line of the containing block whose span holds y, from line
  // `from` on; the line count below the last line, -1 elsewhere.
  int LineAtY(std::int32_t y, int from) const;
  TextSelection Selection() const;
  // A start below 0 drops the selection.
  void StoreSelection(TextSelection selection);
  void SetSelection(std::int32_t start, std::int32_t end);
  void ClearSelection();
  // Draws the selected part of each piece highlighted.
  void PaintSelection(bool invalidate);

  // A longer text is not shown (no page holds one).
  static constexpr std::uint32_t kMaxLength = (1u << 30) - 1;

  TextFragmentList m_fragments;
  std::int32_t m_carry = 0;
  std::int32_t m_indent = 0;
  // The length of the node's text at the last layout. The box reads the
  // node's text rather than keeping a copy: a page holds all its text once.
  // The flags share its word, so that the box keeps to 96 bytes.
  std::uint32_t m_length : 30 = 0;
  std::uint32_t m_keepLeading : 1 = 1;
  // The view holds this box's selection.
  std::uint32_t m_selected : 1 = 0;
};
