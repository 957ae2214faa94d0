// WTP: transactions, the primitives from the session layer, received PDUs
// and timer expiries.
#include "stack/wtp/wtp.h"

#include <new>

#include "stack/core/cwps_except.h"
#include "stack/log/pdu_trace.h"
#include "stack/log/stack_log.h"
#include "stack/wsp/octets.h"
#include "stack/wtp/wtp_timers.h"

namespace {

bool ByIdentity(const Transaction* a, const Transaction* b) { return a < b; }

bool Responder(std::uint16_t tid) { return (tid & 0x8000) != 0; }

void Report(const char* text) {
  LogRecord record(kLogWarning, __FILE__, __LINE__, text);
  if (StackLog* log = GetStackLog()) log->Write(record);
}

// Skips the TPIs in front of the user data; false when one runs past the end.
bool SkipTpis(octets& pdu) {
  std::uint8_t octet = kWtpCon;
  while (octet & kWtpCon) {
    if (!pdu.GetByte(&octet)) return false;
    std::size_t length = octet & 0x03;
    if (length == 0) {
      std::uint8_t next = 0;
      if (!pdu.GetByte(&next)) return false;
      length = next;
    } else {
      length -= 1;  // the total of (low bits) + 1 counts the first octet
    }
    if (!pdu.Skip(length)) return false;
  }
  return true;
}

}  // namespace

Transaction::Transaction(WTP* owner) : timer_handler(owner->Timers()), m_owner(owner) {}

void Transaction::OnTimer() {
  WTP* layer = m_owner;
  WtpUpcalls up;
  {
    ScopedLock hold(&layer->m_lock);
    layer->Expire(this, up);
  }
  if (up.empty()) return;
  // The timer thread calls this with the layer lock held once: the upcalls run without it.
  MutexUnlock(&layer->m_lock);
  layer->Deliver(up);
  MutexLock(&layer->m_lock);
}

WTP::WTP() : WDP(&m_lock), m_transactions(&ByIdentity) { MutexInit(&m_lock); }

WTP::~WTP() {
  StopListen();
  while (m_transactions.Size() > 0) {
    Transaction* t = m_transactions.At(m_transactions.Size() - 1);
    m_transactions.RemoveAt(m_transactions.Size() - 1);
    delete t;
  }
  MutexDestroy(&m_lock);
}

Transaction* WTP::Take() {
  Transaction* t = nullptr;
  for (std::uint32_t i = 0; i < m_transactions.Size() && t == nullptr; ++i) {
    if (m_transactions.At(i)->m_state == Transaction::kFree) t = m_transactions.At(i);
  }
  if (t == nullptr) {
    t = new (std::nothrow) Transaction(this);
    if (t == nullptr) return nullptr;
    if (!m_transactions.Add(t)) {
      delete t;
      return nullptr;
    }
  }
  t->m_state = Transaction::kTaken;
  t->m_rcr = 0;
  t->m_groupsSent = 0;
  t->m_groupStart = 0;
  t->m_groupEnd = 255;
  t->m_segmentation = m_segmentation != 0;
  t->m_firstGroup = t->m_segmentation ? m_firstGroup : 1;
  t->m_laterGroup = t->m_segmentation ? m_laterGroup : 1;
  t->m_maxData = (t->m_segmentation ? m_maxPdu : SendLimit()) - 4;
  return t;
}

Transaction* WTP::Find(const PeerAddress& peer, std::uint16_t tid) {
  for (std::uint32_t i = 0; i < m_transactions.Size(); ++i) {
    Transaction* t = m_transactions.At(i);
    const bool live = t->m_state > Transaction::kTaken || (t->m_state == Transaction::kTaken && t->m_verifying);
    if (live && t->m_tid == tid && t->m_peer == peer) return t;
  }
  return nullptr;
}

