// One UDP socket of a gateway stack object with the thread that receives on
// it (the listen thread) and the timer processor whose thread runs the stack
// object's time-outs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/net/winsock.h"
#include "stack/sys/threads.h"
#include "stack/sys/timer.h"

class CUDPSocket {
 public:
  // The largest datagram the layers above may send or receive once bound.
  static constexpr std::int32_t kDatagramLimit = 65536 - 1024;
  // What the socket asks of the system at most for each buffer.
  static constexpr std::int32_t kSystemBufferCap = 0x80000;

  // `timerGuard`: the lock under which the owners of timer entries are freed
  // (see TimerProcessor::Init); null when they outlive the timer thread.
  explicit CUDPSocket(Mutex* timerGuard = nullptr);
  virtual ~CUDPSocket();
  CUDPSocket(const CUDPSocket&) = delete;
  CUDPSocket& operator=(const CUDPSocket&) = delete;

  // Called on the listen thread for every datagram received.
  virtual void OnDatagram(const std::uint8_t* data, std::size_t length, const char* address,
                          std::uint16_t port) = 0;
  // Called instead for a datagram larger than the receive limit: only its
  // first `length` bytes came, and it is never taken for a whole one. By
  // default it is dropped (the log shows it).
  virtual void OnCutDatagram(const std::uint8_t* data, std::size_t length, const char* address,
                             std::uint16_t port);
  // Called on the listen thread with a datagram received and the copy of it
  // that the log is to dump (`length` bytes each): when it answers a request
  // that carried what the user typed into a password field, the copy is to
  // show the answer's outline only (stack/log/typed_password.h). By default
  // it shows every byte.
  virtual void OutlineAnswer(const std::uint8_t* data, std::uint8_t* shown, std::size_t length, const char* address,
                             std::uint16_t port);

  // 0; 1 for an unknown prm; 2 for a size below 16 other than 0; 16 while listening.
  unsigned SetPrm(int prm, std::uint32_t value);
  // 0 the send limit, 1 the receive limit, 2 the bound port; 1 for another prm.
  unsigned GetPrm(int prm, std::uint32_t* value) const;

  bool Bind(const char* address, std::uint16_t port);
  int StartListen();
  // Whether the socket ended up closed.
  int StopListen();
  int Rebind(const char* address, std::uint16_t port);
  // `shown` (or null): `length` bytes the log dumps in place of `data`, what
  // the user typed masked in them.
  void SendTo(const std::uint8_t* data, std::size_t length, const char* address, std::uint16_t port,
              const std::uint8_t* shown = nullptr);

  TimerProcessor* Timers() { return &m_timers; }
  bool IsOpen() const { return m_socket != INVALID_SOCKET; }
  // The largest datagram the layers above may send or take; 0 while closed.
  virtual std::int32_t SendLimit() const { return IsOpen() ? m_sendLimit : 0; }
  virtual std::int32_t ReceiveLimit() const { return IsOpen() ? m_receiveLimit : 0; }
  std::uint16_t BoundPort() const { return m_port; }

  // Whether the calling thread is this socket's listen or timer thread, on
  // which the socket cannot wait for its own threads to end.
  bool OnOwnThread() const;
  // Ends the object from its own thread: the listen thread leaves its loop
  // once the datagram in hand is done, stops the timer thread and calls
  // Dispose(). Called on the listen or the timer thread.
  void RequestDisposal();

 protected:
  // Frees the object that owns this socket; runs on the listen thread after
  // the thread has let go of itself, and must not return into the object.
  virtual void Dispose() = 0;

 private:
  static DWORD ListenMain(void* self);
  DWORD Listen();

  TimerProcessor m_timers;
  SOCKET m_socket = INVALID_SOCKET;
  std::int32_t m_sendLimit = 0;
  std::int32_t m_receiveLimit = 0;
  ThreadId m_listen;
  std::atomic<DWORD> m_timerThreadId{0};
  char m_address[16] = {};
  std::uint16_t m_port = 0;
  std::atomic<std::uint8_t> m_stop{0};
  std::atomic<bool> m_disposing{false};
};
