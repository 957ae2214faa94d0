#include "forms/nodes/option_item.h"

WideString OptionItem::GetValue(bool textFallback) const {
  if (textFallback && m_value.empty()) return GetText();
  return m_value;
}
