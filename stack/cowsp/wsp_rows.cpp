// The WSP session table and the conditions its rows test. A session whose
// peer has no record is in kNull. The first row whose state, event and
// condition match is taken; an event no row takes changes nothing.
#include "stack/cowsp/wsp.h"

namespace {

using S = WspSessionState;
using E = WspEvent;
// Decides what each event does to a session. Dispatch derives the state from the record, picks a
// row, runs its action and only then writes the next state. The conditions are const and parse
// into locals, so testing a row leaves the session as it was. Row order carries meaning: narrow
// conditions stand above broad ones, and actions rely on what the rows above have ruled out.
// Conditions that use ctx.record appear only in rows of states other than kNull, where a record is
// sure to exist.
constexpr auto kAny = kAnySessionState;
// The same empty optional as kAny; the column gives it its meaning. As a next state it makes
// Dispatch leave the record's state alone.
constexpr auto kSame = kSameSessionState;

// Splits the readable replies to a Resume in two: ResumeAccepted wants this status and
// ResumeRefused takes any other.
constexpr std::uint8_t kWspStatusOk = 0x20;

}  // namespace

// clang-format off
const WspRow WSP::kSessionRows[] = {
    // Requests of the stack object.
    {S::kNull,       E::kConnectReq,      nullptr,                  &WSP::Connect,                  S::kConnecting},
    {kAny,           E::kConnectReq,      nullptr,                  &WSP::Reconnect,                S::kConnecting},
    {S::kNull,       E::kDisconnectReq,   nullptr,                  nullptr,                        kSame},
    {kAny,           E::kDisconnectReq,   nullptr,                  &WSP::DisconnectByUser,         S::kNull},
    {S::kNull,       E::kSuspendReq,      nullptr,                  &WSP::WarnNoSessionToSuspend,   kSame},
    {S::kConnecting, E::kSuspendReq,      nullptr,                  &WSP::WarnStillConnecting,      kSame},
    {S::kSuspended,  E::kSuspendReq,      nullptr,                  &WSP::WarnAlreadySuspended,     kSame},
    {S::kConnected,  E::kSuspendReq,      nullptr,                  &WSP::SuspendConnected,         S::kSuspended},
    {S::kResuming,   E::kSuspendReq,      nullptr,                  &WSP::SuspendResuming,          S::kSuspended},
    {S::kNull,       E::kResumeReq,       nullptr,                  &WSP::WarnNoSessionToResume,    kSame},
    {S::kConnected,  E::kResumeReq,       nullptr,                  &WSP::ResumeConnected,          S::kResuming},
    {S::kSuspended,  E::kResumeReq,       nullptr,                  &WSP::Resume,                   S::kResuming},
    {S::kNull,       E::kMethodInvokeReq, nullptr,                  &WSP::RefuseWithoutSession,     kSame},
    {S::kSuspended,  E::kMethodInvokeReq, nullptr,                  &WSP::RefuseWhileSuspended,     kSame},
    {kAny,           E::kMethodInvokeReq, nullptr,                  &WSP::InvokeMethod,             kSame},
    // TR-Invoke.ind: PDUs the gateway starts.
    {kAny,           E::kInvokeInd,       &WSP::SduExceedsMru,      &WSP::RefuseLargeSdu,           kSame},
    {S::kNull,       E::kInvokeInd,       &WSP::IsConfirmedClass,   &WSP::RefuseInvokeNoSession,    kSame},
    {S::kConnecting, E::kInvokeInd,       &WSP::IsConfirmedPush,    &WSP::AbortProtocolError,       kSame},
    {S::kConnected,  E::kInvokeInd,       &WSP::IsDisconnect,       &WSP::EndByPeer,                S::kNull},
    {S::kConnected,  E::kInvokeInd,       &WSP::PushUnreadable,     nullptr,                        kSame},
    {S::kConnected,  E::kInvokeInd,       &WSP::IsPush,             &WSP::DeliverPush,              kSame},
    {S::kConnected,  E::kInvokeInd,       &WSP::PushLimitReached,   &WSP::AbortMorExceeded,         kSame},
    {S::kConnected,  E::kInvokeInd,       &WSP::IsConfirmedPush,    &WSP::DeliverConfirmedPush,     kSame},
    {S::kSuspended,  E::kInvokeInd,       &WSP::IsDisconnect,       &WSP::IndicateDisconnectByPeer, S::kNull},
    {S::kSuspended,  E::kInvokeInd,       &WSP::IsConfirmedPush,    &WSP::AbortSuspended,           kSame},
    {S::kResuming,   E::kInvokeInd,       &WSP::IsDisconnect,       &WSP::EndResumeByPeer,          S::kNull},
    {S::kResuming,   E::kInvokeInd,       &WSP::IsConfirmedPush,    &WSP::AbortProtocolError,       kSame},
    // TR-Invoke.cnf: the gateway acknowledged one of our invokes.
    {S::kNull,       E::kInvokeCnf,       nullptr,                  &WSP::UnhandledInvokeCnf,       kSame},
    {S::kConnected,  E::kInvokeCnf,       &WSP::IsRequestingMethod, &WSP::ConfirmMethod,            kSame},
    {S::kConnecting, E::kInvokeCnf,       &WSP::IsMethodTid,        &WSP::AbortMethodProtocolError, kSame},
    {S::kResuming,   E::kInvokeCnf,       &WSP::IsMethodTid,        &WSP::AbortMethodProtocolError, kSame},
    // TR-Result.ind: the result of one of our invokes.
    {S::kConnecting, E::kResultInd,       &WSP::NotConnectTid,      &WSP::AbortAllMethods,          kSame},
    {S::kConnecting, E::kResultInd,       &WSP::SduExceedsMru,      &WSP::RefuseConnectLargeSdu,    S::kNull},
    {S::kConnecting, E::kResultInd,       &WSP::IsConnectReply,     &WSP::AcceptConnectReply,       S::kConnected},
    {S::kConnecting, E::kResultInd,       &WSP::IsRedirect,         &WSP::FollowRedirect,           S::kNull},
    {S::kConnecting, E::kResultInd,       &WSP::IsReadableReply,    &WSP::TakeReplyToConnect,       S::kNull},
    {S::kConnecting, E::kResultInd,       nullptr,                  &WSP::RefuseConnectAnswer,      S::kNull},
    {S::kConnected,  E::kResultInd,       &WSP::NotWaitingMethod,   nullptr,                        kSame},
    {S::kConnected,  E::kResultInd,       &WSP::SduExceedsMru,      &WSP::AbortMethodMruExceeded,   kSame},
    {S::kConnected,  E::kResultInd,       &WSP::IsReadableReply,    &WSP::DeliverMethodResult,      kSame},
    {S::kConnected,  E::kResultInd,       nullptr,                  &WSP::AbortMethodProtocolError, kSame},
    {S::kResuming,   E::kResultInd,       &WSP::IsMethodTid,        &WSP::AbortMethodProtocolError, kSame},
    {S::kResuming,   E::kResultInd,       &WSP::ResumeExceedsMru,   &WSP::RefuseResumeLargeSdu,     S::kSuspended},
    {S::kResuming,   E::kResultInd,       &WSP::ResumeAccepted,     &WSP::CompleteResume,           S::kConnected},
    {S::kResuming,   E::kResultInd,       &WSP::ResumeRefused,      &WSP::RefuseResume,             S::kNull},
    {S::kResuming,   E::kResultInd,       nullptr,                  &WSP::SuspendOnResumeError,     S::kSuspended},
    {kAny,           E::kResultInd,       nullptr,                  &WSP::UnhandledResult,          kSame},
    // TR-Abort.ind: the gateway or WTP ended one of the session's transactions.
    {S::kNull,       E::kAbortInd,        nullptr,                  &WSP::UnhandledAbort,           kSame},
    {S::kConnecting, E::kAbortInd,        &WSP::IsConnectTid,       &WSP::EndConnect,               S::kNull},
    {S::kConnecting, E::kAbortInd,        &WSP::MethodEndsSession,  &WSP::DisconnectQuietly,        S::kNull},
    {S::kConnecting, E::kAbortInd,        &WSP::MethodSuspends,     &WSP::SuspendWhileConnecting,   S::kNull},
    {S::kConnecting, E::kAbortInd,        &WSP::IsMethodTid,        &WSP::IndicateMethodAbort,      kSame},
    {S::kConnected,  E::kAbortInd,        &WSP::EndsSession,        &WSP::DisconnectQuietly,        S::kNull},
    {S::kConnected,  E::kAbortInd,        &WSP::SuspendsSession,    &WSP::SuspendWhileConnected,    S::kSuspended},
    {S::kConnected,  E::kAbortInd,        &WSP::IsMethodTid,        &WSP::IndicateMethodAbort,      kSame},
    {S::kConnected,  E::kAbortInd,        &WSP::IsPushTid,          &WSP::IndicatePushAbort,        kSame},
    {S::kResuming,   E::kAbortInd,        &WSP::ResumeEndsSession,  &WSP::EndResumeForDisconnect,   S::kNull},
    {S::kResuming,   E::kAbortInd,        &WSP::IsConnectTid,       &WSP::EndResumeForSuspend,      S::kSuspended},
    {S::kResuming,   E::kAbortInd,        &WSP::MethodEndsSession,  &WSP::DisconnectQuietly,        S::kNull},
    {S::kResuming,   E::kAbortInd,        &WSP::MethodSuspends,     &WSP::SuspendWhileResuming,     S::kSuspended},
    {S::kResuming,   E::kAbortInd,        &WSP::IsMethodTid,        &WSP::IndicateMethodAbort,      kSame},
};
// clang-format on

