// The WSP session layer: requests from the stack object and the WTP
// primitives from below, each turned into an event for the session table
// (wsp_rows.cpp). State changes run under the sessions lock; indications are
// made after it is let go.
#include "stack/cowsp/wsp.h"

#include <new>

#include "stack/log/pdu_trace.h"
#include "stack/wsp/header_encoder.h"

namespace {

// Orders records by address alone, so a record's state and peer can change while it sits in the
// set without upsetting the order. The order says nothing about peers, which is why the lookups
// below walk the whole set.
bool ByIdentity(const WspSessionRecord* a, const WspSessionRecord* b) { return a < b; }

}  // namespace

// Only the pointer to the version is kept, so the byte must outlive this object. SConnectReq reads
// it afresh on each call, so a later change of version applies to the next connect.
WSP::WSP(const std::uint8_t* version) : m_sessions(&ByIdentity), m_version(version) {
  MutexInit(&m_sessionsLock);
  m_capabilities.SetNumber(kCapProtocolOptions, 0xF0);
  m_capabilities.SetNumber(kCapMethodMor, 255);
  m_capabilities.SetNumber(kCapPushMor, 255);
}

WSP::~WSP() {
  StopListen();
  // The set holds plain pointers, so each record is deleted by hand. Taking the last one each time
  // keeps the remaining indexes valid.
  while (m_sessions.Size() > 0) {
    delete m_sessions.At(m_sessions.Size() - 1);
    m_sessions.RemoveAt(m_sessions.Size() - 1);
  }
  MutexDestroy(&m_sessionsLock);
}

// Call this with the sessions lock released. The list belongs to the calling request, so an
// indication that makes a new request fills a different list, not the one being walked.
void WSP::RunUpcalls(WtpUpcalls& up) {
  for (auto& call : up) call();
  up.clear();
}

WspSessionRecord* WSP::FindRecord(const PeerAddress& peer) {
  for (std::uint32_t i = 0; i < m_sessions.Size(); ++i) {
    WspSessionRecord* record = m_sessions.At(i);
    // A kNull record is a free slot that may still carry the address of an earlier peer, so the
    // state must be tested as well.
    if (record->state != WspSessionState::kNull && record->peer == peer) return record;
  }
  return nullptr;
}

// Reuses a free record before allocating one. The result is still kNull and a reused one keeps its
// old fields, so the caller must fill it in and set its state under the same lock, or the next
// call may return it again. Null means no record could be had.
WspSessionRecord* WSP::TakeRecord() {
  for (std::uint32_t i = 0; i < m_sessions.Size(); ++i) {
    if (m_sessions.At(i)->state == WspSessionState::kNull) return m_sessions.At(i);
  }
  auto* record = new (std::nothrow) WspSessionRecord;
  if (record == nullptr) return nullptr;
  if (!m_sessions.Add(record)) {
    delete record;
    return nullptr;
  }
  return record;
}

// The answer is a snapshot: the state may change as soon as the lock is released.
WspSessionState WSP::SessionState(const PeerAddress& peer) {
  ScopedLock hold(&m_sessionsLock);
  const WspSessionRecord* record = FindRecord(peer);
  return record != nullptr ? record->state : WspSessionState::kNull;
}

// The pointer leads into the record's vector, so it holds only under the lock and until that
// vector is resized.
WspMethodRecord* WSP::FindMethod(WspSessionRecord* record, std::uint16_t tid) {
  for (WspMethodRecord& method : record->methods) {
    if (method.state != WspMethodState::kNull && method.tid == tid) return &method;
  }
  return nullptr;
}

WspPushRecord* WSP::FindPush(WspSessionRecord* record, std::uint16_t tid) {
  for (WspPushRecord& push : record->pushes) {
    if (push.state != WspPushState::kNull && push.tid == tid) return &push;
  }
  return nullptr;
}

// Runs an event through the session table with the record of its peer;
// the indications it causes are made once the lock is let go.
WspContext WSP::Handle(WspContext ctx) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_sessionsLock);
    ctx.record = FindRecord(ctx.peer);
    ctx.up = &up;
    Dispatch(ctx);
    // The list is local to this call, so the returned context must not keep a pointer to it.
    ctx.up = nullptr;
  }
  RunUpcalls(up);
  return ctx;
}

bool WSP::SConnectReq(const PeerAddress& peer, const char* headerText) {
  std::vector<std::uint8_t> headers;
  if (EncodeWspHeaderBytes(headerText, *m_version, WspHeaderForm::kHeadersOrText, &headers) != 0) return false;
  // The span only views the local vector, which works because Handle finishes with the event
  // before it returns.
  return !Handle({.event = WspEvent::kConnectReq, .peer = peer, .headers = ByteSpan(headers.data(), headers.size())})
              .failed;
}

void WSP::SDisconnectReq(const PeerAddress& peer) { Handle({.event = WspEvent::kDisconnectReq, .peer = peer}); }

