#include "stack/cowsp/cowps.h"

#include "stack/core/callbacks.h"
#include "stack/core/handle_registry.h"

namespace {

IntSession* MakeSession(const SessionKey& key) { return new (std::nothrow) IntSession(key.handle, key.peer); }

// Layer codes name the argument after the layer; the stack adds one for it.
unsigned Raise(unsigned code) { return code >= 1 && code <= 15 ? code + 1 : code; }

// The reasons a client may meet in a disconnection event are the layers' own.
static_assert(kWpsReasonNoResponse == int{kWtpNoResponse} && kWpsReasonProtocolError == int{kWspReasonProtocolError} &&
              kWpsReasonConnectError == int{kWspReasonConnectError});

bool IsCapabilityNumber(int prm) { return (prm >= 1 && prm <= 5) || prm == 9 || prm == 10; }
bool IsCapabilityList(int prm) { return prm >= 6 && prm <= 8; }

}  // namespace

COWPS::COWPS(std::uint32_t client, WpsHandle* handle) : Stack(client, handle), WSP(&m_wspVersion) {}

COWPS::~COWPS() {
  StopListen();
  if (!m_closing) {
    HandleRegistry* registry = GetHandleRegistry();
    if (IntSession* session = OwnSession()) registry->CloseSession(session);
  }
}

thread_local COWPS::ClientCall* COWPS::s_innermostCall = nullptr;

COWPS::ClientCall::ClientCall(COWPS* self) : m_self(self), m_outer(s_innermostCall) { s_innermostCall = this; }

COWPS::ClientCall::~ClientCall() {
  s_innermostCall = m_outer;
  if (!m_self->m_endAfterCall) return;
  for (const ClientCall* call = m_outer; call != nullptr; call = call->m_outer) {
    if (call->m_self == m_self) return;  // an outer call of the same object ends it
  }
  m_self->~COWPS();
  ::operator delete(m_self);
}

bool COWPS::InClientCall() const {
  for (const ClientCall* call = s_innermostCall; call != nullptr; call = call->m_outer) {
    if (call->m_self == this) return true;
  }
  return false;
}

void COWPS::operator delete(COWPS* self, std::destroying_delete_t) {
  if (self->OnOwnThread()) {
    self->CloseFromOwnThread();
    return;
  }
  if (self->InClientCall()) {
    self->Forget();
    self->m_endAfterCall = true;
    return;
  }
  self->~COWPS();
  ::operator delete(self);
}

void COWPS::Forget() {
  // The handle is freed when closing returns.
  if (IntSession* session = OwnSession()) GetHandleRegistry()->CloseSession(session);
  m_closing = true;
  for (auto& function : m_callbacks.functions) function = nullptr;
  m_handle = nullptr;
}

void COWPS::CloseFromOwnThread() {
  Forget();
  RequestDisposal();
}

void COWPS::Dispose() {
  this->~COWPS();
  ::operator delete(this);
}

IntSession* COWPS::OwnSession() {
  HandleRegistry* registry = GetHandleRegistry();
  if (m_closing || registry == nullptr || m_handle == nullptr) return nullptr;
  return registry->FindSession(m_handle, PeerAddress());
}

int COWPS::Bind(const char* ip, std::uint16_t) { return Rebind(ip, 0); }

IntSession* COWPS::Connect(const char* ga, std::uint16_t gp, const char* sessionHeaders) {
  const ClientCall call(this);
  HandleRegistry* registry = GetHandleRegistry();
  if (ga == nullptr || registry == nullptr) return nullptr;
  const PeerAddress peer(ga, gp);
  IntSession* session = registry->OpenSession(&MakeSession, SessionKey{m_handle, peer, this});
  if (session == nullptr) return nullptr;
  if (!SConnectReq(peer, sessionHeaders != nullptr ? sessionHeaders : "")) {
    // A session whose Connect never left would wait for ever.
    registry->CloseSession(session);
    return nullptr;
  }
  // The handle may have been closed from the trace hook meanwhile.
  return registry->IsSession(session) ? session : nullptr;
}

int COWPS::Disconnect(IntSession* session) {
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr) return 0;
  PeerAddress peer;
  {
    ScopedLock hold(registry->Lock());
    if (!registry->IsSession(session)) return 0;
    peer = session->Peer();
  }
  if (!registry->CloseSession(session)) return 0;
  SDisconnectReq(peer);
  return 1;
}

