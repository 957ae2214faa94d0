// The actions of the WSP session table. An action does the work of its row;
// the row's next state is set after it.
#include "stack/cowsp/wsp.h"

#include "stack/log/stack_log.h"
#include "stack/log/typed_password.h"
#include "stack/wsp/header_encoder.h"

namespace {

// Carries out what the session table decides: actions take the event from a WspContext, send
// aborts, acknowledgements and invokes through the Tr calls, and update the session, method and
// push records. Indications are not called here but appended to the upcall list, with copies of
// the peer, tid and data, so a later change to a record does not reach them. Requests report back
// through ctx.code, ctx.failed and ctx.tid. Actions that look up a method or push, or parse a PDU
// again, do not test the outcome, because their row or one above it already has.
void Warn(const char* text) {
  LogRecord record(kLogWarning, text);
  if (StackLog* log = GetStackLog()) log->Write(record);
}

std::vector<std::uint8_t> Bytes(ByteSpan span) { return std::vector<std::uint8_t>(span.begin(), span.end()); }

}  // namespace

// --- Procedures -------------------------------------------------------------

void WSP::AbortMethod(WspSessionRecord* record, WspMethodRecord* method, std::uint8_t reason, WtpUpcalls& up) {
  // Does not test the state, so the caller must pass a live method. Setting kNull frees the record
  // for InvokeMethod to reuse; peer and tid are copied first because the queued indication may run
  // once the record holds another request.
  const PeerAddress peer = record->peer;
  const std::uint16_t tid = method->tid;
  TrAbortReq(peer, tid, reason, &up);
  method->state = WspMethodState::kNull;
  up.push_back([this, peer, tid, reason] { SMethodAbortInd(peer, tid, reason); });
}

void WSP::AbortMethods(WspSessionRecord* record, std::uint8_t reason, WtpUpcalls& up) {
  for (WspMethodRecord& method : record->methods) {
    if (method.state != WspMethodState::kNull) AbortMethod(record, &method, reason, up);
  }
}

void WSP::AbortPushes(WspSessionRecord* record, std::uint8_t reason, WtpUpcalls& up) {
  const PeerAddress peer = record->peer;
  for (WspPushRecord& push : record->pushes) {
    if (push.state != WspPushState::kReceiving) continue;
    const std::uint16_t tid = push.tid;
    TrAbortReq(peer, tid, reason, &up);
    push.state = WspPushState::kNull;
    // Must fall with each record that leaves kReceiving. Connect sets pushLimit to 1, so one
    // missed decrement would make PushLimitReached refuse the session's later confirmed pushes.
    --record->pushesOutstanding;
    up.push_back([this, peer, tid, reason] { SPushAbortInd(peer, tid, reason); });
  }
}

// Ends the session in whatever state it is: its transactions are aborted,
// a Disconnect goes out when asked for and the session is connected, and
// S-Disconnect.ind follows.
void WSP::EndSession(WspSessionRecord* record, bool withPdu, WtpUpcalls& up) {
  const PeerAddress peer = record->peer;
  // In these two states the Connect or Resume is still open under connectTid, so it is aborted
  // too. No Disconnect is sent from this branch, even with withPdu set.
  if (record->state == WspSessionState::kConnecting || record->state == WspSessionState::kResuming) {
    TrAbortReq(peer, record->connectTid, kWspReasonDisconnect, &up);
    AbortMethods(record, kWspReasonDisconnect, up);
  } else if (record->state == WspSessionState::kConnected) {
    AbortMethods(record, kWspReasonDisconnect, up);
    AbortPushes(record, kWspReasonDisconnect, up);
    if (withPdu) {
      SPDUDisconnect pdu(record->sessionId);
      // Class 0 brings no answer back, so there is no tid to keep and nullptr is passed.
      if (pdu.Complete()) TrInvokeReq(peer, 0, pdu, nullptr, &up);
    }
  }
  // withPdu also tells who ended the session. DisconnectByUser on a suspended session sends
  // nothing, yet still indicates kWspReasonUserRequest; Reconnect and DisconnectQuietly indicate
  // kWspReasonDisconnect.
  const std::uint8_t reason = withPdu ? kWspReasonUserRequest : kWspReasonDisconnect;
  up.push_back([this, peer, reason] { SDisconnectInd(peer, reason); });
}

