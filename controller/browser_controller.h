// The browser engine of one browser window: it owns the page loader, the
// document, the document view, the card and refresh timers, the page source
// and the WMLScript runner; it is the owner the document calls back and the
// host through which WMLScript reaches the browser. The shell's host class
// derives from it, supplies the operations left abstract here and overrides
// the UI callbacks. Everything runs on the UI thread except the page
// loader's listener side (BrowserPageLoader).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "controller/browser_engine.h"
#include "controller/browser_page_loader.h"
#include "controller/page_timer.h"
#include "loading/events/loader_event.h"
#include "markup/document/document_owner.h"
#include "platform/sys/wide_string.h"
#include "render/view_controller.h"
#include "render/window_view.h"
#include "wmlscript/runner/script_host.h"
#include "wmlscript/runner/script_runner.h"

class Document;
class DocumentResource;
class Element;
class FormEncoder;
class LoaderEvent;
class ObjectEvent;
class ParseTreeBuilder;
class RequestInfo;
class ResponseInfo;
class StatusInfo;
class VariableContext;

class BrowserController : public BrowserEngine, public DocumentOwner, public ViewController {
 public:
  // Navigations a page makes on its own (entry events, timers and
  // refreshes of 0, scripts, and the requests of timers under a second) in
  // a row, with no key or tap between them, before the browser stops the
  // page and says it keeps reopening itself; as many as redirects are
  // followed. A timer that only shows another card of the deck asks no
  // server and runs on as the deck says, as a ticker or slideshow does.
  static constexpr int kMaxAutomaticNavigations = 20;

  // Makes the controller's view of its document; the real one by default,
  // a recording one in tests.
  using ViewFactory = std::unique_ptr<WindowView> (*)(Document& document, ViewController& controller);

  explicit BrowserController(ViewFactory makeView = CreateWindowView);
  ~BrowserController() override;
  BrowserController(const BrowserController&) = delete;
  BrowserController& operator=(const BrowserController&) = delete;

  // BrowserEngine, in the interface's order; the host supplies what stays
  // abstract. ActivateElement and GetEntryScroll serve the view too.
  WindowView* GetView() override;
  // Abstract for the host, with the completing-and-opening body a host calls.
  int OpenTypedAddress(const WideString& address, const WideString& contentType, const void* body,
                       std::uint32_t length) override = 0;
  void ActivateElement(Node* element, int flag) override;
  void OpenUrl(const WideString& url, bool relative, std::uint32_t pageFlags) override;
  // ViewController: a tapped link.
  void OpenLink(const WideString& href) override;
  bool Forward() override;
  bool Back() override;
  bool Reload(std::intptr_t a, std::intptr_t b) override;
  bool AbortUrl(const char* url) override;
  void Stop() override;
  void RestoreRequest() override;
  WideString GetCurrentUrl() override;
  std::string_view GetPageSource() override;
  // The page source as text, decoded with the charset of the document it
  // came with.
  WideString GetPageSourceText();
  std::string GetUserAgent() override;
  void ShowResourcePage(std::uint32_t stringId) override;
  bool SetTimeouts(std::uint32_t a, std::uint32_t b, std::uint32_t c) override;
  std::int32_t GetEncoding() override;
  void SetEncoding(std::int32_t mibEnum) override;
  std::intptr_t Reserved(std::intptr_t value) override;
  void ApplySettings() override;
  int SetStackParam(std::uint32_t value) override;
  std::int32_t GetStackParam() override;
  int SetMaxRequests(std::int32_t count) override;
  std::int32_t GetMaxRequests() override;
  ResourceMap& GetResourceMap() override;
  bool GetShowErrorPages() override;
  void SetShowErrorPages(bool show) override;
  void SetEntryScroll(std::int32_t x, std::int32_t y) override;
  void GetEntryScroll(std::int32_t& x, std::int32_t& y) override;
  void SetEntryFocus(std::int32_t index) override;
  std::int32_t GetEntryFocus() override;

  // UI callbacks, for the host; the controller's own bodies do nothing. An
  // owned argument may be taken over by moving it out; what is left is
  // destroyed with the event.
  virtual void OnLoadEnded(bool pending);
  virtual void OnIdle();
  virtual void OnRequestInfo(std::unique_ptr<ResponseInfo>& info);
  virtual void OnResponseInfo(std::unique_ptr<ResponseInfo>& info);
  virtual void OnLoadFailed(std::unique_ptr<StatusInfo>& status);
  virtual void OnParseState(bool failed);
  virtual void OnDocumentReady();
  virtual void OnConnected();
  virtual void OnConnectFailed(std::unique_ptr<StatusInfo>& status);
  virtual void OnLoaderNotice(ObjectEvent& notice);
  virtual void OnScriptStarted(std::unique_ptr<StatusInfo>& status);
  virtual void OnScriptEnded(std::unique_ptr<StatusInfo>& status);
  virtual void OnScriptFailed(std::unique_ptr<StatusInfo>& status);
  virtual void OnScriptUrl(std::unique_ptr<StatusInfo>& status);
  virtual void OnReservedA(std::unique_ptr<StatusInfo>& object);
  virtual void OnReservedB(std::unique_ptr<StatusInfo>& object);
  virtual void OnReservedC();
  virtual void OnCookieReceived(const char* text);

