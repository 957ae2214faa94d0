// Connectionless WSP: every method request is one datagram to the gateway,
// matched with its reply by a one-byte TID, and answered by the stack itself
// with a time-out result when no reply comes within a minute.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "stack/core/stack_objects.h"
#include "stack/wdp/udp_socket.h"

class CLSession : public IntSession {
 public:
  CLSession(const SessionKey& key, TimerProcessor* timers, Mutex* guard)
      : IntSession(key.handle, key.peer), m_timers(timers), m_guard(guard) {}

  // Takes the next TID (1 to 255, then 1 again) for the request.
  IntRequest* CreateRequest(std::int32_t id) override;
  IntRequest* MakeRequest(std::int32_t id) override;

 private:
  std::uint8_t m_lastTid = 0;
  TimerProcessor* m_timers;
  Mutex* m_guard;
};

class CLRequest : public IntRequest, public timer_handler {
 public:
  CLRequest(IntSession* session, std::int32_t id, TimerProcessor* timers, Mutex* guard)
      : IntRequest(session, id), timer_handler(timers), m_guard(guard) {}
  ~CLRequest() override { Cancel(); }

  void SetCallbacks(const CallbackBlock* block) { m_block = block; }
  const CallbackBlock* Callbacks() const { return m_block; }

 private:
  void OnTimer() override;

  const CallbackBlock* m_block = nullptr;
  Mutex* m_guard;
};

class CLWPS : public Stack {
 public:
  static constexpr std::uint16_t kPushPort = 2948;
  static constexpr std::uint32_t kDefaultRequestTimeoutMs = 60000;

  CLWPS(std::uint32_t client, WpsHandle* handle, bool push);
  ~CLWPS() override;
  // As for the connection-oriented stack: closing from one of this object's
  // own threads leaves the end to its listen thread.
  void operator delete(CLWPS* self, std::destroying_delete_t);

  int Bind(const char* ip, std::uint16_t port) override;
  IntSession* Connect(const char* ga, std::uint16_t gp, const char* sessionHeaders) override;
  int Disconnect(IntSession* session) override;
  unsigned Get(IntSession* session, const char* uri, const char* headers, hreq* request,
               bool holdsPassword) override;
  unsigned Post(IntSession* session, const char* uri, const void* data, std::uint32_t size, const char* contentType,
                const char* headers, hreq* request, bool holdsPassword) override;
  int Abort(hreq request) override;
  unsigned GetPrm(int layer, int prmId, std::uint32_t* value) override;
  unsigned SetPrm(int layer, int prmId, std::uint32_t value) override;
  int RegCallbackFunc(int id, WpsCallbackFunc function, WpsCallbackFunc* previous) override;

  // A reply goes to its request; everything else the peer sends is taken for
  // a push, and one that cannot be read as far as its headers (in push mode a
  // datagram of another type too) is told to the push callback as unreadable.
  void OnDatagram(const std::uint8_t* data, std::size_t length, const char* address, std::uint16_t port);
  // A reply that did not fit in the receive limit fails its request; a push
  // that did not is told as unreadable.
  void OnCutDatagram(const std::uint8_t* data, std::size_t length, const char* address, std::uint16_t port);
  // The reply to a request that carried what the user typed into a password
  // field shows its TID and the outline of its Reply PDU only.
  void OutlineAnswer(const std::uint8_t* data, std::uint8_t* shown, std::size_t length, const char* address,
                     std::uint16_t port);

 private:
  class Socket : public CUDPSocket {
   public:
    Socket(CLWPS* owner, Mutex* guard) : CUDPSocket(guard), m_owner(owner) {}
    void OnDatagram(const std::uint8_t* data, std::size_t length, const char* address, std::uint16_t port) override {
      m_owner->OnDatagram(data, length, address, port);
    }
    void OnCutDatagram(const std::uint8_t* data, std::size_t length, const char* address,
                       std::uint16_t port) override {
      m_owner->OnCutDatagram(data, length, address, port);
    }
    void OutlineAnswer(const std::uint8_t* data, std::uint8_t* shown, std::size_t length, const char* address,
                       std::uint16_t port) override {
      m_owner->OutlineAnswer(data, shown, length, address, port);
    }

   protected:
    void Dispose() override { m_owner->Dispose(); }

   private:
    CLWPS* m_owner;
  };

  unsigned MethodRequest(IntSession* session, bool post, const char* uri, const void* data, std::uint32_t size,
                         const char* contentType, const char* headers, hreq* request, bool holdsPassword);
  void OnReply(IntSession* session, const std::uint8_t* data, std::size_t length);
  void OnPush(IntSession* session, const std::uint8_t* data, std::size_t length);
  // Whether a datagram of that type answers a request (else it is taken for a push).
  bool IsReply(const std::uint8_t* data, std::size_t length) const;
  IntSession* OwnSession();
  // The session, when the datagram comes from its gateway; else null.
  IntSession* SessionFrom(const char* address, std::uint16_t port);
  // Finds the request of a reply and takes it out of the registry in one
  // step, claiming its one result; null when another end came first.
  hreq TakeRequest(IntSession* session, std::uint8_t tid, const CallbackBlock** block);
  void Dispose();

  // The lock under which requests (the owners of time-outs) are freed.
  Mutex m_guard{};
  Socket m_socket;
  std::uint8_t m_push;
  std::atomic<bool> m_closing{false};
  std::atomic<std::uint32_t> m_requestTimeoutMs{kDefaultRequestTimeoutMs};
};
