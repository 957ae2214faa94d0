#include "stack/clwsp/clwps.h"

#include <vector>

#include "stack/core/callbacks.h"
#include "stack/core/handle_registry.h"
#include "stack/log/typed_password.h"
#include "stack/wsp/header_encoder.h"
#include "stack/wsp/octets.h"
#include "stack/wsp/session_pdus.h"

namespace {

// Stands in for request headers that encode to nothing.
constexpr std::uint8_t kDefaultHeaders[] = {
    0x81, 0xEA, 0x81, 0x84, 0x81, 0x03, 0x02, 0x03, 0xE8, 0x80, 0x94, 0x80, 0x95, 0x80, 0xA1, 0x80, 0x9D, 0xA9,
    'N',  'o',  'k',  'i',  'a',  '-',  'W',  'A',  'P',  '-',  'T',  'o',  'o',  'l',  'k',  'i',  't',  '/',
    '1',  '.',  '2',  0x00};
static_assert(sizeof kDefaultHeaders == 40);

// A socket parameter code as the stack answers it.
unsigned Raise(unsigned code) { return code >= 1 && code <= 15 ? code + 1 : code; }

struct SessionMaking {
  TimerProcessor* timers;
  Mutex* guard;
};

}  // namespace

IntRequest* CLSession::CreateRequest(std::int32_t id) {
  if (FindRequest(id) != nullptr) return nullptr;
  const std::uint8_t tid = static_cast<std::uint8_t>(m_lastTid == 255 ? 1 : m_lastTid + 1);
  IntRequest* request = IntSession::CreateRequest(tid);
  if (request != nullptr) m_lastTid = tid;
  return request;
}

IntRequest* CLSession::MakeRequest(std::int32_t id) { return new (std::nothrow) CLRequest(this, id, m_timers, m_guard); }

void CLRequest::OnTimer() {
  // Runs with the request guard held. Taking the request out of the registry
  // claims its one result: a reply or an abort that comes later finds nothing.
  // Taking it out also deletes it: what comes after uses copies only.
  HandleRegistry* registry = GetHandleRegistry();
  const CallbackBlock* block = m_block;
  const hreq handle = Handle();
  Mutex* guard = m_guard;
  if (registry == nullptr || !registry->RemoveRequest(this)) return;
  MutexUnlock(guard);
  RaiseFailure(block, handle, kWspStatusTimeout, kWpsErrorGatewayTimeout);
  MutexLock(guard);
}

CLWPS::CLWPS(std::uint32_t client, WpsHandle* handle, bool push)
    : Stack(client, handle), m_socket(this, &m_guard), m_push(push ? 1 : 0) {
  MutexInit(&m_guard);
}

CLWPS::~CLWPS() {
  m_socket.StopListen();
  if (!m_closing) {
    ScopedLock hold(&m_guard);
    if (IntSession* session = OwnSession()) GetHandleRegistry()->CloseSession(session);
  }
}

void CLWPS::operator delete(CLWPS* self, std::destroying_delete_t) {
  if (self->m_socket.OnOwnThread()) {
    {
      ScopedLock hold(&self->m_guard);
      if (IntSession* session = self->OwnSession()) GetHandleRegistry()->CloseSession(session);
    }
    self->m_closing = true;
    for (auto& function : self->m_callbacks.functions) function = nullptr;
    self->m_handle = nullptr;
    self->m_socket.RequestDisposal();
    return;
  }
  self->~CLWPS();
  ::operator delete(self);
}

void CLWPS::Dispose() {
  this->~CLWPS();
  ::operator delete(this);
}

IntSession* CLWPS::OwnSession() {
  HandleRegistry* registry = GetHandleRegistry();
  if (m_closing || registry == nullptr || m_handle == nullptr) return nullptr;
  return registry->FindSession(m_handle, PeerAddress());
}

int CLWPS::Bind(const char* ip, std::uint16_t) { return m_socket.Rebind(ip, m_push ? kPushPort : 0); }

IntSession* CLWPS::Connect(const char* ga, std::uint16_t gp, const char*) {
  HandleRegistry* registry = GetHandleRegistry();
  if (ga == nullptr || registry == nullptr) return nullptr;
  SessionMaking making{m_socket.Timers(), &m_guard};
  const SessionKey key{m_handle, PeerAddress(ga, gp), &making};
  return registry->OpenSession(
      [](const SessionKey& k) -> IntSession* {
        const auto* with = static_cast<const SessionMaking*>(k.transport);
        return new (std::nothrow) CLSession(k, with->timers, with->guard);
      },
      key);
}

int CLWPS::Disconnect(IntSession* session) {
  HandleRegistry* registry = GetHandleRegistry();
  ScopedLock hold(&m_guard);
  return registry != nullptr && registry->CloseSession(session) ? 1 : 0;
}

