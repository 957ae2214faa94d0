// The WTP state tables, one for transactions this side starts (initiator)
// and one for those the peer starts (responder), and the conditions their
// rows test. Within a table the first row whose state, event and condition
// match is taken; an event no row takes changes nothing.
#include "base/bytes/byte_reader.h"
#include "stack/wtp/wtp.h"

namespace {

constexpr std::uint8_t kMaxRetransmissions = 8;

bool Responder(std::uint16_t tid) { return (tid & 0x8000) != 0; }

using S = WtpState;
using E = WtpEvent;

}  // namespace

// clang-format off
const WtpRow WTP::kInitiatorRows[] = {
    // The session layer.
    {S::kTaken,           E::kInvokeReq, &WTP::TooManyPackets,       &WTP::RefuseInvoke,          S::kFree},
    {S::kTaken,           E::kInvokeReq, &WTP::IsClass0,             &WTP::SendWholeMessage,      S::kFree},
    {S::kTaken,           E::kInvokeReq, nullptr,                    &WTP::SendFirstGroup,        S::kWaiting},
    {S::kFree,            E::kResultRes, nullptr,                    &WTP::ReportStrayResultRes,  kSameState},
    {S::kResultDelivered, E::kResultRes, nullptr,                    &WTP::AcknowledgeResult,     S::kFinalAckSent},
    {kAnyState,           E::kInvokeRes, nullptr,                    &WTP::ReportStrayInvokeRes,  kSameState},
    {S::kFree,            E::kAbortReq,  nullptr,                    &WTP::ReportNothingToAbort,  kSameState},
    {kAnyState,           E::kAbortReq,  nullptr,                    &WTP::SendUserAbort,         S::kFree},
    // Expiries.
    {S::kWaiting,         E::kTimerR,    &WTP::RetriesLeftAfterTok,  &WTP::ResendTokAck,          S::kWaiting},
    {S::kWaiting,         E::kTimerR,    &WTP::RetriesLeft,          &WTP::ResendGroupEnd,        S::kWaiting},
    {S::kWaiting,         E::kTimerR,    nullptr,                    &WTP::IndicateNoResponse,    S::kFree},
    {S::kWaiting,         E::kTimerS,    &WTP::NackPending,          &WTP::SendNack,              S::kWaiting},
    {S::kResultDelivered, E::kTimerA,    nullptr,                    &WTP::AcknowledgeResult,     S::kFinalAckSent},
    // The result (or its next group) is overdue: end the transaction rather than wait for ever.
    {S::kWaiting,         E::kTimerW,    nullptr,                    &WTP::AbortNoResponse,       S::kFree},
    {S::kFinalAckSent,    E::kTimerW,    nullptr,                    nullptr,                     S::kFree},
    // The peer.
    {kAnyState,           E::kRcvInvoke, nullptr,                    &WTP::ProtocolError,         S::kFree},
    {kAnyState,           E::kRcvOther,  nullptr,                    &WTP::ProtocolError,         S::kFree},
    {kAnyState,           E::kRcvResult, &WTP::Incomplete,           &WTP::Unreadable,            kSameState},
    {S::kFinalAckSent,    E::kRcvResult, &WTP::RetransmittedWithAck, &WTP::ResendFinalAck,        S::kFinalAckSent},
    {S::kWaiting,         E::kRcvResult, &WTP::ResultIgnored,        nullptr,                     S::kWaiting},
    {S::kWaiting,         E::kRcvResult, &WTP::CompletesMessage,     &WTP::DeliverResult,         S::kResultDelivered},
    {S::kWaiting,         E::kRcvResult, &WTP::LeavesPacketsMissing, &WTP::PrepareNack,           S::kWaiting},
    {S::kWaiting,         E::kRcvResult, &WTP::CompletesGroup,       &WTP::AcknowledgeGroup,      S::kWaiting},
    {S::kWaiting,         E::kRcvResult, nullptr,                    &WTP::StoreResultPacket,     S::kWaiting},
    {S::kFree,            E::kRcvAck,    &WTP::IsTve,                &WTP::AbortInvalidTid,       kSameState},
    {S::kWaiting,         E::kRcvAck,    &WTP::AckIgnored,           nullptr,                     S::kWaiting},
    {S::kWaiting,         E::kRcvAck,    &WTP::TveWithRetriesLeft,   &WTP::SendTokAck,            S::kWaiting},
    {S::kWaiting,         E::kRcvAck,    &WTP::IsTve,                nullptr,                     S::kWaiting},
    {S::kWaiting,         E::kRcvAck,    &WTP::LastOfClass2Sent,     &WTP::ConfirmInvoke,         S::kWaiting},
    {S::kWaiting,         E::kRcvAck,    &WTP::LastPacketSent,       &WTP::ConfirmInvoke,         S::kFree},
    {S::kWaiting,         E::kRcvAck,    &WTP::AckTpisMalformed,     &WTP::ProtocolError,         S::kFree},
    {S::kWaiting,         E::kRcvAck,    nullptr,                    &WTP::SendNextGroup,         S::kWaiting},
    {S::kFree,            E::kRcvAbort,  nullptr,                    nullptr,                     kSameState},
    {kAnyState,           E::kRcvAbort,  &WTP::Incomplete,           &WTP::ProtocolError,         S::kFree},
    {S::kWaiting,         E::kRcvAbort,  &WTP::NoSarWithMessage,     &WTP::ResendUnsegmented,     S::kWaiting},
    {kAnyState,           E::kRcvAbort,  &WTP::NoSegmentation,       &WTP::SwitchSegmentationOff, kSameState},
    {kAnyState,           E::kRcvAbort,  nullptr,                    &WTP::IndicateAbort,         S::kFree},
    {S::kFree,            E::kRcvNack,   &WTP::NackAsksForAbort,     &WTP::AbortInvalidTid,       kSameState},
    {S::kWaiting,         E::kRcvNack,   &WTP::Incomplete,           &WTP::ProtocolError,         S::kFree},
    {S::kWaiting,         E::kRcvNack,   nullptr,                    &WTP::RetransmitMissing,     S::kWaiting},
};