unsigned COWPS::StartMethod(IntSession* session, std::uint8_t method, const char* uri, const void* data,
                            std::uint32_t size, const char* contentType, const char* headers, hreq* request,
                            bool holdsPassword) {
  const ClientCall call(this);
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr) return kWpsNotRegistered;
  // The request exists before its invoke leaves: a result that comes back at
  // once waits for the registry lock and then finds it.
  ScopedLock hold(registry->Lock());
  if (!registry->IsSession(session)) return kWpsNotRegistered;
  const PeerAddress peer = session->Peer();
  std::uint16_t tid = 0;
  const unsigned code = SMethodInvokeReq(peer, method, uri, headers, contentType, data, size, &tid, holdsPassword);
  if (code != 0) return code;
  IntRequest* made = registry->CreateRequest(session, tid);
  if (made == nullptr) {
    SMethodAbortReq(peer, tid);
    return kWpsNoObject;
  }
  *request = made->Handle();
  return 0;
}

unsigned COWPS::Get(IntSession* session, const char* uri, const char* headers, hreq* request, bool holdsPassword) {
  return StartMethod(session, kWspGet, uri, nullptr, 0, nullptr, headers, request, holdsPassword);
}

unsigned COWPS::Post(IntSession* session, const char* uri, const void* data, std::uint32_t size,
                     const char* contentType, const char* headers, hreq* request, bool holdsPassword) {
  return StartMethod(session, kWspPost, uri, data, size, contentType, headers, request, holdsPassword);
}

int COWPS::Abort(hreq request) {
  const ClientCall call(this);
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr) return 0;
  PeerAddress peer;
  std::uint16_t tid = 0;
  {
    ScopedLock hold(registry->Lock());
    IntRequest* found = registry->RequestOf(request);
    if (found == nullptr) return 0;
    peer = found->Session()->Peer();
    tid = static_cast<std::uint16_t>(found->Id());
    registry->RemoveRequest(found);
  }
  SMethodAbortReq(peer, tid);
  return 1;
}

unsigned COWPS::GetPrm(int layer, int prmId, std::uint32_t* value) {
  switch (layer) {
    case kWpsLayerUdp:
      return Raise(CUDPSocket::GetPrm(prmId, value));
    case kWpsLayerWtp:
      return Raise(GetWtpPrm(prmId, value));
    case kWpsLayerWsp: {
      if (prmId == 0) return Stack::GetPrm(layer, prmId, value);
      if (!IsCapabilityNumber(prmId)) return 2;
      std::int32_t number = 0;
      const unsigned code = Raise(static_cast<unsigned>(Capabilities().GetNumber(prmId, &number)));
      if (code == 0) *value = static_cast<std::uint32_t>(number);
      return code;
    }
    default:
      return 1;
  }
}

unsigned COWPS::SetPrm(int layer, int prmId, std::uint32_t value) {
  switch (layer) {
    case kWpsLayerUdp:
      return Raise(CUDPSocket::SetPrm(prmId, value));
    case kWpsLayerWtp:
      return Raise(SetWtpPrm(prmId, value));
    case kWpsLayerWsp:
      if (prmId == 0) return Stack::SetPrm(layer, prmId, value);
      if (!IsCapabilityNumber(prmId)) return 2;
      if ((prmId == 9 || prmId == 10) && m_wspVersion < kWspEncoding14) return kWpsNotAvailable;
      return Raise(static_cast<unsigned>(Capabilities().SetNumber(prmId, static_cast<std::int32_t>(value))));
    default:
      return 1;
  }
}

unsigned COWPS::GetPrmPtr(int layer, int prmId, void* pointer, std::uint32_t* size) {
  if (layer != kWpsLayerWsp) return 1;
  if (!IsCapabilityList(prmId)) return 2;
  if (size == nullptr) return 4;
  return Raise(static_cast<unsigned>(Capabilities().GetList(prmId, pointer, size)));
}

unsigned COWPS::SetPrmPtr(int layer, int prmId, const void* pointer, std::uint32_t size) {
  if (layer != kWpsLayerWsp) return 1;
  if (!IsCapabilityList(prmId)) return 2;
  if (pointer == nullptr && size != 0) return 3;
  return Raise(static_cast<unsigned>(Capabilities().SetList(prmId, pointer, size)));
}

int COWPS::RegCallbackFunc(int id, WpsCallbackFunc function, WpsCallbackFunc* previous) {
  constexpr unsigned kAccepted = (1u << kWpsCbSessionEvent) | (1u << kWpsCbResult) | (1u << kWpsCbPush) |
                                 (1u << kWpsCbWtpPdu);
  return StoreCallback(kAccepted, id, function, previous);
}

void COWPS::RaiseSessionEvent(std::int32_t event, const char* text, std::int32_t value) {
  IntSession* session = OwnSession();
  if (session == nullptr) return;
  const WpsCallbackFunc function = m_callbacks.functions[kWpsCbSessionEvent].load();
  if (function == nullptr) return;
  WpsSessionEvent record{event, text, value};
  function(kWpsCbSessionEvent, session, m_callbacks.client, &record);
}

