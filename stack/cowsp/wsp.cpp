// The WSP session layer: requests from the stack object, the WTP primitives
// from below and the session state machines between them. State changes run
// under the sessions lock; indications are made after it is let go.
#include "stack/cowsp/wsp.h"

#include <new>

#include "stack/log/pdu_trace.h"
#include "stack/log/stack_log.h"
#include "stack/wsp/header_encoder.h"

namespace {

bool ByIdentity(const WspSessionRecord* a, const WspSessionRecord* b) { return a < b; }

void Warn(const char* text) {
  LogRecord record(kLogWarning, text);
  if (StackLog* log = GetStackLog()) log->Write(record);
}

std::uint8_t PduType(const octets& pdu) { return pdu.Size() > 0 ? pdu.Data()[0] : 0; }

// The PDU behind its type octet.
ByteSpan Body(const octets& pdu) { return pdu.Bytes().subspan(pdu.Size() > 0 ? 1 : 0); }

std::vector<std::uint8_t> Bytes(ByteSpan span) { return std::vector<std::uint8_t>(span.begin(), span.end()); }

}  // namespace

WSP::WSP(const std::uint8_t* version) : m_sessions(&ByIdentity), m_version(version) {
  MutexInit(&m_sessionsLock);
  m_capabilities.SetNumber(kCapProtocolOptions, 0xF0);
  m_capabilities.SetNumber(kCapMethodMor, 255);
  m_capabilities.SetNumber(kCapPushMor, 255);
}

WSP::~WSP() {
  StopListen();
  while (m_sessions.Size() > 0) {
    delete m_sessions.At(m_sessions.Size() - 1);
    m_sessions.RemoveAt(m_sessions.Size() - 1);
  }
  MutexDestroy(&m_sessionsLock);
}

void WSP::RunUpcalls(WtpUpcalls& up) {
  for (auto& call : up) call();
  up.clear();
}

WspSessionRecord* WSP::FindRecord(const PeerAddress& peer) {
  for (std::uint32_t i = 0; i < m_sessions.Size(); ++i) {
    WspSessionRecord* record = m_sessions.At(i);
    if (record->state != WspSessionRecord::kNull && record->peer == peer) return record;
  }
  return nullptr;
}

WspSessionRecord* WSP::TakeRecord() {
  for (std::uint32_t i = 0; i < m_sessions.Size(); ++i) {
    if (m_sessions.At(i)->state == WspSessionRecord::kNull) return m_sessions.At(i);
  }
  auto* record = new (std::nothrow) WspSessionRecord;
  if (record == nullptr) return nullptr;
  if (!m_sessions.Add(record)) {
    delete record;
    return nullptr;
  }
  return record;
}

WspMethodRecord* WSP::FindMethod(WspSessionRecord* record, std::uint16_t tid) {
  for (WspMethodRecord& method : record->methods) {
    if (method.state != WspMethodRecord::kNull && method.tid == tid) return &method;
  }
  return nullptr;
}

WspPushRecord* WSP::FindPush(WspSessionRecord* record, std::uint16_t tid) {
  for (WspPushRecord& push : record->pushes) {
    if (push.state != WspPushRecord::kNull && push.tid == tid) return &push;
  }
  return nullptr;
}

void WSP::AbortMethod(WspSessionRecord* record, WspMethodRecord* method, std::uint8_t reason, WtpUpcalls& up) {
  const PeerAddress peer = record->peer;
  const std::uint16_t tid = method->tid;
  TrAbortReq(peer, tid, reason, &up);
  method->state = WspMethodRecord::kNull;
  up.push_back([this, peer, tid, reason] { SMethodAbortInd(peer, tid, reason); });
}

void WSP::AbortMethods(WspSessionRecord* record, std::uint8_t reason, WtpUpcalls& up) {
  for (WspMethodRecord& method : record->methods) {
    if (method.state != WspMethodRecord::kNull) AbortMethod(record, &method, reason, up);
  }
}