void WTP::Free(Transaction* t) {
  StopTimer(t);
  t->m_state = Transaction::kFree;
  t->m_message = octets();
  t->m_ack = octets();
  t->m_kept = octets();
  t->m_ackPacket = -2;
  t->m_nack.clear();
  for (std::size_t i = 0; i < t->m_received.size(); ++i) {
    if (t->m_have[i]) std::vector<std::uint8_t>().swap(t->m_received[i]);
    t->m_have[i] = false;
  }
  t->m_recvGroupEnd = -1;
  t->m_recvEndsMessage = false;
  t->m_confirmed = t->m_lastSent = t->m_rid = t->m_verifying = false;
  t->m_packetCount = 0;
}

void WTP::Deliver(WtpUpcalls& upcalls) {
  for (auto& call : upcalls) call();
  upcalls.clear();
}

void WTP::DeliverOrKeep(WtpUpcalls& upcalls, WtpUpcalls* later) {
  if (later == nullptr) {
    Deliver(upcalls);
    return;
  }
  for (auto& call : upcalls) later->push_back(std::move(call));
  upcalls.clear();
}

int WTP::TrInvokeReq(const PeerAddress& peer, std::uint8_t cls, const octets& pdu, std::uint16_t* tid,
                     WtpUpcalls* later) {
  TraceWspPdu(pdu.Data(), pdu.Size(), "Sent ");
  WtpUpcalls up;
  {
    ScopedLock hold(&m_lock);
    Transaction* t = Take();
    if (t == nullptr) return 1;
    m_lastTid = static_cast<std::uint16_t>((m_lastTid + 1) & 0x3FFF);
    t->m_tid = m_lastTid;
    t->m_peer = peer;
    t->m_class = cls;
    t->m_message = pdu;
    std::size_t count = 1;
    if (t->m_segmentation) {
      if (t->m_maxData <= 0) {
        Free(t);
        return 1;
      }
      const std::size_t per = static_cast<std::size_t>(t->m_maxData);
      count = pdu.Size() == 0 ? 1 : (pdu.Size() + per - 1) / per;
    }
    if (count >= 256) {
      Free(t);
      return 1;
    }
    t->m_packetCount = static_cast<std::uint8_t>(count);
    if (tid != nullptr) *tid = t->m_tid;
    if (cls == 0) {
      t->m_groupEnd = static_cast<std::uint8_t>(count - 1);
      for (std::size_t i = 0; i < count; ++i) SendPacket(t, static_cast<std::uint8_t>(i), false, up);
      Free(t);
    } else {
      t->m_state = Transaction::kWaiting;
      SendGroup(t, 0, up);
    }
  }
  DeliverOrKeep(up, later);
  return 0;
}

void WTP::TrResultRes(const PeerAddress& peer, std::uint16_t tid, WtpUpcalls* later) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_lock);
    Transaction* t = Find(peer, tid);
    if (t == nullptr) {
      Report("No transaction for TR-Result.res\n");
      return;
    }
    AcknowledgeResult(t, up);
  }
  DeliverOrKeep(up, later);
}

void WTP::TrInvokeRes(const PeerAddress& peer, std::uint16_t tid, WtpUpcalls* later) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_lock);
    Transaction* t = Find(peer, tid);
    if (t == nullptr || !Responder(tid)) {
      Report("No transaction for TR-Invoke.res\n");
      return;
    }
    if (t->m_state == Transaction::kWaiting) AcknowledgeInvoke(t, false, up);
  }
  DeliverOrKeep(up, later);
}

void WTP::TrAbortReq(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason, WtpUpcalls* later) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_lock);
    Transaction* t = Find(peer, tid);
    if (t == nullptr) {
      Report("No transaction to abort\n");
      return;
    }
    StopTimer(t);
    SendAbort(peer, t->m_tid, kWtpAbortUser, reason, up);
    Free(t);
  }
  DeliverOrKeep(up, later);
}

void WTP::AcknowledgeResult(Transaction* t, WtpUpcalls& up) {
  if (Responder(t->m_tid) || t->m_state != Transaction::kResultDelivered) return;
  const std::int32_t packet = t->m_segmentation ? t->m_recvGroupEnd : -1;
  t->m_state = Transaction::kFinalAckSent;
  if (t->m_ackPacket == packet && t->m_ack.Size() > 0) {
    if (t->m_rid) t->m_ack.Data()[0] |= kWtpRid;
    SendPdu(t, t->m_ack, 0, 'W', up);
  } else {
    SendAck(t, packet, false, 'W', up);
  }
  t->m_rid = true;
}

