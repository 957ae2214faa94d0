// Style sheets, statements, rule sets, selectors and media lists.
#include "style/css_parser.h"

#include "base/text/ascii_no_case.h"
#include "base/text/text_conversion.h"
#include "style/computed_style.h"
#include "style/css_text.h"

namespace {

bool IsUriTrim(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '"' || c == '\'';
}

// A name outside the table gives kUnknown instead of an error: the selector still parses, but
// PropertyValueSet::Applies refuses any mask with that bit.
std::uint32_t PseudoClassBit(WideStringView name) {
  static constexpr std::pair<const char*, std::uint32_t> kStates[] = {
      {"link", StyleState::kLink},   {"visited", StyleState::kVisited}, {"focus", StyleState::kFocus},
      {"hover", StyleState::kHover}, {"active", StyleState::kActive}};
  for (const auto& [text, bit] : kStates) {
    if (EqualsNoCaseAscii(name, text)) return bit;
  }
  return StyleState::kUnknown;
}

}  // namespace

CssParser::CssParser() = default;
CssParser::~CssParser() = default;

void CssParser::SkipSpace() {
  while (m_token == CssToken::kSpace) Advance();
}

void CssParser::SkipSpaceAndMarkers() {
  while (m_token == CssToken::kSpace || m_token == CssToken::kCdo || m_token == CssToken::kCdc) Advance();
}

// Stops at the first such token, whatever was opened in between, and leaves the one after it
// current. At the end of input it just stays there.
void CssParser::SkipPast(int token) {
  while (m_token != CssToken::kEnd && m_token != token) Advance();
  if (m_token == token) Advance();
}

// The drops count raw characters, so delimiters are cut before decoding can change the length.
// Drops that cover the whole token give an empty string, which also keeps the subtraction below
// from wrapping: "" with (1, 1) has 2 >= 2.
WideString CssParser::TokenString(std::size_t dropStart, std::size_t dropEnd) const {
  WideStringView text = Token();
  if (dropStart + dropEnd >= text.size()) return WideString();
  return DecodeCssEscapes(text.substr(dropStart, text.size() - dropStart - dropEnd));
}

// The 4 dropped characters are the "url(" prefix; the closing parenthesis is trimmed with the
// quotes and spaces, as the token may end in any mix of them. So url( "a.css" ) gives a.css.
WideString CssParser::UriTokenText() const {
  WideString text = TokenString(4, 0);
  std::size_t start = 0, end = text.size();
  while (start < end && IsUriTrim(text[start])) ++start;
  while (end > start && (IsUriTrim(text[end - 1]) || text[end - 1] == ';' || text[end - 1] == ')')) --end;
  return DecodeCssEscapes(WideStringView(text).substr(start, end - start));
}

// The parser works with one token of lookahead: m_token is always the next one not yet handled,
// hence the Advance right after Attach. Imports count only ahead of the first other statement; a
// later one falls to the default case of ParseStatement and is skipped.
std::unique_ptr<StyleSheet> CssParser::ParseStyleSheet(StyleOrigin origin, WideInputStream& stream, const Url& base,
                                                       std::uint32_t mediaMask, CascadeOrder order,
                                                       std::vector<StyleImport>* imports) {
  m_base = base;
  Attach(&stream);
  Advance();
  // The charset name is read past without being used, since the stream already delivers wide
  // characters.
  if (m_token == CssToken::kCharsetSym) {
    Advance();
    SkipSpace();
    if (m_token == CssToken::kString) {
      Advance();
      SkipSpace();
      if (m_token == ';') Advance();
    } else {
      SkipPast(';');
    }
  }
  SkipSpaceAndMarkers();
  while (m_token == CssToken::kImportSym) {
    ParseImport(imports);
    SkipSpaceAndMarkers();
  }
  // The sheet takes its order before the range is split for the imports below.
  auto sheet = std::make_unique<StyleSheet>(origin, order.m_order);
  if (imports) {
    // Imported sheets share the range after this one, in list order.
    order.Split(static_cast<std::uint32_t>(imports->size()), 0);
    for (StyleImport& entry : *imports) {
      // Stepping comes before storing, so no import gets this sheet's own order: with order 10 and
      // step 5 after the split, two imports get 15 and 20. Every entry in the vector is numbered,
      // including any that was there before the call.
      order.m_order = SaturatingAdd(order.m_order, order.m_step);
      entry.m_order = order;
    }
  }
  // Each statement consumes at least one token, so this ends.
  while (m_token != CssToken::kEnd) {
    ParseStatement(*sheet, mediaMask);
    SkipSpaceAndMarkers();
  }
  return sheet;
}