void WSP::AbortPushes(WspSessionRecord* record, std::uint8_t reason, WtpUpcalls& up) {
  const PeerAddress peer = record->peer;
  for (WspPushRecord& push : record->pushes) {
    if (push.state != WspPushRecord::kReceiving) continue;
    const std::uint16_t tid = push.tid;
    TrAbortReq(peer, tid, reason, &up);
    push.state = WspPushRecord::kNull;
    --record->pushesOutstanding;
    up.push_back([this, peer, tid, reason] { SPushAbortInd(peer, tid, reason); });
  }
}

void WSP::DisconnectRecord(WspSessionRecord* record, bool withPdu, WtpUpcalls& up) {
  const PeerAddress peer = record->peer;
  if (record->state == WspSessionRecord::kConnecting || record->state == WspSessionRecord::kResuming) {
    TrAbortReq(peer, record->connectTid, kWspReasonDisconnect, &up);
    AbortMethods(record, kWspReasonDisconnect, up);
  } else if (record->state == WspSessionRecord::kConnected) {
    AbortMethods(record, kWspReasonDisconnect, up);
    AbortPushes(record, kWspReasonDisconnect, up);
    if (withPdu) {
      SPDUDisconnect pdu(record->sessionId);
      if (pdu.Complete()) TrInvokeReq(peer, 0, pdu, nullptr, &up);
    }
  }
  record->state = WspSessionRecord::kNull;
  const std::uint8_t reason = withPdu ? kWspReasonUserRequest : kWspReasonDisconnect;
  up.push_back([this, peer, reason] { SDisconnectInd(peer, reason); });
}

void WSP::Unhandled(WspSessionRecord* record, const PeerAddress& peer, std::uint16_t tid, const char* warning,
                    WtpUpcalls& up) {
  TrAbortReq(peer, tid, kWspReasonProtocolError, &up);
  if (record != nullptr) {
    AbortMethods(record, kWspReasonProtocolError, up);
    AbortPushes(record, kWspReasonProtocolError, up);
    up.push_back([this, peer] { SDisconnectInd(peer, kWspReasonProtocolError); });
  }
  Warn(warning);
}

bool WSP::SConnectReq(const PeerAddress& peer, const char* headerText) {
  std::vector<std::uint8_t> headers;
  if (EncodeWspHeaderBytes(headerText, *m_version, false, &headers) != 0) return false;
  WtpUpcalls up;
  bool sent = false;
  {
    ScopedLock hold(&m_sessionsLock);
    WspSessionRecord* record = FindRecord(peer);
    if (record != nullptr) {
      DisconnectRecord(record, false, up);
    } else {
      record = TakeRecord();
      if (record == nullptr) return false;
      record->peer = peer;
    }
    record->state = WspSessionRecord::kConnecting;
    record->pushesOutstanding = 0;
    record->pushLimit = 1;
    record->methods.clear();
    record->pushes.clear();
    std::int64_t clientSdu = ReceiveLimit();
    std::int64_t serverSdu = SendLimit();
    if (Segmentation()) {
      clientSdu *= 256;
      serverSdu *= 256;
    }
    m_mru = static_cast<std::uint64_t>(clientSdu);
    m_capabilities.SetNumber(kCapClientSduSize, static_cast<std::int32_t>(clientSdu));
    m_capabilities.SetNumber(kCapServerSduSize, static_cast<std::int32_t>(serverSdu));
    if (*m_version > kWspEncoding13) {
      m_capabilities.SetNumber(kCapClientMessageSize, static_cast<std::int32_t>(clientSdu));
      m_capabilities.SetNumber(kCapServerMessageSize, static_cast<std::int32_t>(serverSdu));
    }
    const std::vector<std::uint8_t>& block = m_capabilities.Encode();
    SPDUConnect pdu(ByteSpan(block.data(), block.size()), ByteSpan(headers.data(), headers.size()));
    std::uint16_t tid = 0;
    sent = pdu.Complete() && TrInvokeReq(peer, 2, pdu, &tid, &up) == 0;
    if (sent) {
      record->connectTid = tid;
    } else {
      // Nothing will ever answer this record: it is free again.
      record->state = WspSessionRecord::kNull;
    }
  }
  RunUpcalls(up);
  return sent;
}

