// WTP: building and sending packets, Acks and Aborts from their layouts, and
// the timers.
#include <algorithm>

#include "stack/log/pdu_trace.h"
#include "stack/wtp/wtp.h"

namespace {

template <class P>
octets Build(const P& fields) {
  octets pdu;
  pdu.PutPdu(fields);
  return pdu;
}

}  // namespace

void WTP::SendPdu(Transaction* t, const octets& pdu, std::uint8_t psn, WtpTimer timer, WtpUpcalls& up,
                  const octets* shown) {
  SendPduTo(t->m_peer, t->m_tid, pdu, psn, up, shown);
  if (timer != WtpTimer::kNone) ArmTimer(t, timer);
}

void WTP::SendPduTo(const PeerAddress& peer, std::uint16_t tid, const octets& pdu, std::uint8_t psn, WtpUpcalls& up,
                    const octets* shown) {
  TraceWtpPdu(pdu.Data(), pdu.Size(), "Sent ", false);
  const std::int32_t length = static_cast<std::int32_t>(pdu.Size());
  const std::uint8_t first = pdu.Size() > 0 ? pdu.Data()[0] : 0;
  up.push_back([this, peer, tid, psn, length, first] {
    WtpPduNotification(peer, tid, psn, length, WtpNoteFlags(first, kWtpNoteBeforeSend));
  });
  if (!m_sendingStopped) Transmit(peer, pdu, shown);
  up.push_back([this, peer, tid, psn, length, first] {
    WtpPduNotification(peer, tid, psn, length, WtpNoteFlags(first, kWtpNoteSent));
  });
}

// Packet i carries the message's octets from i times the maximum on; the
// first is an Invoke, the others Segmented Invokes. TTR marks the message's
// last packet, GTR the last of a group.
void WTP::SendPacket(Transaction* t, std::uint8_t packet, bool withTimer, WtpUpcalls& up) {
  const std::uint8_t last = static_cast<std::uint8_t>(t->m_packetCount - 1);
  std::uint8_t first = WtpFirstOctet(packet == 0 ? kWtpInvoke : kWtpSegmentedInvoke);
  if (!t->m_segmentation) {
    first |= kWtpGtr | kWtpTtr;
  } else if (packet == last) {
    first |= kWtpTtr;
  } else if (packet == t->m_groupEnd) {
    first |= kWtpGtr;
  }
  if (t->m_rid) first |= kWtpRid;
  const std::size_t offset = static_cast<std::size_t>(packet) * static_cast<std::size_t>(t->m_maxData);
  const std::size_t total = t->m_message.Size();
  std::size_t length = 0;
  if (offset < total) length = packet == last ? total - offset : std::min<std::size_t>(t->m_maxData, total - offset);
  // The packet carrying this part of `message`: of the message itself, and of what the log shows of it.
  const auto build = [&](const octets& message) {
    const ByteSpan data = message.Bytes().subspan(std::min(offset, total), length);
    return packet == 0 ? Build(WtpInvokePdu{.first = first, .tid = t->m_tid, .classOctet = t->m_class, .tpis = {},
                                            .data = data})
                       : Build(WtpSegmentPdu{.first = first, .tid = t->m_tid, .psn = packet, .tpis = {}, .data = data});
  };
  const octets pdu = build(t->m_message);
  if (packet == last) t->m_lastSent = true;
  const WtpTimer timer = withTimer ? WtpTimer::kR : WtpTimer::kNone;
  if (t->m_shown.Size() > 0) {
    const octets shown = build(t->m_shown);
    SendPdu(t, pdu, packet, timer, up, &shown);
  } else {
    SendPdu(t, pdu, packet, timer, up);
  }
}

// The group from `start`: the first group's size from parameter 1, later
// ones from parameter 2; its last packet starts Timer R. Copies sent later
// carry RID.
void WTP::SendGroup(Transaction* t, std::uint8_t start, WtpUpcalls& up) {
  const int size = t->m_groupsSent == 0 ? t->m_firstGroup : t->m_laterGroup;
  const int end = std::min<int>(start + size - 1, t->m_packetCount - 1);
  t->m_groupStart = start;
  t->m_groupEnd = static_cast<std::uint8_t>(end);
  for (int i = start; i <= end; ++i) SendPacket(t, static_cast<std::uint8_t>(i), i == end, up);
  if (t->m_groupsSent < 255) ++t->m_groupsSent;
  t->m_rid = true;
}

// An Ack naming `packet` in a packet sequence number TPI (none when -1).
void WTP::SendAck(Transaction* t, std::int32_t packet, bool tok, WtpTimer timer, WtpUpcalls& up) {
  std::uint8_t first = WtpFirstOctet(kWtpAck);
  if (tok) first |= kWtpTveTok;
  // Only a copy of an Ack already sent carries RID.
  const bool again =
      t->m_ack.Size() > 0 && t->m_ackPacket == packet && ((t->m_ack.Data()[0] & kWtpTveTok) != 0) == tok;
  if (again && t->m_rid) first |= kWtpRid;
  const std::uint8_t psnTpi[] = {kWtpPsnTpiHeader, static_cast<std::uint8_t>(packet)};
  if (packet >= 0) first |= kWtpCon;
  t->m_ack = Build(WtpAckPdu{.first = first, .tid = t->m_tid, .tpis = packet >= 0 ? ByteSpan(psnTpi) : ByteSpan()});
  t->m_ackPacket = packet;
  SendPdu(t, t->m_ack, 0, timer, up);
}

void WTP::ResendAck(Transaction* t, bool rid, WtpTimer timer, WtpUpcalls& up) {
  if (rid) t->m_ack.Data()[0] |= kWtpRid;
  SendPdu(t, t->m_ack, 0, timer, up);
}

void WTP::SendAbort(const PeerAddress& peer, std::uint16_t tid, std::uint8_t type, std::uint8_t reason,
                    WtpUpcalls& up) {
  // Sent outside any transaction, so that a live one keeps its timer.
  const octets abort =
      Build(WtpAbortPdu{.first = static_cast<std::uint8_t>(WtpFirstOctet(kWtpAbort) | type), .tid = tid,
                        .reason = reason});
  SendPduTo(peer, tid, abort, 0, up);
}

void WTP::ArmTimer(Transaction* t, WtpTimer timer) {
  StopTimer(t);
  if (timer == WtpTimer::kNone) return;
  t->m_timer = timer;
  t->Arm(WtpTimerDelayMs(timer));
}

void WTP::StopTimer(Transaction* t) {
  t->Cancel();
  t->m_timer = WtpTimer::kNone;
}