const WtpRow WTP::kResponderRows[] = {
    // The session layer.
    {S::kFree,            E::kResultRes, nullptr,                    &WTP::ReportStrayResultRes,   kSameState},
    {S::kFree,            E::kInvokeRes, nullptr,                    &WTP::ReportStrayInvokeRes,   kSameState},
    {S::kWaiting,         E::kInvokeRes, &WTP::IsClass1,             &WTP::AcknowledgeClass1,      S::kClass1Acked},
    {S::kWaiting,         E::kInvokeRes, nullptr,                    &WTP::StartTimerA,            S::kResultDelivered},
    {S::kFree,            E::kAbortReq,  nullptr,                    &WTP::ReportNothingToAbort,   kSameState},
    {kAnyState,           E::kAbortReq,  nullptr,                    &WTP::SendUserAbort,          S::kFree},
    // Expiries.
    {S::kWaiting,         E::kTimerA,    &WTP::IsClass1,             &WTP::AcknowledgeClass1,      S::kClass1Acked},
    {S::kWaiting,         E::kTimerA,    nullptr,                    &WTP::AcknowledgeInvoke,      S::kResultDelivered},
    {S::kResultDelivered, E::kTimerA,    nullptr,                    &WTP::AcknowledgeInvoke,      S::kResultDelivered},
    {S::kClass1Acked,     E::kTimerW,    nullptr,                    nullptr,                      S::kFree},
    {S::kVerifyingTid,    E::kTimerW,    nullptr,                    nullptr,                      S::kFree},
    // The peer.
    {kAnyState,           E::kRcvInvoke, &WTP::ShortInvoke,          &WTP::ProtocolError,          S::kFree},
    {S::kResultDelivered, E::kRcvInvoke, &WTP::RetransmittedWithAck, &WTP::ResendLastAck,          S::kResultDelivered},
    {S::kClass1Acked,     E::kRcvInvoke, &WTP::RetransmittedWithAck, &WTP::ResendLastAck,          S::kClass1Acked},
    {S::kFree,            E::kRcvInvoke, &WTP::WrongVersion,         &WTP::AbortWrongVersion,      kSameState},
    {S::kFree,            E::kRcvInvoke, &WTP::UnsegmentedOnly,      &WTP::AbortNoExtendedSar,     kSameState},
    {S::kFree,            E::kRcvInvoke, &WTP::InvokesClass3,        &WTP::ProtocolError,          kSameState},
    {S::kFree,            E::kRcvInvoke, &WTP::Incomplete,           &WTP::Unreadable,             kSameState},
    {S::kFree,            E::kRcvInvoke, &WTP::InvokesClass0,        &WTP::IndicateClass0Invoke,   kSameState},
    {S::kFree,            E::kRcvInvoke, &WTP::TidAccepted,          &WTP::AcceptInvoke,           S::kWaiting},
    {S::kFree,            E::kRcvInvoke, nullptr,                    &WTP::VerifyTid,              S::kVerifyingTid},
    {kAnyState,           E::kRcvOther,  nullptr,                    &WTP::ProtocolError,          S::kFree},
    {kAnyState,           E::kRcvResult, &WTP::Incomplete,           &WTP::Unreadable,             kSameState},
    {S::kFree,            E::kRcvAck,    &WTP::IsTve,                &WTP::AbortInvalidTid,        kSameState},
    {S::kVerifyingTid,    E::kRcvAck,    &WTP::IsTve,                &WTP::IndicateVerifiedInvoke, S::kWaiting},
    {S::kFree,            E::kRcvAbort,  nullptr,                    nullptr,                      kSameState},
    {kAnyState,           E::kRcvAbort,  &WTP::Incomplete,           &WTP::ProtocolError,          S::kFree},
    {kAnyState,           E::kRcvAbort,  &WTP::NoSegmentation,       &WTP::SwitchSegmentationOff,  kSameState},
    // The peer's own transaction ends; the session layer is not told.
    {kAnyState,           E::kRcvAbort,  nullptr,                    nullptr,                      S::kFree},
    {S::kFree,            E::kRcvNack,   &WTP::NackAsksForAbort,     &WTP::AbortInvalidTid,        kSameState},
    {kAnyState,           E::kRcvNack,   nullptr,                    &WTP::ProtocolError,          S::kFree},
};
// clang-format on