void WTP::AcknowledgeInvoke(Transaction* t, bool fromTimer, WtpUpcalls& up) {
  if (t->m_class == 1) {
    SendAck(t, -1, false, 'W', up);
    t->m_state = Transaction::kClass1Acked;
    t->m_rid = true;
  } else if (fromTimer) {
    SendAck(t, -1, false, 0, up);
    t->m_state = Transaction::kResultDelivered;
  } else {
    t->m_state = Transaction::kResultDelivered;
    ArmTimer(t, 'A');
  }
}

void WTP::Expire(Transaction* t, WtpUpcalls& up) {
  const char kind = t->m_timerKind;
  t->m_timerKind = 0;
  const bool responder = Responder(t->m_tid);
  switch (kind) {
    case 'R':
      if (responder || t->m_state != Transaction::kWaiting) break;
      if (t->m_rcr < 8) {
        ++t->m_rcr;
        if (t->m_verifying) {
          SendAck(t, -1, true, 'R', up);
        } else {
          SendPacket(t, t->m_groupEnd, true, up);
        }
      } else {
        const PeerAddress peer = t->m_peer;
        const std::uint16_t tid = t->m_tid;
        t->m_state = Transaction::kTaken;
        up.push_back([this, peer, tid] { TrAbortInd(peer, tid, kWtpNoResponse); });
        Free(t);
      }
      break;
    case 'S':
      if (!responder && t->m_state == Transaction::kWaiting && !t->m_nack.empty()) {
        octets nack(t->m_nack.data(), t->m_nack.size());
        SendPdu(t, nack, 0, 'W', up);
      }
      break;
    case 'A':
      if (!responder) {
        if (t->m_state == Transaction::kResultDelivered) AcknowledgeResult(t, up);
      } else if (t->m_state == Transaction::kWaiting) {
        AcknowledgeInvoke(t, true, up);
      } else if (t->m_state == Transaction::kResultDelivered) {
        SendAck(t, -1, false, 0, up);
      }
      break;
    case 'W':
      if (!responder && t->m_state == Transaction::kWaiting) {
        // The result (or its next group) is overdue: end the transaction
        // rather than wait for ever.
        const PeerAddress peer = t->m_peer;
        const std::uint16_t tid = t->m_tid;
        SendAbort(peer, tid, kWtpAbortProvider, kWtpNoResponse, up);
        t->m_state = Transaction::kTaken;
        up.push_back([this, peer, tid] { TrAbortInd(peer, tid, kWtpNoResponse); });
        Free(t);
      } else if (t->m_state == Transaction::kFinalAckSent || t->m_state == Transaction::kClass1Acked ||
                 (responder && t->m_state == Transaction::kTaken)) {
        Free(t);
      }
      break;
    default:
      break;
  }
}

void WTP::OnWdpPdu(const PeerAddress& peer, octets& pdu) {
  WtpUpcalls up;
  bool ok = true;
  {
    ScopedLock hold(&m_lock);
    if (pdu.Size() == 0) {
      ok = false;
    } else if (pdu.Data()[0] != 0) {
      ok = HandlePdu(peer, pdu, up);
    } else {
      pdu.Seek(1);
      while (ok && pdu.Remaining() > 0) {
        std::uint8_t length = 0;
        pdu.GetByte(&length);
        if ((length & 0x80) != 0 || length == 0 || length > pdu.Remaining()) {
          ok = false;
          break;
        }
        octets part(pdu, length);
        ok = HandlePdu(peer, part, up);
      }
    }
  }
  Deliver(up);
  if (!ok) throw CWpsExcept(LogRecord(kLogWarning, __FILE__, __LINE__, "Could not parse received PDU: Error PDU."));
}

void WTP::InjectDatagram(const PeerAddress& peer, octets& pdu) { OnWdpPdu(peer, pdu); }

