// WTP: transactions, the primitives from the session layer, received PDUs
// and timer expiries, each turned into an event for the state tables.
#include "stack/wtp/wtp.h"

#include <new>

#include "stack/core/cwps_except.h"
#include "stack/log/pdu_trace.h"
#include "stack/log/stack_log.h"
#include "stack/wps.h"

namespace {

// Set in TIDs sent by the responder. XOR with it turns a TID on the wire into our own view: 0x8001
// in an answer becomes 1, and 0x0005 in a peer's invoke becomes 0x8005.
constexpr std::uint16_t kTidResponderBit = 0x8000;

// Orders by address, which stays the same when a Transaction is reused for another peer and TID.
bool ByIdentity(const Transaction* a, const Transaction* b) { return a < b; }

// A free or just taken Transaction still carries the peer and TID of its last use, so lookups must
// pass over both states.
bool Live(WtpState state) { return state != WtpState::kFree && state != WtpState::kTaken; }

// Plain and segmented results share one event; the packet number in WtpReceived tells them apart.
WtpEvent EventOf(WtpPduType type) {
  switch (type) {
    case kWtpInvoke:
      return WtpEvent::kRcvInvoke;
    case kWtpResult:
    case kWtpSegmentedResult:
      return WtpEvent::kRcvResult;
    case kWtpAck:
      return WtpEvent::kRcvAck;
    case kWtpAbort:
      return WtpEvent::kRcvAbort;
    case kWtpNack:
      return WtpEvent::kRcvNack;
    default:
      return WtpEvent::kRcvOther;
  }
}

// kNone would come out as Timer W, so callers rule it out first, as Expire does.
WtpEvent EventOf(WtpTimer timer) {
  switch (timer) {
    case WtpTimer::kA:
      return WtpEvent::kTimerA;
    case WtpTimer::kR:
      return WtpEvent::kTimerR;
    case WtpTimer::kS:
      return WtpEvent::kTimerS;
    default:
      return WtpEvent::kTimerW;
  }
}

// Reads a received PDU by the layout of its type, as far as it goes.
WtpReceived ReadReceived(ByteSpan bytes, std::uint16_t* wireTid) {
  WtpReceived received;
  received.size = bytes.size();
  // The lambda is compiled once for each layout, and the requires tests drop the fields a layout
  // lacks, which then keep their defaults in WtpReceived. The first octet is read unchecked:
  // callers make sure the PDU has at least three.
  VisitWtpPduLayout(WtpTypeOf(bytes[0]), [&](auto& pdu) {
    ByteReader in(bytes);
    // A truncated PDU is marked here and not rejected; the fields are still copied.
    received.complete = ReadPdu(in, pdu);
    received.first = pdu.first;
    *wireTid = pdu.tid;
    if constexpr (requires { pdu.psn; }) received.psn = pdu.psn;
    if constexpr (requires { pdu.classOctet; }) received.classOctet = pdu.classOctet;
    if constexpr (requires { pdu.reason; }) received.reason = pdu.reason;
    if constexpr (requires { pdu.count; }) received.count = pdu.count;
    // The packet numbers of a NAck travel in the same member as user data. It is a view into the
    // received bytes and must not outlive them.
    if constexpr (requires { pdu.missing; }) received.data = pdu.missing;
    if constexpr (requires { pdu.data; }) received.data = pdu.data;
    if constexpr (requires { pdu.tpis; }) received.tpis = pdu.tpis;
  });
  return received;
}

// Calls `each` with every PDU of a datagram: the datagram itself, or the
// concatenated PDUs behind a first octet of 0, each behind a length octet of
// 1 to 127; false when `each` is or the framing is.
template <class Each>
bool ForEachPdu(ByteSpan datagram, Each each) {
  ByteReader in(datagram);
  const auto first = in.Peek();
  if (!first) return false;
  if (*first != 0) return each(datagram);
  // For 00 03 18 80 01 03 18 80 02 the loop passes on 18 80 01 and then 18 80 02. A lone 0 yields
  // no PDU and counts as well framed.
  in.Skip(1);
  bool ok = true;
  while (ok && !in.AtEnd()) {
    const std::uint8_t length = *in.Byte();
    const auto part = (length & 0x80) != 0 || length == 0 ? std::nullopt : in.Bytes(length);
    // A length beyond the remaining octets gives no part and ends the loop. PDUs already passed to
    // `each` stay handled.
    ok = part && each(*part);
  }
  return ok;
}

// Anything but R and A maps to W, so call it only for the three timer parameters.
WtpTimer TimerOfParameter(int prm) {
  return prm == kWpsWtpTimerR ? WtpTimer::kR : prm == kWpsWtpTimerA ? WtpTimer::kA : WtpTimer::kW;
}

}  // namespace

