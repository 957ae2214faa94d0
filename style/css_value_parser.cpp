// Declarations, expressions and values.
#include <algorithm>
#include <charconv>

#include "base/text/ascii_no_case.h"
#include "base/text/text_conversion.h"
#include "style/css_parser.h"
#include "style/css_property_table.h"
#include "style/css_text.h"

namespace {

// The leading number of a numeric token ("12.5" of "12.5px"), kept finite.
double LeadingNumber(WideStringView text, std::size_t& digits) {
  std::string ascii;
  for (digits = 0; digits < text.size() && ((text[digits] >= '0' && text[digits] <= '9') || text[digits] == '.');
       ++digits) {
    ascii += static_cast<char>(text[digits]);
  }
  double value = 0;
  std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  return ClampCssNumber(value);
}

// Three components, all integers or all percentages, separated by commas.
std::unique_ptr<CssValue> EvaluateRgb(const CssValue* args) {
  const CssValue* v[3] = {args, nullptr, nullptr};
  if (args) v[1] = args->m_next.get();
  if (v[1]) v[2] = v[1]->m_next.get();
  auto none = std::make_unique<CssValue>(CssKind::kNone);
  if (!v[2] || v[2]->m_next || v[0]->m_separator != CssSeparator::kComma ||
      v[1]->m_separator != CssSeparator::kComma || v[2]->m_separator != CssSeparator::kSpace) {
    return none;
  }
  const std::int32_t kind = v[0]->m_kind;
  if ((kind != CssKind::kInteger && kind != CssKind::kPercentage) || v[1]->m_kind != kind || v[2]->m_kind != kind) {
    return none;
  }
  auto component = [&](int i) { return kind == CssKind::kInteger ? double(v[i]->m_int) : v[i]->m_number; };
  return std::make_unique<CssValue>(CssValue::Integer(
      CssKind::kColor, RgbFromComponents(component(0), component(1), component(2), kind == CssKind::kPercentage)));
}

}  // namespace