std::span<const WtpRow> WTP::Rows(WtpRole role) {
  if (role == WtpRole::kResponder) return kResponderRows;
  return kInitiatorRows;
}

void WTP::Dispatch(WtpContext& ctx) {
  const WtpState state = ctx.t != nullptr ? ctx.t->m_state : WtpState::kFree;
  const WtpRow* row = FindStateRow(Rows(Responder(ctx.tid) ? WtpRole::kResponder : WtpRole::kInitiator), *this,
                                   state, ctx.event, ctx);
  if (row == nullptr) return;
  RowTaken(*row);
  if (row->action != nullptr) (this->*row->action)(ctx);
  if (row->next && ctx.t != nullptr) {
    if (*row->next == WtpState::kFree) {
      Free(ctx.t);
    } else {
      ctx.t->m_state = *row->next;
    }
  }
}

WTP::ResultOutcome WTP::AssessResult(const WtpContext& ctx) const {
  const Transaction& t = *ctx.t;
  const std::uint8_t psn = ctx.pdu.psn;
  std::int32_t groupEnd = t.m_recvGroupEnd;
  bool endsMessage = t.m_recvEndsMessage;
  if ((ctx.pdu.first & (kWtpGtr | kWtpTtr)) != 0) {
    groupEnd = psn;
    endsMessage = (ctx.pdu.first & kWtpTtr) != 0;
  } else if (groupEnd < 0 || psn >= groupEnd) {
    return ResultOutcome::kBeyondGroup;
  }
  for (std::int32_t i = 0; i < groupEnd; ++i) {
    if (!t.m_have[static_cast<std::size_t>(i)] && i != psn) return ResultOutcome::kMissing;
  }
  return endsMessage ? ResultOutcome::kMessageDone : ResultOutcome::kGroupDone;
}

// The packets of a message of this size, as the transaction cuts it; 0 when
// it would take 256 or more.
std::size_t WTP::PacketCount(const WtpContext& ctx) const {
  if (!ctx.t->m_segmentation) return 1;
  if (ctx.t->m_maxData <= 0) return 0;
  const std::size_t per = static_cast<std::size_t>(ctx.t->m_maxData);
  const std::size_t size = ctx.message->Size();
  const std::size_t count = size == 0 ? 1 : (size + per - 1) / per;
  return count < 256 ? count : 0;
}

