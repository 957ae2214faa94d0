#include "shell/frame/browser_host.h"

#include <cstring>

#include "base/tables/element_tables.h"
#include "base/text/text_conversion.h"
#include "loading/fetching/session/stack_session.h"
#include "loading/request/request_info.h"
#include "markup/document/document.h"
#include "markup/document/variables.h"
#include "markup/dom/anchor_node.h"
#include "markup/dom/focus_manager.h"
#include "markup/dom/node_tree.h"
#include "platform/sys/busy.h"
#include "platform/ui/windows.h"
#include "render/window_view.h"
#include "shell/dialogs/script_dialogs.h"
#include "shell/frame/script_stop_key.h"

BrowserHost::~BrowserHost() {
  m_events.Clear();
  if (m_loading) platform::EndBusy();
}

bool BrowserHost::SessionIdle() {
  StackSession* session = GetPageLoader().GetFetcher().Session();
  return session == nullptr || session->IsIdle();
}

void BrowserHost::TrackLoading() {
  if (SessionIdle()) return;
  m_pageDone = false;
  if (m_loading) return;
  m_loading = true;
  platform::BeginBusy();
}

void BrowserHost::FinishLoading() {
  if (!m_loading || !m_pageDone || !SessionIdle()) return;
  EndLoading();
}

void BrowserHost::EndLoading() {
  if (!m_loading) return;
  m_loading = false;
  platform::EndBusy();
}

int BrowserHost::OpenTypedAddress(const WideString& address, const WideString& contentType, const void* body,
                                  std::uint32_t length) {
  const int result = BrowserController::OpenTypedAddress(address, contentType, body, length);
  TrackLoading();
  return result;
}

void BrowserHost::OpenUrl(const WideString& url, bool relative, std::uint32_t pageFlags) {
  BrowserController::OpenUrl(url, relative, pageFlags);
  TrackLoading();
}

bool BrowserHost::Back() {
  const bool moved = BrowserController::Back();
  TrackLoading();
  return moved;
}

bool BrowserHost::Forward() {
  const bool moved = BrowserController::Forward();
  TrackLoading();
  return moved;
}

bool BrowserHost::Reload(std::intptr_t a, std::intptr_t b) {
  const bool reloaded = BrowserController::Reload(a, b);
  TrackLoading();
  return reloaded;
}

void BrowserHost::ActivateElement(Node* element, int flag) {
  BrowserController::ActivateElement(element, flag);
  TrackLoading();
}

void BrowserHost::Submit(const char* url, const char* contentType, const char* body, std::size_t length, bool post,
                         SubmittedPassword password) {
  BrowserController::Submit(url, contentType, body, length, post, password);
  TrackLoading();
}

void BrowserHost::WakeUi() {
  if (HWND frame = Frame()) PostMessageW(frame, kMessageEngineEvents, 0, 0);
}

int BrowserHost::SetLocalAddress(const WideString& address) {
  return GetPageLoader().GetFetcher().SetLocalAddress(WideToNarrow(address, 0).c_str());
}

bool BrowserHost::CanGoBack() { return GetPageLoader().History().CanGoBack(); }
bool BrowserHost::CanGoForward() { return GetPageLoader().History().CanGoForward(); }

WideString BrowserHost::GetFocusedLinkUrl() {
  Document* document = GetDocument();
  FocusManager* focus = document != nullptr ? document->GetFocusManager() : nullptr;
  if (focus == nullptr) return {};
  auto* anchor = dynamic_cast<AnchorNode*>(focus->GetKeyAt(focus->GetCurrentIndex()));
  return anchor != nullptr ? anchor->GetHref() : WideString();
}

WideString BrowserHost::GetTitle() {
  Document* document = GetDocument();
  NodeTree* tree = document != nullptr ? document->GetNodeTree() : nullptr;
  if (tree == nullptr) return {};
  WideString title = tree->GetTitle();
  // A card's title is text of the deck, in the deck's charset.
  if (title.empty() && tree->GetRoot() != nullptr) {
    title = NarrowToWide(tree->GetRoot()->GetElementAttribute(AttrTitle), document->GetEffectiveCodePage(), true);
  }
  if (title.empty()) return title;
  return SubstituteVariables(title, nullptr, document->GetVariables());
}

int BrowserHost::CountCards() { return GetDocument() != nullptr ? GetDocument()->CountCards() : 0; }

bool BrowserHost::GoToHistoryOffset(std::int32_t offset) { return GetPageLoader().GoToHistoryOffset(offset); }

std::string BrowserHost::GetAccept() { return RequestInfo::Accept(); }
void BrowserHost::SetAccept(const char* text) { GetPageLoader().Current().SetAccept(text); }
std::string BrowserHost::GetExtraHeaders() { return RequestInfo::ExtraHeaders(); }
void BrowserHost::SetExtraHeaders(const char* text) { GetPageLoader().Current().SetExtraHeaders(text); }

VisitedStore* BrowserHost::GetVisitedStore() { return &GetPageLoader().Visited(); }

void BrowserHost::OnLoadEnded(bool stopped) {
  m_events.Post(kHostPageDone);
  if (!stopped) m_events.Post(kHostIdle);
  WakeUi();
  m_pageDone = true;
  FinishLoading();
}

void BrowserHost::OnConnectFailed(std::unique_ptr<StatusInfo>& status) {
  Notify(kHostConnectFailed, status);
  // The requests the failure ended are failed by the session, which stays
  // busy until their error pages are on their way; a request the connection
  // was refused for waits in the session for the next navigation. Either
  // way nothing more of this load is for the host to wait for.
  EndLoading();
}

void BrowserHost::OnScriptEnded(std::unique_ptr<StatusInfo>& status) {
  Notify(kHostScriptEnded, status);
  // A script's run ends the load that fetched it, for the frame too.
  OnLoadEnded(true);
}

void BrowserHost::OnRequestInfo(std::unique_ptr<ResponseInfo>& info) {
  // A load the host did not start itself (a card timer, a script).
  if (info != nullptr && !info->IsSubResource()) TrackLoading();
  Notify(kHostRequestStarted, info);
}

void BrowserHost::OnCookieReceived(const char* text) {
  if (text == nullptr) text = "";
  m_events.Post(kHostCookie, text, static_cast<std::uint32_t>(std::strlen(text) + 1));
  WakeUi();
}

void BrowserHost::Notify(std::int32_t code) {
  m_events.Post(code);
  WakeUi();
}

HWND BrowserHost::Frame() {
  WindowView* view = GetView();
  HWND window = view != nullptr ? view->GetHostWindow() : nullptr;
  return window != nullptr ? GetParent(window) : nullptr;
}

void BrowserHost::ShowAlert(const WideString& message) {
  const ScriptStopKey stop(Frame());
  ::ShowAlert(message);
}

bool BrowserHost::ShowConfirm(const WideString& message, const WideString& okLabel, const WideString& cancelLabel) {
  const ScriptStopKey stop(Frame());
  return ::ShowConfirm(message, okLabel, cancelLabel);
}

WideString BrowserHost::ShowPrompt(const WideString& message, const WideString& defaultText) {
  const ScriptStopKey stop(Frame());
  return ::ShowPrompt(message, defaultText);
}
