// The W-HTTP transport: an HTTP/1.1 client over TCP, direct or through a
// proxy, with one worker thread that drives every request of the stack with
// select. One connection per request.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "stack/core/stack_objects.h"
#include "stack/sys/timer.h"
#include "stack/whttp/host_resolver.h"
#include "stack/whttp/http_request.h"
#include "stack/whttp/proxy_bypass.h"
#include "stack/whttp/wake_pair.h"

class HTTPSessionBasic : public IntSession {
 public:
  HTTPSessionBasic(const SessionKey& key, WHTTPBasic* owner) : IntSession(key.handle, key.peer), m_owner(owner) {}

 protected:
  WHTTPBasic* m_owner;
};

// The process-wide request counter shared by HTTP and HTTPS sessions (first id 1).
std::int32_t NextHttpRequestId();

class HTTPSession : public HTTPSessionBasic {
 public:
  using HTTPSessionBasic::HTTPSessionBasic;
  // Takes the next value of the process-wide request counter.
  IntRequest* CreateRequest(std::int32_t id) override;
  IntRequest* MakeRequest(std::int32_t id) override;
};

// For a TLS stack: the one session, making TLS requests.
class HTTPSSession : public HTTPSession {
 public:
  using HTTPSession::HTTPSession;
  IntRequest* MakeRequest(std::int32_t id) override;
};

class WHTTPBasic : public Stack {
 public:
  WHTTPBasic(std::uint32_t client, WpsHandle* handle, bool secure);
  ~WHTTPBasic() override;
  // Closing the handle from inside a callback cannot wait for the worker or
  // timer thread it runs on: the object then ends on its worker thread once
  // the callback has returned, as the gateway stacks do.
  void operator delete(WHTTPBasic* self, std::destroying_delete_t);

  int Bind(const char* ip, std::uint16_t port) override;
  IntSession* Connect(const char* ga, std::uint16_t gp, const char* sessionHeaders) override;
  int Disconnect(IntSession* session) override;
  unsigned Get(IntSession* session, const char* uri, const char* headers, hreq* request,
               bool holdsPassword) override;
  unsigned Post(IntSession* session, const char* uri, const void* data, std::uint32_t size,
                const char* contentType, const char* headers, hreq* request, bool holdsPassword) override;
  int Abort(hreq request) override;
  unsigned GetPrm(int layer, int prmId, std::uint32_t* value) override;
  unsigned SetPrm(int layer, int prmId, std::uint32_t value) override;
  unsigned SetPrmPtr(int layer, int prmId, const void* pointer, std::uint32_t size) override;
  unsigned GetRequestPrm(hreq request, int prmId, std::uint32_t* value) override;
  unsigned ReadRequestData(hreq request, void* buffer, std::uint32_t* size) override;
  int RegCallbackFunc(int id, WpsCallbackFunc function, WpsCallbackFunc* previous) override;

  virtual IntSession* CreateSession();
  // Stops the worker, ends the session and stops the timers; a derived
  // stack calls it first in its destructor, while its own parts still exist.
  void ShutDown();
  std::uint32_t Budget() const { return m_budget; }
  std::uint32_t ResponseTimeout() const { return m_responseTimeout; }
  std::uint32_t ChunkLimit() const { return m_chunkLimit; }
  const HttpLimits& Limits() const { return m_limits; }

  TimerProcessor* Timers() { return &m_timers; }
  // A finished request's socket; closed by the worker where no select can be waiting on it.
  void RetireSocket(SOCKET socket);
  // Drops a request from the list of those waiting to be connected.
  void ForgetPending(IntRequest* request);

 protected:
  unsigned StartRequest(IntSession* session, const char* uri, int method, const void* data, std::uint32_t size,
                        const char* contentType, const char* headers, hreq* request, bool holdsPassword);

 private:
  struct Ticket {
    IntRequest* request;
    std::int32_t id;
    hreq handle;
    std::uint32_t status;  // for failures
    std::uint32_t error;   // a WpsError for failures that have a name
  };
  struct Questions {
    Ticket ticket;
    std::unique_ptr<CertificateQuestions> questions;
  };

  static DWORD WorkerMain(void* self);
  void StopWorker();
  void WorkerThread();
  bool Wake();
  void CloseRetired();
  bool OnOwnThread() const;
  void CloseFromOwnThread();
  // Ends the object on its worker thread, after a close from a callback.
  void Dispose();
  IntRequest* Lookup(const Ticket& ticket);
  static Ticket TicketOf(IntRequest* request, std::uint32_t status = 0, std::uint32_t error = 0);
  void ConnectPending(std::vector<Ticket>& pending, std::vector<Ticket>& failures);
  void ConnectResolved(std::vector<Ticket>& failures);
  // Connects to the address now in the request; a failure goes on the list.
  void StartConnect(HTTPRequestBasic* request, std::vector<Ticket>& failures);
  void ProcessReadable(const std::vector<Ticket>& ready);
  void ProcessFailures(const std::vector<Ticket>& failures);
  void ProcessCertificates(std::vector<Questions>& checks, std::vector<Ticket>& failures);
  void RaiseEvents(const std::vector<HttpEventNote>& events);

  bool m_secure;
  TimerProcessor m_timers;
  bool m_timersRunning = false;
  std::string m_proxyAddress;
  std::uint16_t m_proxyPort = 0;
  std::uint32_t m_budget = 0;
  std::uint32_t m_responseTimeout = 60000;
  std::uint32_t m_chunkLimit = 0;
  HttpLimits m_limits;
  std::string m_localAddress;
  std::string m_sessionHeaders;
  // The session headers without the proxy's credentials, for any other server.
  std::string m_serverHeaders;
  IntSession* m_session = nullptr;
  std::vector<Ticket> m_pending;
  std::atomic<bool> m_stop{false};
  ThreadId m_worker;
  std::atomic<bool> m_workerRunning{false};
  WakePair m_wake;
  std::unique_ptr<HostResolver> m_resolver;
  ProxyBypass m_bypass;
  Mutex m_retireLock{};
  std::vector<SOCKET> m_retired;
  std::atomic<bool> m_disposing{false};
  // The session of a handle closed from a callback: out of the registry, freed by Dispose.
  IntSession* m_detached = nullptr;

 protected:
  // Makes the session with a maker of the transport's own.
  IntSession* OpenSessionWith(SessionMaker make);
};

class WHTTP : public WHTTPBasic {
 public:
  WHTTP(std::uint32_t client, WpsHandle* handle) : WHTTPBasic(client, handle, false) {}
};
