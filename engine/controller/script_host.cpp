// WMLScript's way into the browser: navigation, the current document's WML
// variables, the current card's address and the user dialogs.
#include "base/text/text_conversion.h"
#include "engine/controller/browser_controller.h"
#include "engine/controller/card_address.h"
#include "engine/page_loader/status_info.h"
#include "engine/request/request_info.h"
#include "markup/document/document.h"
#include "platform/ui/dialogs/dialogs.h"

namespace {

WideString Wide(const char* text) { return NarrowToWide(text != nullptr ? text : "", 0); }

}  // namespace

void BrowserController::Scripting::Back() { m_controller.Back(); }

void BrowserController::Scripting::Go(const char* url) { m_controller.OpenUrl(Wide(url), true, 0); }

void BrowserController::Scripting::ShowScriptMessage(const WideString& text) {
  MessageBoxW(GetActiveWindow(), text.c_str(), u"Alert", MB_OK);
}

std::optional<std::string> BrowserController::Scripting::GetVar(const char* name) {
  const VariableValue* value = m_controller.m_document->GetVariables().Find(Wide(name));
  if (value == nullptr) return std::nullopt;
  return WideToNarrow(value->Value(), 0);
}

std::string BrowserController::Scripting::SetVar(const char* name, const char* value) {
  VariableValue& stored = m_controller.m_document->GetVariables().Get(Wide(name), false);
  stored.Assign(Wide(value));
  return WideToNarrow(stored.Value(), 0);
}

void BrowserController::Scripting::NewContext() { m_controller.m_document->GetVariables().Clear(); }

std::string BrowserController::Scripting::GetCurrentCard(const char* callText) {
  const char* page = m_controller.m_loader->Current().GetUrl().GetPart(UrlPart::Whole);
  return CurrentCardForScript(page != nullptr ? page : "", callText != nullptr ? callText : "");
}

std::string BrowserController::Scripting::Refresh() {
  m_controller.ReenterCard();
  return std::string();
}

std::string BrowserController::Scripting::Prompt(const char* message, const char* defaultInput) {
  return WideToNarrow(m_controller.ShowPrompt(Wide(message), Wide(defaultInput)), 0);
}

bool BrowserController::Scripting::Confirm(const char* message, const char* okLabel, const char* cancelLabel) {
  return m_controller.ShowConfirm(Wide(message), Wide(okLabel), Wide(cancelLabel));
}

void BrowserController::Scripting::Alert(const char* message) { m_controller.ShowAlert(Wide(message)); }

void BrowserController::Scripting::PostRequest(RequestInfo* request) {
  if (request == nullptr) return;
  auto status = std::make_unique<StatusInfo>(request->GetUrl().GetPart(UrlPart::Whole), 0);
  m_controller.OnScriptUrl(status);
}