  // The shell's script dialogs (WMLScript's Dialogs library), supplied by the host.
  virtual void ShowAlert(const WideString& message) = 0;
  virtual bool ShowConfirm(const WideString& message, const WideString& okLabel, const WideString& cancelLabel) = 0;
  // The text the user left in the prompt.
  virtual WideString ShowPrompt(const WideString& message, const WideString& defaultText) = 0;

  // DocumentOwner (ActivateElement above serves both interfaces).
  void Submit(const char* url, const char* contentType, const char* body, std::size_t length, bool post,
              SubmittedPassword password) override;
  bool IsVisited(const char* url) override;
  bool MayBeVisited(std::string_view lastPiece) override;

  // The hook the view calls for the downloadable-application content types: always 0, `handled` 1.
  static int HandleJavaContent(HWND window, const WideString& url, std::intptr_t reserved, int& handled);

  // Loader event pump.
  int ProcessLoaderEvents();
  void AttachDocument(std::unique_ptr<ParseTreeBuilder> tree, bool cssCaseInsensitive);
  int ShowCard(bool isNew, const char* name, bool skipEvents);
  // The end of showing a card whose entry event did not navigate: its render
  // tree, sub-resources and timers; what the timers report.
  int RenderCard(bool isNew, const char* name);
  int LoadSubResources(bool cardChange);
  bool OnResourceData(std::intptr_t id, const char* contentType, const std::uint8_t* bytes, std::uint32_t length);
  // A picture's bytes, from the network or a file: fed to the img nodes
  // that wait for it and decoded for the style sheets that name it.
  bool PictureArrived(const std::string& key, DocumentResource& entry, const char* contentType,
                      const std::uint8_t* bytes, std::uint32_t length);
  int OnStyleSheet(std::intptr_t id, const std::uint8_t* bytes, std::uint32_t length);
  void RunScript(const char* url, const std::uint8_t* bytes, std::uint32_t length, bool source);

  // WML tasks and timers.
  void RunElementTask(Node* node);
  int ExecuteTask(Element* task, VariableContext* formVariables);
  // A field into which the variables would insert more than a value may
  // hold, or a value they could not hold, fails the encoder: no field goes
  // out cut or empty.
  void CollectPostfields(std::uint32_t codePage, FormEncoder& encoder, Element* go, VariableContext* formVariables,
                         VariableContext& documentVariables);
  int RunCardEvent(int index);
  // Arms the card's entry event to run from the message loop, never inside
  // the event pump that showed the card; false when the card has none. The
  // card is rendered when the event then does not navigate.
  bool PostEntryEvent(bool isNew, const char* name);
  bool StartPageTimers(bool isNew);
  void StopPageTimers();
  bool AnyTimerRunning();
  // The task of a timer that fired after `delay` milliseconds.
  void RunTimerTask(std::int32_t task, std::uint32_t delay);
  void ReenterCard();

  // The authentication dialog after a 401 answer (loader event 0).
  void OnAuthenticationRequired();

  Document* GetDocument() { return m_document.get(); }
  BrowserPageLoader& GetPageLoader() { return *m_loader; }
  ScriptHost& GetScriptHost() { return m_scriptHost; }

 private:
  // WMLScript's view of the controller. ScriptHost::Back answers nothing
  // while BrowserEngine::Back answers whether it moved, so one class cannot
  // implement both; the controller holds this one as a member.
  class Scripting final : public ScriptHost {
   public:
    explicit Scripting(BrowserController& controller) : m_controller(controller) {}
    void Back() override;
    void Go(const char* url) override;
    void ShowScriptMessage(const WideString& text) override;
    std::optional<std::string> GetVar(const char* name) override;
    std::string SetVar(const char* name, const char* value) override;
    void NewContext() override;
    std::string GetCurrentCard(const char* callText) override;
    std::string GetCurrentCardUrl() override;
    std::string Refresh() override;
    std::string Prompt(const char* message, const char* defaultInput) override;
    bool Confirm(const char* message, const char* okLabel, const char* cancelLabel) override;
    void Alert(const char* message) override;
    void PostRequest(RequestInfo* request) override;

   private:
    BrowserController& m_controller;
  };

  // Who makes the navigations of the moment: the user (a key, a tap, or a
  // page's timer of a second or more, which keeps the user's pace), the
  // page at once (entry events, timers and refreshes of 0, scripts), or the
  // page on a timer under a second.
  enum class Mover { kUser, kPageAtOnce, kPageTimer };

  // While one lives, the navigations made are the mover's; scopes nest.
  class AutomaticRun {
   public:
    AutomaticRun(BrowserController& controller, Mover mover) : m_controller(controller), m_outer(controller.m_mover) {
      controller.m_mover = mover;
    }
    ~AutomaticRun() { m_controller.m_mover = m_outer; }
    AutomaticRun(const AutomaticRun&) = delete;
    AutomaticRun& operator=(const AutomaticRun&) = delete;

