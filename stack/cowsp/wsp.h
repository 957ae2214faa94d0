// The WSP session layer of the connection-oriented road: one session record
// per peer, the session and method state machines over the WTP primitives,
// and the session indications for the stack object above.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "stack/core/ptr_set.h"
#include "stack/cowsp/wsp_states.h"
#include "stack/wsp/session_pdus.h"
#include "stack/wsp/wsp_capabilities.h"
#include "stack/wtp/wtp.h"

// WSP reason codes.
enum WspReason : std::uint8_t {
  kWspReasonProtocolError = 0xE0,
  kWspReasonDisconnect = 0xE1,
  kWspReasonSuspend = 0xE2,
  kWspReasonConnectError = 0xE5,
  kWspReasonMruExceeded = 0xE6,
  kWspReasonMorExceeded = 0xE7,
  kWspReasonUserRequest = 0xEA,
};

struct WspMethodRecord {
  WspMethodState state = WspMethodState::kNull;
  std::uint16_t tid = 0;
  bool holdsPassword = false;  // the log shows the outline of its reply only
};

struct WspPushRecord {
  WspPushState state = WspPushState::kNull;
  std::uint16_t tid = 0;
};

struct WspSessionRecord {
  WspSessionState state = WspSessionState::kNull;
  std::uint64_t sessionId = 0;
  std::uint16_t connectTid = 0;  // of the Connect, or of the Resume while resuming
  std::vector<WspMethodRecord> methods;
  std::vector<WspPushRecord> pushes;
  std::int32_t pushLimit = 1;
  std::int32_t pushesOutstanding = 0;
  PeerAddress peer;
};

// A method request on its way through the rows.
struct WspMethodCall {
  std::uint8_t method;
  const char* uri;
  const char* headerText;
  const char* contentType;
  const void* data;
  std::uint32_t size;
  bool holdsPassword;  // the log shows the path, query and body masked
};

// One event on its way through the rows.
struct WspContext {
  WspEvent event = WspEvent::kInvokeInd;
  PeerAddress peer{};
  WspSessionRecord* record = nullptr;  // the session with the peer; null when there is none
  std::uint16_t tid = 0;
  std::uint8_t cls = 0;         // TR-Invoke.ind
  std::uint8_t reason = 0;      // TR-Abort.ind
  const octets* pdu = nullptr;  // TR-Invoke.ind and TR-Result.ind
  ByteSpan headers{};           // S-Connect.req (encoded) and S-Resume.req
  PeerAddress newPeer{};        // S-Resume.req
  const WspMethodCall* call = nullptr;  // S-MethodInvoke.req
  unsigned code = 0;            // the answer to S-MethodInvoke.req
  bool failed = false;          // a request's PDU did not go out
  WtpUpcalls* up = nullptr;
};

class WSP : public WTP {
 public:
  // `version`: the owning stack's WSP encoding version.
  explicit WSP(const std::uint8_t* version);
  ~WSP() override;

  // WTP primitives.
  void TrAbortInd(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason) override;
  void TrResultInd(const PeerAddress& peer, std::uint16_t tid, octets& pdu) override;
  void TrInvokeInd(const PeerAddress& peer, std::uint8_t cls, std::uint16_t tid, octets& pdu) override;
  void TrInvokeCnf(const PeerAddress& peer, std::uint16_t tid) override;
  void TrResultCnf(const PeerAddress& peer, std::uint16_t tid) override;
  void WtpPduNotification(const PeerAddress& peer, std::uint16_t tid, std::uint8_t psn, std::int32_t length,
                          std::int32_t flags) override;

  // Session indications, raised without any layer lock held.
  virtual void SDisconnectInd(const PeerAddress& peer, std::uint8_t reason) = 0;
  virtual void SRedirectInd(const PeerAddress& peer, const WspRedirect& redirect) = 0;
  virtual void SDisconnectIndRefusedResume(const PeerAddress& peer, const std::string& headers,
                                           const std::vector<std::uint8_t>& data) = 0;
  virtual void SReplyToConnect(const PeerAddress& peer, std::uint8_t status, const std::string& headers,
                               const std::vector<std::uint8_t>& data) = 0;
  virtual void SSuspendInd(const PeerAddress& peer, std::uint8_t reason) = 0;
  virtual void SPushInd(bool confirmed, const PeerAddress& peer, std::uint16_t tid, const WspHeaderText& headers,
                        const std::vector<std::uint8_t>& data) = 0;
  virtual void SMethodAbortInd(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason) = 0;
  virtual void SPushAbortInd(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason) = 0;
  virtual void SMethodResultInd(const PeerAddress& peer, std::uint16_t tid, std::uint8_t status,
                                const WspHeaderText& headers, const std::vector<std::uint8_t>& data) = 0;
  virtual void SConnectCnf(const PeerAddress& peer) = 0;
  virtual void SResumeCnf(const PeerAddress& peer, const std::string& headers,
                          const std::vector<std::uint8_t>& data) = 0;
  virtual void SMethodInvokeCnf(const PeerAddress& peer, std::uint16_t tid) = 0;