void WSP::SDisconnectReq(const PeerAddress& peer) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_sessionsLock);
    if (WspSessionRecord* record = FindRecord(peer)) DisconnectRecord(record, true, up);
  }
  RunUpcalls(up);
}

void WSP::SSuspendReq(const PeerAddress& peer) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_sessionsLock);
    WspSessionRecord* record = FindRecord(peer);
    if (record == nullptr) {
      Warn("No active session to suspend\n");
      return;
    }
    switch (record->state) {
      case WspSessionRecord::kConnecting:
        Warn("Can't suspend the session: still connecting\n");
        return;
      case WspSessionRecord::kSuspended:
        Warn("Session is already suspened\n");
        return;
      case WspSessionRecord::kConnected:
        AbortMethods(record, kWspReasonSuspend, up);
        AbortPushes(record, kWspReasonSuspend, up);
        break;
      default:  // resuming
        TrAbortReq(peer, record->connectTid, kWspReasonSuspend, &up);
        AbortMethods(record, kWspReasonSuspend, up);
        break;
    }
    SPDUSuspend pdu(record->sessionId);
    if (pdu.Complete()) TrInvokeReq(peer, 0, pdu, nullptr, &up);
    record->state = WspSessionRecord::kSuspended;
    up.push_back([this, peer] { SSuspendInd(peer, kWspReasonUserRequest); });
  }
  RunUpcalls(up);
}

void WSP::SResumeReq(const PeerAddress& peer, const PeerAddress& newPeer, ByteSpan headers) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_sessionsLock);
    WspSessionRecord* record = FindRecord(peer);
    if (record == nullptr) {
      Warn("No active session found to resume\n");
      return;
    }
    if (record->state == WspSessionRecord::kConnecting || record->state == WspSessionRecord::kResuming) return;
    if (record->state == WspSessionRecord::kConnected) {
      AbortMethods(record, kWspReasonUserRequest, up);
      AbortPushes(record, kWspReasonUserRequest, up);
      record->peer = newPeer;
    }
    SPDUResume pdu(record->sessionId, headers);
    record->state = WspSessionRecord::kResuming;
    std::uint16_t tid = 0;
    if (pdu.Complete() && TrInvokeReq(newPeer, 2, pdu, &tid, &up) == 0) record->connectTid = tid;
  }
  RunUpcalls(up);
}

unsigned WSP::SMethodInvokeReq(const PeerAddress& peer, std::uint8_t method, const char* uri, const char* headerText,
                               const char* contentType, const void* data, std::uint32_t size, std::uint16_t* tid) {
  const bool post = method == kWspPost;
  WtpUpcalls up;
  unsigned code = 0;
  {
    ScopedLock hold(&m_sessionsLock);
    WspSessionRecord* record = FindRecord(peer);
    if (record == nullptr) return kStackArgSession;
    if (record->state == WspSessionRecord::kSuspended) return kWpsNotAvailable;
    std::vector<std::uint8_t> headers;
    if (post && EncodeWspHeaderBytes(contentType, *m_version, true, &headers) != 0) return kStackArgPostContentType;
    if (EncodeWspHeaderBytes(headerText, *m_version, false, &headers) != 0) {
      return post ? kStackArgPostHeaders : kStackArgGetHeaders;
    }
    WspMethodRecord* slot = nullptr;
    for (WspMethodRecord& m : record->methods) {
      if (m.state == WspMethodRecord::kNull) {
        slot = &m;
        break;
      }
    }
    if (slot == nullptr) {
      record->methods.emplace_back();
      slot = &record->methods.back();
    }
    slot->state = WspMethodRecord::kRequesting;
    const ByteSpan headerSpan(headers.data(), headers.size());
    std::uint16_t sent = 0;
    const auto invoke = [&](const SendSPDU& pdu) -> unsigned {
      if (!pdu.Complete()) return kWpsNoObject;
      if (TrInvokeReq(peer, 2, pdu, &sent, &up) == 0) return kWpsOk;
      return post ? kStackArgPostSize : kStackArgGetHeaders;
    };
    if (post) {
      code = invoke(
          SPDUMethodPost(method, uri, headerSpan, ByteSpan(static_cast<const std::uint8_t*>(data), data ? size : 0)));
    } else {
      code = invoke(SPDUMethodGet(method, uri, headerSpan));
    }
    if (code != 0) {
      slot->state = WspMethodRecord::kNull;
    } else {
      slot->tid = sent;
      *tid = sent;
    }
  }
  RunUpcalls(up);
  return code;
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
    if (method == nullptr || method->state != WspMethodRecord::kCompleting) return;
    TrResultRes(peer, tid, &up);
    method->state = WspMethodRecord::kNull;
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
    push->state = WspPushRecord::kNull;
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
    push->state = WspPushRecord::kNull;
    --record->pushesOutstanding;
  }
  RunUpcalls(up);
}

