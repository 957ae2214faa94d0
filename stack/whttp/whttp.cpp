/*
 * Runs HTTP requests for a client on one worker thread. StartRequest builds the text under the
 * registry lock, queues a ticket in m_pending and wakes the worker, which connects, drives the
 * sockets with select and raises results through m_callbacks. The registry lock guards the
 * session, its requests and the pending list, and the worker lets go of it before it calls the
 * client. Requests can vanish in between, so the worker carries tickets and looks them up again.
 * Closing from a callback takes a separate path, because a thread cannot join itself.
 */
#include "stack/whttp/whttp.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "stack/core/callbacks.h"
#include "stack/core/handle_registry.h"
#include "stack/log/http_trace.h"
#include "stack/log/stack_log.h"
#include "stack/whttp/request_text.h"
#include "stack/whttp/url_split.h"

namespace {


// HasHeaderLine ignores case, so this spelling matches "Proxy-Authorization" too.
constexpr const char* kProxyCredentials = "proxy-authorization";

IntSession* MakeHttpSession(const SessionKey& key) {
  return new (std::nothrow) HTTPSession(key, static_cast<WHTTPBasic*>(key.transport));
}

// The session header text without its Proxy-Authorization lines: what may
// go to a server that is not the proxy.
std::string WithoutProxyCredentials(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // The line keeps its '\n', and a last line without one runs to the end of the text; at
    // therefore moves forward on each pass. From "A: 1\r\nProxy-Authorization: x\r\n" the result
    // is "A: 1\r\n".
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    if (!HasHeaderLine(line.c_str(), kProxyCredentials)) out += line;
    at = end;
  }
  return out;
}

// The local address as the trace shows it: any address when none is bound.
const char* ShownAddress(const std::string& address) { return address.empty() ? "0.0.0.0" : address.c_str(); }

// The WSP status byte and the named reason of a request that failed with `code`.
std::uint32_t FailureStatus(int code) {
  const bool late = code == WSAETIMEDOUT || code == kWpsErrorHeadTimeout || code == kWpsErrorResponseTimeout;
  return late ? kWspStatusTimeout : kWspStatusUnavailable;
}
std::uint32_t FailureError(int code) {
  const auto named = static_cast<std::uint32_t>(code);
  // Zero and negative codes name no reason; the test comes before named is used, since the cast
  // would turn a negative code into a large number.
  if (code <= 0) return 0;
  return (named >= kWpsErrorHeadTooLarge && named <= kWpsErrorReplyCut) || named == kWpsErrorUndecodable ? named : 0;
}

// The length of a request's head with its empty line: what the trace may
// show of a request that goes out encrypted.
std::uint32_t RequestHeadLength(const ByteBuffer& text) {
  std::uint32_t size = 0;
  const std::uint8_t* bytes = text.Data(&size);
  // Adding on the left side keeps a text shorter than 4 bytes from wrapping around. In "GET /
  // HTTP/1.1\r\nHost: a\r\n\r\n" the match is at 23 and the result is 27. Without an empty line
  // the whole size is returned.
  for (std::uint32_t i = 0; i + 3 < size; ++i) {
    if (std::memcmp(bytes + i, "\r\n\r\n", 4) == 0) return i + 4;
  }
  return size;
}

}  // namespace

// Atomic, so that stacks on different threads draw different ids. Lookup and the resolver's
// answers depend on an id standing for one request.
std::int32_t NextHttpRequestId() {
  static std::atomic<std::int32_t> next{1};
  return next++;
}

// The id passed in is ignored in favour of one from the process-wide counter; StartRequest
// therefore simply passes 0.
IntRequest* HTTPSession::CreateRequest(std::int32_t) { return IntSession::CreateRequest(NextHttpRequestId()); }

IntRequest* HTTPSession::MakeRequest(std::int32_t id) { return new (std::nothrow) HTTPRequest(this, id, m_owner); }

