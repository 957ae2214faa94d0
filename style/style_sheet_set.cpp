#include "style/style_sheet_set.h"

#include <algorithm>

#include "base/text/text_conversion.h"
#include "style/cascade_table.h"
#include "style/computed_style.h"
#include "style/css_parser.h"
#include "style/style_node.h"

namespace {

// Shared by every set; touched only on the UI thread.
std::unique_ptr<StyleSheet> g_defaultSheet;
int g_setCount = 0;

struct PresentationalAttribute {
  AttributeId attribute;
  CssPropertyId property;
};
constexpr PresentationalAttribute kPresentational[] = {
    {AttrAlign, kTextAlign}, {AttrValign, kVerticalAlign}, {AttrWidth, kWidth}, {AttrHeight, kHeight}};

}  // namespace

StyleSheetSet::StyleSheetSet() {
  if (!g_defaultSheet) g_defaultSheet = LoadDefaultStyleSheet();
  ++g_setCount;
}

StyleSheetSet::~StyleSheetSet() {
  Clear();
  m_userSheet.reset();
  if (--g_setCount == 0) g_defaultSheet.reset();
}

const StyleSheet* StyleSheetSet::DefaultSheet() { return g_defaultSheet.get(); }

void StyleSheetSet::Add(std::unique_ptr<StyleSheet> sheet) {
  if (!sheet) return;
  m_matches.Clear();
  auto at = std::find_if(m_sheets.begin(), m_sheets.end(),
                         [&](const auto& existing) { return existing->Order() >= sheet->Order(); });
  m_sheets.insert(at, std::move(sheet));
}

void StyleSheetSet::Clear() {
  m_cache.Clear();
  m_matches.Clear();
  m_sheets.clear();
  m_pageWork = MatchWork{0, kPageMatchingBase};
  m_withoutPageSheets = false;
}

void StyleSheetSet::SetUserSheet(std::unique_ptr<StyleSheet> sheet) {
  m_cache.Clear();
  m_matches.Clear();
  m_userSheet = std::move(sheet);
}

bool StyleSheetSet::ApplySheets(const StyleNode& node, std::uint32_t medium, CascadeTable& table,
                                bool& contextual) const {
  // The program's own sheets cost the same for every element.
  MatchWork uncounted;
  if (g_defaultSheet) g_defaultSheet->Apply(medium, node, m_caseInsensitive, table, contextual, uncounted);
  if (m_userSheet) m_userSheet->Apply(medium, node, m_caseInsensitive, table, contextual, uncounted);
  if (m_withoutPageSheets) return true;
  for (const auto& sheet : m_sheets) {
    if (!sheet->Apply(medium, node, m_caseInsensitive, table, contextual, m_pageWork)) return false;
  }
  return true;
}

StyleRef StyleSheetSet::ComputeStyle(const StyleNode& node, std::uint32_t medium) const {
  if (node.GetElementId() == ElemText) return nullptr;
  m_pageWork.limit += kPageMatchingPerElement;
  if (StyleRef style = Compute(node, medium)) return style;
  // The tables remembered so far hold the page's sheets.
  m_withoutPageSheets = true;
  m_matches.Clear();
  return Compute(node, medium);
}

StyleRef StyleSheetSet::Compute(const StyleNode& node, std::uint32_t medium) const {
  const bool attributes = node.HasElementAttributes();
  const std::string_view style = attributes ? node.GetElementAttribute(AttrStyle) : std::string_view();
  bool ownDeclarations = !style.empty();
  for (const PresentationalAttribute& hint : kPresentational) {
    ownDeclarations = ownDeclarations || (attributes && !node.GetElementAttribute(hint.attribute).empty());
  }
  bool contextual = false;
  // Ids are the document's own for one element each: no other is found by one.
  if (!ownDeclarations && node.GetIdText().empty()) {
    bool made = false;
    MatchMemo::Entry& memo = m_matches.Find(node, m_caseInsensitive, medium, made);
    if (!made && !memo.contextual) return m_cache.Compute(memo.table, node, &memo.last);
    // A new entry serves others only once its table is whole.
    if (made) memo.contextual = true;
    CascadeTable table;
    if (!ApplySheets(node, medium, table, contextual)) return nullptr;
    if (made && !contextual) {
      memo.table = table;
      memo.contextual = false;
    }
    return m_cache.Compute(table, node);
  }

  CascadeTable table;
  std::vector<std::unique_ptr<DeclarationBlock>> blocks;
  for (const PresentationalAttribute& hint : kPresentational) {
    const std::string_view text = node.GetElementAttribute(hint.attribute);
    if (text.empty()) continue;
    CssParser parser;
    if (auto block = parser.ParsePropertyValue(hint.property, NarrowToWide(text))) {
      table.AddDeclarations(*block, kOriginAuthor, 0, 0);
      blocks.push_back(std::move(block));
    }
  }
  if (!ApplySheets(node, medium, table, contextual)) return nullptr;
  if (!style.empty()) {
    WideString text = NarrowToWide(style);
    WideTextStream stream(text);
    CssParser parser;
    if (auto block = parser.ParseStyleAttribute(stream, node.GetDocumentUrl())) {
      table.AddDeclarations(*block, kOriginAuthor, 0x10000, 0);
      blocks.push_back(std::move(block));
    }
  }
  // Values of the node's own declarations live only as long as its style:
  // such a style is never found again.
  if (blocks.empty()) return m_cache.Compute(table, node);
  std::unique_ptr<ComputedStyle> computed = table.ComputeStyle(node);
  computed->AdoptDeclarationBlocks(std::move(blocks));
  return StyleRef(std::move(computed));
}