Transaction::Transaction(WTP* owner) : timer_handler(owner->Timers()), m_owner(owner) {}

void Transaction::OnTimer() {
  WTP* layer = m_owner;
  WtpUpcalls up;
  {
    // Nested inside the lock the timer thread already holds, so m_lock has to be recursive.
    ScopedLock hold(&layer->m_lock);
    layer->Expire(this, up);
  }
  // Returning here leaves the lock as the timer thread handed it over.
  if (up.empty()) return;
  // The timer thread calls this with the layer lock held once: the upcalls run without it.
  MutexUnlock(&layer->m_lock);
  layer->Deliver(up);
  // The timer thread expects to hold the lock again when this returns.
  MutexLock(&layer->m_lock);
}

WTP::WTP() : WDP(&m_lock), m_transactions(&ByIdentity) { MutexInit(&m_lock); }

// Listening stops first, so that no datagram looks up a transaction being deleted. Each one leaves
// the list before its delete, and the lock is destroyed last.
WTP::~WTP() {
  StopListen();
  while (m_transactions.Size() > 0) {
    Transaction* t = m_transactions.At(m_transactions.Size() - 1);
    m_transactions.RemoveAt(m_transactions.Size() - 1);
    delete t;
  }
  MutexDestroy(&m_lock);
}

// Needs m_lock held. Transactions are reused rather than deleted, so the list grows to the largest
// number in use at once. Null means that memory ran out.
Transaction* WTP::Take() {
  Transaction* t = nullptr;
  for (std::uint32_t i = 0; i < m_transactions.Size() && t == nullptr; ++i) {
    if (m_transactions.At(i)->m_state == WtpState::kFree) t = m_transactions.At(i);
  }
  if (t == nullptr) {
    t = new (std::nothrow) Transaction(this);
    if (t == nullptr) return nullptr;
    if (!m_transactions.Add(t)) {
      delete t;
      return nullptr;
    }
  }
  // Keeps the entry from being handed out twice, while Find still ignores it until the tables move
  // it to a live state.
  t->m_state = WtpState::kTaken;
  t->m_rcr = 0;
  t->m_groupsSent = 0;
  t->m_groupStart = 0;
  t->m_groupEnd = 255;
  // The settings are copied, so a later SetWtpPrm does not change the packet sizes or groups of a
  // transaction already under way.
  t->m_segmentation = m_segmentation != 0;
  t->m_firstGroup = t->m_segmentation ? m_firstGroup : 1;
  t->m_laterGroup = t->m_segmentation ? m_laterGroup : 1;
  // Four octets go to the header: a largest PDU of 1400 leaves 1396 for data. Without segmentation
  // the limit is that of the datagram.
  t->m_maxData = (t->m_segmentation ? m_maxPdu : SendLimit()) - 4;
  return t;
}

// Needs m_lock held. Our own TIDs have bit 15 clear and those of the peer have it set after the
// flip, so the two directions cannot be confused.
Transaction* WTP::Find(const PeerAddress& peer, std::uint16_t tid) {
  for (std::uint32_t i = 0; i < m_transactions.Size(); ++i) {
    Transaction* t = m_transactions.At(i);
    if (Live(t->m_state) && t->m_tid == tid && t->m_peer == peer) return t;
  }
  return nullptr;
}

// The object stays in the list for Take to reuse, with its timer stopped so that no old expiry
// reaches the next user.
void WTP::Free(Transaction* t) {
  StopTimer(t);
  t->m_state = WtpState::kFree;
  t->m_message = octets();
  t->m_shown = octets();
  t->m_ack = octets();
  t->m_kept = octets();
  t->m_nack = octets();
  t->m_ackPacket = -2;
  for (std::size_t i = 0; i < t->m_received.size(); ++i) {
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    if (t->m_have[i]) std::vector<std::uint8_t>().swap(t->m_received[i]);
    t->m_have[i] = false;
  }
  t->m_recvGroupEnd = -1;
  t->m_recvEndsMessage = false;
  t->m_confirmed = t->m_lastSent = t->m_rid = t->m_tokSent = false;
  t->m_packetCount = 0;
}