// Brings the parts up in the order they depend on each other: wake sockets, resolver, worker,
// timers. The two running flags record how far it got, so that later shutdown joins and stops just
// what was started.
WHTTPBasic::WHTTPBasic(std::uint32_t client, WpsHandle* handle, bool secure)
    : Stack(client, handle), m_secure(secure) {
  MutexInit(&m_retireLock);
  HandleRegistry* registry = GetHandleRegistry();
  // Both ends must not block: the worker drains the waiting end until it is empty, and Wake may
  // run while the registry lock is held.
  bool ok = registry != nullptr && MakeWakePair(&m_wake) == 0 && SetNonBlocking(m_wake.wait, true) == 0 &&
            SetNonBlocking(m_wake.send, true) == 0;
  if (ok) {
    // Made before the thread starts, because the worker reads m_resolver without further checks on
    // when it was set.
    m_resolver = std::make_unique<HostResolver>(m_wake.send);
    ok = ThreadCreate(&m_worker, nullptr, &WHTTPBasic::WorkerMain, this) == 0;
    m_workerRunning = ok;
  }
  if (ok) {
    // Time-outs fire under the registry lock, so a request freed meanwhile is never touched.
    ok = m_timers.Init(registry->Lock()) == 0;
    if (ok) {
      m_timersRunning = m_timers.Start() == 0;
      ok = m_timersRunning;
    }
  }
  if (!ok) {
    LogRecord record(kLogError, "UNRECOVERABLE ERROR: [W-HTTP]\nW-HTTP could not be initialized.\n");
    if (StackLog* log = GetStackLog()) log->Write(record);
    // The worker has to be gone before the pair is closed, since it waits on m_wake.wait.
    StopWorker();
    if (m_resolver != nullptr) m_resolver->Close();
    CloseWakePair(&m_wake);
  }
}

WHTTPBasic::~WHTTPBasic() {
  // Joins the worker first, so that nothing selects on the wake sockets when they are closed
  // below.
  ShutDown();
  // Look-ups still running end on their own and no longer use the wake socket.
  if (m_resolver != nullptr) m_resolver->Close();
  CloseWakePair(&m_wake);
  MutexDestroy(&m_retireLock);
}

// A destroying delete gets the object while it is still whole, so it can put off its own end. On
// the worker or timer thread, as when a client callback closes the handle, the object is only
// marked for disposal and the members stay valid while the callback unwinds. On other threads it
// is destroyed and freed at once.
void WHTTPBasic::operator delete(WHTTPBasic* self, std::destroying_delete_t) {
  if (self->OnOwnThread()) {
    self->CloseFromOwnThread();
    return;
  }
  // The start of the complete object must be found before the destructor runs, since dynamic_cast
  // needs a live object.
  void* whole = dynamic_cast<void*>(self);
  self->~WHTTPBasic();
  ::operator delete(whole);
}

bool WHTTPBasic::OnOwnThread() const {
  // Each thread is compared only while its flag is set; without a running worker m_worker.id
  // identifies nothing.
  return (m_workerRunning && ThreadIsCurrent(m_worker.id)) || (m_timersRunning && m_timers.OnOwnThread());
}

void WHTTPBasic::CloseFromOwnThread() {
  // The handle is freed when this returns: nothing reaches the client any
  // more, and the session with its requests leaves the registry at once.
  // The requests themselves go later on the worker thread, with the object.
  for (auto& function : m_callbacks.functions) function = nullptr;
  if (HandleRegistry* registry = GetHandleRegistry()) {
    ScopedLock hold(registry->Lock());
    // A session the registry gives up is kept in m_detached, and Dispose deletes it. Deleting it
    // here could free the request whose callback is still on the stack.
    if (m_session != nullptr && registry->DetachSession(m_session)) m_detached = m_session;
    m_session = nullptr;
    m_pending.clear();
  }
  m_handle = nullptr;
  // Set before m_stop: the worker leaves its loop on m_stop and then reads m_disposing to decide
  // whether it has to end the object.
  m_disposing = true;
  m_stop = true;
  Wake();
}

// Last act of the worker thread after CloseFromOwnThread. It does the work of a normal delete, but
// detaches the thread instead of joining it.
void WHTTPBasic::Dispose() {
  // Nobody joins this thread any more: it lets go of itself and ends the object.
  ThreadDetach(m_worker.handle);
  // With the flag cleared, StopWorker in the destructor returns at once rather than joining the
  // current thread, and RetireSocket closes sockets directly.
  m_workerRunning = false;
  // The timer thread may be the one that closed: it has returned from its callback by the time it is joined.
  if (m_timersRunning) m_timers.Stop();
  delete m_detached;
  m_detached = nullptr;
  void* whole = dynamic_cast<void*>(this);
  this->~WHTTPBasic();
  ::operator delete(whole);
}

void WHTTPBasic::StopWorker() {
  if (!m_workerRunning) return;
  // The flag goes before the wake byte; the other way round the worker could wake, find no stop
  // and go back to sleep in select.
  m_stop = true;
  Wake();
  ThreadJoin(m_worker.handle, nullptr, nullptr);
  m_workerRunning = false;
}

