#include "platform/services/push_router.h"

#include <cstring>

#include "platform/sys/threads.h"
#include "platform/sys/wide_string.h"

namespace {

// A content type up to its parameters and blanks, folded to lower case.
std::u16string TypeKey(std::u16string_view type) {
  std::u16string key;
  for (char16_t c : type) {
    if (c == u';' || c == u' ' || c == u'\t') break;
    key += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  }
  return key;
}

std::u16string Text(LPCWSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

}  // namespace

PushRouter::~PushRouter() = default;

LocalPushRouter::~LocalPushRouter() {
  if (m_event != nullptr) CloseHandle(m_event);
}

const LocalPushRouter::Registration* LocalPushRouter::FindLocked(const std::u16string& contentType) const {
  const std::u16string key = TypeKey(contentType);
  for (const Registration& r : m_registrations) {
    if (r.contentType == key) return &r;
  }
  return nullptr;
}

HRESULT LocalPushRouter::Register(LPCWSTR contentType, DWORD, LPCWSTR applicationId, LPCWSTR programPath,
                                  LPCWSTR launchParameters) {
  const std::u16string key = TypeKey(Text(contentType));
  if (key.empty() || Text(applicationId).empty()) return kPushRouterBadArgument;
  std::lock_guard<std::mutex> hold(m_lock);
  Registration made{key, Text(applicationId), Text(programPath), Text(launchParameters)};
  for (Registration& r : m_registrations) {
    if (r.contentType == key) {
      // One application per content type: the later registration wins.
      r = std::move(made);
      return 0;
    }
  }
  if (m_registrations.size() >= kMaxRegistrations) return kPushRouterFailed;
  m_registrations.push_back(std::move(made));
  return 0;
}

HRESULT LocalPushRouter::Unregister(LPCWSTR contentType, DWORD, LPCWSTR applicationId) {
  const std::u16string key = TypeKey(Text(contentType));
  std::lock_guard<std::mutex> hold(m_lock);
  for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it) {
    if (it->contentType == key && it->applicationId == Text(applicationId)) {
      m_registrations.erase(it);
      return 0;
    }
  }
  return kPushRouterNotRegistered;
}

void LocalPushRouter::SignalLocked() {
  if (!m_open) return;
  for (const Queued& q : m_queue) {
    if (q.applicationId == m_openApplication) {
      SetEvent(m_event);
      return;
    }
  }
  ResetEvent(m_event);
}

HRESULT LocalPushRouter::Open(LPCWSTR contentType, DWORD, HANDLE* event) {
  if (event == nullptr) return kPushRouterBadArgument;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_open) return kPushRouterBusy;
  const Registration* registration = FindLocked(Text(contentType));
  if (registration == nullptr) return kPushRouterNotRegistered;
  if (m_event == nullptr) m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (m_event == nullptr) return kPushRouterFailed;
  m_open = true;
  m_openApplication = registration->applicationId;
  SignalLocked();
  *event = m_event;
  return 0;
}

HRESULT LocalPushRouter::Close() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_open) return kPushRouterFailed;
  m_open = false;
  m_openApplication.clear();
  ResetEvent(m_event);
  return 0;
}

HRESULT LocalPushRouter::GetMessage(PushMessage* message) {
  if (message == nullptr || message->cbSize < sizeof(PushMessage)) return kPushRouterBadArgument;
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_open) return kPushRouterFailed;
  for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
    if (it->applicationId != m_openApplication) continue;
    auto* headers = new WCHAR[it->headers.size() + 1];
    std::memcpy(headers, it->headers.c_str(), (it->headers.size() + 1) * sizeof(WCHAR));
    BYTE* body = nullptr;
    if (!it->body.empty()) {
      body = new BYTE[it->body.size()];
      std::memcpy(body, it->body.data(), it->body.size());
    }
    message->szHeaders = headers;
    message->pbBody = body;
    message->cbBody = static_cast<DWORD>(it->body.size());
    message->dwSecurityRole = 0;
    m_queue.erase(it);
    SignalLocked();
    return 0;
  }
  return kPushRouterNoMessage;
}

HRESULT LocalPushRouter::FreeMessage(PushMessage* message) {
  if (message == nullptr) return kPushRouterBadArgument;
  delete[] message->szHeaders;
  delete[] message->pbBody;
  message->szHeaders = nullptr;
  message->pbBody = nullptr;
  message->cbBody = 0;
  return 0;
}

bool LocalPushRouter::Deliver(const std::u16string& contentType, const std::u16string& headers, const BYTE* body,
                              std::size_t length, std::string* refused) {
  const auto refuse = [&](const std::string& why) {
    if (refused != nullptr) *refused = why;
    return false;
  };
  if (length != 0 && body == nullptr) return refuse("a push without its body");
  if (length > kMaxBody) return refuse("a push body of more than " + std::to_string(kMaxBody) + " bytes");
  if (headers.size() > kMaxHeaders) {
    return refuse("push headers of more than " + std::to_string(kMaxHeaders) + " characters");
  }
  std::lock_guard<std::mutex> hold(m_lock);
  const Registration* registration = FindLocked(contentType);
  if (registration == nullptr) {
    // A type as long as the headers would only hide the reason.
    constexpr std::size_t kNamedType = 80;
    return refuse(contentType.empty() ? "a push without a Content-Type"
                                      : "a push of " + platform::ToUtf8(contentType.substr(0, kNamedType)) +
                                            ", which no application takes");
  }
  if (m_queue.size() >= kMaxQueued) return refuse(std::to_string(kMaxQueued) + " pushes wait already");
  m_queue.push_back(Queued{registration->applicationId, headers, std::vector<BYTE>(body, body + length)});
  SignalLocked();
  return true;
}

bool LocalPushRouter::FindRegistration(const std::u16string& contentType, std::u16string* applicationId,
                                       std::u16string* programPath, std::u16string* launchParameters) const {
  std::lock_guard<std::mutex> hold(m_lock);
  const Registration* registration = FindLocked(contentType);
  if (registration == nullptr) return false;
  if (applicationId != nullptr) *applicationId = registration->applicationId;
  if (programPath != nullptr) *programPath = registration->programPath;
  if (launchParameters != nullptr) *launchParameters = registration->launchParameters;
  return true;
}
