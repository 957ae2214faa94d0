// Where a URL opened on the UI thread goes: telephony and streaming links
// leave the browser, mail links are dropped, everything else is the page
// loader's.
#include <string>
#include <string_view>

#include "base/text/resource_string.h"
#include "base/text/text_conversion.h"
#include "base/url/url.h"
#include "controller/browser_controller.h"
#include "controller/open_with_shell.h"
#include "platform/services/launch_question.h"
#include "platform/services/phone.h"
#include "platform/services/shell_execute.h"
#include "platform/ui/dialogs/dialogs.h"

namespace {

constexpr std::u16string_view kMailPrefix = u"mailto:";
constexpr std::u16string_view kTelephonyPrefix = u"wtai:";
constexpr std::u16string_view kMakeCallPrefix = u"wtai://wp/mc;";
constexpr std::u16string_view kStreamPrefix = u"rtsp:";
constexpr UINT kCallCaption = 1300;
constexpr UINT kHandOverCaption = 1302;
constexpr UINT kHandOverQuestion = 1303;
constexpr UINT kNoPhoneText = 1304;
constexpr UINT kAddressTooLongCaption = 1042;
constexpr UINT kAddressTooLongText = 1043;

// wtai://wp/mc;<number>[!<result variable>]: the number goes to the phone,
// which asks the user before it places the call. The result variable is not set.
void Dial(std::u16string_view text) {
  if (text.size() <= kMakeCallPrefix.size() || !text.starts_with(kMakeCallPrefix)) return;
  std::u16string_view number = text.substr(kMakeCallPrefix.size());
  number = number.substr(0, number.find(u'!'));
  const WideString destination(number);
  PHONEMAKECALLINFO call{};
  call.cbSize = sizeof(call);
  call.dwFlags = PMCF_PROMPTBEFORECALLING;
  call.pszDestAddress = destination.c_str();
  // Other failures (a number refused, the user's no) go unreported.
  if (PhoneMakeCall(&call) == ERROR_DEVICE_NOT_CONNECTED) {
    MessageBoxW(GetActiveWindow(), LoadResourceString(kNoPhoneText), LoadResourceString(kCallCaption),
                MB_OK | MB_ICONEXCLAMATION);
  }
}

// A page can name any address; only the user lets one leave the browser.
// Without a program to take it there is nothing to ask.
void HandOverStream(const WideString& url) {
  if (HasOpenHandler()) {
    if (!AskBeforeLaunch(kHandOverCaption, kHandOverQuestion, url.c_str())) return;
    if (OpenWithShell(url, nullptr)) return;
  }
  MessageBoxW(nullptr, u"Cannot find any application to handle stream media.", u"Error", MB_ICONEXCLAMATION);
}

bool LeavesThePage(std::u16string_view text) {
  return text.starts_with(kMailPrefix) || text.starts_with(kTelephonyPrefix) || text.starts_with(kStreamPrefix);
}

}  // namespace

bool OpenWithShell(const WideString& file, const char16_t* parameters) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = kShellExecuteInfoMinSize;
  info.lpVerb = u"Open";
  info.lpFile = file.c_str();
  info.lpParameters = parameters;
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteEx(&info) != FALSE;
}

bool BrowserController::AddressTooLong(std::size_t length) {
  if (length <= Url::kMaxLength) return false;
  WideString text = LoadResourceString(kAddressTooLongText);
  for (std::size_t number : {length, Url::kMaxLength}) {
    const std::size_t at = text.find(u"%u");
    if (at != WideString::npos) text.replace(at, 2, NarrowToWide(std::to_string(number), 0));
  }
  MessageBoxW(GetActiveWindow(), text.c_str(), LoadResourceString(kAddressTooLongCaption), MB_OK | MB_ICONEXCLAMATION);
  return true;
}

bool BrowserController::OpensPage(const WideString& url) {
  return !LeavesThePage(url) && WideToNarrow(url, 0).size() <= Url::kMaxLength;
}

void BrowserController::OpenUrl(const WideString& url, bool relative, std::uint32_t pageFlags) {
  const std::u16string_view text(url);
  if (text.starts_with(kMailPrefix)) return;
  if (text.starts_with(kTelephonyPrefix)) {
    Dial(text);
    return;
  }
  if (text.starts_with(kStreamPrefix)) {
    HandOverStream(url);
    return;
  }
  const std::string narrow = WideToNarrow(text, 0);
  if (narrow.empty() || AddressTooLong(narrow.size())) return;
  if (m_scriptRunner.Running() || m_authenticating) {
    // Opened now, the page would wait behind the dialog and then be dropped
    // by whatever the script went on to do, or be sent the credentials
    // typed for another.
    m_waitingPage = WaitingPage{url, relative, pageFlags, m_mover};
    m_scriptRunner.Stop();
    return;
  }
  if (!MayNavigate(!m_loader->OpensWithinPage(narrow.c_str(), relative))) return;
  RememberFocus(false);
  StopPageTimers();
  NoteTypedPasswords();
  m_loader->OpenUrl(narrow.c_str(), relative, 1, pageFlags);
}

void BrowserController::OpenWaitingPage() {
  m_retry.reset();
  if (!m_waitingPage) return;
  const WaitingPage waiting = std::move(*m_waitingPage);
  m_waitingPage.reset();
  AutomaticRun run(*this, waiting.mover);
  OpenUrl(waiting.url, waiting.relative, waiting.pageFlags);
}

void BrowserController::RetryAnswered() {
  if (!m_retry) return;
  if (*m_retry != m_loader->Current().Assigned()) {
    m_retry.reset();
    m_waitingPage.reset();
    return;
  }
  OpenWaitingPage();
}

int BrowserController::OpenTypedAddress(const WideString& address, const WideString& contentType, const void* body,
                                        std::uint32_t length) {
  // "//" within the first seven characters means the user gave a scheme.
  const std::size_t slashes = address.find(u"//");
  const WideString completed = slashes == WideString::npos || slashes > 6 ? u"http://" + address : address;
  if (body != nullptr && length != 0) {
    m_automaticNavigations = 0;  // typed by the user
    const std::string type = WideToNarrow(contentType, 0);
    const std::string target = WideToNarrow(completed, 0);
    BrowserController::Submit(target.c_str(), type.c_str(), static_cast<const char*>(body), length, true,
                              SubmittedPassword::kNone);
  } else {
    OpenUrl(completed, false, 0);
  }
  return 1;
}