// Call without m_lock. An upcall may start another primitive, which collects into a list of its
// own, so this one does not change during the loop.
void WTP::Deliver(WtpUpcalls& upcalls) {
  for (auto& call : upcalls) call();
  upcalls.clear();
}

// With `later` set nothing runs here: the upcalls are appended in order and the caller has to run
// them, for instance after releasing a lock of its own.
void WTP::DeliverOrKeep(WtpUpcalls& upcalls, WtpUpcalls* later) {
  if (later == nullptr) {
    Deliver(upcalls);
    return;
  }
  for (auto& call : upcalls) later->push_back(std::move(call));
  upcalls.clear();
}

int WTP::TrInvokeReq(const PeerAddress& peer, std::uint8_t cls, const octets& pdu, std::uint16_t* tid,
                     WtpUpcalls* later, const octets* shown) {
  // `shown` affects the trace and m_shown, while the message sent is still `pdu`. It is used only
  // if the sizes match, so that offsets agree in both.
  const octets& traced = shown != nullptr && shown->Size() == pdu.Size() ? *shown : pdu;
  TraceWspPdu(traced.Data(), traced.Size(), "Sent ");
  WtpUpcalls up;
  {
    ScopedLock hold(&m_lock);
    Transaction* t = Take();
    if (t == nullptr) return 1;
    // Fourteen bits: 0x3FFF is followed by 0, and bit 15 stays clear, which marks us as the
    // initiator.
    m_lastTid = static_cast<std::uint16_t>((m_lastTid + 1) & 0x3FFF);
    t->m_tid = m_lastTid;
    t->m_peer = peer;
    t->m_class = cls;
    t->m_message = pdu;
    t->m_shown = &traced != &pdu ? traced : octets();
    WtpContext ctx{.event = WtpEvent::kInvokeReq, .peer = peer, .tid = t->m_tid, .t = t, .message = &pdu, .up = &up};
    Dispatch(ctx);
    // The upcalls collected so far are dropped with `up`, and `tid` is left untouched.
    if (ctx.failed) return 1;
    // Filled in before the upcalls run, so one of them can already match the TID against the
    // caller's variable.
    if (tid != nullptr) *tid = ctx.tid;
  }
  DeliverOrKeep(up, later);
  return 0;
}

// A primitive of the session layer on the live transaction with the TID.
void WTP::Primitive(WtpEvent event, const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason,
                    WtpUpcalls* later) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_lock);
    // Without a matching live transaction t is null, and the event still goes to the tables.
    WtpContext ctx{.event = event, .peer = peer, .tid = tid, .t = Find(peer, tid), .reason = reason, .up = &up};
    Dispatch(ctx);
  }
  DeliverOrKeep(up, later);
}

void WTP::TrResultRes(const PeerAddress& peer, std::uint16_t tid, WtpUpcalls* later) {
  Primitive(WtpEvent::kResultRes, peer, tid, 0, later);
}

void WTP::TrInvokeRes(const PeerAddress& peer, std::uint16_t tid, WtpUpcalls* later) {
  Primitive(WtpEvent::kInvokeRes, peer, tid, 0, later);
}

void WTP::TrAbortReq(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason, WtpUpcalls* later) {
  Primitive(WtpEvent::kAbortReq, peer, tid, reason, later);
}

void WTP::Expire(Transaction* t, WtpUpcalls& up) {
  const WtpTimer timer = t->m_timer;
  // Cleared before Dispatch, because the tables may arm a timer again and clearing it afterwards
  // would wipe that out.
  t->m_timer = WtpTimer::kNone;
  if (timer == WtpTimer::kNone || !Live(t->m_state)) return;
  WtpContext ctx{.event = EventOf(timer), .peer = t->m_peer, .tid = t->m_tid, .t = t, .up = &up};
  Dispatch(ctx);
}

