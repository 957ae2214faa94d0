// WMLScript's way into the browser: navigation, the current document's WML
// variables, the current card's address and the user dialogs.
#include "base/text/text_conversion.h"
#include "base/url/url.h"
#include "controller/browser_controller.h"
#include "controller/card_address.h"
#include "forms/encoding/encoding_failure.h"
#include "loading/page_loader/status_info.h"
#include "loading/request/request_info.h"
#include "markup/document/document.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"

namespace {

WideString Wide(const char* text) { return NarrowToWide(text != nullptr ? text : "", 0); }

// A quit that came while a script's dialog was open closed the dialog and
// waits in the queue again: the script ends too, or one that asks again
// and again would keep the program from ever ending.
void StopWhenQuitting(ScriptRunner& runner) {
  MSG message;
  if (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) runner.Stop();
}

}  // namespace

// A script's navigation is the page's own, however the script was started.
void BrowserController::Scripting::Back() {
  AutomaticRun run(m_controller, Mover::kPageAtOnce);
  m_controller.Back();
}

void BrowserController::Scripting::Go(const char* url) {
  AutomaticRun run(m_controller, Mover::kPageAtOnce);
  // A relative address leads from the page shown; from the unit itself
  // where that page has none, as a unit opened at the start.
  Url target;
  if (url != nullptr && GetCurrentCardUrl().empty() && target.Set(m_controller.m_runningUnit, false) &&
      target.Set(url, true)) {
    m_controller.OpenUrl(Wide(target.GetPart(UrlPart::Whole)), false, 0);
    return;
  }
  m_controller.OpenUrl(Wide(url), true, 0);
}

void BrowserController::Scripting::ShowScriptMessage(const WideString& text) {
  MessageBoxW(GetActiveWindow(), text.c_str(), u"Alert", MB_OK);
}

std::optional<std::string> BrowserController::Scripting::GetVar(const char* name) {
  const VariableValue* value = m_controller.m_document->GetVariables().Find(Wide(name));
  if (value == nullptr) return std::nullopt;
  if (value->IsOverlong()) {
    // The variable stands for a field's text too long to keep. Whatever the
    // script were given in its place, the engine could not tell what it
    // makes of it: its go, or a variable it sets and a later task posts,
    // would send the field cut or empty. So the script goes no further, as
    // one that met the variables' bound does not, and sends nothing.
    m_controller.m_scriptRunner.Stop();
    ShowFormEncodingFailure(FormEncodingError::kTextTooLong);
    return std::nullopt;
  }
  return WideToNarrow(value->Value(), 0);
}

std::string BrowserController::Scripting::SetVar(const char* name, const char* value) {
  VariableContext& variables = m_controller.m_document->GetVariables();
  const WideString key = Wide(name);
  if (!variables.Set(key, Wide(value))) {
    // The script goes no further, as a task that met the bound does not.
    m_controller.m_scriptRunner.Stop();
    ShowVariablesFull();
  }
  const VariableValue* stored = variables.Find(key);
  return stored != nullptr ? WideToNarrow(stored->Value(), 0) : std::string();
}

void BrowserController::Scripting::NewContext() { m_controller.m_document->GetVariables().Clear(); }

std::string BrowserController::Scripting::GetCurrentCard(const char* callText) {
  return CurrentCardForScript(GetCurrentCardUrl(), callText != nullptr ? callText : "");
}

std::string BrowserController::Scripting::GetCurrentCardUrl() {
  const char* page = m_controller.m_loader->Current().GetUrl().GetPart(UrlPart::Whole);
  return page != nullptr ? page : "";
}

std::string BrowserController::Scripting::Refresh() {
  m_controller.ReenterCard();
  return std::string();
}

std::string BrowserController::Scripting::Prompt(const char* message, const char* defaultInput) {
  const WideString answer = m_controller.ShowPrompt(Wide(message), Wide(defaultInput));
  StopWhenQuitting(m_controller.m_scriptRunner);
  return WideToNarrow(answer, 0);
}

bool BrowserController::Scripting::Confirm(const char* message, const char* okLabel, const char* cancelLabel) {
  const bool answer = m_controller.ShowConfirm(Wide(message), Wide(okLabel), Wide(cancelLabel));
  StopWhenQuitting(m_controller.m_scriptRunner);
  return answer;
}

void BrowserController::Scripting::Alert(const char* message) {
  m_controller.ShowAlert(Wide(message));
  StopWhenQuitting(m_controller.m_scriptRunner);
}

void BrowserController::Scripting::PostRequest(RequestInfo* request) {
  if (request == nullptr) return;
  auto status = std::make_unique<StatusInfo>(request->GetUrl().GetPart(UrlPart::Whole), 0);
  m_controller.OnScriptUrl(status);
}
