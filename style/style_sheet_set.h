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
  // styled alike get one style to share.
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
  // The default, user and author sheets in cascade order.
  void ApplySheets(const StyleNode& node, std::uint32_t medium, CascadeTable& table, bool& contextual) const;

  std::list<std::unique_ptr<StyleSheet>> m_sheets;
  std::unique_ptr<StyleSheet> m_userSheet;
  bool m_caseInsensitive = false;
  // Both refer to the sheets' values: cleared whenever a sheet goes.
  mutable ComputedStyleCache m_cache;
  mutable MatchMemo m_matches;
};

// Parses the program's default style sheet resource; none when it is missing.
std::unique_ptr<StyleSheet> LoadDefaultStyleSheet();
