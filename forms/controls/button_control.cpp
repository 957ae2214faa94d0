/*
 * Implements the button beside a file input's edit. A click on its window runs the file dialog,
 * the chosen path goes into the node, and the edit then reloads from the node to show it. The node
 * and the edit are held by reference and must outlive the button.
 */
#include "forms/controls/button_control.h"

#include "forms/controls/control_windows.h"
#include "forms/controls/input_control.h"
#include "forms/nodes/input_node.h"
#include "platform/sys/files.h"
#include "platform/ui/filedialog/filedialog.h"
#include "render/document_view.h"

ButtonControl::ButtonControl(DocumentView& view, FileInputNode& node, NativeControl& edit)
    : NativeControlBase(view, node), m_file(node), m_edit(edit) {}

void ButtonControl::CreateWindow() {
  auto window = std::make_unique<PushButtonWindow>(*this, [this] { Browse(); });
  if (CreateButtonWindow(std::move(window), u"Browse", DisabledStyle())) SizeWindow(GetPreferredSize());
}

ControlSize ButtonControl::GetPreferredSize() { return LabelSize(kPushButtonPadding); }

// The node itself is the edit's key, so the button needs this separate entry to have its own place
// in the focus order.
FocusEntry* ButtonControl::GetFocusKey() const { return &m_file.GetBrowseEntry(); }

void ButtonControl::Browse() {
  // The buffer is all zeros because the dialog takes its content as the initial file name; a
  // leading null means none.
  WideString path(MAX_PATH, u'\0');
  // Pairs of label and pattern, each ended by a null; the literal's implicit null after the last
  // one closes the list.
  static const char16_t kFilter[] = u"All Files\0*.*\0";
  OPENFILENAMEW request{};
  request.lStructSize = sizeof(request);
  request.hwndOwner = GetHostWindow();
  request.lpstrFilter = kFilter;
  request.lpstrFile = path.data();
  request.nMaxFile = static_cast<DWORD>(path.size());
  request.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  // Cancelling ends here, with the node's old value untouched.
  if (!GetOpenFileNameW(&request)) return;
  // Cuts the MAX_PATH characters down to the path before the first null; otherwise the value would
  // carry the padding along.
  path.resize(std::char_traits<char16_t>::length(path.c_str()));
  m_file.SetCurrentValue(path);
  m_edit.LoadValue();
}
