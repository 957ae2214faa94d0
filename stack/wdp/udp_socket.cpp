#include "stack/wdp/udp_socket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "stack/core/cwps_except.h"
#include "stack/log/hidden_texts.h"
#include "stack/log/secret_headers.h"
#include "stack/log/stack_log.h"

namespace {

constexpr int kMaxReceiveErrors = 10;
constexpr std::uint32_t kMinBufferSize = 16;
constexpr int kReportedBuffer = 65536;

void Log(const LogRecord& record, bool rotateFirst = false) {
  if (StackLog* log = GetStackLog()) log->Write(record, rotateFirst);
}

// Credentials, cookies and what the user typed into password fields travel
// in datagrams: the dump masks them. The masked copy is made only when the
// log takes the record; `outline` masks further what it shows of an answer.
template <class Outline>
void DumpMasked(LogRecord& record, const std::uint8_t* data, std::size_t length, Outline outline) {
  if (!record.Active()) return;
  std::vector<std::uint8_t> masked = MaskWspSecrets(data, length);
  outline(masked.data());
  const std::vector<std::uint8_t> shown = DumpedWithHiddenTextsMasked(masked.data(), masked.size());
  record.SetHexDump(static_cast<int>(length)).Dump(shown.data(), shown.size());
}

void LogText(int level, const char* text) {
  LogRecord record(level, text);
  Log(record);
}

// The buffer size asked of the system for a configured size.
int SystemSize(std::int32_t configured) {
  if (configured > 0 && configured + 1024 < CUDPSocket::kSystemBufferCap) return configured + 1024;
  return CUDPSocket::kSystemBufferCap;
}

void RecordTimerThread(void* self) {
  *static_cast<std::atomic<DWORD>*>(self) = GetCurrentThreadId();
}

}  // namespace

CUDPSocket::CUDPSocket(Mutex* timerGuard) {
  if (m_timers.Init(timerGuard) != 0) {
    LogText(kLogError, "UNRECOVERABLE ERROR: Could not initialize the timer processor. The application will crash.\n");
  }
}

CUDPSocket::~CUDPSocket() {
  StopListen();
  m_timers.Destroy();
}

unsigned CUDPSocket::SetPrm(int prm, std::uint32_t value) {
  if (m_listen.handle != nullptr) return 16;
  if (value != 0 && value < kMinBufferSize) return 2;
  const std::int32_t size = value > static_cast<std::uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(value);
  switch (prm) {
    case 0:
      m_sendLimit = size;
      return 0;
    case 1:
      m_receiveLimit = size;
      return 0;
    default:
      return 1;
  }
}

unsigned CUDPSocket::GetPrm(int prm, std::uint32_t* value) const {
  switch (prm) {
    case 0:
      *value = static_cast<std::uint32_t>(m_sendLimit);
      return 0;
    case 1:
      *value = static_cast<std::uint32_t>(m_receiveLimit);
      return 0;
    case 2:
      *value = m_port;
      return 0;
    default:
      return 1;
  }
}

bool CUDPSocket::Bind(const char* address, std::uint16_t port) {
  if (m_socket != INVALID_SOCKET) return false;
  const int sendSize = SystemSize(m_sendLimit);
  const int receiveSize = SystemSize(m_receiveLimit);
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    LogRecord record(kLogWarning);
    record << "Could not open socket: " << WsaErrorFromErrno(errno) << " " << "\n";
    Log(record);
    return false;
  }
  bool defaults = false;
  if (setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize) != 0) {
    LogRecord record(kLogWarning);
    record << "Could not set wmem_max: " << WsaErrorFromErrno(errno) << " \n";
    Log(record);
    defaults = true;
  }
  if (setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveSize, sizeof receiveSize) != 0) {
    LogRecord record(kLogWarning);
    record << "Could not set rmem_max: " << WsaErrorFromErrno(errno) << " \n";
    Log(record);
    defaults = true;
  }
  if (defaults) LogText(kLogWarning, "Using default socket option(s)\n");

  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  // No address, or an empty one, is any local address (the browser binds with its empty setting).
  bool ok = address == nullptr || *address == '\0' || inet_pton(AF_INET, address, &local.sin_addr) == 1;
  if (ok) ok = bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (ok) ok = getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) == 0;
  if (!ok) {
    LogRecord record(kLogWarning);
    record << "Bind failed: " << WsaErrorFromErrno(errno) << " " << "\n";
    Log(record);
    closesocket(s);
    return false;
  }
  m_socket = s;
  m_sendLimit = kDatagramLimit;
  m_receiveLimit = kDatagramLimit;
  inet_ntop(AF_INET, &bound.sin_addr, m_address, sizeof m_address);
  m_port = ntohs(bound.sin_port);
  LogRecord record(kLogWarning);
  record << "Listen address: " << m_address << ":" << static_cast<int>(m_port) << "\n"
         << "    wmem_max: " << kReportedBuffer << " Bytes\n"
         << "    rmem_max: " << kReportedBuffer << " Bytes\n";
  Log(record, true);
  return true;
}

