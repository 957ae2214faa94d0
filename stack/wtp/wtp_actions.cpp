// The actions of the WTP state tables. An action does the work of its row;
// the row's next state is set after it (kFree frees the transaction).
#include "stack/log/stack_log.h"
#include "stack/wtp/wtp.h"

namespace {

void Report(const char* text) {
  LogRecord record(kLogWarning, __FILE__, __LINE__, text);
  if (StackLog* log = GetStackLog()) log->Write(record);
}

octets Copy(ByteSpan bytes) { return octets(bytes.data(), bytes.size()); }

}  // namespace

// --- The session layer's primitives ------------------------------------------

void WTP::RefuseInvoke(WtpContext& ctx) { ctx.failed = true; }

void WTP::SendWholeMessage(WtpContext& ctx) {
  Transaction* t = ctx.t;
  t->m_packetCount = static_cast<std::uint8_t>(PacketCount(ctx));
  t->m_groupEnd = static_cast<std::uint8_t>(t->m_packetCount - 1);
  for (int i = 0; i < t->m_packetCount; ++i) SendPacket(t, static_cast<std::uint8_t>(i), false, *ctx.up);
}

void WTP::SendFirstGroup(WtpContext& ctx) {
  ctx.t->m_packetCount = static_cast<std::uint8_t>(PacketCount(ctx));
  SendGroup(ctx.t, 0, *ctx.up);
}

void WTP::ReportStrayResultRes(WtpContext&) { Report("No transaction for TR-Result.res\n"); }
void WTP::ReportStrayInvokeRes(WtpContext&) { Report("No transaction for TR-Invoke.res\n"); }
void WTP::ReportNothingToAbort(WtpContext&) { Report("No transaction to abort\n"); }

void WTP::SendUserAbort(WtpContext& ctx) {
  StopTimer(ctx.t);
  SendAbort(ctx.peer, ctx.t->m_tid, kWtpAbortUser, ctx.reason, *ctx.up);
}

// The final Ack of a result: it names the last packet when segmenting, and
// an Ack already built for that packet goes out again.
void WTP::AcknowledgeResult(WtpContext& ctx) {
  Transaction* t = ctx.t;
  const std::int32_t packet = t->m_segmentation ? t->m_recvGroupEnd : -1;
  if (t->m_ackPacket == packet && t->m_ack.Size() > 0) {
    ResendAck(t, t->m_rid, WtpTimer::kW, *ctx.up);
  } else {
    SendAck(t, packet, false, WtpTimer::kW, *ctx.up);
  }
  t->m_rid = true;
}

void WTP::AcknowledgeClass1(WtpContext& ctx) {
  SendAck(ctx.t, -1, false, WtpTimer::kW, *ctx.up);
  ctx.t->m_rid = true;
}

void WTP::StartTimerA(WtpContext& ctx) { ArmTimer(ctx.t, WtpTimer::kA); }

void WTP::AcknowledgeInvoke(WtpContext& ctx) { SendAck(ctx.t, -1, false, WtpTimer::kNone, *ctx.up); }

// --- Expiries -------------------------------------------------------------------

void WTP::ResendTokAck(WtpContext& ctx) {
  ++ctx.t->m_rcr;
  SendAck(ctx.t, -1, true, WtpTimer::kR, *ctx.up);
}

void WTP::ResendGroupEnd(WtpContext& ctx) {
  ++ctx.t->m_rcr;
  SendPacket(ctx.t, ctx.t->m_groupEnd, true, *ctx.up);
}

void WTP::IndicateNoResponse(WtpContext& ctx) {
  const PeerAddress peer = ctx.peer;
  const std::uint16_t tid = ctx.tid;
  ctx.up->push_back([this, peer, tid] { TrAbortInd(peer, tid, kWtpNoResponse); });
}

void WTP::AbortNoResponse(WtpContext& ctx) {
  SendAbort(ctx.peer, ctx.tid, kWtpAbortProvider, kWtpNoResponse, *ctx.up);
  IndicateNoResponse(ctx);
}

void WTP::SendNack(WtpContext& ctx) { SendPdu(ctx.t, ctx.t->m_nack, 0, WtpTimer::kW, *ctx.up); }

// --- Received PDUs -----------------------------------------------------------------

// An Abort (provider, protocol error) through no transaction, so that a live
// one keeps its timer until its own row frees it.
void WTP::ProtocolError(WtpContext& ctx) {
  const PeerAddress peer = ctx.peer;
  const std::uint16_t tid = ctx.tid;
  SendAbort(peer, tid, kWtpAbortProvider, kWtpProtocolError, *ctx.up);
  ctx.up->push_back([this, peer, tid] { TrAbortInd(peer, tid, kWtpProtocolError); });
  ctx.failed = true;
}

