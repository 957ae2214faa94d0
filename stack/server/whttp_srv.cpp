#include "stack/server/whttp_srv.h"

#include <cstring>
#include <new>

#include "stack/core/handle_registry.h"
#include "stack/log/stack_log.h"
#include "stack/sys/byte_buffer.h"
#include "stack/sys/sockets.h"

namespace {

constexpr std::uint32_t kReplyBufferSize = 4096;
constexpr int kListenBacklog = 0x7FFFFFFF;
// The longest address Bind takes: four dotted numbers.
constexpr std::size_t kMaxDottedAddress = 15;
// A failing accept (no descriptors left, say) is retried after this pause.
constexpr DWORD kAcceptRetryMs = 10;
// The probe that asks whether a thread still runs.
constexpr int kThreadProbeAlive = 18;

IntSession* MakeSrvSession(const SessionKey& key) {
  return new (std::nothrow) HTTPSrvSession(key.handle, static_cast<WHTTP_SRV*>(key.transport));
}

void WriteLog(const LogRecord& record, bool rotateFirst = false) {
  if (StackLog* log = GetStackLog()) log->Write(record, rotateFirst);
}

}  // namespace

HTTPSrvSession::HTTPSrvSession(WpsHandle* handle, WHTTP_SRV* owner)
    : IntSession(handle, PeerAddress()), m_owner(owner) {}

HTTPSrvSession::~HTTPSrvSession() {
  m_owner->Stop();
  m_owner->SessionClosed();
}

IntRequest* HTTPSrvSession::MakeRequest(std::int32_t id) { return new (std::nothrow) HTTPSrvRequest(this, id); }

HTTPSrvRequest::~HTTPSrvRequest() { closesocket(Socket()); }

WHTTP_SRV::WHTTP_SRV(std::uint32_t client, WpsHandle* handle) : Stack(client, handle) {
  MutexInit(&m_replyLock);
  MutexInit(&m_connectionLock);
  m_replyBuffer = ByteBuffer::Create(kReplyBufferSize);
  if (HandleRegistry* registry = GetHandleRegistry()) {
    SessionKey key;
    key.handle = handle;
    key.transport = this;
    m_session = registry->OpenSession(&MakeSrvSession, key);
  }
}

WHTTP_SRV::~WHTTP_SRV() {
  // No thread may still read the session's requests or this object's buffers.
  Stop();
  if (m_session != nullptr) {
    if (HandleRegistry* registry = GetHandleRegistry()) registry->CloseSession(m_session);
    m_session = nullptr;
  }
  ByteBuffer::Release(nullptr, m_replyBuffer);
  MutexDestroy(&m_connectionLock);
  MutexDestroy(&m_replyLock);
}

int WHTTP_SRV::Bind(const char* ip, std::uint16_t port) {
  const bool given = ip != nullptr && ip[0] != '\0';
  int error = 0;
  std::uint16_t bound = port;
  if (given && std::strlen(ip) > kMaxDottedAddress) {
    error = WSAEINVAL;
  } else if (m_listener != INVALID_SOCKET || m_stopping) {
    error = WSAEALREADY;
  } else if (m_session == nullptr) {
    error = WSAENOBUFS;
  } else {
    const SOCKET s = SocketOpen(ip, &bound, false);
    if (s == INVALID_SOCKET) {
      error = WSAGetLastError();
      if (error == 0) error = WSAEINVAL;  // an address that is not dotted text
    } else if (listen(s, kListenBacklog) != 0) {
      // Listening before Bind returns: a client may connect at once.
      error = WSAGetLastError();
      closesocket(s);
    } else {
      m_listener = s;
      error = ThreadCreate(&m_acceptThread, nullptr, &WHTTP_SRV::AcceptMain, this);
      if (error != 0) {
        closesocket(m_listener);
        m_listener = INVALID_SOCKET;
      }
    }
  }
  const char* shown = given ? ip : "0.0.0.0";
  if (error == 0) {
    LogRecord record(kLogWarning);
    record << "HTTP server started bound to interfase " << shown << ":" << static_cast<unsigned>(bound) << "\n";
    WriteLog(record, true);
    return 1;
  }
  LogRecord record(kLogError);
  record << "Could not start HTTP server bound to interfase " << shown << ":" << static_cast<unsigned>(port) << "\n";
  WriteLog(record);
  return 0;
}

IntSession* WHTTP_SRV::Connect(const char*, std::uint16_t, const char*) { return nullptr; }
int WHTTP_SRV::Disconnect(IntSession*) { return 0; }
unsigned WHTTP_SRV::Get(IntSession*, const char*, const char*, hreq*, bool) { return kWpsNotAvailable; }
unsigned WHTTP_SRV::Post(IntSession*, const char*, const void*, std::uint32_t, const char*, const char*, hreq*, bool) {
  return kWpsNotAvailable;
}
int WHTTP_SRV::Abort(hreq) { return 0; }