// Lets whichever timer is armed expire now. It is cancelled first so that it does not fire a
// second time; with no timer armed, Expire does nothing.
void WTP::InjectTimeout(const PeerAddress& peer, std::uint16_t tid) {
  WtpUpcalls up;
  {
    ScopedLock hold(&m_lock);
    Transaction* t = Find(peer, tid);
    if (t == nullptr) return;
    t->Cancel();
    Expire(t, up);
  }
  Deliver(up);
}

// kFree also stands for no live transaction with this peer and TID.
WtpState WTP::StateOf(const PeerAddress& peer, std::uint16_t tid) {
  ScopedLock hold(&m_lock);
  const Transaction* t = Find(peer, tid);
  return t != nullptr ? t->m_state : WtpState::kFree;
}

WtpTimer WTP::TimerOf(const PeerAddress& peer, std::uint16_t tid) {
  ScopedLock hold(&m_lock);
  const Transaction* t = Find(peer, tid);
  return t != nullptr ? t->m_timer : WtpTimer::kNone;
}

void WTP::OnWdpPdu(const PeerAddress& peer, octets& datagram) {
  WtpUpcalls up;
  bool ok = true;
  {
    ScopedLock hold(&m_lock);
    // The lock covers the whole datagram, and the first PDU that fails ends the walk.
    ok = ForEachPdu(datagram.Bytes(), [&](ByteSpan pdu) { return HandlePdu(peer, pdu, up); });
  }
  Deliver(up);
  // Thrown after Deliver, so the upcalls of the PDUs handled before the bad one are not lost.
  if (!ok) throw CWpsExcept(LogRecord(kLogWarning, __FILE__, __LINE__, "Could not parse received PDU: Error PDU."));
}

void WTP::InjectDatagram(const PeerAddress& peer, octets& pdu) { OnWdpPdu(peer, pdu); }

// Overwrites the data of results that answer a password with asterisks in `shown`, which must be a
// copy of `data` with the same length. The received octets are not changed.
void WTP::OutlineAnswer(const std::uint8_t* data, std::uint8_t* shown, std::size_t length, const char* address,
                        std::uint16_t port) {
  const PeerAddress peer(address, port);
  ScopedLock hold(&m_lock);
  ForEachPdu(ByteSpan(data, length), [&](ByteSpan pdu) {
    // A PDU too short for a type and a TID is classed as an invoke, so the next line skips it and
    // ReadReceived is not called.
    const WtpPduType type = pdu.size() >= 3 ? WtpTypeOf(pdu[0]) : kWtpInvoke;
    if (type != kWtpResult && type != kWtpSegmentedResult) return true;
    std::uint16_t wireTid = 0;
    const WtpReceived received = ReadReceived(pdu, &wireTid);
    const Transaction* t = Find(peer, static_cast<std::uint16_t>(wireTid ^ kTidResponderBit));
    if (t != nullptr && t->AnswersPassword() && !received.data.empty()) {
      // The offset counts from the start of the datagram, also for concatenated PDUs. In 10 80 01
      // 41 41 the data begins at 3, so octets 3 and 4 are masked.
      std::uint8_t* from = shown + (received.data.data() - data);
      std::fill(from, from + received.data.size(), '*');
    }
    return true;
  });
}

// No transaction ends here: each gets Timer R, and its expiry then reaches the state tables as an
// ordinary event.
void WTP::StopSending() {
  ScopedLock hold(&m_lock);
  m_sendingStopped = true;
  // A transaction whose TID is still being verified keeps its Timer W.
  for (std::uint32_t i = 0; i < m_transactions.Size(); ++i) {
    Transaction* t = m_transactions.At(i);
    if (Live(t->m_state) && t->m_state != WtpState::kVerifyingTid) ArmTimer(t, WtpTimer::kR);
  }
}