// The order matters: the worker is joined first, then the session is closed, then the timers end,
// and last the sockets left in m_retired are closed, as no worker will do it any more. A second
// call finds the flags and m_session cleared.
void WHTTPBasic::ShutDown() {
  StopWorker();
  if (HandleRegistry* registry = GetHandleRegistry()) {
    IntSession* session = nullptr;
    {
      ScopedLock hold(registry->Lock());
      // The pointer is taken out under the lock, so that a Disconnect at the same moment cannot
      // close the same session twice; CloseSession itself runs after the lock is released.
      session = m_session;
      m_session = nullptr;
    }
    if (session != nullptr) registry->CloseSession(session);
  }
  if (m_timersRunning) {
    m_timers.Stop();
    m_timers.Destroy();
    m_timersRunning = false;
  }
  CloseRetired();
}

// One byte is one datagram, and its value does not matter. False means that the worker may not
// notice new work, which StartRequest treats as a failed request.
bool WHTTPBasic::Wake() {
  if (m_wake.send == INVALID_SOCKET) return false;
  const char byte = 0;
  if (send(m_wake.send, &byte, 1, MSG_NOSIGNAL) == 1) return true;
  // A full queue of wake bytes wakes the worker as well.
  return WSAGetLastError() == WSAEWOULDBLOCK;
}

// Hands a socket to the worker for closing. The worker may be inside select with this socket in
// its sets; if another thread closed it, the number could be reused for a new socket while the old
// sets still name it. Without a running worker it can be closed on the spot.
void WHTTPBasic::RetireSocket(SOCKET socket) {
  if (!m_workerRunning) {
    closesocket(socket);
    return;
  }
  {
    ScopedLock hold(&m_retireLock);
    m_retired.push_back(socket);
  }
  Wake();
}

void WHTTPBasic::CloseRetired() {
  std::vector<SOCKET> retired;
  {
    ScopedLock hold(&m_retireLock);
    // Swapped out so that the lock is not held during the closing.
    retired.swap(m_retired);
  }
  for (SOCKET s : retired) closesocket(s);
}

// Takes a request out of the queue, so that no ticket with its pointer waits for a connect.
void WHTTPBasic::ForgetPending(IntRequest* request) {
  // The registry lock guards the list; the finishing thread may hold it already.
  HandleRegistry* registry = GetHandleRegistry();
  ScopedLock hold(registry != nullptr ? registry->Lock() : nullptr);
  m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                 [request](const Ticket& t) { return t.request == request; }),
                  m_pending.end());
}

int WHTTPBasic::Bind(const char* ip, std::uint16_t) {
  if (ip != nullptr && std::strlen(ip) > 15) return 0;
  m_localAddress = ip != nullptr ? ip : "";
  return 1;
}

IntSession* WHTTPBasic::Connect(const char* ga, std::uint16_t gp, const char* sessionHeaders) {
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr) return nullptr;
  ScopedLock hold(registry->Lock());
  // One session at a time: null while the current one is still known to the registry. A stale
  // pointer does not block a new session.
  if (m_session != nullptr && registry->IsSession(m_session)) return nullptr;
  m_proxyAddress = ga != nullptr ? std::string(ga).substr(0, 15) : "";
  m_proxyPort = gp;
  m_sessionHeaders = sessionHeaders != nullptr ? sessionHeaders : "";
  // Two versions are kept: the full text for the proxy, and one without its credentials for
  // servers. StartRequest picks between them.
  m_serverHeaders = WithoutProxyCredentials(m_sessionHeaders);
  m_session = CreateSession();
  return m_session;
}

IntSession* WHTTPBasic::CreateSession() { return OpenSessionWith(&MakeHttpSession); }

IntSession* WHTTPBasic::OpenSessionWith(SessionMaker make) {
  SessionKey key;
  key.handle = m_handle;
  key.peer = PeerAddress(m_proxyAddress.c_str(), m_proxyPort);
  // MakeHttpSession casts this pointer back to WHTTPBasic, which ties the new session to this
  // transport.
  key.transport = this;
  return GetHandleRegistry()->OpenSession(make, key);
}

int WHTTPBasic::Disconnect(IntSession* session) {
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr) return 0;
  {
    ScopedLock hold(registry->Lock());
    // Just the current session can be closed here, and clearing m_session under the lock lets one
    // caller win. The closing follows outside the lock, as in ShutDown.
    if (session == nullptr || session != m_session) return 0;
    m_session = nullptr;
  }
  return registry->CloseSession(session) ? 1 : 0;
}

