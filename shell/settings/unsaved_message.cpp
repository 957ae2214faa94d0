/*
 * Fills the registry's reason for a failed write into the given text and shows it in a warning box
 * that offers only OK, so no answer is returned.
 */
#include "shell/settings/unsaved_message.h"

#include "platform/sys/registry.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/dialogs/dialogs.h"
#include "shell/dialogs/resource_text.h"

namespace {

constexpr UINT kUnsavedCaption = 1400;

}  // namespace

void ShowUnsaved(HWND owner, UINT textId) {
  const WideString text = FillResourceText(textId, {platform::ToWide(platform::RegistryFailure())});
  const WideString caption = ResourceText(kUnsavedCaption);
  MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}
