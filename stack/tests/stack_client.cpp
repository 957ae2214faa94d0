#include "stack/tests/stack_client.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {
// The callbacks carry a 32-bit client value: find the client through a table.
std::mutex g_clientsLock;
std::map<std::uint32_t, StackClient*>& Clients() {
  static std::map<std::uint32_t, StackClient*> clients;
  return clients;
}
}  // namespace

static std::uint32_t ClientValue(const StackClient* client) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(client) & 0xFFFFFFFF);
}

StackClient::StackClient(int mode) {
  {
    std::lock_guard<std::mutex> hold(g_clientsLock);
    Clients()[ClientValue(this)] = this;
  }
  EXPECT_EQ(wps_open(&m_handle, ClientValue(this), mode), 0u);
  EXPECT_EQ(wps_bind(m_handle, "127.0.0.1", 0), 0u);
  EXPECT_EQ(wps_reg_callback_func(m_handle, kWpsCbResult, &StackClient::Callback, nullptr), 0u);
  EXPECT_EQ(wps_reg_callback_func(m_handle, kWpsCbHttpEvent, &StackClient::Callback, nullptr), 0u);
}

StackClient::~StackClient() {
  if (!m_closed) {
    if (m_session != nullptr) wps_disconnect(m_session);
    wps_close(m_handle);
  }
  std::lock_guard<std::mutex> hold(g_clientsLock);
  Clients().erase(ClientValue(this));
}


unsigned StackClient::Connect(const char* proxy, std::uint16_t port, const char* sessionHeaders) {
  return wps_connect(&m_session, m_handle, proxy, port, sessionHeaders);
}

hreq StackClient::Get(const std::string& url, const char* headers, unsigned* code) {
  hreq request = nullptr;
  const unsigned rc = wps_get(&request, m_session, url.c_str(), headers);
  if (code != nullptr) *code = rc;
  return request;
}

hreq StackClient::Post(const std::string& url, const std::string& body, const char* type) {
  hreq request = nullptr;
  EXPECT_EQ(wps_post(&request, m_session, url.c_str(), body.data(), static_cast<std::uint32_t>(body.size()), type, ""), 0u);
  return request;
}

void StackClient::Callback(int id, void* object, std::uint32_t client, void* record) {
  StackClient* self = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_clientsLock);
    auto found = Clients().find(client);
    if (found == Clients().end()) return;
    self = found->second;
  }
  std::unique_lock<std::mutex> hold(self->m_mutex);
  if (id == kWpsCbResult) {
    const auto* r = static_cast<const WpsResultData*>(record);
    ResultRecord out;
    out.request = object;
    out.dataNull = r->data == nullptr;
    if (r->data != nullptr) out.body.assign(reinterpret_cast<const char*>(r->data), r->data_size);
    out.contentType = r->ct != nullptr ? r->ct : "(null)";
    out.headers = r->hdrs != nullptr ? r->hdrs : "(null)";
    out.status = r->status;
    out.error = r->error;
    self->m_results.push_back(out);
  } else if (id == kWpsCbHttpEvent) {
    self->m_events[object].push_back(static_cast<const WpsHttpEvent*>(record)->kind);
  } else if (id == kWpsCbCertCheck) {
    auto* check = static_cast<WpsCertCheck*>(record);
    self->m_questions.push_back({check->depth, check->error, check->accept, check->chain_length});
    if (self->m_certAnswer >= 0) check->accept = static_cast<std::uint32_t>(self->m_certAnswer);
  } else if (id == kWpsCbClientCertQuery) {
    auto* query = static_cast<WpsClientCertQuery*>(record);
    ++self->m_clientCertQueries;
    if (self->m_clientCertAnswer >= 0) query->use = static_cast<std::uint32_t>(self->m_clientCertAnswer);
  }
  if (self->m_closeIn == id) {
    self->m_closeIn = -1;
    const CallbackEnd how = self->m_closeHow;
    hold.unlock();
    const unsigned code = EndInCallback(how, self->m_handle, self->m_session, object);
    hold.lock();
    self->m_closeCode = code;
    self->m_ended = true;
    self->m_closed = how == CallbackEnd::kClose;
  }
  self->m_changed.notify_all();
}

bool StackClient::WaitResult(hreq request, ResultRecord* out, int timeoutMs) {
  std::unique_lock<std::mutex> hold(m_mutex);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    for (auto it = m_results.begin(); it != m_results.end(); ++it) {
      if (it->request == request) {
        *out = *it;
        return true;
      }
    }
    if (m_changed.wait_until(hold, deadline) == std::cv_status::timeout) return false;
  }
}

bool StackClient::ClosedInCallback(unsigned* code, int timeoutMs) {
  std::unique_lock<std::mutex> hold(m_mutex);
  const bool closed = m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_ended; });
  *code = m_closeCode;
  return closed;
}

int StackClient::ResultCount(hreq request) {
  std::lock_guard<std::mutex> hold(m_mutex);
  int count = 0;
  for (const ResultRecord& r : m_results) count += r.request == request ? 1 : 0;
  return count;
}

void StackClient::RegisterCertCheck(int answer) {
  m_certAnswer = answer;
  EXPECT_EQ(wps_reg_callback_func(m_handle, kWpsCbCertCheck, &StackClient::Callback, nullptr), 0u);
}

void StackClient::RegisterClientCertQuery(int answer) {
  m_clientCertAnswer = answer;
  EXPECT_EQ(wps_reg_callback_func(m_handle, kWpsCbClientCertQuery, &StackClient::Callback, nullptr), 0u);
}

std::vector<CertQuestion> StackClient::Questions() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_questions;
}

int StackClient::ClientCertQueries() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_clientCertQueries;
}

std::vector<std::uint32_t> StackClient::EventKinds(hreq request) {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_events[request];
}