void CssParser::ParseImport(std::vector<StyleImport>* imports) {
  Advance();
  SkipSpace();
  WideString url;
  if (m_token == CssToken::kString) {
    // The text is copied out here because the next Advance replaces the token; the drops remove
    // the quotes.
    url = TokenString(1, 1);
  } else if (m_token == CssToken::kUri) {
    url = UriTokenText();
  } else {
    SkipPast(';');
    return;
  }
  Advance();
  SkipSpace();
  // Without a media list the import holds for all media. A list that names no known medium gives
  // 0, and the import is consumed but not recorded.
  std::uint32_t mask = CssMedia::kAll;
  if (m_token != ';') {
    mask = ParseMediaTokens();
    if (m_token != ';') {
      SkipPast(';');
      return;
    }
  }
  Advance();
  SkipSpace();
  // The order stays a default one until ParseStyleSheet knows how many imports share the range.
  if (imports && mask != 0) imports->push_back(StyleImport{std::move(url), mask, CascadeOrder()});
}

void CssParser::ParseStatement(StyleSheet& sheet, std::uint32_t mediaMask) {
  switch (m_token) {
    case '*':
    case '.':
    case ':':
    case '[':
    case CssToken::kIdent:
    case CssToken::kHash:
      if (auto rule = ParseRuleSet(mediaMask)) sheet.AddRule(std::move(rule));
      break;
    case CssToken::kMediaSym: {
      Advance();
      SkipSpace();
      std::uint32_t mask = ParseMediaTokens();
      if (mask == 0) {
        // Skips the block by counting braces, starting at 1 so that the outer '{' makes 2. For "{
        // a { } }" the depth runs 2, 3, 2, 1 and the loop ends, with the last '}' already
        // consumed.
        for (int depth = 1; m_token != CssToken::kEnd;) {
          if (m_token == '{') ++depth;
          const bool closing = m_token == '}';
          Advance();
          if (closing && --depth <= 1) break;
        }
      } else if (m_token == '{') {
        Advance();
        SkipSpace();
        while (m_token != '}' && m_token != CssToken::kEnd) {
          // A null rule is one that failed to parse; its tokens are consumed and the block goes on
          // with the next rule.
          if (auto rule = ParseRuleSet(mask)) sheet.AddRule(std::move(rule));
        }
        Advance();
        SkipSpace();
      }
      break;
    }
    case CssToken::kPageSym:
      Advance();
      SkipSpace();
      if (m_token == CssToken::kIdent) Advance();
      if (m_token == ':') {
        Advance();
        if (m_token == CssToken::kIdent) Advance();
      }
      SkipSpace();
      // Parsed only to move past the block: the returned declarations are destroyed at once.
      ParseDeclarationBlock();
      break;
    case CssToken::kFontFaceSym:
      Advance();
      SkipSpace();
      ParseDeclarationBlock();
      break;
    default:
      while (m_token != CssToken::kEnd && m_token != ',' && m_token != '}') Advance();
      // Consumes the token the loop stopped at, without which a statement starting with '}' would
      // never make progress.
      Advance();
      break;
  }
  SkipSpace();
}

std::unique_ptr<StyleRule> CssParser::ParseRuleSet(std::uint32_t mediaMask) {
  std::unique_ptr<Selector> group = ParseSelectorGroup();
  if (!group) {
    // A bad selector costs the whole rule, so parsing resumes after its closing brace.
    SkipPast('}');
    return nullptr;
  }
  std::unique_ptr<DeclarationBlock> block = ParseDeclarationBlock();
  SkipSpace();
  if (!block) return nullptr;
  auto rule = std::make_unique<StyleRule>();
  rule->m_selectors = std::move(group);
  rule->m_declarations = std::move(block);
  rule->m_mediaMask = mediaMask;
  return rule;
}

// Links the selectors through m_next, each owning the following one, with tail as a plain pointer
// to the last. One selector that fails voids the group, and with it the rule.
std::unique_ptr<Selector> CssParser::ParseSelectorGroup() {
  std::unique_ptr<Selector> group = ParseSelector();
  if (!group) return nullptr;
  Selector* tail = group.get();
  while (m_token == ',') {
    Advance();
    SkipSpace();
    tail->m_next = ParseSelector();
    if (!tail->m_next) return nullptr;
    tail = tail->m_next.get();
  }
  return group;
}