  // Session-layer requests, on the caller's thread.
  bool SConnectReq(const PeerAddress& peer, const char* headerText);
  void SDisconnectReq(const PeerAddress& peer);
  void SSuspendReq(const PeerAddress& peer);
  void SResumeReq(const PeerAddress& peer, const PeerAddress& newPeer, ByteSpan headers);
  // 0 with the transaction id; 1 no session; 16 suspended; 3 (GET) or 6 (POST)
  // headers not encodable; 5 content type not encodable; 3 (GET) or 4 (POST)
  // invoke not sent; 18 out of memory.
  // `holdsPassword`: the request carries what the user typed into a password field.
  unsigned SMethodInvokeReq(const PeerAddress& peer, std::uint8_t method, const char* uri, const char* headerText,
                            const char* contentType, const void* data, std::uint32_t size, std::uint16_t* tid,
                            bool holdsPassword = false);
  void SMethodAbortReq(const PeerAddress& peer, std::uint16_t tid);
  void SMethodResultRes(const PeerAddress& peer, std::uint16_t tid);
  void SConfirmedPushRes(const PeerAddress& peer, std::uint16_t tid);
  void SPushAbortReq(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason);

  WspCapabilities& Capabilities() { return m_capabilities; }
  Mutex* SessionsLock() { return &m_sessionsLock; }

 protected:
  // Called with every row the session machine takes, under the sessions lock.
  virtual void SessionRowTaken(const WspRow&) {}
  // The state of the session with the peer (kNull when there is none).
  WspSessionState SessionState(const PeerAddress& peer);

 public:
  static std::span<const WspRow> SessionRows();

 private:
  WspSessionRecord* FindRecord(const PeerAddress& peer);
  WspSessionRecord* TakeRecord();
  static WspMethodRecord* FindMethod(WspSessionRecord* record, std::uint16_t tid);
  static WspPushRecord* FindPush(WspSessionRecord* record, std::uint16_t tid);
  WspContext Handle(WspContext ctx);
  void Dispatch(WspContext& ctx);
  void RunUpcalls(WtpUpcalls& up);

  // Procedures the actions share (wsp_actions.cpp).
  void AbortMethods(WspSessionRecord* record, std::uint8_t reason, WtpUpcalls& up);
  void AbortPushes(WspSessionRecord* record, std::uint8_t reason, WtpUpcalls& up);
  void AbortMethod(WspSessionRecord* record, WspMethodRecord* method, std::uint8_t reason, WtpUpcalls& up);
  void EndSession(WspSessionRecord* record, bool withPdu, WtpUpcalls& up);
  using Indication = void (WSP::*)(const PeerAddress&, std::uint8_t);
  void Indicate(WspContext& ctx, Indication indication, std::uint8_t reason);
  void AbortAndIndicate(WspContext& ctx, std::uint16_t tid, std::uint8_t reason, std::uint8_t methodsReason,
                        Indication indication, std::uint8_t indicated);
  void Unhandled(WspContext& ctx, const char* warning);
  void SendSuspend(WspContext& ctx);