int CLWPS::Abort(hreq request) {
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr) return 0;
  ScopedLock guard(&m_guard);
  ScopedLock hold(registry->Lock());
  return registry->RemoveRequest(registry->RequestOf(request)) ? 1 : 0;
}

unsigned CLWPS::Get(IntSession* session, const char* uri, const char* headers, hreq* request, bool holdsPassword) {
  return MethodRequest(session, false, uri, nullptr, 0, nullptr, headers, request, holdsPassword);
}

unsigned CLWPS::Post(IntSession* session, const char* uri, const void* data, std::uint32_t size,
                     const char* contentType, const char* headers, hreq* request, bool holdsPassword) {
  return MethodRequest(session, true, uri, data, size, contentType, headers, request, holdsPassword);
}

unsigned CLWPS::MethodRequest(IntSession* session, bool post, const char* uri, const void* data, std::uint32_t size,
                              const char* contentType, const char* headers, hreq* request, bool holdsPassword) {
  const std::size_t limit = static_cast<std::size_t>(m_socket.SendLimit());
  if (m_push || !m_socket.IsOpen() || limit == 0) return kWpsNotAvailable;
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr || !registry->IsSession(session)) return kWpsNotRegistered;
  ScopedLock hold(registry->Lock());
  IntRequest* made = registry->CreateRequest(session, 0);
  if (made == nullptr) return kWpsNoObject;
  auto* clRequest = static_cast<CLRequest*>(made);
  clRequest->SetCallbacks(&m_callbacks);
  clRequest->SetHoldsPassword(holdsPassword);
  unsigned code = kWpsOk;
  std::vector<std::uint8_t> encoded;
  if (post && EncodeWspHeaderBytes(contentType, m_wspVersion, WspHeaderForm::kContentType, &encoded) != 0) {
    code = kStackArgPostContentType;
  }
  const char* text = headers != nullptr ? headers : "";
  if (code == kWpsOk && EncodeWspHeaderBytes(text, m_wspVersion, WspHeaderForm::kHeadersOrText, &encoded) != 0) {
    code = post ? kStackArgPostHeaders : kStackArgGetHeaders;
  }
  ByteSpan headerBytes(encoded.data(), encoded.size());
  if (!post && headerBytes.empty()) headerBytes = kDefaultHeaders;
  // The datagram, and for a request that carries a typed password the one
  // the log shows in its place: the path and query of its address and its
  // body masked.
  octets pdu;
  octets shown;
  if (code == kWpsOk) {
    const auto build = [&](octets& out, std::string_view address, ByteSpan body) {
      const auto put = [&](std::uint8_t type, const auto& fields) {
        if (2 + PduSize(fields) > limit) return kWpsFailed;
        const bool built =
            out.PutByte(static_cast<std::uint8_t>(made->Id())) && out.PutByte(type) && out.PutPdu(fields);
        return built ? kWpsOk : kWpsNoObject;
      };
      return post ? put(kWspPost, WspPostPdu{.uri = UriBytes(address), .headers = headerBytes, .data = body})
                  : put(kWspGet, WspGetPdu{.uri = UriBytes(address), .headers = headerBytes});
    };
    const ByteSpan body(static_cast<const std::uint8_t*>(data), post && data != nullptr ? size : 0);
    code = build(pdu, uri, body);
    if (code == kWpsOk && holdsPassword) {
      const std::vector<std::uint8_t> masked = MaskedBody(body.size());
      code = build(shown, MaskedAddress(uri), ByteSpan(masked.data(), masked.size()));
    }
  }
  if (code != kWpsOk) {
    registry->RemoveRequest(made);
    return code;
  }
  clRequest->Arm(m_requestTimeoutMs);
  const PeerAddress peer = session->Peer();
  m_socket.SendTo(pdu.Data(), pdu.Size(), peer.host, peer.port, holdsPassword ? shown.Data() : nullptr);
  *request = made->Handle();
  return kWpsOk;
}

IntSession* CLWPS::SessionFrom(const char* address, std::uint16_t port) {
  HandleRegistry* registry = GetHandleRegistry();
  IntSession* session = OwnSession();
  if (session == nullptr) return nullptr;
  // Only the gateway the session talks to may answer it or push to it.
  ScopedLock hold(registry->Lock());
  if (!registry->IsSession(session) || !(session->Peer() == PeerAddress(address, port))) return nullptr;
  return session;
}

hreq CLWPS::TakeRequest(IntSession* session, std::uint8_t tid, const CallbackBlock** block) {
  // Found and taken out in one step: the time-out and wps_abort then find nothing.
  HandleRegistry* registry = GetHandleRegistry();
  ScopedLock guard(&m_guard);
  ScopedLock hold(registry->Lock());
  auto* found = static_cast<CLRequest*>(registry->FindRequest(session, tid));
  if (found == nullptr) return nullptr;
  const hreq request = found->Handle();
  *block = found->Callbacks();
  registry->RemoveRequest(found);
  return request;
}

