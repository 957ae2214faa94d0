// One HTTP request of the W-HTTP transport: its own TCP connection, the
// request text to send, and the response as it arrives. Every method runs
// with the registry lock held, on the stack's worker thread unless noted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <string>
#include <utility>

#include "stack/core/stack_objects.h"
#include "stack/sys/byte_buffer.h"
#include "stack/sys/sockets.h"
#include "stack/sys/timer.h"
#include "stack/whttp/http_head.h"

class WHTTPBasic;
class HTTPRequestBasic;

enum class RequestPhase {
  kPending,     // waiting for the worker to connect it
  kConnecting,  // TCP connect under way
  kTunnel,      // CONNECT through the proxy (TLS only)
  kHandshake,   // TLS handshake
  kCertCheck,   // the client is asked about certificates (the server's, or presenting its own)
  kSending,
  kReceiving,
};

// The bounds of one response, so that no server can take unbounded memory
// or time; 0 switches a bound off.
struct HttpLimits {
  std::uint32_t headBytes = 64 * 1024;         // all heads of the response, interim ones included
  std::uint32_t bodyBytes = 20 << 20;     // the body as received
  std::uint32_t decodedBytes = 20 << 20;  // the body once its content coding is undone
  std::uint32_t headMs = 60000;                // from the request's last byte sent to the end of the head
  std::uint32_t responseMs = 600000;           // from the start of the request to the end of the response
};

// The transport state of one request.
struct HttpConnection {
  SOCKET socket = INVALID_SOCKET;
  std::uint16_t localPort = 0;
  char remoteAddress[16] = {};
  std::uint16_t remotePort = 0;
  bool viaProxy = false;
  HttpResponseInfo response;
  std::int64_t bytesReceived = 0;
  std::int64_t decodePos = 0;
};

// What the worker raises for a request once the registry lock is released.
struct HttpEventNote {
  hreq request;
  WpsHttpEvent event;
};

// What a TLS handshake asks of the client: the server's certificates once
// it has finished, or whether to present the client's own certificate when
// the server asks for one. They are put to the client without the registry
// lock held, so the client may end the request, its session or the handle
// meanwhile.
class CertificateQuestions {
 public:
  virtual ~CertificateQuestions() = default;
  // Answers whether the request goes on (for the server's chain: whether the
  // client, or with no client function the TLS library, accepts it).
  virtual bool Ask(const CallbackBlock* callbacks, hreq request) = 0;
  // The request, still registered, goes on with the answers.
  virtual void Resume(HTTPRequestBasic& request) = 0;
};

class HTTPRequestBasic : public IntRequest, public timer_handler {
 public:
  HTTPRequestBasic(IntSession* session, std::int32_t id, WHTTPBasic* owner);
  ~HTTPRequestBasic() override;

  // Set up by the stack when the request starts.
  bool Prepare(const char* localAddress);
  void SetTarget(const char* host, std::uint16_t port, bool viaProxy, const char* proxyAddress,
                 std::uint16_t proxyPort);

  // The CONNECT request that opens a tunnel through the proxy.
  void SetTunnelText(std::string text) { m_tunnelText = std::move(text); }

  // Starts the non-blocking connect to the resolved remote address.
  int StartConnect();
  // The socket can make progress (writable, or readable during a handshake).
  // 0 to go on; otherwise the WSP status byte of the failure.
  virtual std::uint32_t Progress(std::vector<HttpEventNote>* events);
  // One receive step: 11 more expected, 0 complete, another code a failure
  // (a WpsError code for the failures that have a name).
  virtual int ReadStep();
  virtual bool WantsRead() const;
  virtual bool WantsWrite() const;
  // The body so far, for wps_read: 16 with a content coding, 17 when `size` is too small.
  unsigned ReadBody(void* buffer, std::uint32_t* size);

  // In the certificate phase: the questions to put to the client, once.
  virtual std::unique_ptr<CertificateQuestions> TakeQuestions() { return nullptr; }
  void CertificatesAccepted() { EnterSending(); }

  RequestPhase Phase() const { return m_phase; }
  SOCKET Socket() const { return m_connection.socket; }
  const HttpConnection& Connection() const { return m_connection; }
  HttpConnection& Connection() { return m_connection; }
  const std::string& Host() const { return m_host; }
  const std::string& Head() const { return m_head; }
  ByteBuffer* Data() const { return m_data; }
  // Hands the body buffer over; the request keeps an empty one.
  ByteBuffer* TakeData();
  std::uint32_t StatusByte() const;
  // Arms the time-out: the response time-out (the budget before the request
  // is sent), or the head or response deadline when that comes sooner.
  void ArmTimeout();

 protected:
  enum class TimeoutKind { kProgress, kHead, kResponse };

  void OnTimer() override;
  // The connection is made: what comes next (TLS adds the tunnel and handshake).
  virtual void OnConnected();
  virtual int SendSome(const std::uint8_t* data, std::uint32_t length, std::uint32_t* sent);
  virtual int Receive(std::uint8_t* buffer, std::uint32_t room, std::int32_t* got);
  // Parses received bytes already in the data buffer; the common part of ReadStep.
  int Absorb(std::uint32_t count);
  int Complete(bool closed);
  void EnterSending();

  WHTTPBasic* m_owner;
  CallbackBlock* m_callbacks;
  std::string m_head;
  ByteBuffer* m_data = nullptr;
  std::uint32_t m_budget = 0;
  std::uint32_t m_responseTimeout = 60000;
  std::uint32_t m_chunkLimit = 0;
  HttpLimits m_limits;
  std::uint64_t m_startedAt = 0;  // milliseconds of a steady clock
  std::uint64_t m_sentAt = 0;
  TimeoutKind m_armedFor = TimeoutKind::kProgress;
  std::uint32_t m_headScanned = 0;  // bytes of the head searched for its end already
  std::int64_t m_headTotal = 0;     // bytes of the heads that ended (interim ones)
  std::string m_host;
  HttpConnection m_connection;
  RequestPhase m_phase = RequestPhase::kPending;
  std::uint32_t m_sent = 0;
  bool m_announced = false;
  std::string m_tunnelText;
};

class HTTPRequest : public HTTPRequestBasic {
 public:
  using HTTPRequestBasic::HTTPRequestBasic;
};