// Each compound is put in front of the chain, so the rightmost one, which the styled element
// itself must match, comes first: "div > p em" becomes em, p, div. The '>' is stored on div, the
// compound to its left. Specificity is the sum over the compounds.
std::unique_ptr<Selector> CssParser::ParseSelector() {
  if (m_token == ',') return nullptr;
  auto selector = std::make_unique<Selector>();
  int compounds = 0;
  while (m_token != '{' && m_token != ',' && m_token != CssToken::kEnd) {
    std::unique_ptr<SimpleSelector> compound = ParseCompound();
    if (!compound || ++compounds > kMaxCompounds) return nullptr;
    selector->m_specificity = SaturatingAdd(selector->m_specificity, compound->Specificity());
    compound->m_next = std::move(selector->m_chain);
    selector->m_chain = std::move(compound);
    if (m_token == '+' || m_token == '>') {
      selector->m_chain->m_combinator = m_token;
      Advance();
      SkipSpace();
    }
    // What follows must start another compound or end the selector; a second combinator, as in "a
    // > > b", fails here.
    switch (m_token) {
      case '*': case ',': case '.': case ':': case '[': case '{':
      case CssToken::kIdent: case CssToken::kHash: case CssToken::kEnd:
        break;
      default:
        return nullptr;
    }
  }
  // The chain is empty when the selector began at '{' or at the end of input.
  return selector->m_chain ? std::move(selector) : nullptr;
}

std::unique_ptr<SimpleSelector> CssParser::ParseCompound() {
  auto compound = std::make_unique<SimpleSelector>();
  bool empty = true;
  if (m_token == '*') {
    Advance();
    empty = false;
  } else if (m_token == CssToken::kIdent) {
    std::string name = WideToNarrow(TokenString(0, 0));
    if (m_caseInsensitive) {
      for (char& c : name) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    ElementId element = ElementIdFromName(name);
    // An unprefixed name is tried again as a WML element. If that fails too, kNoElement is stored
    // and the selector still parses.
    if (element == ElemUnknown) element = ElementIdFromName("wml:" + name);
    compound->m_element = element == ElemUnknown || element == ElemText ? kNoElement : element;
    Advance();
    empty = false;
  }
  for (;;) {
    switch (m_token) {
      case '.':
        Advance();
        if (m_token == CssToken::kIdent) {
          compound->m_classes.push_back(TokenString(0, 0));
          Advance();
        }
        break;
      case CssToken::kHash:
        compound->m_ids.push_back(TokenString(1, 0));
        Advance();
        break;
      case ':':
        Advance();
        if (m_token == CssToken::kIdent) {
          // States add up: "a:link:focus" gives 4 | 16 = 20, a mask that applies only while both
          // are active.
          compound->m_stateMask |= PseudoClassBit(TokenString(0, 0));
          Advance();
        } else if (m_token == CssToken::kFunction) {
          Advance();
          if (m_token != CssToken::kIdent) return nullptr;
          Advance();
          if (m_token != ')') return nullptr;
          Advance();
        } else {
          return nullptr;
        }
        break;
      case '[':
        if (!ParseAttributeSelector()) return nullptr;
        break;
      case CssToken::kSpace:
        // White space ends the compound, so "p .x" is two compounds and "p.x" one. Skipping it
        // here lets ParseSelector see a combinator written after a space.
        SkipSpace();
        return empty ? nullptr : std::move(compound);
      case ',': case '{': case '+': case '>': case CssToken::kEnd:
        return empty ? nullptr : std::move(compound);
      default:
        // An element name or '*' is accepted only at the start, so ".x*" ends here.
        return nullptr;
    }
    empty = false;
  }
}

bool CssParser::ParseAttributeSelector() {
  Advance();
  SkipSpace();
  if (m_token != CssToken::kIdent) return false;
  Advance();
  // Operator and value are optional together: "[title]" goes straight to the bracket, while
  // "[title=]" fails for want of a value.
  if (m_token == '=' || m_token == CssToken::kIncludes || m_token == CssToken::kDashMatch) {
    Advance();
    SkipSpace();
    if (m_token != CssToken::kIdent && m_token != CssToken::kString) return false;
    Advance();
    SkipSpace();
  }
  if (m_token != ']') return false;
  Advance();
  return true;
}

// Unknown media add nothing, so "print, handheld" gives kHandheld and "print" alone 0. The token
// that ends the list is left for the caller to judge.
std::uint32_t CssParser::ParseMediaTokens() {
  std::uint32_t mask = 0;
  while (m_token == CssToken::kIdent) {
    WideStringView name = Token();
    if (EqualsNoCaseAscii(name, "all")) mask |= CssMedia::kAll;
    else if (EqualsNoCaseAscii(name, "handheld")) mask |= CssMedia::kHandheld;
    Advance();
    SkipSpace();
    if (m_token != ',') break;
    Advance();
    SkipSpace();
  }
  return mask;
}

std::uint32_t CssParser::ParseMediaList(WideStringView text) {
  WideTextStream stream(text);
  Attach(&stream);
  Advance();
  std::uint32_t mask = ParseMediaTokens();
  // The stream is local, so the parser must let go of it before it is destroyed.
  Attach(nullptr);
  return mask;
}