unsigned WHTTPBasic::Get(IntSession* session, const char* uri, const char* headers, hreq* request,
                         bool holdsPassword) {
  return StartRequest(session, uri, kMethodGet, nullptr, 0, nullptr, headers, request, holdsPassword);
}

unsigned WHTTPBasic::Post(IntSession* session, const char* uri, const void* data, std::uint32_t size,
                          const char* contentType, const char* headers, hreq* request, bool holdsPassword) {
  // A null body becomes an empty one and its size is ignored, so that Content-Length matches what
  // is sent.
  return StartRequest(session, uri, kMethodPost, data != nullptr ? data : "", data != nullptr ? size : 0,
                      contentType, headers, request, holdsPassword);
}

// Checks the URL, creates the request, writes its text and queues it for the worker. Returns 0
// when queued, 2 for a refused URL and another code for other failures. From CreateRequest on,
// each failing path removes the request again, so the client gets no result for a request that was
// not started.
unsigned WHTTPBasic::StartRequest(IntSession* session, const char* uri, int method, const void* data,
                                  std::uint32_t size, const char* contentType, const char* headers, hreq* out,
                                  bool holdsPassword) {
  while (headers != nullptr && (*headers == '\r' || *headers == '\n')) ++headers;
  // Nothing from the URL may end the request line or add a header line.
  std::string safeUri;
  if (!SanitizeUri(uri, &safeUri)) return 2;
  UriParts parts;
  if (!SplitUrl(safeUri.c_str(), &parts)) return 2;
  const char* host = parts.host.c_str();
  const std::uint16_t port = parts.port;

  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr) return kWpsFailed;
  // Held to the end. The worker needs this lock to take the ticket, so *out is filled in before a
  // callback can name the request.
  ScopedLock hold(registry->Lock());
  auto* request = static_cast<HTTPRequestBasic*>(registry->CreateRequest(session, 0));
  if (request == nullptr) return kWpsFailed;
  request->SetHoldsPassword(holdsPassword);
  bool viaProxy = !m_proxyAddress.empty();
  if (!request->Prepare(m_localAddress.c_str())) {
    TraceSocketBound(false, ShownAddress(m_localAddress), 0);
    registry->RemoveRequest(request);
    return kWpsSocketLibrary;
  }
  TraceSocketBound(true, ShownAddress(m_localAddress), request->Connection().localPort);
  // A bypassed host is reached directly; the decision comes before SetTarget, which fixes where
  // the request connects.
  if (viaProxy && m_bypass.IsBypassed(host)) viaProxy = false;
  // A URL without a port gives 443 on a secure transport and 80 on a plain one. spec.port below
  // keeps the 0, so that the request text does not name a port the URL left out.
  const std::uint16_t targetPort = port != 0 ? port : (m_secure ? 443 : 80);
  request->SetTarget(host, targetPort, viaProxy, m_proxyAddress.c_str(), m_proxyPort);

  // The proxy's credentials go to the proxy only: on absolute-URI requests
  // and on the CONNECT line of a tunnel, never inside the tunnel.
  const bool toProxy = viaProxy && !m_secure;
  const std::string& sessionHeaders = toProxy ? m_sessionHeaders : m_serverHeaders;
  // A secure request through a proxy carries a second text, the CONNECT request, built in a
  // temporary buffer and copied into the request. The buffer is released before the result is
  // checked, so the failing path does not leak it.
  if (viaProxy && m_secure) {
    HttpRequestSpec tunnel;
    tunnel.method = kMethodConnect;
    tunnel.secure = true;
    tunnel.sessionHeaders = m_sessionHeaders.c_str();
    tunnel.host = host;
    tunnel.port = targetPort;
    ByteBuffer* text = ByteBuffer::Create(256);
    const bool built = text != nullptr && BuildRequestText(tunnel, false, *text) == 0;
    if (built) request->SetTunnelText(std::string(reinterpret_cast<const char*>(text->Data()), text->Size()));
    ByteBuffer::Release(nullptr, text);
    if (!built) {
      registry->RemoveRequest(request);
      return kWpsFailed;
    }
  }
  HttpRequestSpec spec;
  spec.method = method;
  spec.secure = m_secure;
  spec.sessionHeaders = sessionHeaders.c_str();
  spec.requestHeaders = headers;
  spec.body = data;
  spec.bodySize = size;
  spec.contentType = contentType;
  spec.path = parts.target.c_str();
  spec.host = host;
  spec.port = port;
  if (BuildRequestText(spec, viaProxy, *request->Data()) != 0) {
    registry->RemoveRequest(request);
    return kWpsFailed;
  }
  // What goes out encrypted is traced without its body.
  const ByteBuffer& text = *request->Data();
  TraceSent(viaProxy ? m_proxyAddress.c_str() : host, viaProxy ? m_proxyPort : targetPort,
            ShownAddress(m_localAddress), request->Connection().localPort, text.Data(),
            m_secure ? RequestHeadLength(text) : text.Size(), holdsPassword);
  *out = request->Handle();
  request->ArmTimeout();
  // Queued before Wake, so that the worker finds the ticket when the byte arrives.
  m_pending.push_back(TicketOf(request));
  // Without a wake byte the worker could sleep on with the ticket queued, so the request is taken
  // back and the caller told.
  if (!Wake()) {
    registry->RemoveRequest(request);
    *out = nullptr;
    return kWpsFailed;
  }
  return 0;
}

