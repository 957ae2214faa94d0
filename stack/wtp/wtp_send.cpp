// WTP: building and sending packets, Acks, NAcks and Aborts, and the timers.
#include <algorithm>

#include "stack/log/pdu_trace.h"
#include "stack/wtp/wtp.h"
#include "stack/wtp/wtp_timers.h"

namespace {

// The notification's flags: the first octet without CON, and GTR hidden when TTR is set.
std::int32_t NoteFlags(std::uint8_t first, std::int32_t direction) {
  std::uint8_t flags = first & 0x7F;
  switch (WtpTypeOf(first)) {
    case kWtpInvoke:
    case kWtpResult:
    case kWtpSegmentedInvoke:
    case kWtpSegmentedResult:
      if (flags & kWtpTtr) flags &= static_cast<std::uint8_t>(~kWtpGtr);
      break;
    default:
      break;
  }
  return direction | flags;
}

}  // namespace

void WTP::SendPdu(Transaction* t, const octets& pdu, std::uint8_t psn, char timerKind, WtpUpcalls& up) {
  SendPduTo(t->m_peer, t->m_tid, pdu, psn, up);
  if (timerKind != 0) ArmTimer(t, timerKind);
}

void WTP::SendPduTo(const PeerAddress& peer, std::uint16_t tid, const octets& pdu, std::uint8_t psn,
                    WtpUpcalls& up) {
  TraceWtpPdu(pdu.Data(), pdu.Size(), "Sent ", false);
  const std::int32_t length = static_cast<std::int32_t>(pdu.Size());
  const std::uint8_t first = pdu.Size() > 0 ? pdu.Data()[0] : 0;
  up.push_back([this, peer, tid, psn, length, first] {
    WtpPduNotification(peer, tid, psn, length, NoteFlags(first, kWtpNoteBeforeSend));
  });
  if (!m_sendingStopped) Send(peer, pdu);
  up.push_back([this, peer, tid, psn, length, first] {
    WtpPduNotification(peer, tid, psn, length, NoteFlags(first, kWtpNoteSent));
  });
}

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
  octets pdu(4 + length);
  pdu.Seek(0);
  pdu.PutByte(first);
  pdu.PutUint16(t->m_tid);
  pdu.PutByte(packet == 0 ? t->m_class : packet);
  pdu.PutBytes(t->m_message.Data() + offset, length);
  if (packet == last) t->m_lastSent = true;
  SendPdu(t, pdu, packet, withTimer ? 'R' : 0, up);
}

void WTP::SendGroup(Transaction* t, std::uint8_t start, WtpUpcalls& up) {
  const int size = t->m_groupsSent == 0 ? t->m_firstGroup : t->m_laterGroup;
  const int end = std::min<int>(start + size - 1, t->m_packetCount - 1);
  t->m_groupStart = start;
  t->m_groupEnd = static_cast<std::uint8_t>(end);
  for (int i = start; i <= end; ++i) SendPacket(t, static_cast<std::uint8_t>(i), i == end, up);
  if (t->m_groupsSent < 255) ++t->m_groupsSent;
  t->m_rid = true;
}

void WTP::SendAck(Transaction* t, std::int32_t packet, bool tok, char timerKind, WtpUpcalls& up) {
  octets ack(packet >= 0 ? 5 : 3);
  ack.Seek(0);
  std::uint8_t first = WtpFirstOctet(kWtpAck);
  if (tok) first |= kWtpTveTok;
  // Only a copy of an Ack already sent carries RID.
  const bool again = t->m_ack.Size() > 0 && t->m_ackPacket == packet && ((t->m_ack.Data()[0] & kWtpTveTok) != 0) == tok;
  if (again && t->m_rid) first |= kWtpRid;
  if (packet >= 0) first |= kWtpCon;
  ack.PutByte(first);
  ack.PutUint16(t->m_tid);
  if (packet >= 0) {
    ack.PutByte(kWtpPsnTpiHeader);
    ack.PutByte(static_cast<std::uint8_t>(packet));
  }
  t->m_ack = ack;
  t->m_ackPacket = packet;
  SendPdu(t, ack, 0, timerKind, up);
}

void WTP::SendAbort(const PeerAddress& peer, std::uint16_t tid, std::uint8_t type, std::uint8_t reason,
                    WtpUpcalls& up) {
  // Sent outside any transaction, so that a live one keeps its timer.
  octets abort(4);
  abort.Seek(0);
  abort.PutByte(static_cast<std::uint8_t>(WtpFirstOctet(kWtpAbort) | type));
  abort.PutUint16(tid);
  abort.PutByte(reason);
  SendPduTo(peer, tid, abort, 0, up);
}

void WTP::ArmTimer(Transaction* t, char kind) {
  StopTimer(t);
  std::uint32_t delay = 0;
  switch (kind) {
    case 'A':
      delay = WtpTimerDelayMs(kWtpTimerA);
      break;
    case 'R':
      delay = WtpTimerDelayMs(kWtpTimerR);
      break;
    case 'S':
      delay = WtpTimerDelayMs(kWtpTimerR) / 2;
      break;
    case 'W':
      delay = WtpTimerDelayMs(kWtpTimerW);
      break;
    default:
      return;
  }
  t->m_timerKind = kind;
  t->Arm(delay);
}

void WTP::StopTimer(Transaction* t) {
  t->Cancel();
  t->m_timerKind = 0;
}
