#include "controller/browser_controller.h"

#include <cstring>

#include "base/text/resource_string.h"
#include "base/text/text_conversion.h"
#include "forms/controls/control_box.h"
#include "forms/encoding/encoding_failure.h"
#include "forms/nodes/form_node_factory.h"
#include "forms/nodes/typed_password_texts.h"
#include "loading/page_loader/response_info.h"
#include "loading/page_loader/status_info.h"
#include "loading/request/page_request.h"
#include "loading/settings/settings_store.h"
#include "markup/document/document.h"
#include "render/window_view.h"

BrowserController::BrowserController(ViewFactory makeView)
    : m_loader(std::make_unique<BrowserPageLoader>()), m_scriptHost(*this), m_scriptRunner(&m_scriptHost) {
  m_document = std::make_unique<Document>(this);
  m_document->SetFormNodeFactory(&GetFormNodeFactory());
  BoxFactory::Instance().SetControlBoxMaker(&GetControlBoxMaker());
  m_document->Clear();
  m_view = makeView(*m_document, *this);
  m_document->SetView(m_view.get());
  m_loader->Attach(HostWindow(), &m_document->GetResources());
  ApplyStoredSettings();
}

BrowserController::~BrowserController() {
  // The loading threads keep running until the page loader goes last; from
  // here on they must reach neither the view nor the document.
  m_loader->Detach();
}

HWND BrowserController::HostWindow() { return m_view != nullptr ? m_view->GetHostWindow() : nullptr; }

bool BrowserController::LoaderBusy() {
  StackSession* session = m_loader->GetFetcher().Session();
  return session != nullptr && session->CountInFlight() > 0;
}

WindowView* BrowserController::GetView() { return m_view.get(); }

// A navigation refused for a page that keeps reopening itself counts as
// made: its error page comes instead. These three show a page again.
bool BrowserController::Forward() {
  if (!MayNavigate()) return true;
  RememberFocus(true);
  return m_loader->Forward();
}

bool BrowserController::Back() {
  if (!MayNavigate()) return true;
  RememberFocus(true);
  return m_loader->Back();
}

bool BrowserController::Reload(std::intptr_t a, std::intptr_t b) {
  if (!MayNavigate()) return true;
  RememberFocus(true);
  return m_loader->Reload(a, b);
}

bool BrowserController::AbortUrl(const char* url) {
  const bool aborted = m_loader->AbortUrl(url);
  if (!LoaderBusy()) OnLoadEnded(true);
  return aborted;
}

void BrowserController::Stop() {
  // A script waiting in one of its dialogs ends once the dialog is closed,
  // and what was asked for meanwhile is stopped with it.
  m_scriptRunner.Stop();
  m_waitingPage.reset();
  m_retry.reset();
  m_loader->Stop();
  OnLoadEnded(true);
}

void BrowserController::RestoreRequest() { m_loader->RestoreRequest(); }

WideString BrowserController::GetCurrentUrl() {
  const Url& url = m_loader->Current().GetUrl();
  std::string text = url.GetPart(UrlPart::Whole);
  const char* fragment = url.GetPart(UrlPart::Fragment);
  if (fragment != nullptr && *fragment != 0) text.append("#").append(fragment);
  return NarrowToWide(text, 0);
}

std::string_view BrowserController::GetPageSource() { return m_pageSource.Text(); }

WideString BrowserController::GetPageSourceText() { return NarrowToWide(m_pageSource.Text(), m_pageSourceCodePage); }

std::string BrowserController::GetUserAgent() { return RequestInfo::UserAgent(); }

void BrowserController::ShowResourcePage(std::uint32_t stringId) {
  LPCWSTR page = LoadResourceString(stringId);
  if (page == nullptr || *page == 0) return;
  const std::string text = WideToNarrow(page, 0);
  m_loader->Current().Assign(PageRequest());
  // The request of the page shown, which a load that ends unshown puts back.
  m_loader->Current().SaveCopy();
  m_loader->DeliverDocument(text.c_str(), static_cast<std::uint32_t>(text.size()), kContentHtmlLong, 0, nullptr,
                            false, true, false);
}

bool BrowserController::SetTimeouts(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  return m_loader->GetFetcher().SetTimeouts(a, b, c);
}

std::int32_t BrowserController::GetEncoding() { return m_document->GetForcedMibEnum(); }

void BrowserController::SetEncoding(std::int32_t mibEnum) { m_document->SetEncoding(mibEnum); }

std::intptr_t BrowserController::Reserved(std::intptr_t value) { return value; }

void BrowserController::ApplySettings() { ApplyStoredSettings(); }

void BrowserController::ApplyStoredSettings() {
  const SettingsStore& settings = SettingsStore::Instance();
  m_loader->ApplySettings(settings);
  // A limit that allows nothing leaves the engine's own.
  const std::int32_t instructions = settings.GetInt(kSettingScriptInstructionLimit);
  m_scriptRunner.SetInstructionLimit(instructions > 0 ? static_cast<std::uint64_t>(instructions)
                                                      : wsc::kDefaultInstructionLimit);
}