bool CLWPS::IsReply(const std::uint8_t* data, std::size_t length) const {
  return !m_push && length >= 2 && data[1] == kWspReply;
}

void CLWPS::OnDatagram(const std::uint8_t* data, std::size_t length, const char* address, std::uint16_t port) {
  IntSession* session = SessionFrom(address, port);
  if (session == nullptr) return;
  if (IsReply(data, length)) {
    OnReply(session, data, length);
  } else {
    OnPush(session, data, length);
  }
}

void CLWPS::OnReply(IntSession* session, const std::uint8_t* data, std::size_t length) {
  ByteReader in(data + 2, length - 2);
  WspReplyPdu reply;
  if (length < 4 || !ReadPdu(in, reply)) return;
  const CallbackBlock* block = &m_callbacks;
  const hreq request = TakeRequest(session, data[0], &block);
  if (request == nullptr) return;
  WspHeaderText text;
  DecodeWspPduHeaders(reply.headers, m_wspVersion, &text);
  RaiseResult(block, request, reply.data.data(), static_cast<std::uint32_t>(reply.data.size()),
              text.contentType.c_str(), text.headers.c_str(), reply.status);
}

void CLWPS::OnPush(IntSession* session, const std::uint8_t* data, std::size_t length) {
  if (length < 2) {
    RaiseUnreadablePush(&m_callbacks, session, kWpsErrorPushShort, 0);
    return;
  }
  if (data[1] != kWspPush) {
    RaiseUnreadablePush(&m_callbacks, session, kWpsErrorPushNotPush, data[1]);
    return;
  }
  ByteReader in(data + 2, length - 2);
  WspPushPdu push;
  const std::size_t read = ReadPduFields(in, push);
  if (read < PduFieldCount<WspPushPdu>()) {
    // Nothing read: the headers length itself is cut.
    RaiseUnreadablePush(&m_callbacks, session, read == 0 ? kWpsErrorPushShort : kWpsErrorPushHeadersPastEnd, 0);
    return;
  }
  WspHeaderText text;
  DecodeWspPduHeaders(push.headers, m_wspVersion, &text);
  RaisePush(&m_callbacks, session, push.data.data(), static_cast<std::uint32_t>(push.data.size()),
            text.contentType.c_str(), text.headers.c_str(), 0);
}

void CLWPS::OutlineAnswer(const std::uint8_t* data, std::uint8_t* shown, std::size_t length, const char* address,
                          std::uint16_t port) {
  if (!IsReply(data, length)) return;
  IntSession* session = SessionFrom(address, port);
  if (session == nullptr) return;
  HandleRegistry* registry = GetHandleRegistry();
  bool answersPassword = false;
  {
    ScopedLock guard(&m_guard);
    ScopedLock hold(registry->Lock());
    const IntRequest* request = registry->FindRequest(session, data[0]);
    answersPassword = request != nullptr && request->HoldsPassword();
  }
  if (answersPassword) MaskReplyPdu(shown + 1, length - 1);
}

void CLWPS::OnCutDatagram(const std::uint8_t* data, std::size_t length, const char* address, std::uint16_t port) {
  IntSession* session = SessionFrom(address, port);
  if (session == nullptr) return;
  if (!IsReply(data, length)) {
    RaiseUnreadablePush(&m_callbacks, session, kWpsErrorPushTooLarge, 0);
    return;
  }
  const CallbackBlock* block = &m_callbacks;
  const hreq request = TakeRequest(session, data[0], &block);
  if (request != nullptr) RaiseFailure(block, request, kWspStatusUnavailable, kWpsErrorReplyCut);
}

unsigned CLWPS::GetPrm(int layer, int prmId, std::uint32_t* value) {
  if (layer == kWpsLayerUdp) return Raise(m_socket.GetPrm(prmId, value));
  if (layer == kWpsLayerWsp && prmId == kWpsWspRequestTimeout) {
    *value = m_requestTimeoutMs;
    return 0;
  }
  return Stack::GetPrm(layer, prmId, value);
}

unsigned CLWPS::SetPrm(int layer, int prmId, std::uint32_t value) {
  if (layer == kWpsLayerUdp) return Raise(m_socket.SetPrm(prmId, value));
  if (layer == kWpsLayerWsp && prmId == kWpsWspRequestTimeout) {
    if (value == 0) return 3;
    m_requestTimeoutMs = value;
    return 0;
  }
  return Stack::SetPrm(layer, prmId, value);
}

int CLWPS::RegCallbackFunc(int id, WpsCallbackFunc function, WpsCallbackFunc* previous) {
  return StoreCallback((1u << kWpsCbResult) | (1u << kWpsCbPush), id, function, previous);
}
