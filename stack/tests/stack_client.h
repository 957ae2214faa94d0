// A client of the wps_ interface for the tests: opens a handle, registers
// the callbacks and collects what they deliver.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "stack/wps.h"
#include "testing/callback_end.h"

struct ResultRecord {
  void* request = nullptr;
  std::string body;
  bool dataNull = false;
  std::string contentType;
  std::string headers;
  std::uint32_t status = 0;
  std::uint32_t error = 0;  // the WpsError of a failure
};

struct CertQuestion {
  std::int32_t depth;
  std::int32_t error;
  std::uint32_t accept;
  std::int32_t chainLength;
};

class StackClient {
 public:
  explicit StackClient(int mode);
  ~StackClient();

  hwps Handle() const { return m_handle; }
  hses Session() const { return m_session; }
  unsigned Connect(const char* proxy = nullptr, std::uint16_t port = 0, const char* sessionHeaders = nullptr);
  hreq Get(const std::string& url, const char* headers = "", unsigned* code = nullptr);
  hreq Post(const std::string& url, const std::string& body, const char* type = "text/plain");
  // Waits for the result of one request; false after the time-out.
  bool WaitResult(hreq request, ResultRecord* out, int timeoutMs = 10000);
  // Whether any result for the request arrives within the time.
  int ResultCount(hreq request);

  // Certificate answers: -1 keeps what comes in, else the value set.
  void RegisterCertCheck(int answer);
  void RegisterClientCertQuery(int answer);
  std::vector<CertQuestion> Questions();
  int ClientCertQueries();
  std::vector<std::uint32_t> EventKinds(hreq request);
  using CallbackEnd = ::CallbackEnd;
  // The next callback of that identifier (a result by default) closes the
  // handle (or ends what `how` says) before it returns; the answer of that
  // wps_ call is kept for ClosedInCallback.
  void CloseInNextCallback(int id = kWpsCbResult, CallbackEnd how = CallbackEnd::kClose) {
    m_closeIn = id;
    m_closeHow = how;
  }
  bool ClosedInCallback(unsigned* code, int timeoutMs);

 private:
  static void Callback(int id, void* object, std::uint32_t client, void* record);

  hwps m_handle = nullptr;
  hses m_session = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<ResultRecord> m_results;
  std::vector<CertQuestion> m_questions;
  std::map<void*, std::vector<std::uint32_t>> m_events;
  int m_certAnswer = -1;
  int m_clientCertAnswer = -1;
  int m_clientCertQueries = 0;
  int m_closeIn = -1;
  CallbackEnd m_closeHow = CallbackEnd::kClose;
  bool m_ended = false;
  bool m_closed = false;
  unsigned m_closeCode = 99;
};