void WTP::StopSending() {
  ScopedLock hold(&m_lock);
  m_sendingStopped = true;
  for (std::uint32_t i = 0; i < m_transactions.Size(); ++i) {
    Transaction* t = m_transactions.At(i);
    if (t->m_state > Transaction::kTaken) ArmTimer(t, 'R');
  }
}

bool WTP::HandlePdu(const PeerAddress& peer, octets& pdu, WtpUpcalls& up) {
  if (pdu.Size() < 3) return false;
  TraceWtpPdu(pdu.Data(), pdu.Size(), "Received ", true);
  const std::uint8_t first = pdu.Data()[0];
  const std::uint16_t tid = static_cast<std::uint16_t>(((pdu.Data()[1] << 8) | pdu.Data()[2]) ^ 0x8000);
  const WtpPduType type = WtpTypeOf(first);
  const bool segmented = type == kWtpSegmentedInvoke || type == kWtpSegmentedResult;
  const std::uint8_t psn = segmented && pdu.Size() > 3 ? pdu.Data()[3] : 0;
  Transaction* t = Find(peer, tid);
  {
    const std::int32_t length = static_cast<std::int32_t>(pdu.Size());
    std::uint8_t flags = first & 0x7F;
    if ((type == kWtpInvoke || type == kWtpResult || segmented) && (flags & kWtpTtr)) flags &= ~kWtpGtr;
    up.push_back([this, peer, tid, psn, length, flags] {
      WtpPduNotification(peer, tid, psn, length, kWtpNoteReceived | flags);
    });
  }
  pdu.Seek(3);
  switch (type) {
    case kWtpInvoke:
      return HandleInvoke(t, peer, tid, first, pdu, up);
    case kWtpResult:
    case kWtpSegmentedResult: {
      if (type == kWtpSegmentedResult && !pdu.Skip(1)) return false;
      if ((first & kWtpCon) && !SkipTpis(pdu)) return false;
      return HandleResult(t, first, psn, pdu, up);
    }
    case kWtpAck:
      return HandleAck(t, peer, tid, first, pdu, up);
    case kWtpAbort: {
      if (t == nullptr) return true;
      std::uint8_t reason = 0;
      if (!pdu.GetByte(&reason)) {
        ProtocolError(t, peer, tid, up);
        return false;
      }
      HandleAbort(t, reason, up);
      return true;
    }
    case kWtpNack:
      return HandleNack(t, peer, tid, first, pdu, up);
    default:
      ProtocolError(t, peer, tid, up);
      return false;
  }
}

void WTP::ProtocolError(Transaction* t, const PeerAddress& peer, std::uint16_t tid, WtpUpcalls& up) {
  SendAbort(peer, tid, kWtpAbortProvider, kWtpProtocolError, up);
  up.push_back([this, peer, tid] { TrAbortInd(peer, tid, kWtpProtocolError); });
  if (t != nullptr) {
    t->m_state = Transaction::kTaken;
    Free(t);
  }
}