// Returns 1 when this call took the request out. If the worker or a time-out was first, the result
// is 0.
int WHTTPBasic::Abort(hreq request) {
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr) return 0;
  ScopedLock hold(registry->Lock());
  return registry->RemoveRequest(registry->RequestOf(request)) ? 1 : 0;
}

// Returns 0 when done, 1 for another layer and 2 for an unknown parameter; value is left alone in
// the last two cases. SetPrm uses the same codes.
unsigned WHTTPBasic::GetPrm(int layer, int prmId, std::uint32_t* value) {
  if (layer != kWpsLayerHttp) return 1;
  switch (prmId) {
    case kWpsHttpBudget: *value = m_budget; return 0;
    case kWpsHttpResponseTimeout: *value = m_responseTimeout; return 0;
    case kWpsHttpChunkLimit: *value = m_chunkLimit; return 0;
    case kWpsHttpHeadLimit: *value = m_limits.headBytes; return 0;
    case kWpsHttpBodyLimit: *value = m_limits.bodyBytes; return 0;
    case kWpsHttpDecodedLimit: *value = m_limits.decodedBytes; return 0;
    case kWpsHttpHeadDeadline: *value = m_limits.headMs; return 0;
    case kWpsHttpResponseDeadline: *value = m_limits.responseMs; return 0;
    default: return 2;
  }
}

unsigned WHTTPBasic::SetPrm(int layer, int prmId, std::uint32_t value) {
  if (layer != kWpsLayerHttp) return 1;
  switch (prmId) {
    case kWpsHttpBudget: m_budget = value; return 0;
    case kWpsHttpResponseTimeout: m_responseTimeout = value; return 0;
    case kWpsHttpChunkLimit: m_chunkLimit = value; return 0;
    case kWpsHttpHeadLimit: m_limits.headBytes = value; return 0;
    case kWpsHttpBodyLimit: m_limits.bodyBytes = value; return 0;
    case kWpsHttpDecodedLimit: m_limits.decodedBytes = value; return 0;
    case kWpsHttpHeadDeadline: m_limits.headMs = value; return 0;
    case kWpsHttpResponseDeadline: m_limits.responseMs = value; return 0;
    default: return 2;
  }
}

unsigned WHTTPBasic::SetPrmPtr(int layer, int prmId, const void* pointer, std::uint32_t size) {
  if (layer != kWpsLayerHttp) return 1;
  if (prmId != kWpsHttpProxyBypass || pointer == nullptr) return 2;
  HandleRegistry* registry = GetHandleRegistry();
  // StartRequest reads m_bypass under the same lock, so an entry is not added in the middle of a
  // look-up. The result 3 of ProxyBypass::Add is passed on as it is.
  ScopedLock hold(registry != nullptr ? registry->Lock() : nullptr);
  return static_cast<unsigned>(m_bypass.Add(static_cast<const char*>(pointer), size));
}

// Gives the local port of a live request whatever parameter is asked for, and 1 when the handle is
// no longer known.
unsigned WHTTPBasic::GetRequestPrm(hreq request, int, std::uint32_t* value) {
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr) return 1;
  ScopedLock hold(registry->Lock());
  auto* found = static_cast<HTTPRequestBasic*>(registry->RequestOf(request));
  if (found == nullptr) return 1;
  *value = found->Connection().localPort;
  return 0;
}

