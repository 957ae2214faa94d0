// The loader's synchronous questions to the view window: the certificate
// prompt, the content check, a password's way into clear text and the
// questions for the main frame.
#include "shell/frame/browser_view_window.h"

#include "base/http/header_lookup.h"
#include "base/text/text_conversion.h"
#include "forms/nodes/clear_password_question.h"
#include "loading/content/content_type.h"
#include "loading/page_loader/loader_query.h"
#include "platform/ui/dialogs/dialogs.h"
#include "shell/dialogs/resource_text.h"

namespace {

// The TLS library's verification results the prompt names.
constexpr std::int32_t kCertificateNotYetValidOrExpired = 10;
constexpr std::int32_t kUntrustedIssuers[] = {20, 21, 27};

constexpr UINT kUntrustedText = 2;
constexpr UINT kDateText = 3;
constexpr UINT kProblemText = 4;
constexpr UINT kNameText = 5;
constexpr UINT kProceedText = 6;
constexpr UINT kSecurityCaption = 7;

void AppendParagraph(WideString& text, UINT id) {
  text += u"\r\n\r\n";
  text += ResourceText(id);
}

}  // namespace

WideString CertificatePromptText(std::int32_t error, bool hostMismatch, bool datesInvalid) {
  WideString text = ResourceText(kProblemText);
  if (error == kCertificateNotYetValidOrExpired) AppendParagraph(text, kDateText);
  for (std::int32_t untrusted : kUntrustedIssuers) {
    if (error == untrusted) AppendParagraph(text, kUntrustedText);
  }
  if (hostMismatch) AppendParagraph(text, kNameText);
  if (datesInvalid) AppendParagraph(text, kDateText);
  AppendParagraph(text, kProceedText);
  return text;
}

void BrowserViewWindow::Answer(LoaderQuery& query) {
  switch (query.code) {
    case kQueryCertificate:
      AnswerCertificate(static_cast<CertificateQuery&>(query));
      return;
    case kQueryContentCheck:
      CheckContent(static_cast<ContentCheckQuery&>(query));
      return;
    case kQueryRedirect:
      if (auto& redirect = static_cast<RedirectQuery&>(query); !redirect.passwordInClearTo.empty()) {
        redirect.answer = MaySendPasswordInClear(redirect.passwordInClearTo) ? 1 : 0;
        return;
      }
      [[fallthrough]];
    default:
      SendMessageW(GetParent(Window()), kMessageViewRequest, reinterpret_cast<WPARAM>(&query), 0);
      return;
  }
}

void BrowserViewWindow::AnswerCertificate(CertificateQuery& query) {
  const WideString text = CertificatePromptText(query.error, query.hostMismatch != 0, query.datesInvalid != 0);
  const WideString caption = ResourceText(kSecurityCaption);
  query.answer = MessageBoxW(Window(), text.c_str(), caption.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES ? 1 : 0;
}

void BrowserViewWindow::CheckContent(ContentCheckQuery& query) {
  const std::optional<std::string> type = FindHeaderValue(query.headers, "content-type");
  const ContentType id = type ? LookupContentType(type->c_str(), false) : kContentUnknown;
  if (id < kContentJad || id > kContentXJar) return;
  int handled = 0;
  const int result = BrowserController::HandleJavaContent(Window(), NarrowToWide(query.url.c_str(), 0), 0, handled);
  query.answer = result == 0 ? 1 : 0;
}
