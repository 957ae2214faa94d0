#include "shell/push/push_bearer.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "base/http/header_lookup.h"
#include "base/text/text_conversion.h"
#include "stack/core/error_text.h"

namespace {

// The stack calls back with a number; this finds the bearer it stands for.
// Held while a push is handed on, so Stop waits for a push in progress.
std::mutex& BearersLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::uint32_t, PushBearer*>& Bearers() {
  static std::map<std::uint32_t, PushBearer*> bearers;
  return bearers;
}
std::uint32_t g_lastClient = 0;

std::u16string Wide(std::string_view text) {
  const WideString wide = NarrowToWide(text);
  return std::u16string(wide.begin(), wide.end());
}

}  // namespace

PushBearer::PushBearer(LocalPushRouter* router, PushHandler* refusals) : m_router(router), m_refusals(refusals) {}

PushBearer::~PushBearer() { Stop(); }

unsigned PushBearer::Start(const char* localAddress, const std::string& peerAddress, std::uint16_t peerPort) {
  Stop();
  {
    std::lock_guard<std::mutex> hold(BearersLock());
    m_client = ++g_lastClient;
    Bearers()[m_client] = this;
  }
  unsigned code = wps_open(&m_handle, m_client, kWpsModePushCL);
  if (code == kWpsOk) code = wps_bind(m_handle, localAddress, 0);
  if (code == kWpsOk) code = wps_reg_callback_func(m_handle, kWpsCbPush, &OnPush, nullptr);
  hses session = nullptr;
  if (code == kWpsOk) code = wps_connect(&session, m_handle, peerAddress.c_str(), peerPort, nullptr);
  if (code != kWpsOk) Stop();
  return code;
}

void PushBearer::Stop() {
  {
    std::lock_guard<std::mutex> hold(BearersLock());
    Bearers().erase(m_client);
  }
  if (m_handle != nullptr) wps_close(m_handle);
  m_handle = nullptr;
}

void PushBearer::OnPush(int id, void*, std::uint32_t client, void* record) {
  if (id != kWpsCbPush || record == nullptr) return;
  std::lock_guard<std::mutex> hold(BearersLock());
  const auto found = Bearers().find(client);
  if (found != Bearers().end()) found->second->Take(*static_cast<const WpsPushData*>(record));
}

void PushBearer::Take(const WpsPushData& push) {
  if (push.error != kWpsErrorNone) {
    std::string reason = WpsErrorText(push.error);
    if (push.error == kWpsErrorPushNotPush) {
      char type[8];
      std::snprintf(type, sizeof type, "0x%02X", static_cast<unsigned>(push.value & 0xFF));
      reason += std::string(" (its type is ") + type + ")";
    }
    if (m_refusals != nullptr) m_refusals->OnUnreadable(reason);
    return;
  }
  const std::string_view type = push.ct != nullptr ? push.ct : "";
  std::string_view headers = push.hdrs != nullptr ? push.hdrs : "";
  // The decoded headers end with an empty line, which the message does not carry.
  if (headers.ends_with("\r\n\r\n") || headers == "\r\n") headers.remove_suffix(2);
  std::string text;
  std::string routed(type);
  if (!type.empty()) {
    text = "Content-Type: " + routed + "\r\n";
  } else if (const auto named = FindHeaderValue(headers, "Content-Type")) {
    routed = *named;  // the type travels as an ordinary header line
  }
  text.append(headers);
  // A push that no application registered for, or past the router's
  // bounds, is dropped there.
  std::string refused;
  if (!m_router->Deliver(Wide(routed), Wide(text), push.data, push.data_size, &refused) && m_refusals != nullptr) {
    m_refusals->OnUnreadable(refused);
  }
}