void WSP::TrInvokeInd(const PeerAddress& peer, std::uint8_t cls, std::uint16_t tid, octets& pdu) {
  TraceWspPdu(pdu.Data(), pdu.Size(), "Received ");
  WtpUpcalls up;
  {
    ScopedLock hold(&m_sessionsLock);
    if (pdu.Size() > m_mru) {
      TrAbortReq(peer, tid, kWspReasonMruExceeded, &up);
      Warn("WSP: TR-Invoke.ind with SDU size > MRU\n");
    } else if (WspSessionRecord* record = FindRecord(peer); record == nullptr) {
      if (cls != 0) {
        TrAbortReq(peer, tid, kWspReasonDisconnect, &up);
        Warn("WSP: Class 2 TR-Invoke.ind, no session matching the peer address quadruplet\n");
      }
    } else {
      const std::uint8_t type = PduType(pdu);
      switch (record->state) {
        case WspSessionRecord::kConnecting:
          if (cls == 1 && type == kWspConfirmedPush) TrAbortReq(peer, tid, kWspReasonProtocolError, &up);
          break;
        case WspSessionRecord::kConnected:
          InvokeWhileConnected(record, peer, cls, tid, pdu, up);
          break;
        case WspSessionRecord::kSuspended:
          if (cls == 0 && type == kWspDisconnect) {
            record->state = WspSessionRecord::kNull;
            up.push_back([this, peer] { SDisconnectInd(peer, kWspReasonDisconnect); });
          } else if (cls == 1 && type == kWspConfirmedPush) {
            TrAbortReq(peer, tid, kWspReasonSuspend, &up);
          }
          break;
        case WspSessionRecord::kResuming:
          if (cls == 0 && type == kWspDisconnect) {
            record->state = WspSessionRecord::kNull;
            TrAbortReq(peer, record->connectTid, kWspReasonDisconnect, &up);
            AbortMethods(record, kWspReasonDisconnect, up);
            up.push_back([this, peer] { SDisconnectInd(peer, kWspReasonDisconnect); });
          } else if (cls == 1 && type == kWspConfirmedPush) {
            TrAbortReq(peer, tid, kWspReasonProtocolError, &up);
          }
          break;
        default:
          if (cls != 0) {
            TrAbortReq(peer, tid, kWspReasonProtocolError, &up);
            Warn("WSP: TR-Invoke.ind PDU not handled by state tables\n");
          }
          break;
      }
    }
  }
  RunUpcalls(up);
}