void WSP::Indicate(WspContext& ctx, Indication indication, std::uint8_t reason) {
  const PeerAddress peer = ctx.peer;
  // Fits the indications that take just a peer and a reason; the others queue lambdas of their
  // own. The peer is held by value so that the lambda keeps no reference to ctx.
  ctx.up->push_back([this, indication, peer, reason] { (this->*indication)(peer, reason); });
}

// An event the table does not take in this state: the transaction is
// aborted, and a session there is ends.
void WSP::Unhandled(WspContext& ctx, const char* warning) {
  TrAbortReq(ctx.peer, ctx.tid, kWspReasonProtocolError, ctx.up);
  // In kNull the peer may have no record at all, and then the transaction is all there is to
  // abort.
  if (ctx.record != nullptr) {
    AbortMethods(ctx.record, kWspReasonProtocolError, *ctx.up);
    AbortPushes(ctx.record, kWspReasonProtocolError, *ctx.up);
    Indicate(ctx, &WSP::SDisconnectInd, kWspReasonProtocolError);
  }
  Warn(warning);
}

// Aborts one transaction and every method of the session, then indicates.
void WSP::AbortAndIndicate(WspContext& ctx, std::uint16_t tid, std::uint8_t reason, std::uint8_t methodsReason,
                           Indication indication, std::uint8_t indicated) {
  // Three reasons, because three parties may be told different things: the aborted transaction,
  // the open methods and the user. RefuseConnectLargeSdu, for one, passes kWspReasonMruExceeded,
  // kWspReasonConnectError and kWspReasonMruExceeded in that order.
  TrAbortReq(ctx.peer, tid, reason, ctx.up);
  AbortMethods(ctx.record, methodsReason, *ctx.up);
  Indicate(ctx, indication, indicated);
}

// The last step of both suspend requests. Open transactions must be aborted by the caller
// beforehand, and the indication is queued even when the PDU is not complete.
void WSP::SendSuspend(WspContext& ctx) {
  SPDUSuspend pdu(ctx.record->sessionId);
  if (pdu.Complete()) TrInvokeReq(ctx.peer, 0, pdu, nullptr, ctx.up);
  Indicate(ctx, &WSP::SSuspendInd, kWspReasonUserRequest);
}

// --- Requests ---------------------------------------------------------------

// Proposes the SDU sizes the socket allows (256 packets of them with
// segmentation) and sends the Connect; a Connect that does not go out
// leaves no session.
void WSP::Connect(WspContext& ctx) {
  // A record the peer already has is reused, which is how Reconnect replaces a session in place.
  // Without one, TakeRecord may yield nothing and the request fails.
  WspSessionRecord* record = ctx.record != nullptr ? ctx.record : TakeRecord();
  if (record == nullptr) {
    ctx.failed = true;
    return;
  }
  // Dispatch looks at ctx.record after the action to set kConnecting, so a record taken here has
  // to be handed back through it.
  ctx.record = record;
  record->peer = ctx.peer;
  record->pushesOutstanding = 0;
  record->pushLimit = 1;
  record->methods.clear();
  record->pushes.clear();
  std::int64_t clientSdu = ReceiveLimit();
  std::int64_t serverSdu = SendLimit();
  // For example, a receive limit of 1400 bytes is proposed as 1400 without segmentation and as
  // 1400 * 256 = 358400 with it.
  if (Segmentation()) {
    clientSdu *= 256;
    serverSdu *= 256;
  }
  // The size offered to the peer is also the limit SduExceedsMru holds incoming PDUs to, so the
  // two must be set from the same value.
  m_mru = static_cast<std::uint64_t>(clientSdu);
  m_capabilities.SetNumber(kCapClientSduSize, static_cast<std::int32_t>(clientSdu));
  m_capabilities.SetNumber(kCapServerSduSize, static_cast<std::int32_t>(serverSdu));
  if (*m_version > kWspEncoding13) {
    m_capabilities.SetNumber(kCapClientMessageSize, static_cast<std::int32_t>(clientSdu));
    m_capabilities.SetNumber(kCapServerMessageSize, static_cast<std::int32_t>(serverSdu));
  }
  const std::vector<std::uint8_t>& block = m_capabilities.Encode();
  SPDUConnect pdu(ByteSpan(block.data(), block.size()), ctx.headers);
  std::uint16_t tid = 0;
  if (pdu.Complete() && TrInvokeReq(ctx.peer, 2, pdu, &tid, ctx.up) == 0) {
    // Kept so that IsConnectTid can tell the answer or abort of this transaction from those of
    // methods.
    record->connectTid = tid;
  } else {
    // On a Reconnect the record still has the state of the old session, so kNull is written here;
    // the failed flag then keeps Dispatch from moving it on to kConnecting.
    record->state = WspSessionState::kNull;
    ctx.failed = true;
  }
}

