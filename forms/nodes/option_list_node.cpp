#include "forms/nodes/option_list_node.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "forms/nodes/form_node.h"

namespace {

// Calls `visit` with each ";"-separated piece of the text.
template <typename Visit>
void ForEachPiece(WideStringView text, Visit visit) {
  for (;;) {
    const std::size_t end = text.find(u';');
    visit(text.substr(0, end));
    if (end == WideStringView::npos) return;
    text.remove_prefix(end + 1);
  }
}

WideString DecimalText(std::size_t number) {
  const std::string digits = std::to_string(number);
  return WideString(digits.begin(), digits.end());
}

}  // namespace

std::int32_t ParseDecimal(WideStringView text) {
  std::size_t at = 0;
  while (at < text.size() && platform::IsSpace16(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  std::int64_t number = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    number = std::min<std::int64_t>(number * 10 + (text[at] - u'0'), INT32_MAX);
  }
  if (at < text.size() || (negative && number > 0)) return -1;
  return static_cast<std::int32_t>(number);
}

WideString OptionListNode::GetIndexList() const {
  WideString list;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const OptionItem* item = m_entries[i].item;
    if (!item || !item->IsSelected()) continue;
    if (!list.empty()) list += u';';
    list += DecimalText(i + 1);
    if (!IsMultiple()) break;
  }
  return list.empty() ? WideString(u"0") : list;
}

WideString OptionListNode::GetValueList(bool textFallback) const {
  WideString list;
  for (const OptionEntry& entry : m_entries) {
    if (!entry.item || !entry.item->IsSelected()) continue;
    const WideString value = entry.item->GetValue(textFallback);
    if (!value.empty()) {
      if (!list.empty()) list += u';';
      list += value;
    }
    if (!IsMultiple()) break;
  }
  return list;
}

void OptionListNode::DeselectAll() {
  for (const OptionEntry& entry : m_entries) {
    if (entry.item) entry.item->SetSelected(false);
  }
}

bool OptionListNode::SelectByIndexList(WideStringView text) {
  bool selected = false;
  ForEachPiece(text, [&](WideStringView piece) {
    if (selected && !IsMultiple()) return;
    const std::int32_t n = ParseDecimal(piece);
    if (n < 1 || static_cast<std::size_t>(n) > m_entries.size()) return;
    OptionItem* item = m_entries[n - 1].item;
    if (!item) return;
    item->SetSelected(true);
    selected = true;
  });
  return selected;
}

bool OptionListNode::SelectByValueList(WideStringView text) {
  if (text.empty()) return false;
  bool selected = false;
  if (!IsMultiple()) {
    DeselectAll();
    for (const OptionEntry& entry : m_entries) {
      if (entry.item && entry.item->GetOwnValue() == text) {
        entry.item->SetSelected(true);
        return true;
      }
    }
    return false;
  }
  // One pass over the options whatever the number of pieces: a page can give
  // long lists on both sides.
  std::unordered_set<WideStringView> pieces;
  ForEachPiece(text, [&](WideStringView piece) { pieces.insert(piece); });
  for (const OptionEntry& entry : m_entries) {
    if (entry.item && pieces.contains(entry.item->GetOwnValue())) {
      entry.item->SetSelected(true);
      selected = true;
    }
  }
  return selected;
}

void OptionListNode::Refresh() {
  BindForRefresh();
  if (!m_indexVariableName.empty() || !m_indexDefault.empty() || !m_valueDefault.empty() ||
      !m_variableName.empty()) {
    DeselectAll();
    WideString index = m_indexVariableName.empty() ? WideString() : DocumentVariable(m_indexVariableName);
    if (index.empty()) index = m_indexDefault;
    if (!index.empty() && !SelectByIndexList(index)) index.clear();
    if (index.empty()) {
      WideString value = m_variableName.empty() ? WideString() : DocumentVariable(m_variableName);
      if (value.empty()) value = m_valueDefault;
      SelectByValueList(value);
    }
    Commit();
  } else if (!IsMultiple()) {
    // A single selection keeps its first selected entry only.
    bool seen = false;
    for (const OptionEntry& entry : m_entries) {
      if (!entry.item || !entry.item->IsSelected()) continue;
      if (seen) entry.item->SetSelected(false);
      seen = true;
    }
    // The variables start out naming what the list shows selected.
    Commit();
  }
  for (const OptionEntry& entry : m_entries) {
    if (entry.item) entry.item->SaveSelection();
  }
}

void OptionListNode::Commit() {
  if (!m_indexVariableName.empty()) SetDocumentVariable(m_indexVariableName, GetIndexList());
  if (!m_variableName.empty()) SetDocumentVariable(m_variableName, GetValueList(false));
  if (m_indexVariableName.empty() && m_variableName.empty()) WriteFieldVariable();
}

void OptionListNode::WriteFieldVariable() {
  if (m_form && !m_fieldName.empty()) m_form->GetVariables().Hold(m_fieldName, GetValueList(true));
}

void OptionListNode::Reset() {
  for (const OptionEntry& entry : m_entries) {
    if (entry.item) entry.item->RestoreSelection();
  }
  Commit();
}