// One PDU: its transaction is looked up by the peer and the TID with bit 15
// flipped (our view of it), the notification raised, and the event handed to
// the tables; false when the datagram is to be reported as unreadable.
bool WTP::HandlePdu(const PeerAddress& peer, ByteSpan bytes, WtpUpcalls& up) {
  // One octet of type and flags and two of TID are the least that can be looked up.
  if (bytes.size() < 3) return false;
  TraceWtpPdu(bytes.data(), bytes.size(), "Received ", true);
  std::uint16_t wireTid = 0;
  WtpContext ctx{.event = EventOf(WtpTypeOf(bytes[0])), .peer = peer, .up = &up};
  ctx.pdu = ReadReceived(bytes, &wireTid);
  ctx.tid = static_cast<std::uint16_t>(wireTid ^ kTidResponderBit);
  ctx.t = Find(peer, ctx.tid);
  const std::uint16_t tid = ctx.tid;
  const std::uint8_t psn = ctx.pdu.psn;
  const std::int32_t length = static_cast<std::int32_t>(bytes.size());
  const std::int32_t flags = WtpNoteFlags(ctx.pdu.first, kWtpNoteReceived);
  // Queued ahead of Dispatch so that it precedes the upcalls this PDU causes. The values are
  // captured by copy, as the call runs after ctx is gone.
  up.push_back([this, peer, tid, psn, length, flags] { WtpPduNotification(peer, tid, psn, length, flags); });
  Dispatch(ctx);
  return !ctx.failed;
}

// Returns 0 when stored, 1 for an unknown parameter and 2 for a refused value.
unsigned WTP::SetWtpPrm(int prm, std::uint32_t value) {
  ScopedLock hold(&m_lock);
  switch (prm) {
    case kWpsWtpSegmentation:
      m_segmentation = value != 0 ? 1 : 0;
      return 0;
    case kWpsWtpFirstGroup:
    case kWpsWtpLaterGroup:
      if (value < 1 || value > 255) return 2;
      (prm == kWpsWtpFirstGroup ? m_firstGroup : m_laterGroup) = static_cast<std::uint8_t>(value);
      return 0;
    case kWpsWtpMaxPdu:
      // A size out of range is not refused but replaced by SendLimit(). The smallest one kept, 16,
      // leaves 12 octets of data behind the header.
      m_maxPdu = value > 15 && value < static_cast<std::uint32_t>(SendLimit()) ? static_cast<std::int32_t>(value)
                                                                               : SendLimit();
      return 0;
    case kWpsWtpTimerR:
    case kWpsWtpTimerA:
    case kWpsWtpTimerW: {
      // Bit 31 names the variant and the rest is seconds: 0x80000003 sets variant 1 to 3. The
      // lengths are shared by the layers of the process.
      const std::int32_t seconds = static_cast<std::int32_t>(value & 0x7FFFFFFF);
      if (seconds == 0) return 2;
      SetWtpTimerSeconds(TimerOfParameter(prm), (value & 0x80000000u) ? 1 : 0, seconds);
      LogRecord record(kLogWarning);
      record << "Timer A: " << WtpTimerSeconds(WtpTimer::kA, 0) << " " << WtpTimerSeconds(WtpTimer::kA, 1) << "\n"
             << "Timer R: " << WtpTimerSeconds(WtpTimer::kR, 0) << " " << WtpTimerSeconds(WtpTimer::kR, 1) << "\n"
             << "Timer W: " << WtpTimerSeconds(WtpTimer::kW, 0) << " " << WtpTimerSeconds(WtpTimer::kW, 1) << "\n";
      if (StackLog* log = GetStackLog()) log->Write(record);
      return 0;
    }
    default:
      return 1;
  }
}

// For the timers `value` is also an input and must be set before the call. An unknown parameter
// leaves it unchanged.
unsigned WTP::GetWtpPrm(int prm, std::uint32_t* value) const {
  switch (prm) {
    case kWpsWtpSegmentation:
      *value = static_cast<std::uint32_t>(m_segmentation);
      return 0;
    case kWpsWtpFirstGroup:
      *value = m_firstGroup;
      return 0;
    case kWpsWtpLaterGroup:
      *value = m_laterGroup;
      return 0;
    case kWpsWtpMaxPdu:
      *value = static_cast<std::uint32_t>(m_maxPdu);
      return 0;
    case kWpsWtpTimerR:
    case kWpsWtpTimerA:
    case kWpsWtpTimerW:
      // Bit 31 of the value handed in chooses the variant.
      *value = static_cast<std::uint32_t>(WtpTimerSeconds(TimerOfParameter(prm), (*value & 0x80000000u) ? 1 : 0));
      return 0;
    default:
      return 1;
  }
}