int BrowserController::SetStackParam(std::uint32_t value) {
  StackSession* session = m_loader->GetFetcher().Session();
  return session != nullptr && session->SetWspEncodingVersion(value) ? 1 : 0;
}

std::int32_t BrowserController::GetStackParam() {
  StackSession* session = m_loader->GetFetcher().Session();
  return session != nullptr ? session->GetWspEncodingVersion() : -1;
}

int BrowserController::SetMaxRequests(std::int32_t count) {
  StackSession* session = m_loader->GetFetcher().Session();
  if (session == nullptr || !session->SetMaxRequests(count)) return 0;
  m_maxRequests = count;
  return 1;
}

std::int32_t BrowserController::GetMaxRequests() {
  return m_loader->GetFetcher().Session() != nullptr ? m_maxRequests : -1;
}

ResourceMap& BrowserController::GetResourceMap() { return m_document->GetResources(); }

bool BrowserController::GetShowErrorPages() { return m_loader->GetShowErrorPages() != 0; }

void BrowserController::SetShowErrorPages(bool show) { m_loader->SetShowErrorPages(show ? 1 : 0); }

void BrowserController::SetEntryScroll(std::int32_t x, std::int32_t y) {
  if (PageRequest* entry = m_loader->History().Current()) entry->SetScroll(x, y);
}

void BrowserController::GetEntryScroll(std::int32_t& x, std::int32_t& y) {
  const PageRequest* entry = m_loader->History().Current();
  x = entry != nullptr ? entry->ScrollX() : 0;
  y = entry != nullptr ? entry->ScrollY() : 0;
}

void BrowserController::SetEntryFocus(std::int32_t index) {
  if (PageRequest* entry = m_loader->History().Current()) entry->SetFocusedElement(index);
}

std::int32_t BrowserController::GetEntryFocus() {
  const PageRequest* entry = m_loader->History().Current();
  return entry != nullptr ? entry->FocusedElement() : -1;
}

void BrowserController::Submit(const char* url, const char* contentType, const char* body, std::size_t length,
                               bool post, SubmittedPassword password) {
  SubmitRequest(url, contentType, body, length, post, password);
}

bool BrowserController::SubmitRequest(const char* url, const char* contentType, const char* body, std::size_t length,
                                      bool post, SubmittedPassword password) {
  if (url == nullptr || AddressTooLong(std::strlen(url))) return false;
  // A page that keeps opening pages by itself gets the page that says so.
  if (!MayNavigate()) return true;
  // The request could not carry the body: the user hears why nothing was sent.
  if (post && length > PageRequest::kBodyLimit) {
    ShowFormEncodingFailure(FormEncodingError::kBodyTooLarge);
    return false;
  }
  RememberFocus(false);
  NoteTypedPasswords();
  if (m_loader->Submit(url, body, static_cast<std::uint32_t>(length), contentType, post, password) ==
      PageLoader::SubmitResult::kTooLarge) {
    ShowFormEncodingFailure(post ? FormEncodingError::kBodyTooLarge : FormEncodingError::kAddressTooLong);
    return false;
  }
  return true;
}

void BrowserController::NoteTypedPasswords() {
  if (m_document) m_loader->GetFetcher().NoteTypedPasswords(TypedPasswordsOf(*m_document));
}

bool BrowserController::IsVisited(const char* url) {
  const VisitedStore* store = GetVisitedStore();
  return store != nullptr && store->Contains(url);
}

bool BrowserController::MayBeVisited(std::string_view lastPiece) {
  const VisitedStore* store = GetVisitedStore();
  return store != nullptr && store->MayHoldUrlEndingIn(lastPiece);
}

int BrowserController::HandleJavaContent(HWND, const WideString&, std::intptr_t, int& handled) {
  handled = 1;
  return 0;
}

// The UI callbacks: the host overrides what it wants to see.
void BrowserController::OnLoadEnded(bool) {}
void BrowserController::OnIdle() {}
void BrowserController::OnRequestInfo(std::unique_ptr<ResponseInfo>&) {}
void BrowserController::OnResponseInfo(std::unique_ptr<ResponseInfo>&) {}
void BrowserController::OnLoadFailed(std::unique_ptr<StatusInfo>&) {}
void BrowserController::OnParseState(bool) {}
void BrowserController::OnDocumentReady() {}
void BrowserController::OnConnected() {}
void BrowserController::OnConnectFailed(std::unique_ptr<StatusInfo>&) {}
void BrowserController::OnLoaderNotice(ObjectEvent&) {}
void BrowserController::OnScriptStarted(std::unique_ptr<StatusInfo>&) {}
void BrowserController::OnScriptEnded(std::unique_ptr<StatusInfo>&) {}
void BrowserController::OnScriptFailed(std::unique_ptr<StatusInfo>&) {}
void BrowserController::OnScriptUrl(std::unique_ptr<StatusInfo>&) {}
void BrowserController::OnReservedA(std::unique_ptr<StatusInfo>&) {}
void BrowserController::OnReservedB(std::unique_ptr<StatusInfo>&) {}
void BrowserController::OnReservedC() {}
void BrowserController::OnCookieReceived(const char*) {}