std::span<const WspRow> WSP::SessionRows() { return kSessionRows; }

void WSP::Dispatch(WspContext& ctx) {
  // Read before the action runs, since actions such as Connect may replace ctx.record or change
  // its state.
  const WspSessionState state = ctx.record != nullptr ? ctx.record->state : WspSessionState::kNull;
  const WspRow* row = FindStateRow(SessionRows(), *this, state, ctx.event, ctx);
  if (row == nullptr) return;
  SessionRowTaken(*row);
  if (row->action != nullptr) (this->*row->action)(ctx);
  // ctx.record is looked at again because Connect may have supplied it: a first connect starts
  // with null and ends with a record in kConnecting. When the action has set ctx.failed, the state
  // it left stands.
  if (row->next && ctx.record != nullptr && !ctx.failed) ctx.record->state = *row->next;
}

// An empty PDU gives 0 instead of reading past its end. This and Body need ctx.pdu, so the
// conditions built on them are used in TR-Invoke.ind and TR-Result.ind rows only.
std::uint8_t WSP::PduType(const WspContext& ctx) const { return ctx.pdu->Size() > 0 ? ctx.pdu->Data()[0] : 0; }

// Skips the type byte. An empty PDU gives an empty body, as subspan(1) on it would be out of
// range.
ByteSpan WSP::Body(const WspContext& ctx) const { return ctx.pdu->Bytes().subspan(ctx.pdu->Size() > 0 ? 1 : 0); }