void WTP::Unreadable(WtpContext& ctx) { ctx.failed = true; }

void WTP::ResendLastAck(WtpContext& ctx) { SendPdu(ctx.t, ctx.t->m_ack, 0, WtpTimer::kNone, *ctx.up); }

void WTP::ResendFinalAck(WtpContext& ctx) { ResendAck(ctx.t, true, WtpTimer::kW, *ctx.up); }

void WTP::StoreResult(WtpContext& ctx) {
  Transaction* t = ctx.t;
  const std::uint8_t psn = ctx.pdu.psn;
  if (!t->m_have[psn]) {
    t->m_received[psn].assign(ctx.pdu.data.begin(), ctx.pdu.data.end());
    t->m_have[psn] = true;
  }
  const bool gtr = (ctx.pdu.first & kWtpGtr) != 0;
  const bool ttr = (ctx.pdu.first & kWtpTtr) != 0;
  if (gtr || ttr || static_cast<std::int32_t>(psn) < t->m_recvGroupEnd) StopTimer(t);
  if (gtr || ttr) {
    t->m_recvGroupEnd = psn;
    t->m_recvEndsMessage = ttr;
  } else if (t->m_recvGroupEnd < 0 || static_cast<std::int32_t>(psn) >= t->m_recvGroupEnd) {
    t->m_recvGroupEnd = -1;
  }
}

void WTP::DeliverResult(WtpContext& ctx) {
  StoreResult(ctx);
  Transaction* t = ctx.t;
  t->m_nack = octets();
  const bool confirmNow = !t->m_confirmed;
  t->m_confirmed = true;
  std::size_t total = 0;
  for (std::size_t i = 0; i < t->m_received.size() && t->m_have[i]; ++i) total += t->m_received[i].size();
  octets message(total);
  message.Seek(0);
  for (std::size_t i = 0; i < t->m_received.size() && t->m_have[i]; ++i) {
    message.PutBytes(t->m_received[i].data(), t->m_received[i].size());
  }
  message.Seek(0);
  ArmTimer(t, WtpTimer::kA);
  const PeerAddress peer = ctx.peer;
  const std::uint16_t tid = ctx.tid;
  if (confirmNow) ctx.up->push_back([this, peer, tid] { TrInvokeCnf(peer, tid); });
  ctx.up->push_back([this, peer, tid, message]() mutable { TrResultInd(peer, tid, message); });
}

// Asks for the packets missing before the group's end once timer S expires.
void WTP::PrepareNack(WtpContext& ctx) {
  StoreResult(ctx);
  Transaction* t = ctx.t;
  std::vector<std::uint8_t> missing;
  for (std::int32_t i = 0; i < t->m_recvGroupEnd; ++i) {
    if (!t->m_have[static_cast<std::size_t>(i)]) missing.push_back(static_cast<std::uint8_t>(i));
  }
  t->m_nack = octets();
  t->m_nack.PutPdu(WtpNackPdu{.first = WtpFirstOctet(kWtpNack),
                              .tid = t->m_tid,
                              .count = static_cast<std::uint8_t>(missing.size()),
                              .missing = missing});
  ArmTimer(t, WtpTimer::kS);
}

void WTP::AcknowledgeGroup(WtpContext& ctx) {
  StoreResult(ctx);
  Transaction* t = ctx.t;
  t->m_nack = octets();
  if (t->m_ackPacket == t->m_recvGroupEnd && t->m_ack.Size() > 0) {
    ResendAck(t, true, WtpTimer::kW, *ctx.up);
  } else {
    SendAck(t, t->m_recvGroupEnd, false, WtpTimer::kW, *ctx.up);
  }
}

void WTP::StoreResultPacket(WtpContext& ctx) { StoreResult(ctx); }

void WTP::AbortInvalidTid(WtpContext& ctx) {
  SendAbort(ctx.peer, ctx.tid, kWtpAbortProvider, kWtpInvalidTid, *ctx.up);
}

// The responder asks us to verify the TID: confirm it with an Ack carrying
// Tok, which Timer R repeats from now on.
void WTP::SendTokAck(WtpContext& ctx) {
  Transaction* t = ctx.t;
  ++t->m_rcr;
  t->m_message = octets();
  t->m_shown = octets();
  t->m_tokSent = true;
  SendAck(t, -1, true, WtpTimer::kR, *ctx.up);
  t->m_rid = true;
}

// A class 2 transaction then waits for its result under Timer W.
void WTP::ConfirmInvoke(WtpContext& ctx) {
  Transaction* t = ctx.t;
  StopTimer(t);
  const PeerAddress peer = ctx.peer;
  const std::uint16_t tid = ctx.tid;
  ctx.up->push_back([this, peer, tid] { TrInvokeCnf(peer, tid); });
  if (t->m_class == 2) {
    t->m_confirmed = true;
    ArmTimer(t, WtpTimer::kW);
  }
}