unsigned WHTTPBasic::ReadRequestData(hreq request, void* buffer, std::uint32_t* size) {
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr) return 1;
  ScopedLock hold(registry->Lock());
  auto* found = static_cast<HTTPRequestBasic*>(registry->RequestOf(request));
  if (found == nullptr) return 1;
  return found->ReadBody(buffer, size);
}

int WHTTPBasic::RegCallbackFunc(int id, WpsCallbackFunc function, WpsCallbackFunc* previous) {
  const unsigned accepted = m_secure ? 0xE2u : 0x22u;  // 1, 5 (and 6, 7 for TLS)
  return StoreCallback(accepted, id, function, previous);
}

DWORD WHTTPBasic::WorkerMain(void* self) {
  auto* stack = static_cast<WHTTPBasic*>(self);
  stack->WorkerThread();
  // Dispose frees the object, so stack must not be touched after it.
  if (stack->m_disposing) stack->Dispose();
  return 0;
}

// Copies the id and handle out of the request, so that a result can still be raised under the
// handle after the request is gone.
WHTTPBasic::Ticket WHTTPBasic::TicketOf(IntRequest* request, std::uint32_t status, std::uint32_t error) {
  return Ticket{request, request->Id(), request->Handle(), status, error};
}

IntRequest* WHTTPBasic::Lookup(const Ticket& ticket) {
  // Ids are unique in the process, so a reused address is never mistaken.
  IntRequest* found = GetHandleRegistry()->FindRequest(m_session, ticket.id);
  return found == ticket.request ? found : nullptr;
}

// Each round collects the sockets under the lock, waits in select without it, sorts the ready
// requests into lists under the lock again, and then works through the lists. Client callbacks run
// in that last step, where they may start, abort or close requests.
void WHTTPBasic::WorkerThread() {
  HandleRegistry* registry = GetHandleRegistry();
  while (!m_stop) {
    // Done between two waits, when no set in use holds these sockets.
    CloseRetired();
    fd_set readSet;
    fd_set writeSet;
    fd_set errorSet;
    FD_ZERO(&readSet);
    FD_ZERO(&writeSet);
    FD_ZERO(&errorSet);
    FD_SET(m_wake.wait, &readSet);
    SOCKET highest = m_wake.wait;
    {
      ScopedLock hold(registry->Lock());
      if (m_session != nullptr && registry->IsSession(m_session)) {
        const auto& requests = m_session->Requests();
        for (std::uint32_t i = 0; i < requests.Size(); ++i) {
          auto* request = static_cast<HTTPRequestBasic*>(requests.At(i));
          const SOCKET s = request->Socket();
          // Pending requests are not connecting yet, and an fd_set has room just for numbers below
          // FD_SETSIZE; FD_SET on a larger one would write outside it.
          if (request->Phase() == RequestPhase::kPending || s == INVALID_SOCKET || s >= FD_SETSIZE) continue;
          const bool read = request->WantsRead();
          const bool write = request->WantsWrite();
          if (!read && !write) continue;
          if (read) FD_SET(s, &readSet);
          if (write) FD_SET(s, &writeSet);
          FD_SET(s, &errorSet);
          highest = std::max(highest, s);
        }
      }
    }
    // select wants the highest number plus one. There is no time limit: new requests, retired
    // sockets and a stop get noticed through the wake socket.
    if (select(highest + 1, &readSet, &writeSet, &errorSet, nullptr) < 0) {
      // The sets are unusable after an error, so the round starts over; the short sleep keeps a
      // lasting error from turning into a busy loop.
      if (WSAGetLastError() != WSAEINTR) Sleep(1);
      continue;
    }
    if (m_stop) break;
    if (FD_ISSET(m_wake.wait, &readSet)) {
      char drain[64];
      // Many wake bytes collapse into one round. Draining comes before m_pending is taken below: a
      // ticket queued after that swap has its own byte still waiting, so it is not missed.
      while (recv(m_wake.wait, drain, sizeof drain, 0) > 0) {
      }
    }

    std::vector<Ticket> ready;
    std::vector<Ticket> failures;
    std::vector<Ticket> pending;
    std::vector<Questions> checks;
    std::vector<HttpEventNote> events;
    {
      ScopedLock hold(registry->Lock());
      // Checked again, because the session may have been closed or replaced during the wait.
      if (m_session != nullptr && registry->IsSession(m_session)) {
        const auto& requests = m_session->Requests();
        for (std::uint32_t i = 0; i < requests.Size() && !m_stop; ++i) {
          auto* request = static_cast<HTTPRequestBasic*>(requests.At(i));
          const SOCKET s = request->Socket();
          if (request->Phase() == RequestPhase::kPending || s == INVALID_SOCKET || s >= FD_SETSIZE) continue;
          // Requests with a response under way are just noted here and read in ProcessReadable;
          // connecting, sending and handshakes move on in Progress.
          if (request->Phase() == RequestPhase::kReceiving && FD_ISSET(s, &readSet)) {
            ready.push_back(TicketOf(request));
          } else if (FD_ISSET(s, &writeSet) || FD_ISSET(s, &readSet) || FD_ISSET(s, &errorSet)) {
            // No client code runs in here: what a TLS handshake asks of the
            // client is asked below, once the registry lock is let go.
            const std::uint32_t status = request->Progress(&events);
            if (status != 0) {
              failures.push_back(TicketOf(request, status));
            } else if (request->Phase() == RequestPhase::kCertCheck) {
              checks.push_back({TicketOf(request), request->TakeQuestions()});
            }
          }
        }
      }
      // Taken under the lock that StartRequest holds when it adds, which leaves m_pending empty
      // for new tickets.
      pending.swap(m_pending);
      ConnectPending(pending, failures);
      ConnectResolved(failures);
    }
    RaiseEvents(events);
    ProcessCertificates(checks, failures);
    ProcessReadable(ready);
    // Comes last, so that refused certificates from ProcessCertificates are reported in the same
    // round.
    ProcessFailures(failures);
  }
}

