#include "shell/frame/browser_view_window.h"

#include "base/http/header_lookup.h"
#include "base/text/resource_string.h"
#include "base/text/text_conversion.h"
#include "engine/content/content_type.h"
#include "engine/page_loader/loader_query.h"
#include "markup/document/document.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"
#include "render/page_window.h"
#include "render/window_view.h"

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

WideString Text(UINT id) {
  LPCWSTR text = LoadResourceString(id);
  return text != nullptr ? WideString(text) : WideString();
}

void AppendParagraph(WideString& text, UINT id) {
  text += u"\r\n\r\n";
  text += Text(id);
}

}  // namespace

WideString CertificatePromptText(std::int32_t error, bool hostMismatch, bool datesInvalid) {
  WideString text = Text(kProblemText);
  if (error == kCertificateNotYetValidOrExpired) AppendParagraph(text, kDateText);
  for (std::int32_t untrusted : kUntrustedIssuers) {
    if (error == untrusted) AppendParagraph(text, kUntrustedText);
  }
  if (hostMismatch) AppendParagraph(text, kNameText);
  if (datesInvalid) AppendParagraph(text, kDateText);
  AppendParagraph(text, kProceedText);
  return text;
}

// The page window, telling the current back/forward entry where the page
// was scrolled to.
class BrowserViewWindow::PageHost : public PageWindow {
 public:
  PageHost(BrowserHost& host, const RECT& rect, HWND parent)
      : PageWindow(*host.GetView(), rect, parent, WS_VISIBLE | WS_CLIPCHILDREN), m_host(host) {}

  void SetScrollOffset(POINT offset, bool redraw) override {
    PageWindow::SetScrollOffset(offset, redraw);
    const POINT now = GetScrollOffset();
    m_host.SetEntryScroll(now.x, now.y);
  }

 private:
  BrowserHost& m_host;
};

BrowserViewWindow::BrowserViewWindow() = default;

BrowserViewWindow::~BrowserViewWindow() {
  // No loading thread may reach the window once it is gone.
  m_host.GetPageLoader().Detach();
  m_window.reset();
}

HWND BrowserViewWindow::Create(HWND parent, const RECT& rect) {
  m_window = std::make_unique<PageHost>(m_host, rect, parent);
  HWND window = m_window->GetWindow();
  SetWindowLongPtrW(window, GWLP_ID, kControlId);
  m_window->SetMessageHook(
      [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) { return OnMessage(message, wParam, lParam, result); });
  m_host.GetPageLoader().Attach(window, &m_host.GetDocument()->GetResources());
  return window;
}

HWND BrowserViewWindow::Window() const { return m_window != nullptr ? m_window->GetWindow() : nullptr; }

LRESULT BrowserViewWindow::OnKeyDown(UINT key) { return m_window != nullptr ? m_window->OnKeyDown(key) : 0; }

void BrowserViewWindow::InvalidateAll() {
  if (m_window != nullptr) m_window->InvalidateAll();
}

bool BrowserViewWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case kMessageLoaderEvents:
      result = m_host.ProcessLoaderEvents();
      m_host.FinishLoading();
      return true;
    case kMessageLoaderQuery:
      if (wParam != 0) Answer(*reinterpret_cast<LoaderQuery*>(wParam));
      result = 0;
      return true;
    case kMessageDocumentAttached:
      PostMessageW(GetParent(Window()), message, wParam, lParam);
      result = 0;
      return true;
    case WM_GETDLGCODE:
      result = DLGC_WANTARROWS;
      return true;
    default:
      return false;
  }
}

void BrowserViewWindow::Answer(LoaderQuery& query) {
  switch (query.code) {
    case kQueryCertificate:
      AnswerCertificate(static_cast<CertificateQuery&>(query));
      return;
    case kQueryContentCheck:
      CheckContent(static_cast<ContentCheckQuery&>(query));
      return;
    default:
      SendMessageW(GetParent(Window()), kMessageViewRequest, reinterpret_cast<WPARAM>(&query), 0);
      return;
  }
}

void BrowserViewWindow::AnswerCertificate(CertificateQuery& query) {
  const WideString text = CertificatePromptText(query.error, query.hostMismatch != 0, query.datesInvalid != 0);
  const WideString caption = Text(kSecurityCaption);
  BrowserHost::UserTurn turn(m_host);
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