// The type byte counts towards the size, and a PDU of exactly m_mru bytes still passes: with a
// limit of 358400, the first size refused is 358401.
bool WSP::SduExceedsMru(const WspContext& ctx) const { return ctx.pdu->Size() > m_mru; }
// Separates the invokes that get an abort when there is no session: one of class 0 matches no row
// in kNull and is dropped.
bool WSP::IsConfirmedClass(const WspContext& ctx) const { return ctx.cls != 0; }
bool WSP::IsDisconnect(const WspContext& ctx) const { return ctx.cls == 0 && PduType(ctx) == kWspDisconnect; }
bool WSP::IsPush(const WspContext& ctx) const { return ctx.cls == 0 && PduType(ctx) == kWspPush; }
// Class and type must both fit. A confirmed push type sent in class 0 is neither this nor IsPush,
// and no row for pushes takes it.
bool WSP::IsConfirmedPush(const WspContext& ctx) const { return ctx.cls == 1 && PduType(ctx) == kWspConfirmedPush; }

// Its row has no action and stands above the other push rows, so a malformed push is dropped
// before it is counted, and DeliverPush can read the body without testing the result.
bool WSP::PushUnreadable(const WspContext& ctx) const {
  WspPushPdu push;
  return (IsPush(ctx) || IsConfirmedPush(ctx)) && !ReadPush(Body(ctx), IsConfirmedPush(ctx), &push);
}

bool WSP::PushLimitReached(const WspContext& ctx) const {
  // With a pushLimit of 1, the first push finds 0 outstanding, 0 >= 1 is false, and it is
  // delivered. A second one before that ends finds 1 >= 1 and is aborted. The row has to stay
  // above the plain IsConfirmedPush row, which would accept both.
  return IsConfirmedPush(ctx) && ctx.record->pushesOutstanding >= ctx.record->pushLimit;
}

bool WSP::IsConnectTid(const WspContext& ctx) const { return ctx.tid == ctx.record->connectTid; }
// First of the kConnecting result rows, so the ones below it can take ctx.tid to be the Connect's.
bool WSP::NotConnectTid(const WspContext& ctx) const { return !IsConnectTid(ctx); }
bool WSP::IsMethodTid(const WspContext& ctx) const { return FindMethod(ctx.record, ctx.tid) != nullptr; }
bool WSP::IsPushTid(const WspContext& ctx) const { return FindPush(ctx.record, ctx.tid) != nullptr; }

