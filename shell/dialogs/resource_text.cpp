#include "shell/dialogs/resource_text.h"

#include "base/text/resource_string.h"

WideString ResourceText(UINT id) {
  LPCWSTR text = LoadResourceString(id);
  return text != nullptr ? WideString(text) : WideString();
}

WideString FillResourceText(UINT id, std::initializer_list<WideStringView> values) {
  const WideString format = ResourceText(id);
  WideString text;
  auto next = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    const bool mark = format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u's' || format[i + 1] == u'd');
    if (mark && next != values.end()) {
      text += *next++;
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}