void WSP::Reconnect(WspContext& ctx) {
  // Must come first: it needs the old peer, connectTid and method records, which Connect
  // overwrites or clears. It also queues the old session's disconnect indication ahead of anything
  // Connect queues.
  EndSession(ctx.record, false, *ctx.up);
  Connect(ctx);
}

void WSP::DisconnectByUser(WspContext& ctx) { EndSession(ctx.record, true, *ctx.up); }

void WSP::WarnNoSessionToSuspend(WspContext&) { Warn("No active session to suspend\n"); }
void WSP::WarnStillConnecting(WspContext&) { Warn("Can't suspend the session: still connecting\n"); }
void WSP::WarnAlreadySuspended(WspContext&) { Warn("Session is already suspened\n"); }

void WSP::SuspendConnected(WspContext& ctx) {
  AbortMethods(ctx.record, kWspReasonSuspend, *ctx.up);
  AbortPushes(ctx.record, kWspReasonSuspend, *ctx.up);
  SendSuspend(ctx);
}

void WSP::SuspendResuming(WspContext& ctx) {
  // The open transaction is the Resume itself, whose tid Resume stored in connectTid. No push can
  // be open: they are accepted in kConnected alone, and the actions that leave that state abort
  // them.
  TrAbortReq(ctx.peer, ctx.record->connectTid, kWspReasonSuspend, ctx.up);
  AbortMethods(ctx.record, kWspReasonSuspend, *ctx.up);
  SendSuspend(ctx);
}

void WSP::WarnNoSessionToResume(WspContext&) { Warn("No active session found to resume\n"); }

void WSP::ResumeConnected(WspContext& ctx) {
  AbortMethods(ctx.record, kWspReasonUserRequest, *ctx.up);
  AbortPushes(ctx.record, kWspReasonUserRequest, *ctx.up);
  // Replaced only after the aborts, which read record->peer: the open transactions belong to the
  // old address.
  ctx.record->peer = ctx.newPeer;
  Resume(ctx);
}

// The Resume goes to the new peer; its transaction takes the Connect's place.
void WSP::Resume(WspContext& ctx) {
  SPDUResume pdu(ctx.record->sessionId, ctx.headers);
  std::uint16_t tid = 0;
  if (pdu.Complete() && TrInvokeReq(ctx.newPeer, 2, pdu, &tid, ctx.up) == 0) ctx.record->connectTid = tid;
}

void WSP::RefuseWithoutSession(WspContext& ctx) { ctx.code = kStackArgSession; }
void WSP::RefuseWhileSuspended(WspContext& ctx) { ctx.code = kWpsNotAvailable; }

