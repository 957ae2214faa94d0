// The checks that decide which declared values a longhand accepts.

#include "base/text/ascii_no_case.h"
#include "style/css_text.h"
#include "style/property_functions.h"

namespace {

struct ColorName {
  const char* name;
  std::int32_t rgb;
};
constexpr ColorName kColorNames[] = {
    {"aqua", 0x00FFFF},   {"black", 0x000000}, {"blue", 0x0000FF},  {"fuchsia", 0xFF00FF},
    {"gray", 0x808080},   {"green", 0x008000}, {"lime", 0x00FF00},  {"maroon", 0x800000},
    {"navy", 0x000080},   {"olive", 0x808000}, {"purple", 0x800080}, {"red", 0xFF0000},
    {"silver", 0xC0C0C0}, {"teal", 0x008080},  {"white", 0xFFFFFF}, {"yellow", 0xFFFF00},
};

struct PositionKeyword {
  const char* name;
  double percent;
  int axis;  // 0 horizontal, 1 neutral, 2 vertical
};
constexpr PositionKeyword kPositionKeywords[] = {
    {"top", 0, 2}, {"bottom", 100, 2}, {"center", 50, 1}, {"left", 0, 0}, {"right", 100, 0},
};

void MakeNumber(CssValue& value, std::int32_t kind, double number) {
  value.m_kind = kind;
  value.m_number = number;
  value.m_int = 0;
  value.m_text.clear();
}

void MakeInteger(CssValue& value, std::int32_t kind, std::int32_t number) {
  value.m_kind = kind;
  value.m_int = number;
  value.m_number = 0;
  value.m_text.clear();
}

bool CheckLengthOrPercentage(CssValue& value, bool allowNegative) {
  if (value.m_kind == CssKind::kPercentage) return true;
  return CheckLength(value, allowNegative);
}

bool ParseAutoOrLength(CssValue& value, bool allowNegative) {
  if (!value.IsSingle()) return false;
  if (IsIdent(value, "auto")) {
    MakeInteger(value, CssKind::kAuto, 0);
    return true;
  }
  return CheckLengthOrPercentage(value, allowNegative);
}

}  // namespace

bool IsIdent(const CssValue& value, const char* lower) {
  return value.m_kind == CssKind::kIdent && EqualsNoCaseAscii(value.m_text, lower);
}

bool CheckLength(CssValue& value, bool allowNegative) {
  if (value.m_kind == CssKind::kInteger) MakeNumber(value, CssKind::kPx, value.m_int);
  if (!CssKind::IsLength(value.m_kind)) return false;
  return allowNegative || value.m_number >= 0;
}

bool ParseKeywordValue(const CssProperty& property, CssValue& value) {
  if (!value.IsSingle() || value.m_kind != CssKind::kIdent) return false;
  for (const CssKeyword& keyword : property.keywords) {
    if (EqualsNoCaseAscii(value.m_text, keyword.name)) {
      MakeInteger(value, CssKind::kInteger, keyword.code);
      return true;
    }
  }
  return false;
}

bool ParseColorValue(const CssProperty&, CssValue& value) {
  if (!value.IsSingle()) return false;
  if (value.m_kind == CssKind::kColor) return true;
  if (value.m_kind != CssKind::kIdent) return false;
  for (const ColorName& color : kColorNames) {
    if (EqualsNoCaseAscii(value.m_text, color.name)) {
      MakeInteger(value, CssKind::kColor, color.rgb);
      return true;
    }
  }
  return false;
}

bool ParseBackgroundColor(const CssProperty& property, CssValue& value) {
  if (value.IsSingle() && IsIdent(value, "transparent")) {
    MakeInteger(value, CssKind::kTransparent, 0);
    return true;
  }
  return ParseColorValue(property, value);
}

bool ParseUriOrNone(const CssProperty&, CssValue& value) {
  if (!value.IsSingle()) return false;
  if (CssKind::IsUri(value.m_kind)) return true;
  if (!IsIdent(value, "none")) return false;
  MakeInteger(value, CssKind::kNone, 0);
  return true;
}

