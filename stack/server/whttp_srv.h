// The server mode of the stack: a small HTTP/1.1 server that hands each
// request to the client (callback 4) and sends the client's reply.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/net/winsock.h"
#include "stack/core/stack_objects.h"
#include "stack/sys/threads.h"

class ByteBuffer;
class WHTTP_SRV;

// What one connection can make the server hold.
constexpr std::uint32_t kSrvMaxHeadBytes = 16384;
constexpr std::uint32_t kSrvMaxBodyBytes = 4u << 20;
// A peer that sends nothing for this long loses its connection.
constexpr DWORD kSrvReceiveTimeoutMs = 60000;

class HTTPSrvSession : public IntSession {
 public:
  HTTPSrvSession(WpsHandle* handle, WHTTP_SRV* owner);
  // Stops the server's threads before the requests they use go.
  ~HTTPSrvSession() override;
  IntRequest* MakeRequest(std::int32_t id) override;

 private:
  WHTTP_SRV* m_owner;
};

// One accepted connection; the id is its socket, which the destructor closes.
class HTTPSrvRequest : public IntRequest {
 public:
  static constexpr std::size_t kPeerRoom = 22;

  HTTPSrvRequest(IntSession* session, std::int32_t id) : IntRequest(session, id) {}
  ~HTTPSrvRequest() override;

  SOCKET Socket() const { return static_cast<SOCKET>(Id()); }

  const CallbackBlock* callbacks = nullptr;
  char peer[kPeerRoom] = {};
  std::uint16_t peerPort = 0;
};

class WHTTP_SRV : public Stack {
 public:
  WHTTP_SRV(std::uint32_t client, WpsHandle* handle);
  ~WHTTP_SRV() override;

  int Bind(const char* ip, std::uint16_t port) override;
  IntSession* Connect(const char* ga, std::uint16_t gp, const char* sessionHeaders) override;
  int Disconnect(IntSession* session) override;
  unsigned Get(IntSession* session, const char* uri, const char* headers, hreq* request,
               bool holdsPassword) override;
  unsigned Post(IntSession* session, const char* uri, const void* data, std::uint32_t size, const char* contentType,
                const char* headers, hreq* request, bool holdsPassword) override;
  int Abort(hreq request) override;
  unsigned Reply(hreq request, const WpsReplyData* reply) override;
  int RegCallbackFunc(int id, WpsCallbackFunc function, WpsCallbackFunc* previous) override;

  // Ends the accept thread and every connection thread; a connection thread
  // that calls this (from its callback) is let go and touches nothing after.
  void Stop();
  void SessionClosed() { m_session = nullptr; }

 private:
  struct Connection {
    WHTTP_SRV* server = nullptr;
    HTTPSrvRequest* request = nullptr;
    SOCKET socket = INVALID_SOCKET;
    ThreadId thread;
    bool done = false;      // guarded by m_connectionLock
    bool orphaned = false;  // set on the connection's own thread only
  };

  static DWORD AcceptMain(void* self);
  static DWORD ConnectionMain(void* argument);
  void Accept();
  void TakeConnection(SOCKET s, const sockaddr_in& peer);
  // Answers false when the server was closed inside the callback.
  bool Serve(Connection* connection);
  void SendErrorPage(const HTTPSrvRequest* request, int status);
  void FinishConnection(Connection* connection);
  void JoinFinished();

  IntSession* m_session = nullptr;
  SOCKET m_listener = INVALID_SOCKET;
  ThreadId m_acceptThread;
  std::atomic<bool> m_stopping{false};
  Mutex m_replyLock{};
  ByteBuffer* m_replyBuffer = nullptr;
  Mutex m_connectionLock{};
  std::vector<Connection*> m_connections;
};