bool WTP::HandleAck(Transaction* t, const PeerAddress& peer, std::uint16_t tid, std::uint8_t first, octets& pdu,
                    WtpUpcalls& up) {
  if (t == nullptr) {
    if (first & kWtpTveTok) SendAbort(peer, tid, kWtpAbortProvider, kWtpInvalidTid, up);
    return true;
  }
  if (Responder(tid)) {
    // The peer confirms a TID we asked it to verify.
    if (t->m_state == Transaction::kTaken && t->m_verifying && (first & kWtpTveTok)) {
      StopTimer(t);
      t->m_verifying = false;
      t->m_state = Transaction::kWaiting;
      ArmTimer(t, 'A');
      const std::uint8_t cls = t->m_class;
      octets data = t->m_kept;
      up.push_back([this, peer, cls, tid, data]() mutable { TrInvokeInd(peer, cls, tid, data); });
    }
    return true;
  }
  if (t->m_state != Transaction::kWaiting || t->m_class == 0 || (t->m_class == 2 && t->m_confirmed)) return true;
  if (first & kWtpTveTok) {
    if (t->m_rcr < 8) {
      ++t->m_rcr;
      t->m_message = octets();
      t->m_verifying = true;
      SendAck(t, -1, true, 'R', up);
      t->m_rid = true;
    }
    return true;
  }
  if (t->m_lastSent) {
    StopTimer(t);
    up.push_back([this, peer, tid] { TrInvokeCnf(peer, tid); });
    if (t->m_class == 2) {
      t->m_confirmed = true;
      // Bounds the wait for the result.
      ArmTimer(t, 'W');
    } else {
      Free(t);
    }
    return true;
  }
  if (!(first & kWtpCon) || pdu.Remaining() < 2) {
    ProtocolError(t, peer, tid, up);
    return false;
  }
  std::uint8_t octet = kWtpCon;
  while (octet & kWtpCon) {
    std::uint8_t length = 0;
    bool ok = pdu.GetByte(&octet);
    if (ok) {
      if (octet & 0x04) {
        ok = pdu.GetByte(&length);
      } else {
        length = octet & 0x03;
      }
    }
    const std::uint8_t identity = (octet >> 3) & 0x0F;
    std::uint8_t psn = 0;
    if (ok && identity == kWtpTpiPsn) {
      ok = length == 1 && pdu.GetByte(&psn);
    } else if (ok) {
      ok = pdu.Skip(length);
    }
    if (!ok) {
      ProtocolError(t, peer, tid, up);
      return false;
    }
    if (identity == kWtpTpiPsn && psn == t->m_groupEnd) {
      StopTimer(t);
      t->m_rcr = 0;
      t->m_rid = false;
      SendGroup(t, static_cast<std::uint8_t>(t->m_groupEnd + 1), up);
    }
  }
  return true;
}

bool WTP::HandleNack(Transaction* t, const PeerAddress& peer, std::uint16_t tid, std::uint8_t first, octets& pdu,
                     WtpUpcalls& up) {
  if (t == nullptr) {
    if (first & 0x04) SendAbort(peer, tid, kWtpAbortProvider, kWtpInvalidTid, up);
    return true;
  }
  if (Responder(tid)) {
    ProtocolError(t, peer, tid, up);
    return false;
  }
  if (t->m_state != Transaction::kWaiting) return true;
  StopTimer(t);
  t->m_rcr = 0;
  std::uint8_t count = 0;
  if (!pdu.GetByte(&count)) {
    ProtocolError(t, peer, tid, up);
    return false;
  }
  if (count == 0) {
    for (int i = t->m_groupStart; i <= t->m_groupEnd; ++i) SendPacket(t, static_cast<std::uint8_t>(i), i == t->m_groupEnd, up);
    return true;
  }
  for (int i = 0; i < count; ++i) {
    std::uint8_t packet = 0;
    if (!pdu.GetByte(&packet)) break;
    if (packet >= t->m_groupStart && packet < t->m_groupEnd) SendPacket(t, packet, false, up);
  }
  SendPacket(t, t->m_groupEnd, true, up);
  return true;
}