// GET or POST: the encoded headers (after the content type for POST) and an
// invoke of class 2 from a method record of its own.
void WSP::InvokeMethod(WspContext& ctx) {
  const WspMethodCall& call = *ctx.call;
  const bool post = call.method == kWspPost;
  std::vector<std::uint8_t> headers;
  // The content type is encoded first because the other headers follow it in the same vector. Both
  // encoding failures return before a method record is taken, so there is nothing to undo.
  if (post && EncodeWspHeaderBytes(call.contentType, *m_version, WspHeaderForm::kContentType, &headers) != 0) {
    ctx.code = kStackArgPostContentType;
    return;
  }
  if (EncodeWspHeaderBytes(call.headerText, *m_version, WspHeaderForm::kHeadersOrText, &headers) != 0) {
    ctx.code = post ? kStackArgPostHeaders : kStackArgGetHeaders;
    return;
  }
  WspMethodRecord* slot = nullptr;
  // A freed record is reused before the list grows, so it holds no more records than were open at
  // one time since the Connect.
  for (WspMethodRecord& m : ctx.record->methods) {
    if (m.state == WspMethodState::kNull) {
      slot = &m;
      break;
    }
  }
  if (slot == nullptr) {
    ctx.record->methods.emplace_back();
    slot = &ctx.record->methods.back();
  }
  slot->state = WspMethodState::kRequesting;
  // Written for each request, since a reused record still has the flag of its previous one.
  slot->holdsPassword = call.holdsPassword;
  const ByteSpan headerSpan(headers.data(), headers.size());
  // A GET gets an empty body whatever the call holds, and so does a POST with null data, so
  // call.size is never paired with a null pointer.
  const ByteSpan data(static_cast<const std::uint8_t*>(call.data), post && call.data != nullptr ? call.size : 0);
  // The method's PDU from `make` (address, body); for a request that carries
  // a typed password also the one the log shows, the path and query of its
  // address and its body masked.
  const auto invoke = [&](auto make) -> unsigned {
    // This is the PDU that is sent in both branches; the masked one only goes along as an extra
    // argument, with a body of the same length.
    const auto pdu = make(std::string_view(call.uri), data);
    if (!pdu.Complete()) return kWpsNoObject;
    int failed = 0;
    if (call.holdsPassword) {
      const std::vector<std::uint8_t> body = MaskedBody(data.size());
      const auto shown = make(std::string_view(MaskedAddress(call.uri)), ByteSpan(body.data(), body.size()));
      // Without a masked copy the request is given up instead of going out with none for the log.
      if (!shown.Complete()) return kWpsNoObject;
      failed = TrInvokeReq(ctx.peer, 2, pdu, &ctx.tid, ctx.up, &shown);
    } else {
      failed = TrInvokeReq(ctx.peer, 2, pdu, &ctx.tid, ctx.up);
    }
    if (failed == 0) return kWpsOk;
    // The code TrInvokeReq returns is not passed on: a failure is put down to the size for POST
    // and to the headers for GET.
    return post ? kStackArgPostSize : kStackArgGetHeaders;
  };
  if (post) {
    ctx.code = invoke([&](std::string_view uri, ByteSpan body) {
      return SPDUMethodPost(call.method, uri, headerSpan, body);
    });
  } else {
    ctx.code = invoke([&](std::string_view uri, ByteSpan) { return SPDUMethodGet(call.method, uri, headerSpan); });
  }
  if (ctx.code != kWpsOk) {
    // Frees the record again. Left in kRequesting, it would have no transaction behind it, and a
    // later AbortMethods would abort a tid that was never its own.
    slot->state = WspMethodState::kNull;
  } else {
    slot->tid = ctx.tid;
  }
}

// --- TR-Invoke.ind ------------------------------------------------------------

void WSP::RefuseLargeSdu(WspContext& ctx) {
  // The row applies in any state, so ctx.record may be null here and is not touched.
  TrAbortReq(ctx.peer, ctx.tid, kWspReasonMruExceeded, ctx.up);
  Warn("WSP: TR-Invoke.ind with SDU size > MRU\n");
}

void WSP::RefuseInvokeNoSession(WspContext& ctx) {
  TrAbortReq(ctx.peer, ctx.tid, kWspReasonDisconnect, ctx.up);
  Warn("WSP: Class 2 TR-Invoke.ind, no session matching the peer address quadruplet\n");
}

void WSP::AbortProtocolError(WspContext& ctx) { TrAbortReq(ctx.peer, ctx.tid, kWspReasonProtocolError, ctx.up); }

void WSP::EndByPeer(WspContext& ctx) {
  // The peer ended the session itself, so the open transactions are aborted but no Disconnect is
  // sent back.
  AbortMethods(ctx.record, kWspReasonDisconnect, *ctx.up);
  AbortPushes(ctx.record, kWspReasonDisconnect, *ctx.up);
  Indicate(ctx, &WSP::SDisconnectInd, kWspReasonDisconnect);
}

