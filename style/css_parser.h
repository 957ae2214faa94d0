// Reads CSS 2 text into a style sheet, a style attribute into a
// declaration block, one property value, or a media list. It reports
// nothing: whatever it cannot use it skips by fixed recovery rules.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/url/url.h"
#include "style/cascade_order.h"
#include "style/css_scanner.h"
#include "style/style_sheet.h"

class CssParser : public CssScanner {
 public:
  // Deeper nesting of functions in a value is refused.
  static constexpr int kMaxFunctionDepth = 32;
  // A selector of more compounds is refused (matching recurses once per compound).
  static constexpr int kMaxCompounds = 256;

  CssParser();
  ~CssParser() override;

  // Element names are lower-cased before lookup when set (HTML documents).
  void SetCssCaseInsensitive(bool on) { m_caseInsensitive = on; }

  std::unique_ptr<StyleSheet> ParseStyleSheet(StyleOrigin origin, WideInputStream& stream, const Url& base,
                                              std::uint32_t mediaMask, CascadeOrder order,
                                              std::vector<StyleImport>* imports);
  std::unique_ptr<DeclarationBlock> ParseStyleAttribute(WideInputStream& stream, const Url& base);
  std::unique_ptr<DeclarationBlock> ParsePropertyValue(int property, WideStringView text);
  std::uint32_t ParseMediaList(WideStringView text);

 private:
  void Advance() { m_token = NextToken(); }
  void SkipSpace();
  void SkipSpaceAndMarkers();  // white space, CDO and CDC
  void SkipPast(int token);    // up to and including `token`
  // The current token's text with `dropStart` and `dropEnd` characters
  // removed and escapes decoded.
  WideString TokenString(std::size_t dropStart, std::size_t dropEnd) const;
  WideString UriTokenText() const;

  void ParseImport(std::vector<StyleImport>* imports);
  void ParseStatement(StyleSheet& sheet, std::uint32_t mediaMask);
  std::unique_ptr<StyleRule> ParseRuleSet(std::uint32_t mediaMask);
  std::unique_ptr<Selector> ParseSelectorGroup();
  std::unique_ptr<Selector> ParseSelector();
  std::unique_ptr<SimpleSelector> ParseCompound();
  bool ParseAttributeSelector();
  std::uint32_t ParseMediaTokens();
  std::unique_ptr<DeclarationBlock> ParseDeclarationBlock();
  // False when a "}" ended a style attribute.
  bool ParseDeclaration(DeclarationBlock& block, bool inAttribute);
  std::unique_ptr<CssValue> ParseExpression();
  std::unique_ptr<CssValue> ParseTerm();
  std::unique_ptr<CssValue> ParseNumber(int sign);
  std::unique_ptr<CssValue> ParseFunction();
  std::unique_ptr<CssValue> ParseUri();
  std::unique_ptr<CssValue> ValueError();

  int m_token = 0;
  Url m_base;
  bool m_caseInsensitive = false;
  int m_functionDepth = 0;
};

// Packs three components (numbers, or percentages when `percent`) into 0xRRGGBB.
std::int32_t RgbFromComponents(double r, double g, double b, bool percent);