bool WTP::TooManyPackets(const WtpContext& ctx) const { return PacketCount(ctx) == 0; }
bool WTP::IsClass0(const WtpContext& ctx) const { return ctx.t->m_class == 0; }
bool WTP::InvokesClass0(const WtpContext& ctx) const { return Class(ctx) == 0; }
bool WTP::IsClass1(const WtpContext& ctx) const { return ctx.t->m_class == 1; }
bool WTP::InvokesClass3(const WtpContext& ctx) const { return Class(ctx) == 3; }
bool WTP::RetriesLeft(const WtpContext& ctx) const { return ctx.t->m_rcr < kMaxRetransmissions; }
bool WTP::RetriesLeftAfterTok(const WtpContext& ctx) const { return RetriesLeft(ctx) && ctx.t->m_tokSent; }
bool WTP::NackPending(const WtpContext& ctx) const { return ctx.t->m_nack.Size() > 0; }
bool WTP::Incomplete(const WtpContext& ctx) const { return !ctx.pdu.complete; }
bool WTP::ShortInvoke(const WtpContext& ctx) const { return ctx.pdu.size < 4; }
bool WTP::WrongVersion(const WtpContext& ctx) const { return (ctx.pdu.classOctet & kWtpVersionBits) != 0; }

bool WTP::UnsegmentedOnly(const WtpContext& ctx) const {
  return m_segmentation == 0 && (ctx.pdu.first & (kWtpGtr | kWtpTtr)) != (kWtpGtr | kWtpTtr);
}

bool WTP::TidAccepted(const WtpContext& ctx) const { return WtpTidAccepted(m_lastPeerTid, ctx.tid); }

bool WTP::RetransmittedWithAck(const WtpContext& ctx) const {
  return (ctx.pdu.first & kWtpRid) != 0 && ctx.t->m_ack.Size() > 0;
}

bool WTP::ResultIgnored(const WtpContext& ctx) const {
  const bool seen = ctx.t->m_have[ctx.pdu.psn];
  return ctx.t->m_class != 2 || (seen && (ctx.pdu.first & kWtpRid) == 0);
}

bool WTP::CompletesMessage(const WtpContext& ctx) const {
  return AssessResult(ctx) == ResultOutcome::kMessageDone;
}
bool WTP::LeavesPacketsMissing(const WtpContext& ctx) const { return AssessResult(ctx) == ResultOutcome::kMissing; }
bool WTP::CompletesGroup(const WtpContext& ctx) const { return AssessResult(ctx) == ResultOutcome::kGroupDone; }

bool WTP::AckIgnored(const WtpContext& ctx) const {
  return ctx.t->m_class == 0 || (ctx.t->m_class == 2 && ctx.t->m_confirmed);
}

bool WTP::IsTve(const WtpContext& ctx) const { return (ctx.pdu.first & kWtpTveTok) != 0; }
bool WTP::TveWithRetriesLeft(const WtpContext& ctx) const { return IsTve(ctx) && RetriesLeft(ctx); }
bool WTP::LastPacketSent(const WtpContext& ctx) const { return ctx.t->m_lastSent; }
bool WTP::LastOfClass2Sent(const WtpContext& ctx) const { return LastPacketSent(ctx) && ctx.t->m_class == 2; }

bool WTP::AckTpisMalformed(const WtpContext& ctx) const {
  return (ctx.pdu.first & kWtpCon) == 0 || ctx.pdu.tpis.size() < 2 || !ReadAckPsns(ctx.pdu.tpis, nullptr);
}

bool WTP::NoSegmentation(const WtpContext& ctx) const { return ctx.pdu.reason == kWtpNoSegmentation; }

bool WTP::NoSarWithMessage(const WtpContext& ctx) const {
  return NoSegmentation(ctx) && ctx.t->m_message.Size() > 0;
}

// Bit 2 of a NAck's first octet (where an Ack has Tve).
bool WTP::NackAsksForAbort(const WtpContext& ctx) const { return (ctx.pdu.first & kWtpTveTok) != 0; }

std::uint8_t WTP::Class(const WtpContext& ctx) { return ctx.pdu.classOctet & kWtpClassBits; }

// The packet sequence numbers an Ack's TPIs name, in order; false for a TPI
// that runs past the end or a packet sequence number TPI of another length.
bool WTP::ReadAckPsns(ByteSpan tpis, std::vector<std::uint8_t>* psns) {
  ByteReader in(tpis);
  return ReadWtpTpis(in, WtpTpiLength::kAck, [psns](std::uint8_t identity, ByteSpan value) {
    if (identity != kWtpTpiPsn) return true;
    if (value.size() != 1) return false;
    if (psns != nullptr) psns->push_back(value[0]);
    return true;
  });
}