// A packet sequence number TPI that names the current group's end
// acknowledges the group: the next one goes.
void WTP::SendNextGroup(WtpContext& ctx) {
  Transaction* t = ctx.t;
  std::vector<std::uint8_t> psns;
  ReadAckPsns(ctx.pdu.tpis, &psns);
  for (const std::uint8_t psn : psns) {
    if (psn != t->m_groupEnd) continue;
    StopTimer(t);
    t->m_rcr = 0;
    t->m_rid = false;
    SendGroup(t, static_cast<std::uint8_t>(t->m_groupEnd + 1), *ctx.up);
  }
}

// The peer does not segment: the whole message goes again as one packet.
void WTP::ResendUnsegmented(WtpContext& ctx) {
  SwitchSegmentationOff(ctx);
  Transaction* t = ctx.t;
  t->m_maxData = SendLimit() - 4;
  t->m_packetCount = 1;
  t->m_groupStart = t->m_groupEnd = 0;
  SendPacket(t, 0, true, *ctx.up);
}

void WTP::SwitchSegmentationOff(WtpContext& ctx) {
  m_segmentation = 0;
  ctx.t->m_segmentation = false;
  ctx.t->m_firstGroup = ctx.t->m_laterGroup = 1;
}

void WTP::IndicateAbort(WtpContext& ctx) {
  const PeerAddress peer = ctx.peer;
  const std::uint16_t tid = ctx.tid;
  const std::uint8_t reason = ctx.pdu.reason;
  ctx.up->push_back([this, peer, tid, reason] { TrAbortInd(peer, tid, reason); });
}

// With no packet numbers the whole current group goes again; otherwise the
// listed ones inside it, and its end with Timer R.
void WTP::RetransmitMissing(WtpContext& ctx) {
  Transaction* t = ctx.t;
  StopTimer(t);
  t->m_rcr = 0;
  if (ctx.pdu.count == 0) {
    for (int i = t->m_groupStart; i <= t->m_groupEnd; ++i) {
      SendPacket(t, static_cast<std::uint8_t>(i), i == t->m_groupEnd, *ctx.up);
    }
    return;
  }
  const ByteSpan listed = ctx.pdu.data.first(std::min<std::size_t>(ctx.pdu.count, ctx.pdu.data.size()));
  for (const std::uint8_t packet : listed) {
    if (packet >= t->m_groupStart && packet < t->m_groupEnd) SendPacket(t, packet, false, *ctx.up);
  }
  SendPacket(t, t->m_groupEnd, true, *ctx.up);
}

void WTP::AbortWrongVersion(WtpContext& ctx) {
  SendAbort(ctx.peer, ctx.tid, kWtpAbortProvider, kWtpWrongVersion, *ctx.up);
}

void WTP::AbortNoExtendedSar(WtpContext& ctx) {
  SendAbort(ctx.peer, ctx.tid, kWtpAbortProvider, kWtpNoExtendedSegmentation, *ctx.up);
}

void WTP::IndicateClass0Invoke(WtpContext& ctx) {
  const PeerAddress peer = ctx.peer;
  const std::uint16_t tid = ctx.tid;
  octets data = Copy(ctx.pdu.data);
  ctx.up->push_back([this, peer, tid, data]() mutable { TrInvokeInd(peer, 0, tid, data); });
}

// A transaction for an invoke from the peer, keeping its user data.
Transaction* WTP::TakeInvoked(WtpContext& ctx) {
  Transaction* t = Take();
  if (t == nullptr) return nullptr;
  t->m_peer = ctx.peer;
  t->m_tid = ctx.tid;
  t->m_class = Class(ctx);
  t->m_kept = Copy(ctx.pdu.data);
  ctx.t = t;
  return t;
}

void WTP::AcceptInvoke(WtpContext& ctx) {
  Transaction* t = TakeInvoked(ctx);
  if (t == nullptr) return;
  m_lastPeerTid = ctx.tid;
  IndicateVerifiedInvoke(ctx);
}

void WTP::VerifyTid(WtpContext& ctx) {
  Transaction* t = TakeInvoked(ctx);
  if (t != nullptr) SendAck(t, -1, true, WtpTimer::kW, *ctx.up);
}

void WTP::IndicateVerifiedInvoke(WtpContext& ctx) {
  Transaction* t = ctx.t;
  ArmTimer(t, WtpTimer::kA);
  const PeerAddress peer = ctx.peer;
  const std::uint16_t tid = ctx.tid;
  const std::uint8_t cls = t->m_class;
  octets data = t->m_kept;
  ctx.up->push_back([this, peer, cls, tid, data]() mutable { TrInvokeInd(peer, cls, tid, data); });
}
