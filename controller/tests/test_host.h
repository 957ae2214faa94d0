// The controller tests' host: a BrowserController completed the way the
// shell's host completes it, recording every UI callback, on the test's own
// (UI) thread with the test view's hidden host window; a message pump that
// runs until a condition holds or a time-out; and a fixture with a local
// HTTP server serving the fixtures folder and settings for direct HTTP.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text/text_conversion.h"
#include "controller/browser_controller.h"
#include "controller/tests/test_view.h"
#include "loading/events/event_queue.h"
#include "loading/page_loader/response_info.h"
#include "loading/page_loader/status_info.h"
#include "loading/request/request_info.h"
#include "loading/settings/settings_store.h"
#include "markup/document/document.h"
#include "markup/dom/node_tree.h"
#include "platform/sys/threads.h"
#include "platform/ui/windows.h"
#include "testing/message_pump.h"
#include "testing/peer_process.h"
#include "testing/peer_suite.h"
#include "testing/temp_device.h"

// One UI callback as the host saw it.
struct UiCall {
  std::string name;  // the callback's name without "On"
  std::string text;  // first text of the object, or the cookie text
  std::int32_t code = 0;
  bool flag = false;  // pending, failed, ...
  bool onUiThread = true;
};

class TestHost : public BrowserController {
 public:
  explicit TestHost(ViewFactory makeView = CreateTestView)
      : BrowserController(makeView), m_uiThread(GetCurrentThreadId()) {}

  // The host's side of the engine interface.
  int OpenTypedAddress(const WideString& address, const WideString& contentType, const void* body,
                       std::uint32_t length) override {
    return BrowserController::OpenTypedAddress(address, contentType, body, length);
  }
  int SetLocalAddress(const WideString& address) override {
    return GetPageLoader().GetFetcher().SetLocalAddress(WideToNarrow(address, 0).c_str());
  }
  int IsReady() override { return 1; }
  std::intptr_t Reserved2(std::intptr_t value) override { return value; }
  bool CanGoBack() override { return GetPageLoader().History().CanGoBack(); }
  bool CanGoForward() override { return GetPageLoader().History().CanGoForward(); }
  WideString GetFocusedLinkUrl() override { return WideString(); }
  EventQueue& GetEventQueue() override { return m_uiQueue; }
  int CountCards() override { return GetDocument()->CountCards(); }
  bool GoToHistoryOffset(std::int32_t offset) override { return GetPageLoader().GoToHistoryOffset(offset); }
  std::string GetAccept() override { return RequestInfo::Accept(); }
  void SetAccept(const char* text) override { GetPageLoader().Current().SetAccept(text); }
  std::string GetExtraHeaders() override { return RequestInfo::ExtraHeaders(); }
  void SetExtraHeaders(const char* text) override { GetPageLoader().Current().SetExtraHeaders(text); }
  VisitedStore* GetVisitedStore() override { return &GetPageLoader().Visited(); }

  // The UI callbacks, recorded.
  void OnLoadEnded(bool pending) override { Record("LoadEnded", "", 0, pending); }
  void OnIdle() override { Record("Idle"); }
  void OnRequestInfo(std::unique_ptr<ResponseInfo>& info) override { Record("RequestInfo", UrlOf(info)); }
  void OnResponseInfo(std::unique_ptr<ResponseInfo>& info) override { Record("ResponseInfo", UrlOf(info)); }
  void OnLoadFailed(std::unique_ptr<StatusInfo>& status) override { RecordStatus("LoadFailed", status); }
  void OnParseState(bool failed) override { Record("ParseState", "", 0, failed); }
  void OnDocumentReady() override { Record("DocumentReady"); }
  void OnConnected() override { Record("Connected"); }
  void OnConnectFailed(std::unique_ptr<StatusInfo>& status) override { RecordStatus("ConnectFailed", status); }
  void OnLoaderNotice(ObjectEvent&) override { Record("LoaderNotice"); }
  void OnScriptStarted(std::unique_ptr<StatusInfo>& status) override { RecordStatus("ScriptStarted", status); }
  void OnScriptEnded(std::unique_ptr<StatusInfo>& status) override { RecordStatus("ScriptEnded", status); }
  void OnScriptFailed(std::unique_ptr<StatusInfo>& status) override { RecordStatus("ScriptFailed", status); }
  void OnScriptUrl(std::unique_ptr<StatusInfo>& status) override { RecordStatus("ScriptUrl", status); }
  void OnReservedA(std::unique_ptr<StatusInfo>&) override { Record("ReservedA"); }
  void OnReservedB(std::unique_ptr<StatusInfo>&) override { Record("ReservedB"); }
  void OnReservedC() override { Record("ReservedC"); }
  void OnCookieReceived(const char* text) override { Record("CookieReceived", text != nullptr ? text : ""); }