bool WTP::HandleResult(Transaction* t, std::uint8_t first, std::uint8_t psn, octets& pdu, WtpUpcalls& up) {
  if (t == nullptr || Responder(t->m_tid)) return true;
  if (t->m_state == Transaction::kFinalAckSent) {
    if ((first & kWtpRid) && t->m_ack.Size() > 0) {
      t->m_ack.Data()[0] |= kWtpRid;
      SendPdu(t, t->m_ack, 0, 'W', up);
    }
    return true;
  }
  if (t->m_class != 2 || t->m_state != Transaction::kWaiting) return true;
  if (!t->m_have[psn]) {
    t->m_received[psn].assign(pdu.Data() + pdu.Cursor(), pdu.Data() + pdu.Size());
    t->m_have[psn] = true;
  } else if (!(first & kWtpRid)) {
    return true;
  }
  const bool gtr = (first & kWtpGtr) != 0;
  const bool ttr = (first & kWtpTtr) != 0;
  if (gtr || ttr || static_cast<std::int32_t>(psn) < t->m_recvGroupEnd) StopTimer(t);
  const PeerAddress peer = t->m_peer;
  const std::uint16_t tid = t->m_tid;
  const bool confirmNow = !t->m_confirmed;
  if (gtr || ttr) {
    t->m_recvGroupEnd = psn;
    t->m_recvEndsMessage = ttr;
  } else if (t->m_recvGroupEnd < 0 || static_cast<std::int32_t>(psn) >= t->m_recvGroupEnd) {
    t->m_recvGroupEnd = -1;
    return true;
  }
  t->m_nack.clear();
  for (std::int32_t i = 0; i < t->m_recvGroupEnd; ++i) {
    if (!t->m_have[static_cast<std::size_t>(i)]) t->m_nack.push_back(static_cast<std::uint8_t>(i));
  }
  if (!t->m_nack.empty()) {
    const std::uint8_t missing = static_cast<std::uint8_t>(t->m_nack.size());
    t->m_nack.insert(t->m_nack.begin(), {WtpFirstOctet(kWtpNack), static_cast<std::uint8_t>(tid >> 8),
                                         static_cast<std::uint8_t>(tid & 0xFF), missing});
    ArmTimer(t, 'S');
    return true;
  }
  if (!t->m_recvEndsMessage) {
    if (t->m_ackPacket == t->m_recvGroupEnd && t->m_ack.Size() > 0) {
      t->m_ack.Data()[0] |= kWtpRid;
      SendPdu(t, t->m_ack, 0, 'W', up);
    } else {
      SendAck(t, t->m_recvGroupEnd, false, 'W', up);
    }
    return true;
  }
  t->m_state = Transaction::kResultDelivered;
  t->m_confirmed = true;
  octets message;
  std::size_t total = 0;
  for (std::size_t i = 0; i < t->m_received.size() && t->m_have[i]; ++i) total += t->m_received[i].size();
  message = octets(total);
  message.Seek(0);
  for (std::size_t i = 0; i < t->m_received.size() && t->m_have[i]; ++i) {
    message.PutBytes(t->m_received[i].data(), t->m_received[i].size());
  }
  message.Seek(0);
  ArmTimer(t, 'A');
  if (confirmNow) up.push_back([this, peer, tid] { TrInvokeCnf(peer, tid); });
  up.push_back([this, peer, tid, message]() mutable { TrResultInd(peer, tid, message); });
  return true;
}

bool WTP::HandleInvoke(Transaction* t, const PeerAddress& peer, std::uint16_t tid, std::uint8_t first, octets& pdu,
                       WtpUpcalls& up) {
  if (pdu.Size() < 4 || !Responder(tid)) {
    ProtocolError(t, peer, tid, up);
    return false;
  }
  if (t != nullptr) {
    if ((t->m_state == Transaction::kResultDelivered || t->m_state == Transaction::kClass1Acked) &&
        (first & kWtpRid) && t->m_ack.Size() > 0) {
      SendPdu(t, t->m_ack, 0, 0, up);
    }
    return true;
  }
  std::uint8_t octet4 = 0;
  pdu.GetByte(&octet4);
  const std::uint8_t cls = octet4 & 0x03;
  if ((octet4 >> 6) != 0) {
    SendAbort(peer, tid, kWtpAbortProvider, kWtpWrongVersion, up);
    return true;
  }
  if (m_segmentation == 0 && (first & (kWtpGtr | kWtpTtr)) != (kWtpGtr | kWtpTtr)) {
    SendAbort(peer, tid, kWtpAbortProvider, kWtpNoExtendedSegmentation, up);
    return true;
  }
  if (cls == 3) {
    ProtocolError(t, peer, tid, up);
    return false;
  }
  if ((first & kWtpCon) && !SkipTpis(pdu)) return false;
  octets data = octets::Rest(pdu);
  data.Seek(0);
  if (cls == 0) {
    up.push_back([this, peer, tid, data]() mutable { TrInvokeInd(peer, 0, tid, data); });
    return true;
  }
  Transaction* fresh = Take();
  if (fresh == nullptr) return true;
  fresh->m_peer = peer;
  fresh->m_tid = tid;
  fresh->m_class = cls;
  fresh->m_kept = data;
  if (WtpTidAccepted(m_lastPeerTid, tid)) {
    m_lastPeerTid = tid;
    fresh->m_state = Transaction::kWaiting;
    ArmTimer(fresh, 'A');
    up.push_back([this, peer, cls, tid, data]() mutable { TrInvokeInd(peer, cls, tid, data); });
  } else {
    fresh->m_verifying = true;
    SendAck(fresh, -1, true, 'W', up);
  }
  return true;
}

