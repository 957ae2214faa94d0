/*
 * Drives one HTTP request over a non-blocking socket, from connect to decoded response. `m_phase`
 * decides what happens next: Progress finishes the connect and sends the request text piece by
 * piece, then ReadStep receives and passes the bytes to Absorb, which parses heads, follows the
 * framing and ends in Complete. One buffer, `m_data`, holds the request text first and the
 * response afterwards. Prepare and SetTarget must come before StartConnect, and a timer re-armed
 * along the way can fail the request at any point by removing it from the registry.
 */
#include "stack/whttp/http_request.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "stack/core/callbacks.h"
#include "stack/core/handle_registry.h"
#include "stack/whttp/chunked.h"
#include "stack/whttp/decompress.h"
#include "stack/whttp/whttp.h"

namespace {

// The most one ReadStep takes from the socket; it sizes a buffer on the stack, and longer
// responses take several steps.
constexpr std::uint32_t kReceiveStep = 15360;

// A steady clock, so setting the system time neither shortens nor extends a deadline.
std::uint64_t NowMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

HTTPRequestBasic::HTTPRequestBasic(IntSession* session, std::int32_t id, WHTTPBasic* owner)
    : IntRequest(session, id), timer_handler(owner->Timers()), m_owner(owner), m_callbacks(owner->Callbacks()) {}

// The owner is called here, so it must outlive its requests. The socket is handed to it instead of
// being closed on the spot.
HTTPRequestBasic::~HTTPRequestBasic() {
  Cancel();
  m_owner->ForgetPending(this);
  if (m_connection.socket != INVALID_SOCKET) m_owner->RetireSocket(m_connection.socket);
  ByteBuffer::Release(nullptr, m_data);
}

// On failure the data buffer stays with the request for the destructor to release. A socket that
// cannot be made non-blocking is closed here and its field reset, so the destructor does not hand
// it on.
bool HTTPRequestBasic::Prepare(const char* localAddress) {
  m_data = ByteBuffer::Create(1024);
  if (m_data == nullptr) return false;
  m_connection.socket = SocketOpenClient(localAddress);
  m_connection.localPort = m_connection.socket != INVALID_SOCKET ? SocketLocalPort(m_connection.socket) : 0;
  // Never blocking: no socket call may hold up the registry lock.
  if (m_connection.socket != INVALID_SOCKET && SetNonBlocking(m_connection.socket, true) != 0) {
    closesocket(m_connection.socket);
    m_connection.socket = INVALID_SOCKET;
  }
  return m_connection.socket != INVALID_SOCKET;
}

void HTTPRequestBasic::SetTarget(const char* host, std::uint16_t port, bool viaProxy, const char* proxyAddress,
                                 std::uint16_t proxyPort) {
  m_host = host;
  m_connection.viaProxy = viaProxy;
  if (viaProxy) {
    // The array starts zeroed and its last byte is never written, so the text stays terminated
    // even when the address is cut.
    std::strncpy(m_connection.remoteAddress, proxyAddress, sizeof m_connection.remoteAddress - 1);
    m_connection.remotePort = proxyPort;
  } else {
    // Without a proxy only the port is known here. The remote address must be filled in before
    // StartConnect, which answers WSAEINVAL for an empty one.
    m_connection.remotePort = port;
  }
  // The owner's settings are copied, so later changes there do not touch a request that has its
  // target.
  m_budget = m_owner->Budget();
  m_responseTimeout = m_owner->ResponseTimeout();
  m_chunkLimit = m_owner->ChunkLimit();
  m_limits = m_owner->Limits();
  m_startedAt = NowMs();
}

// Picks the shortest of the current time-out and the deadlines that apply, and notes which one it
// was for OnTimer. While receiving with a 60000 ms time-out, 590000 ms after the start and with
// `responseMs` at 600000, the 10000 ms left win and the kind becomes kResponse.
void HTTPRequestBasic::ArmTimeout() {
  Cancel();
  const bool receiving = m_phase == RequestPhase::kReceiving;
  std::uint64_t wait = !receiving && m_budget != 0 ? m_budget : m_responseTimeout;
  m_armedFor = TimeoutKind::kProgress;
  const std::uint64_t now = NowMs();
  const auto sooner = [&](std::uint64_t since, std::uint32_t span, TimeoutKind kind) {
    if (span == 0) return;
    const std::uint64_t passed = now - since;
    const std::uint64_t left = passed >= span ? 0 : span - passed;
    // On a tie the deadline wins over plain progress, so the client gets the more specific error.
    if (left <= wait) {
      wait = left;
      m_armedFor = kind;
    }
  };
  // Progress re-arms the time-out; the deadlines stand however the bytes trickle in.
  if (receiving && m_connection.response.headerLength == 0) sooner(m_sentAt, m_limits.headMs, TimeoutKind::kHead);
  sooner(m_startedAt, m_limits.responseMs, TimeoutKind::kResponse);
  Arm(static_cast<std::uint32_t>(wait));
}

void HTTPRequestBasic::OnTimer() {
  // Runs on the timer thread with the registry lock held; the request is still registered.
  HandleRegistry* registry = GetHandleRegistry();
  // Everything the report needs is copied now, because nothing of the request may be used once
  // RemoveRequest has taken it out.
  const CallbackBlock* callbacks = m_callbacks;
  const hreq handle = Handle();
  // A time-out while the budget runs means the server could not be reached.
  std::uint32_t status =
      m_phase != RequestPhase::kReceiving && m_budget != 0 ? kWspStatusUnavailable : kWspStatusTimeout;
  std::uint32_t error = kWpsErrorNone;
  if (m_armedFor == TimeoutKind::kHead) {
    status = kWspStatusTimeout;
    error = kWpsErrorHeadTimeout;
  } else if (m_armedFor == TimeoutKind::kResponse) {
    status = kWspStatusTimeout;
    error = kWpsErrorResponseTimeout;
  }
  if (registry == nullptr || !registry->RemoveRequest(this)) return;
  // Only the thread that removed the request raises its result.
  MutexUnlock(registry->Lock());
  // The callback runs without the registry lock, so the client can call back into the stack. The
  // lock is taken again afterwards because the timer thread entered with it held.
  RaiseFailure(callbacks, handle, status, error);
  MutexLock(registry->Lock());
}

int HTTPRequestBasic::StartConnect() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(m_connection.remotePort);
  if (inet_pton(AF_INET, m_connection.remoteAddress, &address.sin_addr) != 1) return WSAEINVAL;
  m_phase = RequestPhase::kConnecting;
  const int error = connect(m_connection.socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                        ? 0
                        : WSAGetLastError();
  // These codes mean the connect is under way or already done. Its outcome is read later by
  // Progress, from the socket's error state.
  if (error != 0 && error != WSAEWOULDBLOCK && error != WSAEINPROGRESS && error != WSAEALREADY &&
      error != WSAEISCONN) {
    return error;
  }
  // An unbound socket gets its port from the connect, even one in progress.
  m_connection.localPort = SocketLocalPort(m_connection.socket);
  return 0;
}

bool HTTPRequestBasic::WantsRead() const { return m_phase == RequestPhase::kReceiving; }

// A socket reports the end of a non-blocking connect by becoming writable, so connecting waits for
// the same signal as sending.
bool HTTPRequestBasic::WantsWrite() const {
  return m_phase == RequestPhase::kConnecting || m_phase == RequestPhase::kSending;
}

void HTTPRequestBasic::OnConnected() { m_phase = RequestPhase::kSending; }

void HTTPRequestBasic::EnterSending() { m_phase = RequestPhase::kSending; }

// A full socket buffer is no failure: it answers 0 with nothing sent, and Progress offers the same
// bytes again next time.
int HTTPRequestBasic::SendSome(const std::uint8_t* data, std::uint32_t length, std::uint32_t* sent) {
  int count = 0;
  const int rc = SendOnce(m_connection.socket, data, static_cast<int>(length), &count);
  *sent = rc == 0 ? static_cast<std::uint32_t>(count) : 0;
  return rc == WSAEWOULDBLOCK ? 0 : rc;
}

std::uint32_t HTTPRequestBasic::Progress(std::vector<HttpEventNote>* events) {
  if (m_phase == RequestPhase::kConnecting) {
    const int error = SocketError(m_connection.socket);
    if (error != 0) return error == WSAETIMEDOUT ? kWspStatusTimeout : kWspStatusUnavailable;
    OnConnected();
    // An override of OnConnected may choose another phase than sending; the request text then has
    // to wait.
    if (m_phase != RequestPhase::kSending) return 0;
  }
  if (m_phase != RequestPhase::kSending) return 0;
  // Progress runs once per piece, so the flag keeps this event to a single one, ahead of the first
  // byte.
  if (!m_announced) {
    m_announced = true;
    m_connection.response.Reset();
    events->push_back({Handle(), WpsHttpEvent{kWpsHttpAboutToSend, 0, 0, nullptr}});
  }
  std::uint32_t size = 0;
  const std::uint8_t* text = m_data->Data(&size);
  std::uint32_t chunk = size - m_sent;
  // With a limit of 2000, a text of 5000 bytes goes out as 2000, 2000 and 1000 if the socket takes
  // each piece whole, and the events carry the running totals 2000, 4000 and 5000.
  if (m_chunkLimit != 0 && chunk > m_chunkLimit) chunk = m_chunkLimit;
  std::uint32_t sent = 0;
  if (chunk > 0) {
    const int rc = SendSome(text + m_sent, chunk, &sent);
    if (rc != 0) return kWspStatusUnavailable;
  }
  if (sent > 0) {
    m_sent += sent;
    events->push_back({Handle(), WpsHttpEvent{kWpsHttpSent, m_sent, 0, nullptr}});
  }
  // The whole text is out, so the buffer is emptied for the response. Phase, send time and cleared
  // head state must be set before ArmTimeout, which reads them to choose the head deadline.
  if (m_sent >= size) {
    m_data->Clear();
    m_connection.response.Reset();
    m_phase = RequestPhase::kReceiving;
    m_sentAt = NowMs();
    m_headScanned = 0;
    m_headTotal = 0;
    ArmTimeout();
  }
  return 0;
}

// Success with 0 bytes means the peer closed the connection; 11 means nothing has arrived yet.
int HTTPRequestBasic::Receive(std::uint8_t* buffer, std::uint32_t room, std::int32_t* got) {
  const ssize_t n = recv(m_connection.socket, buffer, room, 0);
  if (n >= 0) {
    *got = static_cast<std::int32_t>(n);
    return 0;
  }
  const int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK ? 11 : error;
}

int HTTPRequestBasic::ReadStep() {
  std::uint8_t buffer[kReceiveStep];
  std::int32_t got = 0;
  const int rc = Receive(buffer, sizeof buffer, &got);
  if (rc != 0) return rc;
  // The close may be the proper end of the body or a cut; Complete decides from the framing.
  if (got == 0) return Complete(true);
  m_connection.bytesReceived += got;
  if (m_data->Append(buffer, static_cast<std::uint32_t>(got)) != static_cast<std::uint32_t>(got)) return 12;
  return Absorb(static_cast<std::uint32_t>(got));
}

// Expects the `count` new bytes to be in `m_data` already. The loop runs again only when an
// interim response is followed by more bytes.
int HTTPRequestBasic::Absorb(std::uint32_t count) {
  HttpResponseInfo& info = m_connection.response;
  // While the head is incomplete the new bytes are not counted here, since ParseHead sets
  // `bodyBytes` from what follows the head; adding them too would count them twice.
  bool fresh = info.headerLength == 0;
  if (!fresh) info.bodyBytes += count;
  for (;;) {
    if (fresh) {
      const int rc = ParseHead(m_head, *m_data, info, &m_headScanned);
      if (rc != 0) return rc;
      // Interim heads count too: a stream of them is no way around the bound.
      const std::int64_t heads = m_headTotal + (info.headerLength != 0 ? info.headerLength + 4 : m_data->Size());
      // This comes before the return for an incomplete head, so a head that never ends is stopped
      // as well. "HTTP/1.1 100 Continue" with its empty line counts as 21 + 4 = 25 bytes.
      if (m_limits.headBytes != 0 && heads > m_limits.headBytes) return kWpsErrorHeadTooLarge;
      if (info.headerLength == 0) return 11;
      m_headTotal = heads;
      if (info.status < 100 || info.status > 599) return kWpsErrorBadStatus;
      fresh = false;
    }
    // A body announced larger than the bound fails before it is read.
    const std::int64_t expected = std::max(info.bodyBytes, info.contentLength);
    // An unknown length is -1, so the larger value is then the count received so far.
    if (m_limits.bodyBytes != 0 && expected > m_limits.bodyBytes) return kWpsErrorBodyTooLarge;
    if ((info.flags & HttpResponseInfo::kChunked) != 0) {
      const int rc = DecodeChunks(&m_connection.decodePos, *m_data);
      if (rc < 0) return 71;
      return rc == 0 ? Complete(false) : 11;
    }
    // With no length given this never holds, and the body grows until ReadStep sees the close.
    if (info.contentLength >= 0 && info.bodyBytes >= info.contentLength) {
      if (info.status >= 100 && info.status < 200) {
        // An interim response: what follows is the real one.
        info.Reset();
        m_head.clear();
        m_connection.decodePos = 0;
        if (m_data->Size() == 0) return 11;
        fresh = true;
        continue;
      }
      return Complete(false);
    }
    return 11;
  }
}

int HTTPRequestBasic::Complete(bool closed) {
  HttpResponseInfo& info = m_connection.response;
  // A head that never ended, or a chunked body cut off by the close, is lost data.
  if (info.headerLength == 0) return WSAECONNABORTED;
  const bool chunksCut = closed && (info.flags & HttpResponseInfo::kChunked) != 0;
  // Too many bytes fail just like too few. A body without length or chunks passes, as the close is
  // its end.
  if (chunksCut || (info.contentLength >= 0 && info.contentLength != info.bodyBytes)) {
    m_data->Clear();
    m_head.clear();
    return WSAECONNABORTED;
  }
  // An empty body has nothing to decode, whatever coding its head names.
  if (info.coding != 0 && m_data->Size() > 0) {
    const int rc = DecodeBody(*m_data, info.coding, m_limits.decodedBytes);
    if (rc != 0) {
      // Coded bytes handed on as the content would show as an empty page.
      m_data->Clear();
      m_head.clear();
      return rc == kDecodedOverLimit ? kWpsErrorDecodedTooLarge : kWpsErrorUndecodable;
    }
    // Both lines describe the coded bytes, which the client no longer gets.
    RemoveHeaderLines(m_head, "content-encoding");
    RemoveHeaderLines(m_head, "content-length");
  }
  return 0;
}

// The new buffer is created first: if that fails, the answer is null and the request keeps its
// data. Otherwise the old buffer passes to the caller.
ByteBuffer* HTTPRequestBasic::TakeData() {
  ByteBuffer* fresh = ByteBuffer::Create(0);
  if (fresh == nullptr) return nullptr;
  ByteBuffer* taken = m_data;
  m_data = fresh;
  return taken;
}

std::uint32_t HTTPRequestBasic::StatusByte() const {
  return HttpToWspStatus(static_cast<std::uint32_t>(m_connection.response.status));
}

// `size` carries the room in and the byte count out. With 17 nothing is consumed, so the caller
// can repeat the call with a larger buffer.
unsigned HTTPRequestBasic::ReadBody(void* buffer, std::uint32_t* size) {
  const HttpResponseInfo& info = m_connection.response;
  if (info.coding != 0) return kWpsNotAvailable;
  if (m_phase != RequestPhase::kReceiving || info.headerLength == 0) {
    *size = 0;
    return 0;
  }
  const bool chunked = (info.flags & HttpResponseInfo::kChunked) != 0;
  // In a chunked body only the bytes before `decodePos` are decoded. With 450 held and `decodePos`
  // at 300, the client gets 300, and the other 150 move to the front, where decoding resumes at 0.
  const std::uint32_t available = chunked ? static_cast<std::uint32_t>(m_connection.decodePos) : m_data->Size();
  if (*size < available) {
    *size = available;
    return 17;
  }
  if (available > 0) {
    std::memcpy(buffer, m_data->Data(), available);
    m_data->Erase(available, 0);
  }
  m_connection.decodePos = 0;
  *size = available;
  return 0;
}