int CUDPSocket::StartListen() {
  m_stop = 0;
  m_timerThreadId = 0;
  if (m_timers.Start() != 0) {
    LogText(kLogError, "UNRECOVERABLE ERROR: Could not run the timer processor. Timers will be disabled.\n");
  } else {
    // The first entry tells which thread the processor runs on.
    TimerStamp stamp;
    m_timers.Add(0, &RecordTimerThread, &m_timerThreadId, &stamp);
    for (int i = 0; i < 1000 && m_timerThreadId == 0; ++i) Sleep(1);
    LogRecord record(kLogWarning);
    record << "Timer processor is run. Timer Thread-ID: " << static_cast<unsigned long>(m_timerThreadId.load()) << "\n";
    Log(record);
  }
  if (m_listen.handle != nullptr) return 0;
  return ThreadCreate(&m_listen, nullptr, &CUDPSocket::ListenMain, this) == 0 ? 1 : 0;
}

int CUDPSocket::StopListen() {
  if (m_listen.handle == nullptr) {
    // Without a listen thread the timer thread may still run (a failed start).
    m_timers.Stop();
    if (m_socket != INVALID_SOCKET && closesocket(m_socket) != 0) LogText(kLogError, "Unable to close socket\n");
    m_socket = INVALID_SOCKET;
    m_port = 0;
    return 1;
  }
  m_timers.Stop();
  {
    LogRecord record(kLogWarning);
    record << "Timer processor is terminated. Timer Thread-ID: " << static_cast<unsigned long>(m_timerThreadId.load())
           << "\n";
    Log(record);
  }
  m_timerThreadId = 0;
  m_stop = 1;
  if (ThreadIsCurrent(m_listen.id)) {
    LogText(kLogError,
            "*********************************************\n"
            "Attempt to destroy listen thread from itself.\n"
            "Further effects are undefined.\n"
            "*********************************************\n");
    // The thread cannot wait for its own end: it lets go of itself and ends
    // when it returns to its loop.
    ThreadDetach(m_listen.handle);
  } else {
    if (ThreadProbe(m_listen.handle, nullptr, 18) == 0 && m_socket != INVALID_SOCKET) {
      // Wakes the pending receive; the descriptor stays until the thread has ended.
      shutdown(m_socket, SHUT_RDWR);
    }
    Yield();
    ThreadJoin(m_listen.handle, nullptr, nullptr);
  }
  m_listen = ThreadId{};
  if (m_socket != INVALID_SOCKET && closesocket(m_socket) != 0) LogText(kLogError, "Unable to close socket\n");
  m_socket = INVALID_SOCKET;
  m_port = 0;
  return 1;
}

int CUDPSocket::Rebind(const char* address, std::uint16_t port) {
  if (!StopListen()) return 0;
  if (!Bind(address, port)) return 0;
  return StartListen();
}

