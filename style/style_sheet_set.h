// A document's style sheets: its author sheets in cascade order and its
// user sheet, with the program's default sheet, which all sets share.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "style/computed_style_cache.h"
#include "style/match_memo.h"
#include "style/style_sheet.h"

class CascadeTable;
class ComputedStyle;
class StyleNode;

class StyleSheetSet {
 public:
  StyleSheetSet();
  ~StyleSheetSet();
  StyleSheetSet(const StyleSheetSet&) = delete;
  StyleSheetSet& operator=(const StyleSheetSet&) = delete;

  // Inserts before the first sheet whose order is not smaller.
  void Add(std::unique_ptr<StyleSheet> sheet);
  // Deletes the author sheets; the user and default sheets stay.
  void Clear();
  void SetUserSheet(std::unique_ptr<StyleSheet> sheet);

  // The case rule of this document's selectors: on for HTML documents
  // (element names and ids compared without regard to case), off for XML.
  // Each document keeps its own, set on the UI thread before it is styled.
  void SetCssCaseInsensitive(bool on) { m_caseInsensitive = on; }
  bool IsCssCaseInsensitive() const { return m_caseInsensitive; }

  // The node's style (none for a text node), computed for `medium`; nodes
  // styled alike get one style to share. Once the matching of the page's
  // sheets has run past its limit, the nodes are styled without them (with
  // the default and user sheets and their own attributes) until the page's
  // sheets are cleared: a page whose sheets would take minutes to match
  // shows at once, plainly, and is not matched again when it is restyled.
  StyleRef ComputeStyle(const StyleNode& node, std::uint32_t medium) const;
  // The style with a state added or removed, shared as the style was.
  StyleRef WithState(const StyleRef& style, std::uint32_t bit, bool add) const {
    return m_cache.WithState(style, bit, add);
  }
  // Styles computed from here on are new ones: due when what the fonts of
  // shared styles were made for (the document's character set) changes.
  void ForgetComputedStyles() { m_cache.Clear(); }

  const std::list<std::unique_ptr<StyleSheet>>& Sheets() const { return m_sheets; }
  const StyleSheet* UserSheet() const { return m_userSheet.get(); }
  // The shared default sheet, or none when it could not be loaded.
  static const StyleSheet* DefaultSheet();

 private:
  // The matching of the page's sheets may take kPageMatchingBase steps and
  // kPageMatchingPerElement more for every element styled, so its time is
  // bounded by the size of the page and how often it is styled. The
  // elements of ordinary pages take some tens of steps each, about two
  // hundred under a sheet of 400 rules of every kind (all combinators, many
  // universal rules) over a 5 MB portal page: five times that leaves room.
  // Only a sheet made to cost comes near, and it is stopped within a second
  // or so (matching runs at tens of millions of steps a second) or, on the
  // biggest pages, within some microseconds per element.
  static constexpr std::uint64_t kPageMatchingBase = 20'000'000;
  static constexpr std::uint64_t kPageMatchingPerElement = 1000;

  // The node's style, or none when the page's sheets ran past the limit.
  StyleRef Compute(const StyleNode& node, std::uint32_t medium) const;
  // The default, user and author sheets in cascade order; false when the
  // author sheets ran past the limit.
  bool ApplySheets(const StyleNode& node, std::uint32_t medium, CascadeTable& table, bool& contextual) const;

  std::list<std::unique_ptr<StyleSheet>> m_sheets;
  std::unique_ptr<StyleSheet> m_userSheet;
  bool m_caseInsensitive = false;
  // Both refer to the sheets' values: cleared whenever a sheet goes.
  mutable ComputedStyleCache m_cache;
  mutable MatchMemo m_matches;
  // The matching of the page's sheets since they were cleared.
  mutable MatchWork m_pageWork{0, kPageMatchingBase};
  mutable bool m_withoutPageSheets = false;
};

// Parses the program's default style sheet resource; none when it is missing.
std::unique_ptr<StyleSheet> LoadDefaultStyleSheet();