  // Conditions of the rows (wsp_rows.cpp).
  std::uint8_t PduType(const WspContext& ctx) const;
  ByteSpan Body(const WspContext& ctx) const;
  bool SduExceedsMru(const WspContext& ctx) const;
  bool IsConfirmedClass(const WspContext& ctx) const;
  bool IsDisconnect(const WspContext& ctx) const;
  bool IsPush(const WspContext& ctx) const;
  bool IsConfirmedPush(const WspContext& ctx) const;
  bool PushUnreadable(const WspContext& ctx) const;
  bool PushLimitReached(const WspContext& ctx) const;
  bool IsConnectTid(const WspContext& ctx) const;
  bool NotConnectTid(const WspContext& ctx) const;
  bool IsMethodTid(const WspContext& ctx) const;
  bool IsPushTid(const WspContext& ctx) const;
  bool IsRequestingMethod(const WspContext& ctx) const;
  bool NotWaitingMethod(const WspContext& ctx) const;
  bool IsConnectReply(const WspContext& ctx) const;
  bool IsRedirect(const WspContext& ctx) const;
  bool IsReply(const WspContext& ctx) const;
  bool IsReadableReply(const WspContext& ctx) const;
  bool ResumeExceedsMru(const WspContext& ctx) const;
  bool ResumeAccepted(const WspContext& ctx) const;
  bool ResumeRefused(const WspContext& ctx) const;
  bool MethodEndsSession(const WspContext& ctx) const;
  bool MethodSuspends(const WspContext& ctx) const;
  bool EndsSession(const WspContext& ctx) const;
  bool SuspendsSession(const WspContext& ctx) const;
  bool ResumeEndsSession(const WspContext& ctx) const;

  // Actions of the rows (wsp_actions.cpp).
  void Connect(WspContext& ctx);
  void Reconnect(WspContext& ctx);
  void DisconnectByUser(WspContext& ctx);
  void WarnNoSessionToSuspend(WspContext& ctx);
  void WarnStillConnecting(WspContext& ctx);
  void WarnAlreadySuspended(WspContext& ctx);
  void SuspendConnected(WspContext& ctx);
  void SuspendResuming(WspContext& ctx);
  void WarnNoSessionToResume(WspContext& ctx);
  void ResumeConnected(WspContext& ctx);
  void Resume(WspContext& ctx);
  void RefuseWithoutSession(WspContext& ctx);
  void RefuseWhileSuspended(WspContext& ctx);
  void InvokeMethod(WspContext& ctx);
  void RefuseLargeSdu(WspContext& ctx);
  void RefuseInvokeNoSession(WspContext& ctx);
  void AbortProtocolError(WspContext& ctx);
  void EndByPeer(WspContext& ctx);
  void DeliverPush(WspContext& ctx);
  void AbortMorExceeded(WspContext& ctx);
  void DeliverConfirmedPush(WspContext& ctx);
  void IndicateDisconnectByPeer(WspContext& ctx);
  void AbortSuspended(WspContext& ctx);
  void EndResumeByPeer(WspContext& ctx);
  void UnhandledInvokeCnf(WspContext& ctx);
  void ConfirmMethod(WspContext& ctx);
  void AbortMethodProtocolError(WspContext& ctx);
  void AbortAllMethods(WspContext& ctx);
  void RefuseConnectLargeSdu(WspContext& ctx);
  void AcceptConnectReply(WspContext& ctx);
  void FollowRedirect(WspContext& ctx);
  void TakeReplyToConnect(WspContext& ctx);
  void RefuseConnectAnswer(WspContext& ctx);
  void AbortMethodMruExceeded(WspContext& ctx);
  void DeliverMethodResult(WspContext& ctx);
  void RefuseResumeLargeSdu(WspContext& ctx);
  void CompleteResume(WspContext& ctx);
  void RefuseResume(WspContext& ctx);
  void SuspendOnResumeError(WspContext& ctx);
  void UnhandledResult(WspContext& ctx);
  void UnhandledAbort(WspContext& ctx);
  void EndConnect(WspContext& ctx);
  void DisconnectQuietly(WspContext& ctx);
  void SuspendWhileConnecting(WspContext& ctx);
  void SuspendWhileConnected(WspContext& ctx);
  void SuspendWhileResuming(WspContext& ctx);
  void IndicateMethodAbort(WspContext& ctx);
  void IndicatePushAbort(WspContext& ctx);
  void EndResumeForDisconnect(WspContext& ctx);
  void EndResumeForSuspend(WspContext& ctx);

  static const WspRow kSessionRows[];

  Mutex m_sessionsLock{};
  PtrSet<WspSessionRecord> m_sessions;
  // Resume, pushes and confirmed pushes are always allowed: a suspend from the
  // peer suspends the session, and every push is delivered, so no flags are kept.
  std::uint64_t m_mru = 0;
  WspCapabilities m_capabilities;
  const std::uint8_t* m_version;
};