void WSP::SSuspendReq(const PeerAddress& peer) { Handle({.event = WspEvent::kSuspendReq, .peer = peer}); }

void WSP::SResumeReq(const PeerAddress& peer, const PeerAddress& newPeer, ByteSpan headers) {
  // The session is looked up under its old address; the new one only travels along in the context.
  Handle({.event = WspEvent::kResumeReq, .peer = peer, .headers = headers, .newPeer = newPeer});
}

unsigned WSP::SMethodInvokeReq(const PeerAddress& peer, std::uint8_t method, const char* uri, const char* headerText,
                               const char* contentType, const void* data, std::uint32_t size, std::uint16_t* tid,
                               bool holdsPassword) {
  const WspMethodCall call{method, uri, headerText, contentType, data, size, holdsPassword};
  const WspContext done = Handle({.event = WspEvent::kMethodInvokeReq, .peer = peer, .call = &call});
  // On any other code the caller's tid is left untouched.
  if (done.code == kWpsOk) *tid = done.tid;
  return done.code;
}

void WSP::SMethodAbortReq(const PeerAddress& peer, std::uint16_t tid) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_sessionsLock);
    WspSessionRecord* record = FindRecord(peer);
    WspMethodRecord* method = record != nullptr ? FindMethod(record, tid) : nullptr;
    if (method != nullptr) AbortMethod(record, method, kWspReasonUserRequest, up);
  }
  RunUpcalls(up);
}

void WSP::SMethodResultRes(const PeerAddress& peer, std::uint16_t tid) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_sessionsLock);
    WspSessionRecord* record = FindRecord(peer);
    WspMethodRecord* method = record != nullptr ? FindMethod(record, tid) : nullptr;
    // Nothing has been queued yet, so leaving without running the upcalls loses none.
    if (method == nullptr || method->state != WspMethodState::kCompleting) return;
    TrResultRes(peer, tid, &up);
    method->state = WspMethodState::kNull;
  }
  RunUpcalls(up);
}

void WSP::SConfirmedPushRes(const PeerAddress& peer, std::uint16_t tid) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_sessionsLock);
    WspSessionRecord* record = FindRecord(peer);
    WspPushRecord* push = record != nullptr ? FindPush(record, tid) : nullptr;
    if (push == nullptr) return;
    TrInvokeRes(peer, tid, &up);
    push->state = WspPushState::kNull;
    // The count falls together with the freeing of the slot. With two pushes outstanding, the
    // first response leaves one; repeating it finds no push under that tid and returns above, so
    // nothing is counted twice.
    --record->pushesOutstanding;
  }
  RunUpcalls(up);
}

void WSP::SPushAbortReq(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_sessionsLock);
    WspSessionRecord* record = FindRecord(peer);
    WspPushRecord* push = record != nullptr ? FindPush(record, tid) : nullptr;
    if (push == nullptr) return;
    TrAbortReq(peer, tid, reason, &up);
    push->state = WspPushState::kNull;
    --record->pushesOutstanding;
  }
  RunUpcalls(up);
}

void WSP::TrInvokeInd(const PeerAddress& peer, std::uint8_t cls, std::uint16_t tid, octets& pdu) {
  TraceWspPdu(pdu.Data(), pdu.Size(), "Received ");
  Handle({.event = WspEvent::kInvokeInd, .peer = peer, .tid = tid, .cls = cls, .pdu = &pdu});
}

void WSP::TrInvokeCnf(const PeerAddress& peer, std::uint16_t tid) {
  Handle({.event = WspEvent::kInvokeCnf, .peer = peer, .tid = tid});
}

// Nothing waits for this confirmation, since SMethodResultRes frees the method slot as soon as it
// has responded.
void WSP::TrResultCnf(const PeerAddress&, std::uint16_t) {}

void WSP::WtpPduNotification(const PeerAddress&, std::uint16_t, std::uint8_t, std::int32_t, std::int32_t) {}

void WSP::TrResultInd(const PeerAddress& peer, std::uint16_t tid, octets& pdu) {
  bool answersPassword = false;
  {
    ScopedLock hold(&m_sessionsLock);
    WspSessionRecord* record = FindRecord(peer);
    const WspMethodRecord* method = record != nullptr ? FindMethod(record, tid) : nullptr;
    // Read before Handle runs, because the trace comes first and needs the flag to choose how the
    // reply is logged. The lock is released before Handle, which takes it again itself.
    answersPassword = method != nullptr && method->holdsPassword;
  }
  TraceWspPdu(pdu.Data(), pdu.Size(), "Received ", answersPassword);
  Handle({.event = WspEvent::kResultInd, .peer = peer, .tid = tid, .pdu = &pdu});
}

void WSP::TrAbortInd(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason) {
  Handle({.event = WspEvent::kAbortInd, .peer = peer, .tid = tid, .reason = reason});
}
