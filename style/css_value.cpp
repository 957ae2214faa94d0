#include "style/css_value.h"

#include <cmath>
#include <limits>


namespace {
int g_dpi = 96;
}

CssValue CssValue::Integer(std::int32_t kind, std::int32_t value) {
  CssValue v(kind);
  v.m_int = value;
  return v;
}

CssValue CssValue::Number(std::int32_t kind, double value) {
  CssValue v(kind);
  v.m_number = value;
  return v;
}

CssValue CssValue::Text(std::int32_t kind, WideStringView text) {
  CssValue v(kind);
  v.m_text.assign(text.begin(), text.end());
  return v;
}

CssValue::CssValue(const CssValue& other)
    : m_kind(other.m_kind),
      m_int(other.m_int),
      m_number(other.m_number),
      m_text(other.m_text),
      m_separator(other.m_separator) {
  CssValue* tail = this;
  for (const CssValue* from = other.m_next.get(); from; from = from->m_next.get()) {
    tail->m_next = from->CopyOne();
    tail = tail->m_next.get();
  }
}

CssValue& CssValue::operator=(const CssValue& other) {
  if (this != &other) {
    CssValue copy(other);
    m_kind = copy.m_kind;
    m_int = copy.m_int;
    m_number = copy.m_number;
    m_text = std::move(copy.m_text);
    m_separator = copy.m_separator;
    m_next = std::move(copy.m_next);
  }
  return *this;
}

CssValue::~CssValue() {
  std::unique_ptr<CssValue> rest = std::move(m_next);
  while (rest) rest = std::move(rest->m_next);
}

void CssValue::Append(std::unique_ptr<CssValue> value) {
  CssValue* tail = this;
  while (tail->m_next) tail = tail->m_next.get();
  tail->m_next = std::move(value);
}

std::unique_ptr<CssValue> CssValue::CopyOne() const {
  auto copy = std::make_unique<CssValue>(m_kind);
  copy->m_int = m_int;
  copy->m_number = m_number;
  copy->m_text = m_text;
  copy->m_separator = m_separator;
  return copy;
}

std::int32_t SaturateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int32_t CssValue::ToPixels(int dpi) const {
  double factor = 1;
  switch (m_kind) {
    case CssKind::kInteger: return m_int;
    case CssKind::kEm: factor = dpi * 10.0 / 72; break;
    case CssKind::kEx: factor = dpi * 5.0 / 72; break;
    case CssKind::kCm: factor = dpi / 2.54; break;
    case CssKind::kMm: factor = dpi / 25.4; break;
    case CssKind::kIn: factor = dpi; break;
    case CssKind::kPt: factor = dpi / 72.0; break;
    case CssKind::kPc: factor = dpi * 12.0 / 72; break;
    default: break;
  }
  return SaturateToInt32(factor * m_number);
}

double CssValue::ToPoints(int dpi) const {
  switch (m_kind) {
    case CssKind::kInteger: return m_int;
    case CssKind::kPx: return m_number * 72 / dpi;
    case CssKind::kCm: return m_number * 72 / 2.54;
    case CssKind::kMm: return m_number * 72 / 25.4;
    case CssKind::kIn: return m_number * 72;
    case CssKind::kPc: return m_number * 12;
    default: return m_number;
  }
}

void SetCssDpi(int dpi) {
  // A resolution of 0 or below would divide by zero in every conversion.
  g_dpi = dpi > 0 ? dpi : 96;
}

int GetCssDpi() { return g_dpi; }