void WSP::InvokeWhileConnected(WspSessionRecord* record, const PeerAddress& peer, std::uint8_t cls,
                               std::uint16_t tid, octets& pdu, WtpUpcalls& up) {
  const std::uint8_t type = PduType(pdu);
  if (cls == 0 && type == kWspDisconnect) {
    AbortMethods(record, kWspReasonDisconnect, up);
    AbortPushes(record, kWspReasonDisconnect, up);
    record->state = WspSessionRecord::kNull;
    up.push_back([this, peer] { SDisconnectInd(peer, kWspReasonDisconnect); });
    return;
  }
  const bool confirmed = cls == 1 && type == kWspConfirmedPush;
  if (!(cls == 0 && type == kWspPush) && !confirmed) return;
  const ByteSpan body = Body(pdu);
  WspPushPdu content;
  if (!ReadPush(body, confirmed, &content)) return;
  if (confirmed) {
    if (record->pushesOutstanding >= record->pushLimit) {
      TrAbortReq(peer, tid, kWspReasonMorExceeded, &up);
      return;
    }
    ++record->pushesOutstanding;
    WspPushRecord* slot = nullptr;
    for (WspPushRecord& p : record->pushes) {
      if (p.state == WspPushRecord::kNull) {
        slot = &p;
        break;
      }
    }
    if (slot == nullptr) {
      record->pushes.emplace_back();
      slot = &record->pushes.back();
    }
    slot->state = WspPushRecord::kReceiving;
    slot->tid = tid;
  }
  WspHeaderText text;
  DecodeWspPduHeaders(content.headers, *m_version, &text);
  std::vector<std::uint8_t> data = Bytes(content.data);
  const PeerAddress sessionPeer = record->peer;
  up.push_back([this, confirmed, sessionPeer, tid, text, data] { SPushInd(confirmed, sessionPeer, tid, text, data); });
}

void WSP::TrInvokeCnf(const PeerAddress& peer, std::uint16_t tid) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_sessionsLock);
    WspSessionRecord* record = FindRecord(peer);
    const std::int32_t state = record != nullptr ? record->state : WspSessionRecord::kNull;
    switch (state) {
      case WspSessionRecord::kConnected:
        if (WspMethodRecord* method = FindMethod(record, tid); method && method->state == WspMethodRecord::kRequesting) {
          method->state = WspMethodRecord::kWaiting;
          up.push_back([this, peer, tid] { SMethodInvokeCnf(peer, tid); });
        }
        break;
      case WspSessionRecord::kConnecting:
      case WspSessionRecord::kResuming:
        if (tid != record->connectTid) {
          if (WspMethodRecord* method = FindMethod(record, tid)) AbortMethod(record, method, kWspReasonProtocolError, up);
        }
        break;
      case WspSessionRecord::kSuspended:
        break;
      default:
        if (record != nullptr) record->state = WspSessionRecord::kNull;
        Unhandled(record, peer, tid, "WSP: TR-Invoke.cnf event not handled by state table\n", up);
        break;
    }
  }
  RunUpcalls(up);
}

void WSP::TrResultCnf(const PeerAddress&, std::uint16_t) {}

void WSP::WtpPduNotification(const PeerAddress&, std::uint16_t, std::uint8_t, std::int32_t, std::int32_t) {}

void WSP::TrResultInd(const PeerAddress& peer, std::uint16_t tid, octets& pdu) {
  TraceWspPdu(pdu.Data(), pdu.Size(), "Received ");
  WtpUpcalls up;
  {
    ScopedLock hold(&m_sessionsLock);
    WspSessionRecord* record = FindRecord(peer);
    const std::int32_t state = record != nullptr ? record->state : WspSessionRecord::kNull;
    switch (state) {
      case WspSessionRecord::kConnecting:
        ResultWhileConnecting(record, peer, tid, pdu, up);
        break;
      case WspSessionRecord::kConnected:
        ResultWhileConnected(record, peer, tid, pdu, up);
        break;
      case WspSessionRecord::kResuming:
        ResultWhileResuming(record, peer, tid, pdu, up);
        break;
      default:
        Unhandled(record, peer, tid, "WSP: TR-Result.ind event not handled by state table\n", up);
        break;
    }
  }
  RunUpcalls(up);
}

