// The WSP session layer of the connection-oriented road: one session record
// per peer, the session and method state machines over the WTP primitives,
// and the session indications for the stack object above.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stack/core/ptr_set.h"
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
  enum State : std::int32_t { kNull = 0, kRequesting = 1, kWaiting = 2, kCompleting = 4 };
  std::int32_t state = kNull;
  std::uint16_t tid = 0;
};

struct WspPushRecord {
  enum State : std::int32_t { kNull = 0, kReceiving = 1 };
  std::int32_t state = kNull;
  std::uint16_t tid = 0;
};

struct WspSessionRecord {
  enum State : std::int32_t { kNull = 0, kConnecting = 1, kConnected = 2, kSuspended = 3, kResuming = 4 };
  std::int32_t state = kNull;
  std::uint64_t sessionId = 0;
  std::uint16_t connectTid = 0;
  std::vector<WspMethodRecord> methods;
  std::vector<WspPushRecord> pushes;
  std::int32_t pushLimit = 1;
  std::int32_t pushesOutstanding = 0;
  PeerAddress peer;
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
  unsigned SMethodInvokeReq(const PeerAddress& peer, std::uint8_t method, const char* uri, const char* headerText,
                            const char* contentType, const void* data, std::uint32_t size, std::uint16_t* tid);
  void SMethodAbortReq(const PeerAddress& peer, std::uint16_t tid);
  void SMethodResultRes(const PeerAddress& peer, std::uint16_t tid);
  void SConfirmedPushRes(const PeerAddress& peer, std::uint16_t tid);
  void SPushAbortReq(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason);

  WspCapabilities& Capabilities() { return m_capabilities; }
  Mutex* SessionsLock() { return &m_sessionsLock; }

 private:
  WspSessionRecord* FindRecord(const PeerAddress& peer);
  WspSessionRecord* TakeRecord();
  static WspMethodRecord* FindMethod(WspSessionRecord* record, std::uint16_t tid);
  static WspPushRecord* FindPush(WspSessionRecord* record, std::uint16_t tid);

  void AbortMethods(WspSessionRecord* record, std::uint8_t reason, WtpUpcalls& up);
  void AbortPushes(WspSessionRecord* record, std::uint8_t reason, WtpUpcalls& up);
  void AbortMethod(WspSessionRecord* record, WspMethodRecord* method, std::uint8_t reason, WtpUpcalls& up);
  void DisconnectRecord(WspSessionRecord* record, bool withPdu, WtpUpcalls& up);
  void Unhandled(WspSessionRecord* record, const PeerAddress& peer, std::uint16_t tid, const char* warning,
                 WtpUpcalls& up);
  void SuspendHandling(WspSessionRecord* record, WtpUpcalls& up);
  void ResultWhileConnecting(WspSessionRecord* record, const PeerAddress& peer, std::uint16_t tid, octets& pdu,
                             WtpUpcalls& up);
  void ResultWhileConnected(WspSessionRecord* record, const PeerAddress& peer, std::uint16_t tid, octets& pdu,
                            WtpUpcalls& up);
  void ResultWhileResuming(WspSessionRecord* record, const PeerAddress& peer, std::uint16_t tid, octets& pdu,
                           WtpUpcalls& up);
  void InvokeWhileConnected(WspSessionRecord* record, const PeerAddress& peer, std::uint8_t cls, std::uint16_t tid,
                            octets& pdu, WtpUpcalls& up);
  void RunUpcalls(WtpUpcalls& up);

  Mutex m_sessionsLock{};
  PtrSet<WspSessionRecord> m_sessions;
  // Resume, pushes and confirmed pushes are always allowed: a suspend from the
  // peer suspends the session, and every push is delivered, so no flags are kept.
  std::uint64_t m_mru = 0;
  WspCapabilities m_capabilities;
  const std::uint8_t* m_version;
};
