/*
 * Builds the property table and answers name lookups against it. Rows are written as plain data,
 * and BuildTable() turns each into a CssProperty: it creates the initial value, replaces the
 * inherit flag with a function pointer and copies the rest. The finished table is a function-local
 * static that the lookup and its callers share read-only. A row's position doubles as its property
 * id, and the binary search relies on the names being sorted within the longhands and again within
 * the shorthands. Adding or moving a row therefore affects both the ids and the search.
 */
#include "style/css_property_table.h"

#include <algorithm>
#include <array>

#include "style/property_functions.h"

namespace {

// The codes in these arrays are also used as initialValue in Rows(), so renumbering a keyword
// means changing the matching row too. The arrays have static storage, which keeps the spans held
// by the table valid.
constexpr CssKeyword kKeywordsAttachment[] = {{"scroll", 0}, {"fixed", 1}};
constexpr CssKeyword kKeywordsRepeat[] = {{"repeat", 0}, {"repeat-x", 1}, {"repeat-y", 2}, {"no-repeat", 3}};
constexpr CssKeyword kKeywordsBorderStyle[] = {{"none", 0},   {"hidden", 1}, {"dotted", 2}, {"dashed", 3},
                                       {"solid", 4},  {"double", 5}, {"groove", 6}, {"ridge", 7},
                                       {"inset", 8},  {"outset", 9}};
// A code has meaning only together with its own property's array: "none" is 3 here, but 0 for
// display, 2 for float and 8 for list-style-type.
constexpr CssKeyword kKeywordsClear[] = {{"left", 0}, {"right", 1}, {"both", 2}, {"none", 3}};
constexpr CssKeyword kKeywordsDisplay[] = {{"none", 0}, {"inline", 1}, {"block", 2}, {"list-item", 3}};
constexpr CssKeyword kKeywordsFloat[] = {{"left", 0}, {"right", 1}, {"none", 2}};
constexpr CssKeyword kKeywordsFontStyle[] = {{"italic", 0}, {"oblique", 1}, {"normal", 2}};
constexpr CssKeyword kKeywordsFontVariant[] = {{"normal", 0}, {"small-caps", 1}};
constexpr CssKeyword kKeywordsListPosition[] = {{"inside", 0}, {"outside", 1}};
// Two pairs of names share a code: lower-latin gives 6 like lower-alpha, and upper-latin gives 7
// like upper-alpha. A code therefore can't always be turned back into the name that was written,
// and an entry's position in the array is not its code.
constexpr CssKeyword kKeywordsListType[] = {{"disc", 0},        {"circle", 1},      {"square", 2},
                                    {"decimal", 3},     {"lower-roman", 4}, {"upper-roman", 5},
                                    {"lower-alpha", 6}, {"upper-alpha", 7}, {"lower-latin", 6},
                                    {"upper-latin", 7}, {"none", 8}};
constexpr CssKeyword kKeywordsTextAlign[] = {{"left", 0}, {"right", 1}, {"center", 2}, {"justify", 3}};
constexpr CssKeyword kKeywordsDecoration[] = {{"none", 0}, {"underline", 1}, {"blink", 2}, {"overline", 3},
                                      {"line-through", 4}};
constexpr CssKeyword kKeywordsTransform[] = {{"capitalize", 0}, {"uppercase", 1}, {"lowercase", 2}, {"none", 3}};
constexpr CssKeyword kKeywordsVerticalAlign[] = {{"baseline", 0}, {"sub", 1},    {"super", 2},  {"top", 3},
                                         {"text-top", 4}, {"middle", 5}, {"bottom", 6}, {"text-bottom", 7}};
constexpr CssKeyword kKeywordsVisibility[] = {{"visible", 0}, {"hidden", 1}, {"collapse", 2}};
constexpr CssKeyword kKeywordsWhiteSpace[] = {{"normal", 0}, {"pre", 1}, {"nowrap", 2}};

// Neighbouring sizes differ by a factor of 1.2 from 8.33 upwards (10 * 1.2 = 12, 12 * 1.2 = 14.4)
// and by 1.1 below that (8.33 / 1.1 = 7.58, 7.58 / 1.1 = 6.89).
constexpr double kFontSizePoints[7] = {6.887052341597796, 7.575757575757576, 8.333333333333334, 10, 12, 14.4, 17.28};

// Tells MakeInitial() how to read a row's initialValue. String and Position ignore that number and
// produce a fixed value.
enum class Initial { Keyword, Integer, Color, Kind, Points, String, Position };

// One row per property, in table order: longhands alphabetically (their
// index is the CssPropertyId), then the shorthands alphabetically.
struct Row {
  // Must be lower case, because the comparison folds only the name being looked up.
  const char16_t* name;
  // Set for longhands and null for shorthands, the reverse of expand. BuildTable() uses it to tell
  // the two apart.
  CssParseFunction parse;
  CssExpandFunction expand;
  CssComputeFunction compute;
  bool inherited;
  Initial initial;
  std::int32_t initialValue;  // keyword code, integer, colour or kind
  std::span<const CssKeyword> keywords;
  // Empty for longhands.
  std::vector<std::vector<CssPropertyId>> slots;
};

// The rows hold a kind and a number instead of a ready CssValue because a vector copies its
// elements out of a braced list, and the unique_ptr that owns an initial value cannot be copied.
std::vector<Row> Rows() {
  const auto color = ComputeElementColor;
  const auto length = ComputeFontRelativeLength;
  // An empty span, for rows whose property has no keyword list.
  const std::span<const CssKeyword> none;
  using S = std::vector<std::vector<CssPropertyId>>;
  // Three slots of four longhands, so that one width, colour or style in "border" stands for all
  // four sides. The single-side shorthands, such as border-left, use slots of one longhand
  // instead.
  const S borderSides = {{kBorderTopWidth, kBorderRightWidth, kBorderBottomWidth, kBorderLeftWidth},
                         {kBorderTopColor, kBorderRightColor, kBorderBottomColor, kBorderLeftColor},
                         {kBorderTopStyle, kBorderRightStyle, kBorderBottomStyle, kBorderLeftStyle}};
  // Each row must sit at the index its CssPropertyId names. Rows using ExpandSides list their
  // slots as top, right, bottom, left, the order in which CSS assigns side values. In the
  // shorthand rows the Initial::Kind and 0 are only fillers, since no initial value is made for
  // them.
  return {
      {u"background-attachment", ParseKeywordValue, nullptr, nullptr, false, Initial::Keyword, 0, kKeywordsAttachment, {}},
      {u"background-color", ParseBackgroundColor, nullptr, nullptr, false, Initial::Kind, CssKind::kTransparent, none, {}},
      {u"background-image", ParseUriOrNone, nullptr, nullptr, false, Initial::Kind, CssKind::kNone, none, {}},
      {u"background-position", ParseBackgroundPosition, nullptr, nullptr, false, Initial::Position, 0, none, {}},
      {u"background-repeat", ParseKeywordValue, nullptr, nullptr, false, Initial::Keyword, 0, kKeywordsRepeat, {}},
      {u"border-bottom-color", ParseColorValue, nullptr, color, false, Initial::Kind, CssKind::kElementColor, none, {}},
      {u"border-bottom-style", ParseKeywordValue, nullptr, nullptr, false, Initial::Keyword, 0, kKeywordsBorderStyle, {}},
      {u"border-bottom-width", ParseBorderWidth, nullptr, length, false, Initial::Integer, 3, none, {}},
      {u"border-left-color", ParseColorValue, nullptr, color, false, Initial::Kind, CssKind::kElementColor, none, {}},
      {u"border-left-style", ParseKeywordValue, nullptr, nullptr, false, Initial::Keyword, 0, kKeywordsBorderStyle, {}},
      {u"border-left-width", ParseBorderWidth, nullptr, length, false, Initial::Integer, 3, none, {}},
      {u"border-right-color", ParseColorValue, nullptr, color, false, Initial::Kind, CssKind::kElementColor, none, {}},
      {u"border-right-style", ParseKeywordValue, nullptr, nullptr, false, Initial::Keyword, 0, kKeywordsBorderStyle, {}},
      {u"border-right-width", ParseBorderWidth, nullptr, length, false, Initial::Integer, 3, none, {}},
      {u"border-top-color", ParseColorValue, nullptr, color, false, Initial::Kind, CssKind::kElementColor, none, {}},
      {u"border-top-style", ParseKeywordValue, nullptr, nullptr, false, Initial::Keyword, 0, kKeywordsBorderStyle, {}},
      {u"border-top-width", ParseBorderWidth, nullptr, length, false, Initial::Integer, 3, none, {}},
      {u"clear", ParseKeywordValue, nullptr, nullptr, false, Initial::Keyword, 3, kKeywordsClear, {}},
      {u"color", ParseColorValue, nullptr, nullptr, true, Initial::Color, 0x000000, none, {}},
      {u"display", ParseKeywordValue, nullptr, nullptr, false, Initial::Keyword, 1, kKeywordsDisplay, {}},
      {u"float", ParseKeywordValue, nullptr, nullptr, false, Initial::Keyword, 2, kKeywordsFloat, {}},
      {u"font-family", ParseFontFamily, nullptr, nullptr, true, Initial::String, 0, none, {}},
      {u"font-size", ParseFontSize, nullptr, ComputeFontSize, true, Initial::Points, 12, none, {}},
      {u"font-style", ParseKeywordValue, nullptr, nullptr, true, Initial::Keyword, 2, kKeywordsFontStyle, {}},
      {u"font-variant", ParseKeywordValue, nullptr, nullptr, true, Initial::Keyword, 0, kKeywordsFontVariant, {}},
      {u"font-weight", ParseFontWeight, nullptr, ComputeFontWeight, true, Initial::Integer, 500, none, {}},
      {u"height", ParseAutoLength, nullptr, length, false, Initial::Kind, CssKind::kAuto, none, {}},
      {u"list-style-image", ParseUriOrNone, nullptr, nullptr, true, Initial::Kind, CssKind::kNone, none, {}},
      {u"list-style-position", ParseKeywordValue, nullptr, nullptr, true, Initial::Keyword, 1, kKeywordsListPosition, {}},
      {u"list-style-type", ParseKeywordValue, nullptr, nullptr, true, Initial::Keyword, 0, kKeywordsListType, {}},
      {u"margin-bottom", ParseMargin, nullptr, length, false, Initial::Integer, 0, none, {}},
      {u"margin-left", ParseMargin, nullptr, length, false, Initial::Integer, 0, none, {}},
      {u"margin-right", ParseMargin, nullptr, length, false, Initial::Integer, 0, none, {}},
      {u"margin-top", ParseMargin, nullptr, length, false, Initial::Integer, 0, none, {}},
      {u"padding-bottom", ParsePadding, nullptr, length, false, Initial::Integer, 0, none, {}},
      {u"padding-left", ParsePadding, nullptr, length, false, Initial::Integer, 0, none, {}},
      {u"padding-right", ParsePadding, nullptr, length, false, Initial::Integer, 0, none, {}},
      {u"padding-top", ParsePadding, nullptr, length, false, Initial::Integer, 0, none, {}},
      {u"text-align", ParseKeywordValue, nullptr, nullptr, true, Initial::Keyword, 0, kKeywordsTextAlign, {}},
      {u"text-decoration", ParseKeywordValue, nullptr, nullptr, true, Initial::Keyword, 0, kKeywordsDecoration, {}},
      {u"text-indent", ParseTextIndent, nullptr, nullptr, true, Initial::Integer, 0, none, {}},
      {u"text-transform", ParseKeywordValue, nullptr, nullptr, true, Initial::Keyword, 3, kKeywordsTransform, {}},
      {u"vertical-align", ParseKeywordValue, nullptr, nullptr, false, Initial::Keyword, 0, kKeywordsVerticalAlign, {}},
      {u"visibility", ParseKeywordValue, nullptr, nullptr, false, Initial::Keyword, 0, kKeywordsVisibility, {}},
      {u"white-space", ParseKeywordValue, nullptr, nullptr, true, Initial::Keyword, 0, kKeywordsWhiteSpace, {}},
      {u"width", ParseAutoLength, nullptr, length, false, Initial::Kind, CssKind::kAuto, none, {}},
      // shorthands
      {u"background", nullptr, ExpandGroup, nullptr, false, Initial::Kind, 0, none,
       S{{kBackgroundColor}, {kBackgroundImage}, {kBackgroundRepeat}, {kBackgroundAttachment}, {kBackgroundPosition}}},
      {u"border", nullptr, ExpandGroup, nullptr, false, Initial::Kind, 0, none, borderSides},
      {u"border-bottom", nullptr, ExpandGroup, nullptr, false, Initial::Kind, 0, none,
       S{{kBorderBottomWidth}, {kBorderBottomColor}, {kBorderBottomStyle}}},
      {u"border-color", nullptr, ExpandSides, nullptr, false, Initial::Kind, 0, none,
       S{{kBorderTopColor}, {kBorderRightColor}, {kBorderBottomColor}, {kBorderLeftColor}}},
      {u"border-left", nullptr, ExpandGroup, nullptr, false, Initial::Kind, 0, none,
       S{{kBorderLeftWidth}, {kBorderLeftColor}, {kBorderLeftStyle}}},
      {u"border-right", nullptr, ExpandGroup, nullptr, false, Initial::Kind, 0, none,
       S{{kBorderRightWidth}, {kBorderRightColor}, {kBorderRightStyle}}},
      {u"border-style", nullptr, ExpandSides, nullptr, false, Initial::Kind, 0, none,
       S{{kBorderTopStyle}, {kBorderRightStyle}, {kBorderBottomStyle}, {kBorderLeftStyle}}},
      {u"border-top", nullptr, ExpandGroup, nullptr, false, Initial::Kind, 0, none,
       S{{kBorderTopWidth}, {kBorderTopColor}, {kBorderTopStyle}}},
      {u"border-width", nullptr, ExpandSides, nullptr, false, Initial::Kind, 0, none,
       S{{kBorderTopWidth}, {kBorderRightWidth}, {kBorderBottomWidth}, {kBorderLeftWidth}}},
      {u"font", nullptr, ExpandFont, nullptr, false, Initial::Kind, 0, none,
       S{{kFontStyle}, {kFontVariant}, {kFontWeight}, {kFontSize}, {kFontFamily}}},
      {u"list-style", nullptr, ExpandGroup, nullptr, false, Initial::Kind, 0, none,
       S{{kListStyleType}, {kListStylePosition}, {kListStyleImage}}},
      {u"margin", nullptr, ExpandSides, nullptr, false, Initial::Kind, 0, none,
       S{{kMarginTop}, {kMarginRight}, {kMarginBottom}, {kMarginLeft}}},
      {u"padding", nullptr, ExpandSides, nullptr, false, Initial::Kind, 0, none,
       S{{kPaddingTop}, {kPaddingRight}, {kPaddingBottom}, {kPaddingLeft}}},
  };
}

// Returns a newly allocated value that the caller owns.
std::unique_ptr<CssValue> MakeInitial(const Row& row) {
  switch (row.initial) {
    case Initial::Keyword:
    // A keyword is stored as its bare code, with the same kind as a plain integer: display's
    // initial 1 means "inline", while a border width's 3 is a number. Only the property tells them
    // apart.
    case Initial::Integer: return std::make_unique<CssValue>(CssValue::Integer(CssKind::kInteger, row.initialValue));
    case Initial::Color: return std::make_unique<CssValue>(CssValue::Integer(CssKind::kColor, row.initialValue));
    // The kind is the whole value here, as with kAuto or kNone; no number goes with it.
    case Initial::Kind: return std::make_unique<CssValue>(row.initialValue);
    case Initial::Points: return std::make_unique<CssValue>(CssValue::Number(CssKind::kPt, row.initialValue));
    case Initial::String: return std::make_unique<CssValue>(CssValue::Text(CssKind::kString, u"arial"));
    // A position is a chain of two values linked through m_next, here 0% followed by 0%. Code that
    // reads the initial position can thus expect a second value.
    case Initial::Position: {
      auto value = std::make_unique<CssValue>(CssValue::Number(CssKind::kPercentage, 0));
      value->m_next = std::make_unique<CssValue>(CssValue::Number(CssKind::kPercentage, 0));
      return value;
    }
  }
  // Reached only if row.initial holds none of the enumerators, as the switch covers all of them.
  return nullptr;
}

std::vector<CssProperty> BuildTable() {
  std::vector<CssProperty> table;
  for (const Row& row : Rows()) {
    // This reference is good only until the next emplace_back, which may move the elements, so it
    // must not be kept beyond one pass of the loop.
    CssProperty& property = table.emplace_back();
    property.name = row.name;
    property.parse = row.parse;
    property.expand = row.expand;
    property.compute = row.compute;
    // A null pointer is how the table says that a property is not inherited.
    property.inherit = row.inherited ? InheritFromParent : nullptr;
    // Shorthands have no parse function and keep a null initial value.
    if (row.parse) property.initial = MakeInitial(row);
    // Copies only a pointer and a length; the keywords stay in the static arrays above.
    property.keywords = row.keywords;
    property.slots = row.slots;
  }
  return table;
}

// Returns -1, 0 or 1 for name sorting before, equal to or after lower. Only name is folded, and
// only A to Z, so an upper-case letter in lower could never match.
int CompareAsciiNoCase(WideStringView name, const WideString& lower) {
  std::size_t n = std::min(name.size(), lower.size());
  for (std::size_t i = 0; i < n; ++i) {
    char16_t c = name[i] >= 'A' && name[i] <= 'Z' ? name[i] + ('a' - 'A') : name[i];
    if (c != lower[i]) return c < lower[i] ? -1 : 1;
  }
  // When one string is a prefix of the other, the shorter sorts first: "border" comes before
  // "border-top". The table rows follow the same order.
  return name.size() == lower.size() ? 0 : (name.size() < lower.size() ? -1 : 1);
}

// Binary search over the half-open range [first, last), which must be sorted by
// CompareAsciiNoCase(). The result is an index into the whole table, not an offset from first.
// Looking up "color" among the 46 longhands probes 23 (font-style), 11, 17, 20, 19 and then finds
// it at 18. An empty name sorts before every row and ends in -1.
int Search(const std::vector<CssProperty>& table, int first, int last, WideStringView name) {
  while (first < last) {
    int middle = (first + last) / 2;
    int order = CompareAsciiNoCase(name, table[middle].name);
    if (order == 0) return middle;
    if (order < 0) last = middle;
    else first = middle + 1;
  }
  return -1;
}

}  // namespace

const std::vector<CssProperty>& GetCssProperties() {
  // The language runs this initialisation once, even if several threads get here together. Later
  // calls return the same object, so references and pointers into the table stay valid.
  static const std::vector<CssProperty> table = BuildTable();
  return table;
}

// Two searches are needed because the table as a whole is not sorted: "width", the last longhand,
// is followed by "background". One search across both parts could miss names that are present.
int LookupCssProperty(WideStringView name) {
  const std::vector<CssProperty>& table = GetCssProperties();
  int found = Search(table, 0, kCssLonghandCount, name);
  // The second search starts at the first shorthand but still yields a table index, so "margin"
  // gives 46 + 11 = 57. A -1 from it means that neither part has the name.
  return found >= 0 ? found : Search(table, kCssLonghandCount, kCssPropertyCount, name);
}

// The span refers to the static array, so it stays valid and does not cause the property table to
// be built.
std::span<const double> FontSizeKeywordPoints() { return kFontSizePoints; }