void WTP::HandleAbort(Transaction* t, std::uint8_t reason, WtpUpcalls& up) {
  if (reason == kWtpNoSegmentation) {
    m_segmentation = 0;
    t->m_segmentation = false;
    t->m_firstGroup = t->m_laterGroup = 1;
    if (!Responder(t->m_tid) && t->m_state == Transaction::kWaiting && t->m_message.Size() > 0) {
      // The whole message goes again as one packet.
      t->m_maxData = SendLimit() - 4;
      t->m_packetCount = 1;
      t->m_groupStart = t->m_groupEnd = 0;
      SendPacket(t, 0, true, up);
    }
    return;
  }
  StopTimer(t);
  t->m_state = Transaction::kTaken;
  if (!Responder(t->m_tid)) {
    const PeerAddress peer = t->m_peer;
    const std::uint16_t tid = t->m_tid;
    up.push_back([this, peer, tid, reason] { TrAbortInd(peer, tid, reason); });
  }
  Free(t);
}

unsigned WTP::SetWtpPrm(int prm, std::uint32_t value) {
  ScopedLock hold(&m_lock);
  switch (prm) {
    case 0:
      m_segmentation = value != 0 ? 1 : 0;
      return 0;
    case 1:
    case 2:
      if (value < 1 || value > 255) return 2;
      (prm == 1 ? m_firstGroup : m_laterGroup) = static_cast<std::uint8_t>(value);
      return 0;
    case 3:
      m_maxPdu = value > 15 && value < static_cast<std::uint32_t>(SendLimit()) ? static_cast<std::int32_t>(value)
                                                                               : SendLimit();
      return 0;
    case 4:
    case 5:
    case 6: {
      const std::int32_t seconds = static_cast<std::int32_t>(value & 0x7FFFFFFF);
      if (seconds == 0) return 2;
      const WtpTimerKind kind = prm == 4 ? kWtpTimerR : prm == 5 ? kWtpTimerA : kWtpTimerW;
      SetWtpTimerSeconds(kind, (value & 0x80000000u) ? 1 : 0, seconds);
      LogRecord record(kLogWarning);
      record << "Timer A: " << WtpTimerSeconds(kWtpTimerA, 0) << " " << WtpTimerSeconds(kWtpTimerA, 1) << "\n"
             << "Timer R: " << WtpTimerSeconds(kWtpTimerR, 0) << " " << WtpTimerSeconds(kWtpTimerR, 1) << "\n"
             << "Timer W: " << WtpTimerSeconds(kWtpTimerW, 0) << " " << WtpTimerSeconds(kWtpTimerW, 1) << "\n";
      if (StackLog* log = GetStackLog()) log->Write(record);
      return 0;
    }
    default:
      return 1;
  }
}

unsigned WTP::GetWtpPrm(int prm, std::uint32_t* value) const {
  switch (prm) {
    case 0:
      *value = static_cast<std::uint32_t>(m_segmentation);
      return 0;
    case 1:
      *value = m_firstGroup;
      return 0;
    case 2:
      *value = m_laterGroup;
      return 0;
    case 3:
      *value = static_cast<std::uint32_t>(m_maxPdu);
      return 0;
    case 4:
    case 5:
    case 6: {
      const WtpTimerKind kind = prm == 4 ? kWtpTimerR : prm == 5 ? kWtpTimerA : kWtpTimerW;
      *value = static_cast<std::uint32_t>(WtpTimerSeconds(kind, (*value & 0x80000000u) ? 1 : 0));
      return 0;
    }
    default:
      return 1;
  }
}