int WHTTP_SRV::RegCallbackFunc(int id, WpsCallbackFunc function, WpsCallbackFunc* previous) {
  return StoreCallback(1u << kWpsCbServerRequest, id, function, previous);
}

void WHTTP_SRV::Stop() {
  m_stopping = true;
  if (m_acceptThread.handle != nullptr) {
    // Wakes the pending accept; the descriptor stays until the thread has ended.
    shutdown(m_listener, SHUT_RDWR);
    ThreadJoin(m_acceptThread.handle, nullptr, nullptr);
    m_acceptThread = ThreadId{};
  }
  if (m_listener != INVALID_SOCKET) {
    closesocket(m_listener);
    m_listener = INVALID_SOCKET;
  }
  std::vector<Connection*> connections;
  {
    ScopedLock hold(&m_connectionLock);
    // A finished connection has closed its socket, whose number may be reused.
    for (Connection* connection : m_connections) {
      if (!connection->done) shutdown(connection->socket, SHUT_RDWR);
    }
    connections.swap(m_connections);
  }
  for (Connection* connection : connections) {
    if (ThreadIsCurrent(connection->thread.id)) {
      // Closed from this connection's own callback: it cannot wait for itself.
      connection->orphaned = true;
      ThreadDetach(connection->thread.handle);
      continue;
    }
    ThreadJoin(connection->thread.handle, nullptr, nullptr);
    delete connection;
  }
}

DWORD WHTTP_SRV::AcceptMain(void* self) {
  static_cast<WHTTP_SRV*>(self)->Accept();
  return 0;
}

void WHTTP_SRV::Accept() {
  while (!m_stopping) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const SOCKET s = accept(m_listener, reinterpret_cast<sockaddr*>(&peer), &length);
    if (s == INVALID_SOCKET) {
      if (!m_stopping) Sleep(kAcceptRetryMs);
      continue;
    }
    JoinFinished();
    TakeConnection(s, peer);
  }
}

void WHTTP_SRV::TakeConnection(SOCKET s, const sockaddr_in& peer) {
  char address[INET_ADDRSTRLEN] = {};
  HandleRegistry* registry = GetHandleRegistry();
  if (m_stopping || registry == nullptr || inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address) == nullptr ||
      SetNonBlocking(s, true) != 0) {
    closesocket(s);
    return;
  }
  auto* request = static_cast<HTTPSrvRequest*>(registry->CreateRequest(m_session, static_cast<std::int32_t>(s)));
  if (request == nullptr) {
    closesocket(s);
    return;
  }
  request->callbacks = &m_callbacks;
  std::strncpy(request->peer, address, HTTPSrvRequest::kPeerRoom - 1);
  request->peerPort = ntohs(peer.sin_port);

  auto* connection = new (std::nothrow) Connection;
  bool started = false;
  if (connection != nullptr) {
    connection->server = this;
    connection->request = request;
    connection->socket = s;
    ScopedLock hold(&m_connectionLock);
    started = ThreadCreate(&connection->thread, nullptr, &WHTTP_SRV::ConnectionMain, connection) == 0;
    if (started) m_connections.push_back(connection);
  }
  if (!started) {
    delete connection;
    LogRecord record(kLogError);
    record << "Could not open session with " << request->peer << ":" << static_cast<unsigned>(request->peerPort) << "\n";
    WriteLog(record);
    registry->RemoveRequest(request);
  }
}

void WHTTP_SRV::JoinFinished() {
  std::vector<Connection*> finished;
  {
    ScopedLock hold(&m_connectionLock);
    for (std::size_t i = 0; i < m_connections.size();) {
      // Only threads that have ended: a finished one may still wait for a reply's lock.
      if (m_connections[i]->done && ThreadProbe(m_connections[i]->thread.handle, nullptr, kThreadProbeAlive) != 0) {
        finished.push_back(m_connections[i]);
        m_connections[i] = m_connections.back();
        m_connections.pop_back();
      } else {
        ++i;
      }
    }
  }
  for (Connection* connection : finished) {
    ThreadJoin(connection->thread.handle, nullptr, nullptr);
    delete connection;
  }
}

DWORD WHTTP_SRV::ConnectionMain(void* argument) {
  auto* connection = static_cast<Connection*>(argument);
  if (!connection->server->Serve(connection)) {
    // The server is gone: the record is this thread's own now.
    delete connection;
    return 0;
  }
  connection->server->FinishConnection(connection);
  return 0;
}

void WHTTP_SRV::FinishConnection(Connection* connection) {
  {
    // From here on Stop leaves this socket alone: its number may soon be reused.
    ScopedLock connections(&m_connectionLock);
    connection->done = true;
  }
  // A reply in progress on another thread keeps the socket until it is sent.
  ScopedLock replies(&m_replyLock);
  if (HandleRegistry* registry = GetHandleRegistry()) registry->RemoveRequest(connection->request);
}