void WSP::DeliverPush(WspContext& ctx) {
  const bool confirmed = IsConfirmedPush(ctx);
  WspPushPdu content;
  // The result is not tested because the PushUnreadable row has already dropped what ReadPush
  // cannot take. `confirmed` selects the layout to read and is passed on, so one method serves
  // both kinds of push.
  ReadPush(Body(ctx), confirmed, &content);
  WspHeaderText text;
  DecodeWspPduHeaders(content.headers, *m_version, &text);
  std::vector<std::uint8_t> data = Bytes(content.data);
  // The indication names the peer recorded in the session, not the one in ctx.
  const PeerAddress sessionPeer = ctx.record->peer;
  const std::uint16_t tid = ctx.tid;
  ctx.up->push_back(
      [this, confirmed, sessionPeer, tid, text, data] { SPushInd(confirmed, sessionPeer, tid, text, data); });
}

void WSP::AbortMorExceeded(WspContext& ctx) { TrAbortReq(ctx.peer, ctx.tid, kWspReasonMorExceeded, ctx.up); }

// The push waits in a record of its own for S-ConfirmedPush.res.
void WSP::DeliverConfirmedPush(WspContext& ctx) {
  WspSessionRecord* record = ctx.record;
  // Goes together with the kReceiving state set below; AbortPushes and IndicatePushAbort take back
  // both at once.
  ++record->pushesOutstanding;
  WspPushRecord* slot = nullptr;
  for (WspPushRecord& p : record->pushes) {
    if (p.state == WspPushState::kNull) {
      slot = &p;
      break;
    }
  }
  if (slot == nullptr) {
    record->pushes.emplace_back();
    slot = &record->pushes.back();
  }
  slot->state = WspPushState::kReceiving;
  slot->tid = ctx.tid;
  DeliverPush(ctx);
}

void WSP::IndicateDisconnectByPeer(WspContext& ctx) { Indicate(ctx, &WSP::SDisconnectInd, kWspReasonDisconnect); }

void WSP::AbortSuspended(WspContext& ctx) { TrAbortReq(ctx.peer, ctx.tid, kWspReasonSuspend, ctx.up); }

void WSP::EndResumeByPeer(WspContext& ctx) {
  AbortAndIndicate(ctx, ctx.record->connectTid, kWspReasonDisconnect, kWspReasonDisconnect,
                   &WSP::SDisconnectInd, kWspReasonDisconnect);
}

// --- TR-Invoke.cnf ------------------------------------------------------------

void WSP::UnhandledInvokeCnf(WspContext& ctx) {
  Unhandled(ctx, "WSP: TR-Invoke.cnf event not handled by state table\n");
}

void WSP::ConfirmMethod(WspContext& ctx) {
  // IsRequestingMethod has matched, so the lookup finds a method. kWaiting is what lets its result
  // through: NotWaitingMethod drops a result for a method still in kRequesting.
  FindMethod(ctx.record, ctx.tid)->state = WspMethodState::kWaiting;
  const PeerAddress peer = ctx.peer;
  const std::uint16_t tid = ctx.tid;
  ctx.up->push_back([this, peer, tid] { SMethodInvokeCnf(peer, tid); });
}

void WSP::AbortMethodProtocolError(WspContext& ctx) {
  // The rows that lead here match IsMethodTid or, in kConnected, stand below the NotWaitingMethod
  // row, so the lookup is not null.
  AbortMethod(ctx.record, FindMethod(ctx.record, ctx.tid), kWspReasonProtocolError, *ctx.up);
}

// --- TR-Result.ind ------------------------------------------------------------

void WSP::AbortAllMethods(WspContext& ctx) {
  // The result was not for the Connect, so that transaction is left alone and the session goes on
  // waiting for its answer.
  AbortMethods(ctx.record, kWspReasonProtocolError, *ctx.up);
}

void WSP::RefuseConnectLargeSdu(WspContext& ctx) {
  AbortAndIndicate(ctx, ctx.tid, kWspReasonMruExceeded, kWspReasonConnectError,
                   &WSP::SDisconnectInd, kWspReasonMruExceeded);
}

void WSP::AcceptConnectReply(WspContext& ctx) {
  TrResultRes(ctx.peer, ctx.tid, ctx.up);
  std::uint64_t sessionId = 0;
  // IsConnectReply has parsed the same body into scratch variables, so this second read, the one
  // that fills m_capabilities, is known to succeed.
  ReadConnectReply(Body(ctx), &sessionId, &m_capabilities);
  // The Suspend, Resume and Disconnect PDUs are later built with this id.
  ctx.record->sessionId = sessionId;
  const PeerAddress peer = ctx.peer;
  ctx.up->push_back([this, peer] { SConnectCnf(peer); });
}