void COWPS::WtpPduNotification(const PeerAddress&, std::uint16_t tid, std::uint8_t psn, std::int32_t length,
                               std::int32_t flags) {
  IntSession* session = OwnSession();
  const WpsCallbackFunc function = m_callbacks.functions[kWpsCbWtpPdu].load();
  if (session == nullptr || function == nullptr) return;
  void* object = session;
  {
    HandleRegistry* registry = GetHandleRegistry();
    ScopedLock hold(registry->Lock());
    if (IntRequest* request = registry->FindRequest(session, tid)) object = request->Handle();
  }
  WpsWtpPduEvent record{psn, length, flags};
  function(kWpsCbWtpPdu, object, m_callbacks.client, &record);
}

hreq COWPS::TakeRequest(std::uint16_t tid) {
  IntSession* session = OwnSession();
  HandleRegistry* registry = GetHandleRegistry();
  if (session == nullptr || registry == nullptr) return nullptr;
  ScopedLock hold(registry->Lock());
  IntRequest* request = registry->FindRequest(session, tid);
  if (request == nullptr) return nullptr;
  const hreq handle = request->Handle();
  registry->RemoveRequest(request);
  return handle;
}

void COWPS::SDisconnectInd(const PeerAddress&, std::uint8_t reason) {
  RaiseSessionEvent(reason == kWspReasonUserRequest ? kWpsSessionDisconnectedByUser : kWpsSessionDisconnected, "",
                    reason);
}

void COWPS::SRedirectInd(const PeerAddress&, const WspRedirect& redirect) {
  RaiseSessionEvent(kWpsSessionRedirected, redirect.address.c_str(), redirect.port);
}

void COWPS::SConnectCnf(const PeerAddress&) { RaiseSessionEvent(kWpsSessionConnected, "", 0); }

void COWPS::SMethodResultInd(const PeerAddress& peer, std::uint16_t tid, std::uint8_t status,
                             const WspHeaderText& headers, const std::vector<std::uint8_t>& data) {
  const hreq request = TakeRequest(tid);
  if (request == nullptr) return;
  SMethodResultRes(peer, tid);
  RaiseResult(&m_callbacks, request, data.data(), static_cast<std::uint32_t>(data.size()), headers.contentType.c_str(),
              headers.headers.c_str(), status);
}

void COWPS::SMethodAbortInd(const PeerAddress&, std::uint16_t tid, std::uint8_t reason) {
  const hreq request = TakeRequest(tid);
  if (request == nullptr) return;
  // A gateway that gave up answering, or whose answer broke the protocol, is
  // named as such, not only by a status byte a server's own answer would
  // also carry.
  RaiseFailure(&m_callbacks, request, reason == kWtpNoResponse ? kWspStatusTimeout : reason, WpsReasonError(reason));
}

void COWPS::SPushInd(bool confirmed, const PeerAddress& peer, std::uint16_t tid, const WspHeaderText& headers,
                     const std::vector<std::uint8_t>& data) {
  IntSession* session = OwnSession();
  if (session == nullptr) return;
  const bool answered = RaisePush(&m_callbacks, session, data.data(), static_cast<std::uint32_t>(data.size()),
                                  headers.contentType.c_str(), headers.headers.c_str(), 0);
  if (confirmed && answered) SConfirmedPushRes(peer, tid);
}

void COWPS::SPushAbortInd(const PeerAddress&, std::uint16_t, std::uint8_t reason) {
  IntSession* session = OwnSession();
  if (session == nullptr) return;
  static const std::uint8_t kAbort[] = {'a', 'b', 'o', 'r', 't'};
  RaisePush(&m_callbacks, session, kAbort, 0, "text/plain", "", reason);
}

void COWPS::SDisconnectIndRefusedResume(const PeerAddress&, const std::string&, const std::vector<std::uint8_t>&) {}
void COWPS::SReplyToConnect(const PeerAddress&, std::uint8_t, const std::string&, const std::vector<std::uint8_t>&) {
  // The gateway refused the session: the client hears that it has ended, or
  // it would wait for ever for a session that never comes.
  RaiseSessionEvent(kWpsSessionDisconnected, "", kWspReasonConnectError);
}
void COWPS::SSuspendInd(const PeerAddress&, std::uint8_t reason) {
  // A suspended session refuses every request until it is resumed, and no
  // client here resumes: the client hears that the session has ended, and
  // connects again instead of being refused for ever.
  RaiseSessionEvent(kWpsSessionDisconnected, "", reason);
}
void COWPS::SResumeCnf(const PeerAddress&, const std::string&, const std::vector<std::uint8_t>&) {}
void COWPS::SMethodInvokeCnf(const PeerAddress&, std::uint16_t) {}