void WHTTPBasic::StartConnect(HTTPRequestBasic* request, std::vector<Ticket>& failures) {
  if (request->StartConnect() != 0) failures.push_back(TicketOf(request, kWspStatusUnavailable));
}

void WHTTPBasic::ConnectPending(std::vector<Ticket>& pending, std::vector<Ticket>& failures) {
  // Runs with the registry lock held. A host name is looked up on a thread of
  // its own, so that no slow name server holds up the other requests.
  for (const Ticket& ticket : pending) {
    auto* request = static_cast<HTTPRequestBasic*>(Lookup(ticket));
    if (request == nullptr) continue;
    HttpConnection& connection = request->Connection();
    // The proxy looks the target up itself, so no name is resolved here.
    if (connection.viaProxy) {
      StartConnect(request, failures);
      continue;
    }
    in_addr literal{};
    if (inet_pton(AF_INET, request->Host().c_str(), &literal) == 1) {
      // Writes the address back in its standard dotted form, as the resolver's answer would supply
      // it.
      inet_ntop(AF_INET, &literal, connection.remoteAddress, sizeof connection.remoteAddress);
      StartConnect(request, failures);
    } else if (m_resolver == nullptr || !m_resolver->Start(ticket.id, request->Host())) {
      failures.push_back(TicketOf(request, kWspStatusUnavailable));
    }
  }
}

void WHTTPBasic::ConnectResolved(std::vector<Ticket>& failures) {
  // Runs with the registry lock held; an answer for a request that has ended is dropped.
  if (m_resolver == nullptr) return;
  for (const HostResolver::Answer& answer : m_resolver->Take()) {
    auto* request = static_cast<HTTPRequestBasic*>(GetHandleRegistry()->FindRequest(m_session, answer.id));
    // The answer is matched by id; a request that has moved past kPending is not connected a
    // second time.
    if (request == nullptr || request->Phase() != RequestPhase::kPending) continue;
    if (answer.error != 0) {
      failures.push_back(TicketOf(request, kWspStatusUnavailable));
      continue;
    }
    std::memcpy(request->Connection().remoteAddress, answer.address, sizeof answer.address);
    StartConnect(request, failures);
  }
}

void WHTTPBasic::RaiseEvents(const std::vector<HttpEventNote>& events) {
  for (const HttpEventNote& note : events) RaiseHttpEvent(&m_callbacks, note.request, note.event);
}

void WHTTPBasic::ProcessCertificates(std::vector<Questions>& checks, std::vector<Ticket>& failures) {
  HandleRegistry* registry = GetHandleRegistry();
  for (Questions& check : checks) {
    // Ask can run client code and take long, so it is called without the lock. Missing questions
    // count as a refusal.
    const bool accepted = check.questions != nullptr && check.questions->Ask(&m_callbacks, check.ticket.handle);
    ScopedLock hold(registry->Lock());
    // The client may have aborted the request, or it may have timed out, while the question was
    // open.
    auto* request = static_cast<HTTPRequestBasic*>(Lookup(check.ticket));
    if (request == nullptr) continue;
    if (accepted) {
      check.questions->Resume(*request);
      Wake();
    } else {
      failures.push_back(TicketOf(request, kWspStatusUnavailable, kWpsErrorCertificate));
    }
  }
}