void WSP::FollowRedirect(WspContext& ctx) {
  TrResultRes(ctx.peer, ctx.tid, ctx.up);
  // Methods can be invoked while the session is still connecting; a redirect leaves them no
  // session to run in, so they end here.
  AbortMethods(ctx.record, kWspReasonConnectError, *ctx.up);
  WspRedirect redirect;
  ReadRedirect(Body(ctx), ctx.peer.port, &redirect);
  const PeerAddress peer = ctx.peer;
  ctx.up->push_back([this, peer, redirect] { SRedirectInd(peer, redirect); });
}

void WSP::TakeReplyToConnect(WspContext& ctx) {
  TrResultRes(ctx.peer, ctx.tid, ctx.up);
  AbortMethods(ctx.record, kWspReasonConnectError, *ctx.up);
  WspReplyPdu reply;
  ReadReply(Body(ctx), &reply);
  const PeerAddress peer = ctx.peer;
  const std::uint8_t status = reply.status;
  // The headers go up as raw bytes, where DeliverMethodResult decodes them first. They are copied
  // because `reply` is a local and the indication may run after it is gone.
  std::string headers(reply.headers.begin(), reply.headers.end());
  std::vector<std::uint8_t> data = Bytes(reply.data);
  ctx.up->push_back([this, peer, status, headers, data] { SReplyToConnect(peer, status, headers, data); });
}

void WSP::RefuseConnectAnswer(WspContext& ctx) {
  AbortAndIndicate(ctx, ctx.tid, kWspReasonProtocolError, kWspReasonConnectError,
                   &WSP::SDisconnectInd, kWspReasonProtocolError);
}

void WSP::AbortMethodMruExceeded(WspContext& ctx) {
  AbortMethod(ctx.record, FindMethod(ctx.record, ctx.tid), kWspReasonMruExceeded, *ctx.up);
}

void WSP::DeliverMethodResult(WspContext& ctx) {
  WspReplyPdu reply;
  ReadReply(Body(ctx), &reply);
  WspHeaderText text;
  DecodeWspPduHeaders(reply.headers, *m_version, &text);
  // No TrResultRes here, unlike the answers to Connect and Resume: the method stays in
  // kCompleting, and a repeated result with the same tid is then dropped by NotWaitingMethod.
  FindMethod(ctx.record, ctx.tid)->state = WspMethodState::kCompleting;
  const PeerAddress peer = ctx.peer;
  const std::uint16_t tid = ctx.tid;
  const std::uint8_t status = reply.status;
  std::vector<std::uint8_t> data = Bytes(reply.data);
  ctx.up->push_back([this, peer, tid, status, text, data] { SMethodResultInd(peer, tid, status, text, data); });
}

void WSP::RefuseResumeLargeSdu(WspContext& ctx) {
  AbortAndIndicate(ctx, ctx.tid, kWspReasonMruExceeded, kWspReasonSuspend, &WSP::SDisconnectInd, kWspReasonMruExceeded);
}

void WSP::CompleteResume(WspContext& ctx) {
  TrResultRes(ctx.peer, ctx.tid, ctx.up);
  WspReplyPdu reply;
  ReadReply(Body(ctx), &reply);
  const PeerAddress peer = ctx.peer;
  std::string headers(reply.headers.begin(), reply.headers.end());
  std::vector<std::uint8_t> data = Bytes(reply.data);
  ctx.up->push_back([this, peer, headers, data] { SResumeCnf(peer, headers, data); });
}

void WSP::RefuseResume(WspContext& ctx) {
  TrResultRes(ctx.peer, ctx.tid, ctx.up);
  WspReplyPdu reply;
  ReadReply(Body(ctx), &reply);
  TrAbortReq(ctx.peer, ctx.tid, kWspReasonDisconnect, ctx.up);
  AbortMethods(ctx.record, kWspReasonSuspend, *ctx.up);
  const PeerAddress peer = ctx.peer;
  std::string headers(reply.headers.begin(), reply.headers.end());
  std::vector<std::uint8_t> data = Bytes(reply.data);
  // A refusal has an indication of its own so that the peer's headers and data reach the user; the
  // reply's status is not passed on.
  ctx.up->push_back([this, peer, headers, data] { SDisconnectIndRefusedResume(peer, headers, data); });
}