void WSP::ResultWhileConnecting(WspSessionRecord* record, const PeerAddress& peer, std::uint16_t tid, octets& pdu,
                                WtpUpcalls& up) {
  if (tid != record->connectTid) {
    AbortMethods(record, kWspReasonProtocolError, up);
    return;
  }
  const std::uint8_t type = PduType(pdu);
  std::uint8_t fault = 0;
  if (pdu.Size() > m_mru) {
    fault = kWspReasonMruExceeded;
  } else if (type != kWspConnectReply && type != kWspRedirect && type != kWspReply) {
    fault = kWspReasonProtocolError;
  }
  if (fault != 0) {
    record->state = WspSessionRecord::kNull;
    TrAbortReq(peer, tid, fault, &up);
    AbortMethods(record, kWspReasonConnectError, up);
    up.push_back([this, peer, fault] { SDisconnectInd(peer, fault); });
    return;
  }
  TrResultRes(peer, tid, &up);
  const ByteSpan body = Body(pdu);
  if (type == kWspConnectReply) {
    record->state = WspSessionRecord::kConnected;
    std::uint64_t sessionId = 0;
    if (ReadConnectReply(body, &sessionId, &m_capabilities)) {
      record->sessionId = sessionId;
      up.push_back([this, peer] { SConnectCnf(peer); });
    }
    return;
  }
  AbortMethods(record, kWspReasonConnectError, up);
  record->state = WspSessionRecord::kNull;
  if (type == kWspRedirect) {
    WspRedirect redirect;
    if (ReadRedirect(body, peer.port, &redirect)) {
      up.push_back([this, peer, redirect] { SRedirectInd(peer, redirect); });
    }
    return;
  }
  WspReplyPdu reply;
  if (ReadReply(body, &reply)) {
    const std::uint8_t status = reply.status;
    std::string headers(reply.headers.begin(), reply.headers.end());
    std::vector<std::uint8_t> data = Bytes(reply.data);
    up.push_back([this, peer, status, headers, data] { SReplyToConnect(peer, status, headers, data); });
  }
}

void WSP::ResultWhileConnected(WspSessionRecord* record, const PeerAddress& peer, std::uint16_t tid, octets& pdu,
                               WtpUpcalls& up) {
  WspMethodRecord* method = FindMethod(record, tid);
  if (method == nullptr || method->state != WspMethodRecord::kWaiting) return;
  if (pdu.Size() > m_mru) {
    AbortMethod(record, method, kWspReasonMruExceeded, up);
    return;
  }
  if (PduType(pdu) != kWspReply) {
    AbortMethod(record, method, kWspReasonProtocolError, up);
    return;
  }
  const ByteSpan body = Body(pdu);
  WspReplyPdu reply;
  if (!ReadReply(body, &reply)) return;
  WspHeaderText text;
  DecodeWspPduHeaders(reply.headers, *m_version, &text);
  method->state = WspMethodRecord::kCompleting;
  const std::uint8_t status = reply.status;
  std::vector<std::uint8_t> data = Bytes(reply.data);
  up.push_back([this, peer, tid, status, text, data] { SMethodResultInd(peer, tid, status, text, data); });
}

void WSP::ResultWhileResuming(WspSessionRecord* record, const PeerAddress& peer, std::uint16_t tid, octets& pdu,
                              WtpUpcalls& up) {
  if (tid != record->connectTid) {
    if (WspMethodRecord* method = FindMethod(record, tid)) {
      AbortMethod(record, method, kWspReasonProtocolError, up);
      return;
    }
  }
  if (tid == record->connectTid && pdu.Size() > m_mru) {
    record->state = WspSessionRecord::kSuspended;
    TrAbortReq(peer, tid, kWspReasonMruExceeded, &up);
    AbortMethods(record, kWspReasonSuspend, up);
    up.push_back([this, peer] { SDisconnectInd(peer, kWspReasonMruExceeded); });
    return;
  }
  const ByteSpan body = Body(pdu);
  WspReplyPdu reply;
  if (tid == record->connectTid && PduType(pdu) == kWspReply && ReadReply(body, &reply)) {
    TrResultRes(peer, tid, &up);
    std::string headers(reply.headers.begin(), reply.headers.end());
    std::vector<std::uint8_t> data = Bytes(reply.data);
    if (reply.status == 0x20) {
      record->state = WspSessionRecord::kConnected;
      up.push_back([this, peer, headers, data] { SResumeCnf(peer, headers, data); });
    } else {
      record->state = WspSessionRecord::kNull;
      TrAbortReq(peer, tid, kWspReasonDisconnect, &up);
      AbortMethods(record, kWspReasonSuspend, up);
      up.push_back([this, peer, headers, data] { SDisconnectIndRefusedResume(peer, headers, data); });
    }
    return;
  }
  record->state = WspSessionRecord::kSuspended;
  TrAbortReq(peer, tid, kWspReasonProtocolError, &up);
  AbortMethods(record, kWspReasonSuspend, up);
  up.push_back([this, peer] { SSuspendInd(peer, kWspReasonProtocolError); });
}

