#include "forms/controls/do_control.h"

#include <algorithm>

#include "forms/controls/do_button_window.h"
#include "forms/controls/input_control.h"
#include "forms/nodes/do_node.h"
#include "markup/tree/element.h"
#include "platform/sys/resources.h"

namespace {

constexpr UINT kPrevTaskIcon = 10015;
// What a do button adds around its label.
constexpr ControlSize kDoButtonPadding{10, 6};

}  // namespace

HICON PrevTaskIcon() {
  static const HICON icon =
      reinterpret_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kPrevTaskIcon), IMAGE_ICON,
                                         ImageButtonPainter::kIconSize, ImageButtonPainter::kIconSize, LR_SHARED));
  return icon;
}

DoControl::DoControl(DocumentView& view, DoNode& node) : NativeControlBase(view, node), m_do(node) {}

bool DoControl::Execute(int command) {
  if (command != FocusCommand::kActivate) return false;
  m_do.ActivateTask();
  return true;
}

void DoControl::CreateWindow() {
  const WideString label = CapitaliseFirst(m_do.GetLabel());
  DoNode& node = m_do;
  auto window = std::make_unique<DoButtonWindow>(*this, [&node] { node.ActivateTask(); });
  DoButtonWindow* button = window.get();
  // Never created disabled: a deck's soft keys must stay usable.
  if (!CreateButtonWindow(std::move(window), label, 0)) return;
  SIZE size = Measure(label);
  const Element* task = m_do.GetTask();
  if (task != nullptr && task->Id() == ElemWmlPrev) {
    button->ShowIcon(PrevTaskIcon());
    size.cx += ImageButtonPainter::kIconSize + ImageButtonPainter::kGap;
    size.cy = std::max<std::int32_t>(size.cy, ImageButtonPainter::kIconSize);
  }
  SizeWindow(ControlSize{size.cx + kDoButtonPadding.width, size.cy + kDoButtonPadding.height});
}

ControlSize DoControl::GetPreferredSize() {
  const ControlSize label = LabelSize(kDoButtonPadding);
  return ControlSize{std::max(label.width, GetWidth()), std::max(label.height, GetHeight())};
}
