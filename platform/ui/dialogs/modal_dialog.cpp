// Modal and modeless dialogs from template resources or template text,
// the modal loop and EndDialog.
#include <cstdio>
#include <cstring>

#include "platform/sys/busy.h"
#include "platform/ui/dialogs/dialog_state.h"

namespace platform {
namespace {

// A template that cannot be used is a fault of the program's resources:
// its reason goes where the developer sees it.
void ReportTemplateError(const std::string& error) { std::fprintf(stderr, "marlix: %s\n", error.c_str()); }

std::string ResourceSourceName(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return "DIALOG/" + std::to_string(reinterpret_cast<std::uintptr_t>(name)) + ".dlg";
  return "DIALOG/" + ToUtf8(name);
}

// The template text of a resource; false when there is none.
bool FindTemplateText(HINSTANCE instance, LPCWSTR name, std::string_view& text) {
  HRSRC resource = name ? FindResourceW(instance, name, RT_DIALOG()) : nullptr;
  const void* data = resource ? LockResource(LoadResource(instance, resource)) : nullptr;
  if (!data) return false;
  text = std::string_view(static_cast<const char*>(data), SizeofResource(instance, resource));
  return true;
}

HWND CreateFromText(HINSTANCE instance, std::string_view text, std::string_view source, HWND parent,
                    DLGPROC procedure, LPARAM param, bool modal) {
  DialogTemplate dialogTemplate;
  std::string error;
  if (!ParseDialogTemplate(text, source, dialogTemplate, error)) {
    ReportTemplateError(error);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  HWND dialog = CreateDialogFromTemplate(instance, dialogTemplate, parent, procedure, param, modal, error);
  if (!dialog) {
    ReportTemplateError(std::string(source) + ": " + error);
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_DATA);
  }
  return dialog;
}

HWND CreateFromResource(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC procedure, LPARAM param, bool modal) {
  std::string_view text;
  if (!FindTemplateText(instance, name, text)) {
    ReportTemplateError(ResourceSourceName(name) + ": no such dialog resource");
    SetLastError(1814);  // ERROR_RESOURCE_NAME_NOT_FOUND
    return nullptr;
  }
  return CreateFromText(instance, text, ResourceSourceName(name), parent, procedure, param, modal);
}

std::string_view TemplateText(LPCDLGTEMPLATEW dialogTemplate) {
  if (!dialogTemplate) return {};
  return std::string_view(reinterpret_cast<const char*>(dialogTemplate));
}

INT_PTR RunOrFail(HWND dialog, HWND owner) { return dialog ? RunModalDialog(dialog, owner) : -1; }

}  // namespace

INT_PTR RunModalDialog(HWND dialog, HWND owner) {
  const auto made = FindDialogState(dialog);
  if (!made) return -1;
  // The procedure may destroy the dialog itself, so its state is looked up afresh.
  INT_PTR result = IDCANCEL;
  auto finished = [&] {
    const auto state = FindDialogState(dialog);
    if (state && state->ended) result = state->result;
    return !state || state->ended;
  };
  const HWND previousFocus = made->focusBefore;
  // The owner takes no input while the dialog runs; an owning dialog
  // remembers its focused control for when it is active again.
  HWND ownerTop = TopLevelWindowOf(owner != nullptr ? owner : GetWindow(dialog, GW_OWNER));
  // Without an owner, the window that was active before the dialog gets the
  // activation back when it ends, as on the handset: otherwise no window
  // would take the keys.
  const HWND back = ownerTop ? ownerTop : TopLevelWindowOf(made->activeBefore);
  if (const auto ownerState = FindDialogState(ownerTop);
      ownerState && previousFocus && IsChild(ownerTop, previousFocus))
    ownerState->savedFocus = previousFocus;
  const bool disabledOwner = ownerTop && IsWindowEnabled(ownerTop) && !EnableWindow(ownerTop, FALSE);

  bool quit = false;
  WPARAM quitCode = 0;
  if (!finished()) {
    GiveDialogSoftKeys(dialog);
    ShowWindow(dialog, SW_SHOW);
  }
  MSG msg;
  const UserTurn turn;
  while (!finished()) {
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      quit = true;
      quitCode = msg.wParam;
      break;
    }
    if (!IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  // Enable the owner before the dialog goes, so that it gets the activation back.
  if (disabledOwner) EnableWindow(ownerTop, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (back && IsWindow(back) && !GetActiveWindow()) SetActiveWindow(back);
  if (previousFocus && IsWindow(previousFocus) && IsWindowEnabled(previousFocus) &&
      TopLevelWindowOf(previousFocus) == back)
    SetFocus(previousFocus);
  if (quit) PostQuitMessage(int(quitCode));
  return result;
}

}  // namespace platform

using namespace platform;

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM param) {
  return RunOrFail(CreateFromResource(instance, templateName, owner, procedure, param, true), owner);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param) {
  return RunOrFail(CreateFromText(instance, TemplateText(dialogTemplate), "dialog template", owner, procedure, param,
                                  true),
                   owner);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM param) {
  return CreateFromResource(instance, templateName, parent, procedure, param, false);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM param) {
  return CreateFromText(instance, TemplateText(dialogTemplate), "dialog template", parent, procedure, param, false);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  const auto state = FindDialogState(dialog);
  if (!state) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  state->result = result;
  state->ended = true;
  if (state->modal) {
    // Wakes the modal loop when it waits for input.
    PostMessageW(dialog, WM_NULL, 0, 0);
  } else {
    ShowWindow(dialog, SW_HIDE);
  }
  return TRUE;
}