std::int32_t RgbFromComponents(double r, double g, double b, bool percent) {
  auto channel = [percent](double c) -> std::int32_t {
    if (percent) return c >= 100 ? 255 : c < 0 ? 0 : static_cast<std::int32_t>(c * 2.55);
    return c >= 255 ? 255 : c < 0 ? 0 : static_cast<std::int32_t>(c);
  };
  return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

std::unique_ptr<DeclarationBlock> CssParser::ParseDeclarationBlock() {
  auto block = std::make_unique<DeclarationBlock>();
  Advance();
  for (;;) {
    ParseDeclaration(*block, false);
    if (m_token == ';') {
      Advance();
    } else {
      if (m_token == '}') Advance();
      break;
    }
  }
  if (block->Empty()) return nullptr;
  return block;
}

bool CssParser::ParseDeclaration(DeclarationBlock& block, bool inAttribute) {
  SkipSpace();
  if (m_token == CssToken::kIdent) {
    int property = LookupCssProperty(TokenString(0, 0));
    if (property >= 0) {
      Advance();
      SkipSpace();
      if (m_token == ':') {
        Advance();
        SkipSpace();
        if (std::unique_ptr<CssValue> values = ParseExpression()) {
          bool important = false;
          if (m_token == CssToken::kImportant) {
            important = true;
            Advance();
            SkipSpace();
          }
          block.Add(property, std::move(values), important);
        }
      }
    }
  }
  while (m_token != ';' && m_token != '}' && m_token != CssToken::kEnd) Advance();
  if (inAttribute && m_token == '}') {
    Advance();
    return false;
  }
  return true;
}

std::unique_ptr<CssValue> CssParser::ParseExpression() {
  std::unique_ptr<CssValue> head;
  CssValue* tail = nullptr;
  while (m_token != ';' && m_token != '}' && m_token != ')' && m_token != CssToken::kEnd) {
    std::unique_ptr<CssValue> value = ParseTerm();
    if (!value) break;
    CssValue* added = value.get();
    if (tail) tail->m_next = std::move(value);
    else head = std::move(value);
    tail = added;
    SkipSpace();
    if (m_token == ',' || m_token == '/') {
      tail->m_separator = m_token;
      Advance();
      SkipSpace();
    }
  }
  return head;
}

std::unique_ptr<CssValue> CssParser::ValueError() {
  Advance();
  while (m_token != ';' && m_token != '}' && m_token != CssToken::kEnd) Advance();
  return nullptr;
}

std::unique_ptr<CssValue> CssParser::ParseTerm() {
  int sign = 0;
  if (m_token == '+' || m_token == '-') {
    sign = m_token;
    Advance();
  }
  std::unique_ptr<CssValue> value;
  switch (m_token) {
    case CssToken::kImportant:
      return nullptr;
    case CssToken::kString:
    case CssToken::kIdent:
      if (sign) return ValueError();
      value = std::make_unique<CssValue>(CssValue::Text(
          m_token, m_token == CssToken::kString ? TokenString(1, 1) : TokenString(0, 0)));
      break;
    case CssToken::kHash: {
      WideStringView digits = Token().substr(1);
      if (sign || (digits.size() != 3 && digits.size() != 6) ||
          !std::all_of(digits.begin(), digits.end(), [](char16_t c) { return CssHexDigit(c) >= 0; })) {
        return ValueError();
      }
      std::int32_t rgb = 0;
      for (char16_t c : digits) rgb = rgb * (digits.size() == 3 ? 256 : 16) + CssHexDigit(c) * (digits.size() == 3 ? 17 : 1);
      value = std::make_unique<CssValue>(CssValue::Integer(CssKind::kColor, rgb));
      break;
    }
    case CssToken::kFunction:
      return ParseFunction();
    case CssToken::kUri:
      return ParseUri();
    default:
      if (m_token >= CssToken::kEms && m_token <= CssToken::kNumber) return ParseNumber(sign);
      return ValueError();
  }
  Advance();
  return value;
}

std::unique_ptr<CssValue> CssParser::ParseNumber(int sign) {
  WideStringView text = Token();
  std::size_t digits = 0;
  double number = LeadingNumber(text, digits);
  if (sign == '-') number = -number;
  std::unique_ptr<CssValue> value;
  if (m_token == CssToken::kNumber && text.find(u'.') == WideStringView::npos) {
    value = std::make_unique<CssValue>(CssValue::Integer(CssKind::kInteger, SaturateToInt32(number)));
  } else {
    value = std::make_unique<CssValue>(CssValue::Number(m_token, number));
  }
  Advance();
  return value;
}

std::unique_ptr<CssValue> CssParser::ParseFunction() {
  WideStringView name = Token().substr(0, TokenLength() - 1);
  const bool isRgb = EqualsNoCaseAscii(name, "rgb") || EqualsNoCaseAscii(name, "url");
  if (m_functionDepth >= kMaxFunctionDepth) return ValueError();
  Advance();
  SkipSpace();
  ++m_functionDepth;
  std::unique_ptr<CssValue> args = ParseExpression();
  --m_functionDepth;
  if (m_token != ')') return ValueError();
  Advance();
  return isRgb ? EvaluateRgb(args.get()) : std::make_unique<CssValue>(CssKind::kNone);
}

std::unique_ptr<CssValue> CssParser::ParseUri() {
  Url url(m_base);
  // A reference that does not resolve gives no value rather than an empty URI.
  if (!url.Resolve(WideToNarrow(UriTokenText()), true)) return ValueError();
  const char* whole = url.GetPart(UrlPart::Whole);
  if (!whole || !*whole) return ValueError();
  auto value = std::make_unique<CssValue>(CssValue::Text(CssKind::kUri, NarrowToWide(whole)));
  Advance();
  return value;
}

std::unique_ptr<DeclarationBlock> CssParser::ParseStyleAttribute(WideInputStream& stream, const Url& base) {
  m_base = base;
  Attach(&stream);
  Advance();
  auto block = std::make_unique<DeclarationBlock>();
  while (ParseDeclaration(*block, true) && m_token == ';') Advance();
  Attach(nullptr);
  if (block->Empty()) return nullptr;
  return block;
}

std::unique_ptr<DeclarationBlock> CssParser::ParsePropertyValue(int property, WideStringView text) {
  WideTextStream stream(text);
  Attach(&stream);
  Advance();
  std::unique_ptr<CssValue> value = ParseTerm();
  Attach(nullptr);
  if (!value) return nullptr;
  auto block = std::make_unique<DeclarationBlock>();
  if (!block->Add(property, std::move(value), false)) return nullptr;
  return block;
}
