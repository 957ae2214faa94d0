// The objects behind the wps_ handles: the stack object of a handle, its
// session towards one peer and the requests on that session.
#pragma once

#include <atomic>
#include <cstdint>

#include "stack/core/ptr_set.h"
#include "stack/wps.h"

class Stack;

// A peer: host text (at most 63 characters, longer text is cut) and port.
struct PeerAddress {
  static constexpr std::size_t kHostRoom = 64;
  char host[kHostRoom] = {};
  std::uint16_t port = 0;

  PeerAddress() = default;
  PeerAddress(const char* hostText, std::uint16_t portNumber);
  bool operator==(const PeerAddress& other) const;
};

// The client value and the callback functions of a stack; requests and
// sessions raise callbacks through it.
struct CallbackBlock {
  std::uint32_t client = 0;
  std::atomic<WpsCallbackFunc> functions[kWpsCallbackCount] = {};
};

struct WpsHandle {
  std::int32_t push = 0;
  Stack* stack = nullptr;
};

class IntRequest;

class IntSession {
 public:
  IntSession(WpsHandle* handle, const PeerAddress& peer);
  // Finishes every request still in the session.
  virtual ~IntSession();
  IntSession(const IntSession&) = delete;
  IntSession& operator=(const IntSession&) = delete;

  // Null when a request with this id is already in the session.
  virtual IntRequest* CreateRequest(std::int32_t id);
  virtual IntRequest* MakeRequest(std::int32_t id);

  IntRequest* FindRequest(std::int32_t id) const;
  int RemoveRequest(std::int32_t id);

  WpsHandle* Handle() const { return m_handle; }
  const PeerAddress& Peer() const { return m_peer; }
  const PtrSet<IntRequest>& Requests() const { return m_requests; }

 private:
  PtrSet<IntRequest> m_requests;
  WpsHandle* m_handle;
  PeerAddress m_peer;
};

class IntRequest {
 public:
  IntRequest(IntSession* session, std::int32_t id);
  virtual ~IntRequest() = default;
  IntRequest(const IntRequest&) = delete;
  IntRequest& operator=(const IntRequest&) = delete;

  IntSession* Session() const { return m_session; }
  std::int32_t Id() const { return m_id; }
  // What the client knows the request by: a serial number of the process,
  // never given to another request.
  hreq Handle() const { return m_handle; }
  // The request carries what the user typed into a password field
  // (kWpsRequestHoldsPassword): the log shows its answer's outline only.
  void SetHoldsPassword(bool holds) { m_holdsPassword = holds; }
  bool HoldsPassword() const { return m_holdsPassword; }

 private:
  IntSession* m_session;
  std::int32_t m_id;
  hreq m_handle;
  bool m_holdsPassword = false;
};

// What a transport's session is made from.
struct SessionKey {
  WpsHandle* handle = nullptr;
  PeerAddress peer;
  void* transport = nullptr;
};
using SessionMaker = IntSession* (*)(const SessionKey& key);

// Codes of Get and Post that name an argument by its position, counted from
// the session as the operations take them (a wps_ function adds one for the
// request handle it takes first).
enum StackArgumentCode : unsigned {
  kStackArgSession = 1,
  kStackArgGetHeaders = 3,
  kStackArgPostSize = 4,
  kStackArgPostContentType = 5,
  kStackArgPostHeaders = 6,
};

// Base of every stack object. Argument codes count from 1 without the handle.
class Stack {
 public:
  Stack(std::uint32_t client, WpsHandle* handle);
  virtual ~Stack() = default;
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;

  virtual int Bind(const char* ip, std::uint16_t port) = 0;
  virtual IntSession* Connect(const char* ga, std::uint16_t gp, const char* sessionHeaders) = 0;
  virtual int Disconnect(IntSession* session) = 0;
  // The new request's handle goes through `request` before any callback about it can come.
  // `holdsPassword`: the request carries what the user typed into a password
  // field; its traces show its address from its path on and its body masked.
  virtual unsigned Get(IntSession* session, const char* uri, const char* headers, hreq* request,
                       bool holdsPassword) = 0;
  virtual unsigned Post(IntSession* session, const char* uri, const void* data, std::uint32_t size,
                        const char* contentType, const char* headers, hreq* request, bool holdsPassword) = 0;
  // Non-zero when the request was still registered: no result is raised for it after this.
  virtual int Abort(hreq request) = 0;
  virtual unsigned Reply(hreq request, const WpsReplyData* reply);
  virtual unsigned GetPrm(int layer, int prmId, std::uint32_t* value);
  virtual unsigned SetPrm(int layer, int prmId, std::uint32_t value);
  virtual unsigned GetPrmPtr(int layer, int prmId, void* pointer, std::uint32_t* size);
  virtual unsigned SetPrmPtr(int layer, int prmId, const void* pointer, std::uint32_t size);
  virtual unsigned GetRequestPrm(hreq request, int prmId, std::uint32_t* value);
  virtual unsigned ReadRequestData(hreq request, void* buffer, std::uint32_t* size);
  // Non-zero when the stack kind accepts the identifier.
  virtual int RegCallbackFunc(int id, WpsCallbackFunc function, WpsCallbackFunc* previous);

  CallbackBlock* Callbacks() { return &m_callbacks; }
  std::uint8_t WspVersion() const { return m_wspVersion; }

 protected:
  // Stores the function when the identifier is one of `accepted` (a bit per id).
  int StoreCallback(unsigned accepted, int id, WpsCallbackFunc function, WpsCallbackFunc* previous);

  std::uint8_t m_wspVersion = 0x13;
  CallbackBlock m_callbacks;
  WpsHandle* m_handle;
};
