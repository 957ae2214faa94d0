#include "forms/nodes/clear_password_question.h"

#include "base/text/resource_string.h"
#include "base/url/url.h"
#include "forms/nodes/input_node.h"
#include "markup/document/document.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"

namespace {

constexpr UINT kCaptionId = 1154;
constexpr UINT kAddressLeadId = 1155;
constexpr UINT kQuestionId = 1156;

bool HoldsPassword(const std::vector<Node*>& controls) {
  for (Node* control : controls) {
    const auto* input = dynamic_cast<const InputNode*>(control);
    if (input != nullptr && input->GetTypeCode() == kInputPassword && !input->GetCurrentValue().empty()) return true;
  }
  return false;
}

WideString Text(UINT id) {
  LPCWSTR text = LoadResourceString(id);
  return text != nullptr ? WideString(text) : WideString();
}

}  // namespace

bool MaySendPasswordsTo(const Document& page, const std::vector<Node*>& controls, std::string_view action) {
  if (page.GetUrl().Scheme() != UrlScheme::Https) return true;
  Url target(page.GetUrl());
  if (!target.Resolve(action, true) || target.Scheme() != UrlScheme::Http) return true;
  if (!HoldsPassword(controls)) return true;
  const char* address = target.GetPart(UrlPart::Whole);
  const WideString question = Text(kAddressLeadId) + u"\r\n\r\n" + platform::ToWide(address != nullptr ? address : "") +
                              u"\r\n\r\n" + Text(kQuestionId);
  return MessageBoxW(GetActiveWindow(), question.c_str(), Text(kCaptionId).c_str(),
                     MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}