void WSP::SuspendOnResumeError(WspContext& ctx) {
  // The session goes back to kSuspended and not to kNull, so its id stays in the record for
  // another Resume.
  AbortAndIndicate(ctx, ctx.tid, kWspReasonProtocolError, kWspReasonSuspend,
                   &WSP::SSuspendInd, kWspReasonProtocolError);
}

void WSP::UnhandledResult(WspContext& ctx) { Unhandled(ctx, "WSP: TR-Result.ind event not handled by state table\n"); }

// --- TR-Abort.ind -------------------------------------------------------------

void WSP::UnhandledAbort(WspContext& ctx) { Unhandled(ctx, "WSP: TR-Abort.ind event not handled by state table\n"); }

void WSP::EndConnect(WspContext& ctx) {
  // The Connect's transaction is the one that was aborted, so only the methods are left to end.
  // The user gets the reason that came with the abort.
  AbortMethods(ctx.record, kWspReasonConnectError, *ctx.up);
  Indicate(ctx, &WSP::SDisconnectInd, ctx.reason);
}

void WSP::DisconnectQuietly(WspContext& ctx) { EndSession(ctx.record, false, *ctx.up); }

void WSP::SuspendWhileConnecting(WspContext& ctx) {
  // ctx.tid belongs to a method here, so the Connect has to be named by connectTid. There is no
  // session to suspend yet: the user sees a disconnect with kWspReasonSuspend, and the row goes to
  // kNull.
  AbortAndIndicate(ctx, ctx.record->connectTid, kWspReasonDisconnect, kWspReasonDisconnect,
                   &WSP::SDisconnectInd, kWspReasonSuspend);
}

void WSP::SuspendWhileConnected(WspContext& ctx) {
  AbortMethods(ctx.record, kWspReasonSuspend, *ctx.up);
  AbortPushes(ctx.record, kWspReasonSuspend, *ctx.up);
  Indicate(ctx, &WSP::SSuspendInd, kWspReasonSuspend);
}

void WSP::SuspendWhileResuming(WspContext& ctx) {
  AbortAndIndicate(ctx, ctx.record->connectTid, kWspReasonSuspend, kWspReasonSuspend,
                   &WSP::SSuspendInd, kWspReasonSuspend);
}

void WSP::IndicateMethodAbort(WspContext& ctx) {
  // The transaction has already ended, so no TrAbortReq is sent; the record is freed, the user is
  // told, and the session and its other methods carry on.
  FindMethod(ctx.record, ctx.tid)->state = WspMethodState::kNull;
  const PeerAddress peer = ctx.peer;
  const std::uint16_t tid = ctx.tid;
  const std::uint8_t reason = ctx.reason;
  ctx.up->push_back([this, peer, tid, reason] { SMethodAbortInd(peer, tid, reason); });
}

void WSP::IndicatePushAbort(WspContext& ctx) {
  FindPush(ctx.record, ctx.tid)->state = WspPushState::kNull;
  --ctx.record->pushesOutstanding;
  const PeerAddress peer = ctx.peer;
  const std::uint16_t tid = ctx.tid;
  const std::uint8_t reason = ctx.reason;
  ctx.up->push_back([this, peer, tid, reason] { SPushAbortInd(peer, tid, reason); });
}

void WSP::EndResumeForDisconnect(WspContext& ctx) {
  AbortMethods(ctx.record, kWspReasonDisconnect, *ctx.up);
  Indicate(ctx, &WSP::SDisconnectInd, kWspReasonDisconnect);
}

void WSP::EndResumeForSuspend(WspContext& ctx) {
  // Reached for any abort of the Resume except kWspReasonDisconnect, which the ResumeEndsSession
  // row above takes. The methods are told kWspReasonSuspend, while the user gets the abort's own
  // reason.
  AbortMethods(ctx.record, kWspReasonSuspend, *ctx.up);
  Indicate(ctx, &WSP::SSuspendInd, ctx.reason);
}