bool WSP::IsRequestingMethod(const WspContext& ctx) const {
  const WspMethodRecord* method = FindMethod(ctx.record, ctx.tid);
  // A repeated acknowledgement finds the method already in kWaiting, matches no row and is
  // ignored.
  return method != nullptr && method->state == WspMethodState::kRequesting;
}

bool WSP::NotWaitingMethod(const WspContext& ctx) const {
  const WspMethodRecord* method = FindMethod(ctx.record, ctx.tid);
  // Its row has no action, so a result for an unknown tid, or for a method already in kCompleting,
  // is dropped. The kConnected result rows below it can therefore count on FindMethod returning a
  // method.
  return method == nullptr || method->state != WspMethodState::kWaiting;
}

// An answer too short for its own lengths is no answer of its kind: it
// meets the row for any other PDU, which ends what it answered.
bool WSP::IsConnectReply(const WspContext& ctx) const {
  std::uint64_t sessionId = 0;
  // A scratch copy: a reply that turns out to be unreadable must not leave half-read values in
  // m_capabilities. AcceptConnectReply parses the body again into the real one.
  WspCapabilities capabilities;
  return PduType(ctx) == kWspConnectReply && ReadConnectReply(Body(ctx), &sessionId, &capabilities);
}

bool WSP::IsRedirect(const WspContext& ctx) const {
  WspRedirect redirect;
  // Takes the same body and port as FollowRedirect does, so a redirect that passes here reads the
  // same way there.
  return PduType(ctx) == kWspRedirect && ReadRedirect(Body(ctx), ctx.peer.port, &redirect);
}

bool WSP::IsReply(const WspContext& ctx) const { return PduType(ctx) == kWspReply; }

bool WSP::IsReadableReply(const WspContext& ctx) const {
  WspReplyPdu reply;
  // Serves both the answer to a Connect and the result of a method; the session state selects the
  // action that reads the reply again.
  return IsReply(ctx) && ReadReply(Body(ctx), &reply);
}

// Tests the tid as well, because the kResuming rows have no NotConnectTid row above them to settle
// it.
bool WSP::ResumeExceedsMru(const WspContext& ctx) const { return IsConnectTid(ctx) && SduExceedsMru(ctx); }

bool WSP::ResumeAccepted(const WspContext& ctx) const {
  WspReplyPdu reply;
  // An unreadable reply fails both this and ResumeRefused, and so falls to the
  // SuspendOnResumeError row.
  return IsConnectTid(ctx) && IsReply(ctx) && ReadReply(Body(ctx), &reply) && reply.status == kWspStatusOk;
}

bool WSP::ResumeRefused(const WspContext& ctx) const {
  WspReplyPdu reply;
  return IsConnectTid(ctx) && IsReply(ctx) && ReadReply(Body(ctx), &reply) && reply.status != kWspStatusOk;
}

bool WSP::MethodEndsSession(const WspContext& ctx) const {
  // Must be tested before the plain IsMethodTid row, which takes the remaining reasons and ends
  // just the one method.
  return IsMethodTid(ctx) && ctx.reason == kWspReasonDisconnect;
}
bool WSP::MethodSuspends(const WspContext& ctx) const { return IsMethodTid(ctx) && ctx.reason == kWspReasonSuspend; }

// A method or push of a connected session aborted with the reason that ends
// (or suspends) the whole session.
bool WSP::EndsSession(const WspContext& ctx) const {
  return (IsMethodTid(ctx) || IsPushTid(ctx)) && ctx.reason == kWspReasonDisconnect;
}

bool WSP::SuspendsSession(const WspContext& ctx) const {
  // For instance, a push aborted with kWspReasonSuspend suspends the whole session, while any
  // reason but this and kWspReasonDisconnect falls through to IsPushTid and ends that push alone.
  return (IsMethodTid(ctx) || IsPushTid(ctx)) && ctx.reason == kWspReasonSuspend;
}

bool WSP::ResumeEndsSession(const WspContext& ctx) const {
  // Has to stand above the IsConnectTid row of kResuming, which would otherwise keep the session
  // as suspended for this reason too.
  return IsConnectTid(ctx) && ctx.reason == kWspReasonDisconnect;
}