   private:
    BrowserController& m_controller;
    Mover m_outer;
  };

  // Asked before every navigation, `request` false for one that only shows
  // another card or fragment of the page: a user's one starts a new chain;
  // a page's own one past the bound is refused, and the page that keeps
  // reopening itself is replaced by an error page (false).
  bool MayNavigate(bool request = true);
  // Tells the user that an address the page named is longer than any the
  // browser opens, when it is; nothing is opened then.
  static bool AddressTooLong(std::size_t length);
  // Whether opening `url` asks the page loader for a page: not for the
  // addresses that leave the browser or go nowhere, nor for one too long.
  static bool OpensPage(const WideString& url);
  // Tells the user that the page's variables would hold more than they may,
  // so what it asked for was not done; 0, the result of the task.
  static int ShowVariablesFull();
  void ShowLoopErrorPage();
  // Opens the page that waited for the user's answer, if any.
  void OpenWaitingPage();
  // A document or the end of a load has come: when it answers the request
  // retried with the typed credentials, the page that waited opens now;
  // when the user went elsewhere meanwhile, it is forgotten.
  void RetryAnswered();
  // Before every navigation: the focused element's place stays with the
  // page being left, in its history entry. `again` for a navigation that
  // shows a page again (back, forward, reload, refresh), which then gets the
  // element it had focused back once it is rendered (RestoreFocus).
  void RememberFocus(bool again);
  void RestoreFocus();
  // Before the page asks for anything: what was typed into its password
  // fields goes to the loader, which marks every request that carries it
  // for the stack log to mask, whatever brought it there.
  void NoteTypedPasswords();
  // Submit's work: true when a page comes of it (the page asked for, or the
  // page of its failure); false when it was refused with a message and
  // nothing comes, so that a card whose entry event asked for it is shown.
  bool SubmitRequest(const char* url, const char* contentType, const char* body, std::size_t length, bool post,
                     SubmittedPassword password);
  // Hands the stored settings to the page loader and the script runner.
  void ApplyStoredSettings();
  // Whether the page loader has requests in flight.
  bool LoaderBusy();
  HWND HostWindow();
  void Dispatch(LoaderEvent& event, bool& stylesChanged, bool& layoutChanged);
  // The node of the card shown whose id is the fragment, or null.
  Node* FindFragment(const char* name);
  // Adds the page's local style sheets that were not read yet; whether any was.
  bool ReadLocalStyleSheets();
  // Reads the page's file: pictures that were not read yet; whether any
  // reached a node that waited for it.
  bool ReadLocalPictures();

  // Destroyed in reverse order: the script runner first, the page loader last.
  std::unique_ptr<BrowserPageLoader> m_loader;
  std::unique_ptr<Document> m_document;
  std::unique_ptr<WindowView> m_view;
  PageTimer m_cardTimer{*this};
  PageTimer m_refreshTimer{*this};
  // The entry event of the card being shown, waiting for the message loop,
  // and how to render that card when the event does not navigate.
  PageTimer m_entryTimer{*this};
  bool m_entryIsNew = false;
  std::string m_entryCard;
  // The page's own navigations since the user's last one, and who makes
  // the navigation being made now.
  int m_automaticNavigations = 0;
  Mover m_mover = Mover::kUser;
  // Whether the page rendered next is one shown again.
  bool m_focusReturns = false;
  EventBytes m_pageSource{nullptr, 0};
  std::uint32_t m_pageSourceCodePage = 0;
  Scripting m_scriptHost;
  ScriptRunner m_scriptRunner;
  // Kept here because the stack session does not answer it.
  std::int32_t m_maxRequests = StackSession::kDefaultMaxRequests;
  // Set while the pump runs: a modal dialog's message loop must not drain
  // the queue under it, so events wait until the outer pump goes on.
  bool m_pumping = false;
  // A page asked for (handed over by a second start, say) while the user
  // had a question of the page being left to answer. A script waiting in
  // one of its dialogs belongs to that page, so it ends with the dialog and
  // goes nowhere, and the page opens once it has ended. The credentials
  // typed in the authentication dialog belong to the request that asked
  // for them: the page opens once the dialog was cancelled, or once the
  // request retried with them has its answer. Stop forgets it.
  struct WaitingPage {
    WideString url;
    bool relative;
    std::uint32_t pageFlags;
    Mover mover;
  };
  std::optional<WaitingPage> m_waitingPage;
  // The address of the unit being run ("" between runs): where a relative
  // go of the script leads from when the page shown has no address (the
  // built-in page at the start).
  std::string m_runningUnit;
  // Set while the authentication dialog is open.
  bool m_authenticating = false;
  // While a page waits for the answer to a retried request: the page
  // loader's count of assigned requests once the retry was made.
  std::optional<std::uint32_t> m_retry;
};

// The URL of a meta refresh instruction ("5; url='next.html'"), or empty.
std::string MetaRefreshUrl(Element* meta);
// The variables of the form that owns the node, or null.
VariableContext* FindFormVariables(Node* node);
