// A client of the gateway modes for the tests: one handle bound on a
// loopback address (127.0.0.1 unless given), with the session events,
// results and pushes its callbacks deliver.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "stack/wps.h"
#include "testing/callback_end.h"

struct TestResult {
  hreq request = nullptr;
  std::string body;
  std::string contentType;
  std::string headers;
  std::uint32_t status = 0;
  std::uint32_t error = 0;  // a result's WpsError
};

struct TestEvent {
  std::int32_t kind = -1;
  std::string text;
  std::int32_t value = 0;
};

class WpsTestClient {
 public:
  explicit WpsTestClient(int mode, const char* local = "127.0.0.1") {
    {
      std::lock_guard<std::mutex> hold(Table());
      m_id = ++NextId();
      Clients()[m_id] = this;
    }
    m_openCode = wps_open(&m_handle, m_id, mode);
    if (m_openCode != 0) return;
    m_bindCode = wps_bind(m_handle, local, 0);
    for (int id : {kWpsCbSessionEvent, kWpsCbResult, kWpsCbPush}) wps_reg_callback_func(m_handle, id, &Callback, nullptr);
  }
  ~WpsTestClient() {
    if (m_handle != nullptr && !m_closed) wps_close(m_handle);
    std::lock_guard<std::mutex> hold(Table());
    Clients().erase(m_id);
  }
  WpsTestClient(const WpsTestClient&) = delete;
  WpsTestClient& operator=(const WpsTestClient&) = delete;

  bool Ready() const { return m_openCode == 0 && m_bindCode == 0; }
  hwps Handle() const { return m_handle; }
  hses Session() const { return m_session; }
  std::uint16_t LocalPort() {
    std::uint32_t port = 0;
    wps_get_prm(m_handle, kWpsLayerUdp, 2, &port);
    return static_cast<std::uint16_t>(port);
  }

  unsigned Connect(std::uint16_t port, const char* headers = nullptr, const char* host = "127.0.0.1") {
    return wps_connect(&m_session, m_handle, host, port, headers);
  }
  // The gateway answers 406 for a type the request does not accept.
  static constexpr const char* kAcceptAll = "Accept: */*";

  hreq Get(const std::string& url, const char* headers = kAcceptAll, unsigned* code = nullptr) {
    hreq request = nullptr;
    const unsigned rc = wps_get(&request, m_session, url.c_str(), headers);
    if (code != nullptr) *code = rc;
    return rc == 0 ? request : nullptr;
  }
  hreq Post(const std::string& url, const std::string& body, const char* type, unsigned* code = nullptr) {
    hreq request = nullptr;
    const unsigned rc = wps_post(&request, m_session, url.c_str(), body.data(),
                                 static_cast<std::uint32_t>(body.size()), type, kAcceptAll);
    if (code != nullptr) *code = rc;
    return rc == 0 ? request : nullptr;
  }

  bool WaitResult(hreq request, TestResult* out, int timeoutMs = 20000) {
    std::unique_lock<std::mutex> hold(m_mutex);
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
      for (auto it = m_results.begin(); it != m_results.end(); ++it) {
        if (it->request == request) {
          *out = *it;
          m_results.erase(it);
          return true;
        }
      }
      return false;
    });
  }
  bool WaitEvent(TestEvent* out, int timeoutMs = 20000) {
    std::unique_lock<std::mutex> hold(m_mutex);
    if (!m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return !m_events.empty(); })) {
      return false;
    }
    *out = m_events.front();
    m_events.pop_front();
    return true;
  }
  bool WaitPush(TestResult* out, int timeoutMs) {
    std::unique_lock<std::mutex> hold(m_mutex);
    if (!m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return !m_pushes.empty(); })) {
      return false;
    }
    *out = m_pushes.front();
    m_pushes.pop_front();
    return true;
  }
  std::size_t PendingEvents() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_events.size();
  }

  // The next callback of that identifier (a result by default) closes the
  // handle from inside the callback, or ends what `how` says.
  void CloseInNextResult(int id = kWpsCbResult, CallbackEnd how = CallbackEnd::kClose) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_closeIn = id;
    m_closeHow = how;
  }
  bool ClosedInCallback(unsigned* code, int timeoutMs) {
    std::unique_lock<std::mutex> hold(m_mutex);
    const bool done = m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_ended; });
    *code = m_closeCode;
    return done;
  }

 private:
  static std::mutex& Table() {
    static std::mutex table;
    return table;
  }
  static std::map<std::uint32_t, WpsTestClient*>& Clients() {
    static std::map<std::uint32_t, WpsTestClient*> clients;
    return clients;
  }
  static std::uint32_t& NextId() {
    static std::uint32_t next = 0;
    return next;
  }

  static void Callback(int id, void* object, std::uint32_t client, void* record) {
    WpsTestClient* self = nullptr;
    {
      std::lock_guard<std::mutex> hold(Table());
      auto it = Clients().find(client);
      if (it == Clients().end()) return;
      self = it->second;
    }
    self->Take(id, object, record);
  }

  void Take(int id, void* object, void* record) {
    bool closeNow = false;
    CallbackEnd how = CallbackEnd::kClose;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      if (id == kWpsCbSessionEvent) {
        const auto* e = static_cast<const WpsSessionEvent*>(record);
        m_events.push_back(TestEvent{e->event, e->text != nullptr ? e->text : "", e->value});
      } else if (id == kWpsCbResult || id == kWpsCbPush) {
        // Both records start alike: data, size, type, headers, status or value.
        const auto* r = static_cast<const WpsResultData*>(record);
        TestResult result;
        result.request = static_cast<hreq>(object);
        if (r->data != nullptr) result.body.assign(reinterpret_cast<const char*>(r->data), r->data_size);
        result.contentType = r->ct != nullptr ? r->ct : "";
        result.headers = r->hdrs != nullptr ? r->hdrs : "";
        result.status = r->status;
        if (id == kWpsCbResult) result.error = r->error;
        (id == kWpsCbResult ? m_results : m_pushes).push_back(result);
      }
      closeNow = id == m_closeIn;
      how = m_closeHow;
      if (closeNow) m_closeIn = -1;
    }
    if (closeNow) {
      const unsigned code = EndInCallback(how, m_handle, m_session, object);
      std::lock_guard<std::mutex> hold(m_mutex);
      m_closeCode = code;
      m_ended = true;
      m_closed = how == CallbackEnd::kClose;
    }
    m_changed.notify_all();
  }

  std::uint32_t m_id = 0;
  hwps m_handle = nullptr;
  hses m_session = nullptr;
  unsigned m_openCode = 0;
  unsigned m_bindCode = 0;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<TestResult> m_results;
  std::deque<TestResult> m_pushes;
  std::deque<TestEvent> m_events;
  int m_closeIn = -1;
  CallbackEnd m_closeHow = CallbackEnd::kClose;
  bool m_ended = false;
  bool m_closed = false;
  unsigned m_closeCode = 99;
};