void CUDPSocket::SendTo(const std::uint8_t* data, std::size_t length, const char* address, std::uint16_t port,
                        const std::uint8_t* shown) {
  {
    LogRecord record(kLogWarning);
    record << "Send to " << address << ":" << static_cast<int>(port) << "  " << static_cast<unsigned long>(length)
           << " bytes\n";
    DumpMasked(record, shown != nullptr ? shown : data, length, [](std::uint8_t*) {});
    Log(record);
  }
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  int error = 0;
  if (inet_pton(AF_INET, address, &peer.sin_addr) != 1) {
    error = WSAEFAULT;
  } else {
    std::size_t sent = 0;
    do {
      const ssize_t n = sendto(m_socket, data + sent, length - sent, 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
      if (n < 0) {
        error = WsaErrorFromErrno(errno);
        break;
      }
      sent += static_cast<std::size_t>(n);
    } while (sent < length);
  }
  if (error != 0) {
    LogRecord record(kLogWarning);
    record << "sendto(" << address << ":" << static_cast<int>(port) << ") failed with error " << error << " " << "\n";
    Log(record);
  }
}

bool CUDPSocket::OnOwnThread() const {
  return (m_listen.handle != nullptr && ThreadIsCurrent(m_listen.id)) ||
         (m_timerThreadId != 0 && ThreadIsCurrent(m_timerThreadId));
}

void CUDPSocket::RequestDisposal() {
  m_disposing = true;
  // From the timer thread: wake the listen thread, which does the rest.
  if (!ThreadIsCurrent(m_listen.id) && m_socket != INVALID_SOCKET) shutdown(m_socket, SHUT_RDWR);
}

DWORD CUDPSocket::ListenMain(void* self) {
  auto* socket = static_cast<CUDPSocket*>(self);
  const DWORD rc = socket->Listen();
  if (!socket->m_disposing) return rc;
  // Nobody will join this thread: let go of it, end the timer thread, then the object.
  socket->m_timers.Stop();
  socket->m_timerThreadId = 0;
  ThreadDetach(socket->m_listen.handle);
  socket->m_listen = ThreadId{};
  socket->Dispose();
  return rc;
}

void CUDPSocket::OnCutDatagram(const std::uint8_t*, std::size_t, const char*, std::uint16_t) {}

void CUDPSocket::OutlineAnswer(const std::uint8_t*, std::uint8_t*, std::size_t, const char*, std::uint16_t) {}

DWORD CUDPSocket::Listen() {
  const std::size_t room = static_cast<std::size_t>(m_receiveLimit > 0 ? m_receiveLimit : kDatagramLimit);
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(room));
  if (buffer == nullptr) return static_cast<DWORD>(-1);
  int errors = 0;
  DWORD rc = 0;
  while (m_stop == 0 && !m_disposing && errors < kMaxReceiveErrors) {
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    // MSG_TRUNC answers the whole length of a datagram that did not fit.
    const ssize_t n = recvfrom(m_socket, buffer, room, MSG_TRUNC, reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (m_stop != 0) {
      LogRecord record(kLogWarning);
      record << "Listen thread (ID: " << static_cast<unsigned long>(GetCurrentThreadId())
             << ") has been safely terminated.\n";
      Log(record);
      break;
    }
    if (m_disposing) break;
    if (n < 0) {
      if (errors++ == 0) {
        LogRecord record(kLogError);
        record << "recvfrom failed with error: " << WsaErrorFromErrno(errno) << " " << "\n";
        Log(record);
      }
      continue;
    }
    errors = 0;
    char address[16] = {};
    if (inet_ntop(AF_INET, &sender.sin_addr, address, sizeof address) == nullptr) continue;
    const std::uint16_t port = ntohs(sender.sin_port);
    const bool cut = static_cast<std::size_t>(n) > room;
    const std::size_t kept = cut ? room : static_cast<std::size_t>(n);
    {
      LogRecord record(kLogWarning);
      record << "Received " << static_cast<long>(n) << " bytes from " << address << ":" << static_cast<int>(port) << "\n";
      if (cut) record << "Cut to the receive limit of " << static_cast<unsigned long>(room) << " bytes\n";
      DumpMasked(record, buffer, kept,
                 [&](std::uint8_t* masked) { OutlineAnswer(buffer, masked, kept, address, port); });
      record << "\n";
      Log(record);
    }
    try {
      if (cut) {
        OnCutDatagram(buffer, kept, address, port);
      } else {
        OnDatagram(buffer, kept, address, port);
      }
    } catch (const CWpsExcept& failure) {
      failure.WriteToLog();
    }
  }
  if (errors >= kMaxReceiveErrors && m_stop == 0 && !m_disposing) {
    LogText(kLogError, "*STOP LISTEN*STOP LISTEN*STOP LISTEN*STOP LISTEN*\nTo many socket errors.\n");
    rc = static_cast<DWORD>(-1);
  }
  std::free(buffer);
  return rc;
}