  // The shell's script dialogs: recorded, answered from the scripted answers
  // (OK and the default text when none are left).
  void ShowAlert(const WideString& message) override {
    Record("Alert", platform::ToUtf8(message));
    if (m_duringDialog) m_duringDialog();
  }
  bool ShowConfirm(const WideString& message, const WideString&, const WideString&) override {
    Record("Confirm", platform::ToUtf8(message));
    if (m_confirmAnswers.empty()) return true;
    const bool answer = m_confirmAnswers.front();
    m_confirmAnswers.pop_front();
    return answer;
  }
  WideString ShowPrompt(const WideString& message, const WideString& defaultText) override {
    Record("Prompt", platform::ToUtf8(message));
    if (m_promptAnswers.empty()) return defaultText;
    WideString answer = m_promptAnswers.front();
    m_promptAnswers.pop_front();
    return answer;
  }

  TestView& View() { return *static_cast<TestView*>(GetView()); }

  int Count(const std::string& name) const {
    int count = 0;
    for (const UiCall& call : m_calls) count += call.name == name ? 1 : 0;
    return count;
  }
  // The latest call of that name, or null.
  const UiCall* Last(const std::string& name) const {
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it) {
      if (it->name == name) return &*it;
    }
    return nullptr;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const UiCall& call : m_calls) names.push_back(call.name);
    return names;
  }

  std::vector<UiCall> m_calls;
  std::deque<bool> m_confirmAnswers;
  std::deque<WideString> m_promptAnswers;
  // Runs while the alert is open, as a modal dialog's message loop would.
  std::function<void()> m_duringDialog;

 private:
  template <typename T>
  static std::string UrlOf(const std::unique_ptr<T>& object) {
    return object != nullptr ? object->Url() : "";
  }
  void RecordStatus(const char* name, const std::unique_ptr<StatusInfo>& status) {
    Record(name, status != nullptr ? status->First() : "", status != nullptr ? status->Code() : 0);
  }
  void Record(const char* name, const std::string& text = "", std::int32_t code = 0, bool flag = false) {
    m_calls.push_back({name, text, code, flag, GetCurrentThreadId() == m_uiThread});
  }

  DWORD m_uiThread;
  EventQueue m_uiQueue;
};

// A controller on this thread, with the fixtures peer on 127.0.0.1 and
// settings for direct HTTP with the disk cache off.
class ControllerTest : public PeerSuite<> {
 protected:
  static void SetUpTestSuite() {
    StartSuitePeer([](PeerProcess& peer) {
      return peer.StartServer({Python(), PeerScript("controller_peer.py"), FixturesFolder()});
    });
  }
  // The folder of pages the peer serves.
  static std::string FixturesFolder() { return std::string(MARLIX_SOURCE_DIR) + "/controller/tests/fixtures"; }

  void SetUp() override {
    PeerSuite::SetUp();
    SettingsStore& settings = SettingsStore::Instance();
    settings.SetInt(kSettingNetMode, 0);
    settings.SetBool(kSettingCacheEnabled, false);
    settings.SetBool(kSettingLoadImages, true);
    settings.SetBool(kSettingAllowCookies, true);
    settings.SetInt(kSettingInteractionLevel, 0);
    host_ = std::make_unique<TestHost>();
  }
  void TearDown() override { host_.reset(); }

  static std::string Origin() { return "http://127.0.0.1:" + std::to_string(SuitePeer().Port()); }
  static std::string UrlOf(const std::string& path) { return Origin() + path; }
  static WideString Wide(const std::string& text) { return NarrowToWide(text, 0); }

  // Opens the path of the peer as a typed address would be (absolute) and
  // pumps until the load has ended.
  bool Load(const std::string& path, int milliseconds = 5000) {
    const int ended = host_->Count("LoadEnded");
    host_->OpenUrl(Wide(UrlOf(path)), false, 0);
    return WaitForLoadEnded(ended, milliseconds);
  }
  // Pumps until OnLoadEnded was called more than `seen` times.
  bool WaitForLoadEnded(int seen, int milliseconds = 5000) {
    return PumpUntil([&] { return host_->Count("LoadEnded") > seen; }, milliseconds);
  }
  std::string CurrentUrl() { return platform::ToUtf8(host_->GetCurrentUrl()); }
  // The node with that id in the card being shown, or null.
  Node* FindNode(const std::string& id) {
    NodeTree* tree = host_->GetDocument()->GetNodeTree();
    return tree != nullptr ? tree->FindById(Wide(id)) : nullptr;
  }

  TempDevice device_;
  std::unique_ptr<TestHost> host_;
};
