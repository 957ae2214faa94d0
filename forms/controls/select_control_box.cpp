#include "forms/controls/select_control_box.h"

#include "forms/controls/select_control.h"
#include "forms/nodes/select_node.h"

void SelectControlBox::FillOptionList(const SelectNode& node, OptionList& list) {
  const OptGroupNode* open = nullptr;
  for (const OptionEntry& entry : node.GetEntries()) {
    if (open != nullptr && entry.group != open) {
      list.EndGroup(*open);
      open = nullptr;
    }
    if (entry.item != nullptr) {
      list.AddOption(entry.item->GetText());
    } else if (entry.group != nullptr) {
      list.AddGroup(*entry.group);
      open = entry.group;
    }
  }
  if (open != nullptr) list.EndGroup(*open);
}

std::unique_ptr<NativeControl> SelectControlBox::CreateControl() {
  auto* select = dynamic_cast<SelectNode*>(&m_controlNode);
  if (select == nullptr) return nullptr;
  // The rows are filled by GetPreferredSize, which the box asks for right
  // after it made the control, and again on every layout.
  auto control = std::make_unique<SelectControl>(*m_view, *select);
  control->CreateWindow();
  return control;
}