void WSP::SuspendHandling(WspSessionRecord* record, WtpUpcalls& up) {
  const PeerAddress peer = record->peer;
  switch (record->state) {
    case WspSessionRecord::kConnecting:
      record->state = WspSessionRecord::kNull;
      TrAbortReq(peer, record->connectTid, kWspReasonDisconnect, &up);
      AbortMethods(record, kWspReasonDisconnect, up);
      up.push_back([this, peer] { SDisconnectInd(peer, kWspReasonSuspend); });
      break;
    case WspSessionRecord::kConnected:
      AbortMethods(record, kWspReasonSuspend, up);
      AbortPushes(record, kWspReasonSuspend, up);
      record->state = WspSessionRecord::kSuspended;
      up.push_back([this, peer] { SSuspendInd(peer, kWspReasonSuspend); });
      break;
    case WspSessionRecord::kResuming:
      record->state = WspSessionRecord::kSuspended;
      TrAbortReq(peer, record->connectTid, kWspReasonSuspend, &up);
      AbortMethods(record, kWspReasonSuspend, up);
      up.push_back([this, peer] { SSuspendInd(peer, kWspReasonSuspend); });
      break;
    default:
      break;
  }
}

void WSP::TrAbortInd(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_sessionsLock);
    WspSessionRecord* record = FindRecord(peer);
    const std::int32_t state = record != nullptr ? record->state : WspSessionRecord::kNull;
    // A method or push of the record ended by the peer or by WTP.
    auto endTransaction = [&]() {
      if (reason == kWspReasonDisconnect) {
        DisconnectRecord(record, false, up);
      } else if (reason == kWspReasonSuspend) {
        SuspendHandling(record, up);
      } else if (WspMethodRecord* method = FindMethod(record, tid)) {
        method->state = WspMethodRecord::kNull;
        up.push_back([this, peer, tid, reason] { SMethodAbortInd(peer, tid, reason); });
      } else if (WspPushRecord* push = FindPush(record, tid)) {
        push->state = WspPushRecord::kNull;
        --record->pushesOutstanding;
        up.push_back([this, peer, tid, reason] { SPushAbortInd(peer, tid, reason); });
      }
    };
    switch (state) {
      case WspSessionRecord::kConnecting:
        if (tid == record->connectTid) {
          AbortMethods(record, kWspReasonConnectError, up);
          record->state = WspSessionRecord::kNull;
          up.push_back([this, peer, reason] { SDisconnectInd(peer, reason); });
        } else if (FindMethod(record, tid) != nullptr) {
          endTransaction();
        }
        break;
      case WspSessionRecord::kConnected:
        if (FindMethod(record, tid) != nullptr || FindPush(record, tid) != nullptr) endTransaction();
        break;
      case WspSessionRecord::kSuspended:
        break;
      case WspSessionRecord::kResuming:
        if (tid == record->connectTid) {
          if (reason == kWspReasonDisconnect) {
            record->state = WspSessionRecord::kNull;
            AbortMethods(record, kWspReasonDisconnect, up);
            up.push_back([this, peer] { SDisconnectInd(peer, kWspReasonDisconnect); });
          } else {
            record->state = WspSessionRecord::kSuspended;
            AbortMethods(record, kWspReasonSuspend, up);
            up.push_back([this, peer, reason] { SSuspendInd(peer, reason); });
          }
        } else if (FindMethod(record, tid) != nullptr) {
          endTransaction();
        }
        break;
      default:
        Unhandled(record, peer, tid, "WSP: TR-Abort.ind event not handled by state table\n", up);
        break;
    }
  }
  RunUpcalls(up);
}