bool ParseBackgroundPosition(const CssProperty&, CssValue& value) {
  CssValue* values[2] = {&value, value.m_next.get()};
  int count = values[1] ? 2 : 1;
  if (values[1] && values[1]->m_next) return false;
  int axis[2] = {1, 1};
  bool sawKeyword = false, sawLength = false;
  for (int i = 0; i < count; ++i) {
    CssValue& v = *values[i];
    if (v.m_separator != CssSeparator::kSpace) return false;
    if (v.m_kind == CssKind::kIdent) {
      const PositionKeyword* found = nullptr;
      for (const PositionKeyword& keyword : kPositionKeywords) {
        if (EqualsNoCaseAscii(v.m_text, keyword.name)) found = &keyword;
      }
      if (!found || sawLength) return false;
      sawKeyword = true;
      axis[i] = found->axis;
      MakeNumber(v, CssKind::kPercentage, found->percent);
    } else {
      if (sawKeyword || !CheckLengthOrPercentage(v, true)) return false;
      sawLength = true;
    }
  }
  if (count == 1) {
    auto half = std::make_unique<CssValue>(CssValue::Number(CssKind::kPercentage, 50));
    if (axis[0] == 2) {
      // The vertical value goes second: keep the first node as the head.
      half->m_kind = value.m_kind;
      half->m_number = value.m_number;
      value.m_kind = CssKind::kPercentage;
      value.m_number = 50;
    }
    value.m_next = std::move(half);
    return true;
  }
  const int first = axis[0], second = axis[1];
  auto swap = [&] {
    std::swap(values[0]->m_kind, values[1]->m_kind);
    std::swap(values[0]->m_number, values[1]->m_number);
  };
  if (first == 2 && second == 2) {
    MakeNumber(*values[0], CssKind::kPercentage, 50);
  } else if ((first == 2 && second != 2) || (first == 1 && second == 0)) {
    swap();
  } else if (first == 0 && second == 0) {
    MakeNumber(*values[1], CssKind::kPercentage, 50);
  }
  return true;
}

bool ParseBorderWidth(const CssProperty&, CssValue& value) {
  if (!value.IsSingle()) return false;
  static constexpr std::pair<const char*, int> kWidths[] = {{"thin", 1}, {"medium", 3}, {"thick", 5}};
  for (const auto& [name, pixels] : kWidths) {
    if (IsIdent(value, name)) {
      MakeInteger(value, CssKind::kInteger, pixels);
      return true;
    }
  }
  return CheckLength(value, false);
}

bool ParseFontFamily(const CssProperty&, CssValue& value) {
  // Join each run of identifiers separated by white space into one string.
  for (CssValue* v = &value; v; v = v->m_next.get()) {
    if (v->m_kind == CssKind::kIdent) {
      v->m_kind = CssKind::kString;
      while (v->m_separator == CssSeparator::kSpace && v->m_next && v->m_next->m_kind == CssKind::kIdent) {
        std::unique_ptr<CssValue> joined = std::move(v->m_next);
        v->m_text += u' ';
        v->m_text += joined->m_text;
        v->m_separator = joined->m_separator;
        v->m_next = std::move(joined->m_next);
      }
    }
    if (v->m_kind != CssKind::kString) return false;
    if (v->m_next ? v->m_separator != CssSeparator::kComma : v->m_separator != CssSeparator::kSpace) return false;
  }
  return !value.m_text.empty();
}

bool ParseFontSize(const CssProperty&, CssValue& value) {
  if (!value.IsSingle()) return false;
  if (value.m_kind == CssKind::kIdent) {
    static constexpr const char* kAbsolute[] = {"xx-small", "x-small", "small", "medium",
                                                "large", "x-large", "xx-large"};
    for (int i = 0; i < 7; ++i) {
      if (IsIdent(value, kAbsolute[i])) {
        MakeNumber(value, CssKind::kPt, FontSizeKeywordPoints()[i]);
        return true;
      }
    }
    if (IsIdent(value, "larger") || IsIdent(value, "smaller")) {
      MakeInteger(value, CssKind::kRelative, IsIdent(value, "larger") ? 0 : 1);
      return true;
    }
    return false;
  }
  return CheckLengthOrPercentage(value, false);
}

bool ParseFontWeight(const CssProperty&, CssValue& value) {
  if (!value.IsSingle()) return false;
  static constexpr struct {
    const char* name;
    std::int32_t kind, weight;
  } kWeights[] = {{"normal", CssKind::kInteger, 500}, {"bold", CssKind::kInteger, 700},
                  {"bolder", CssKind::kRelative, 700}, {"lighter", CssKind::kRelative, 300}};
  for (const auto& weight : kWeights) {
    if (IsIdent(value, weight.name)) {
      MakeInteger(value, weight.kind, weight.weight);
      return true;
    }
  }
  return value.m_kind == CssKind::kInteger && value.m_int >= 100 && value.m_int <= 900 && value.m_int % 100 == 0;
}

bool ParseAutoLength(const CssProperty&, CssValue& value) {
  return ParseAutoOrLength(value, false);
}

bool ParseMargin(const CssProperty&, CssValue& value) {
  return ParseAutoOrLength(value, true);
}

bool ParsePadding(const CssProperty&, CssValue& value) {
  return value.IsSingle() && CheckLengthOrPercentage(value, false);
}

bool ParseTextIndent(const CssProperty&, CssValue& value) {
  return value.IsSingle() && CheckLengthOrPercentage(value, true);
}