// Reads one step for each ready request. While more is to come the client gets a progress event; a
// finished or failed request is taken out of the registry and its result raised without the lock.
// The lock is taken and released by hand because it has to end in the middle of a pass.
void WHTTPBasic::ProcessReadable(const std::vector<Ticket>& ready) {
  HandleRegistry* registry = GetHandleRegistry();
  for (const Ticket& ticket : ready) {
    MutexLock(registry->Lock());
    auto* request = static_cast<HTTPRequestBasic*>(Lookup(ticket));
    if (request == nullptr) {
      MutexUnlock(registry->Lock());
      continue;
    }
    request->Cancel();
    int rc = request->ReadStep();
    const HttpConnection& connection = request->Connection();
    // An end without a single byte of answer counts as a broken connection, even when ReadStep
    // reported success.
    if (rc != 11 && connection.bytesReceived == 0 && connection.response.headerLength == 0) rc = WSAECONNABORTED;
    // The event carries 32 bits, so larger counts stop at the limit: 5000000000 is reported as
    // 4294967295.
    const auto received = static_cast<std::uint32_t>(std::min<std::int64_t>(connection.bytesReceived, UINT32_MAX));
    const std::uint32_t headLength = static_cast<std::uint32_t>(connection.response.headerLength);
    const std::string head = request->Head();
    // Code 11 means that the response is not complete: the request stays registered, its time
    // limit starts anew, and the client hears how much has arrived.
    if (rc == 11) {
      request->ArmTimeout();
      MutexUnlock(registry->Lock());
      RaiseHttpEvent(&m_callbacks, ticket.handle,
                     WpsHttpEvent{kWpsHttpReceived, received, headLength, head.empty() ? nullptr : head.c_str()});
      continue;
    }
    // The body now belongs to this method, which has to release it on both ways out below.
    ByteBuffer* body = rc == 0 ? request->TakeData() : nullptr;
    // Copied while the request exists; connection refers into it and must not be used after
    // RemoveRequest.
    const std::string contentType = connection.response.contentType;
    const std::uint32_t status = request->StatusByte();
    const std::string peer = connection.remoteAddress;
    const std::uint16_t peerPort = connection.remotePort;
    const std::uint16_t localPort = connection.localPort;
    const bool answersPassword = request->HoldsPassword();
    // Only the thread that takes the request out raises its result.
    const bool mine = registry->RemoveRequest(request);
    MutexUnlock(registry->Lock());
    // Another thread has ended the request and answers for it, so a second result must not be
    // raised.
    if (!mine) {
      ByteBuffer::Release(nullptr, body);
      continue;
    }
    // Success without a buffer is turned into a failure, as the result below reads body.
    if (rc == 0 && body == nullptr) rc = 12;
    // A body that came encrypted stays out of the log.
    const bool shown = body != nullptr && !m_secure;
    TraceReceived(peer.c_str(), peerPort, ShownAddress(m_localAddress), localPort, received, head,
                  shown ? body->Data() : nullptr, shown ? body->Size() : 0, answersPassword);
    RaiseHttpEvent(&m_callbacks, ticket.handle,
                   WpsHttpEvent{kWpsHttpReceived, received, headLength, head.empty() ? nullptr : head.c_str()});
    if (rc == 0) {
      RaiseResult(&m_callbacks, ticket.handle, body->Data(), body->Size(), contentType.c_str(), head.c_str(),
                  status);
    } else {
      RaiseFailure(&m_callbacks, ticket.handle, FailureStatus(rc), FailureError(rc));
    }
    ByteBuffer::Release(nullptr, body);
  }
}

// Reports the collected failures. Removal decides here too: a request that was aborted or timed
// out since its ticket was made is passed over, so the client does not hear of it twice. The
// callback runs after the lock is released and uses just the ticket's copies.
void WHTTPBasic::ProcessFailures(const std::vector<Ticket>& failures) {
  HandleRegistry* registry = GetHandleRegistry();
  for (const Ticket& ticket : failures) {
    bool mine = false;
    {
      ScopedLock hold(registry->Lock());
      if (Lookup(ticket) != nullptr) mine = registry->RemoveRequest(ticket.request);
    }
    if (mine) RaiseFailure(&m_callbacks, ticket.handle, ticket.status, ticket.error);
  }
}
