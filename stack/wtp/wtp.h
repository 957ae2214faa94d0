// WTP: class 0 and class 2 transactions over WDP with segmentation and
// reassembly, retransmission on timers, acknowledgements, TID verification
// and aborts; it raises the transaction primitives to the session layer.
// What a transaction does is written as rows in wtp_rows.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "stack/core/ptr_set.h"
#include "stack/wdp/wdp.h"
#include "stack/wtp/wtp_pdus.h"
#include "stack/wtp/wtp_states.h"
#include "stack/wtp/wtp_timers.h"

class WTP;

// Upcalls gathered while the layer lock is held and made after it is let go.
using WtpUpcalls = std::vector<std::function<void()>>;

class Transaction : public timer_handler {
 public:
  explicit Transaction(WTP* owner);
  ~Transaction() override = default;

 private:
  friend class WTP;
  void OnTimer() override;
  // The invoke carried what the user typed into a password field, so that
  // the log shows it masked: of the result it shows the outline only.
  bool AnswersPassword() const { return m_shown.Size() != 0; }

  WTP* m_owner;
  octets m_message;
  // What the log shows of the message in its place (the same length, what
  // the user typed masked); empty when it shows the message itself.
  octets m_shown;
  std::uint8_t m_packetCount = 0;
  std::int32_t m_maxData = 0;
  WtpState m_state = WtpState::kFree;
  std::uint8_t m_class = 0;
  std::uint16_t m_tid = 0;
  std::uint8_t m_rcr = 0;
  PeerAddress m_peer;
  bool m_confirmed = false;
  bool m_lastSent = false;
  bool m_rid = false;
  bool m_tokSent = false;  // initiator: the last PDU out is our Ack with Tok
  // Reassembly of a segmented result.
  std::array<std::vector<std::uint8_t>, 256> m_received;
  std::array<bool, 256> m_have{};
  std::int32_t m_recvGroupEnd = -1;
  bool m_recvEndsMessage = false;
  octets m_nack;
  // The Ack last built and the packet it names (-1: none).
  octets m_ack;
  std::int32_t m_ackPacket = -2;
  WtpTimer m_timer = WtpTimer::kNone;
  bool m_segmentation = true;
  std::uint8_t m_firstGroup = 2;
  std::uint8_t m_laterGroup = 5;
  std::uint8_t m_groupStart = 0;
  std::uint8_t m_groupEnd = 255;
  std::uint8_t m_groupsSent = 0;
  // An invoke from the peer kept while its TID is verified.
  octets m_kept;
};

// A received PDU as its layout read it, whatever its type.
struct WtpReceived {
  std::uint8_t first = 0;
  std::uint8_t psn = 0;         // Segmented Invoke and Segmented Result
  std::uint8_t classOctet = 0;  // Invoke
  std::uint8_t reason = 0;      // Abort
  std::uint8_t count = 0;       // NAck
  ByteSpan tpis;
  ByteSpan data;     // user data; the packet numbers of a NAck
  std::size_t size = 0;
  bool complete = false;  // every field of the layout was there
};

// One event on its way through the rows.
struct WtpContext {
  WtpEvent event = WtpEvent::kRcvOther;
  PeerAddress peer{};
  std::uint16_t tid = 0;      // as transactions keep it: bit 15 set for those the peer started
  Transaction* t = nullptr;   // null when no live transaction has the TID
  WtpReceived pdu{};          // received PDUs
  const octets* message = nullptr;  // TR-Invoke.req
  std::uint8_t reason = 0;    // TR-Abort.req
  WtpUpcalls* up = nullptr;
  bool failed = false;        // the datagram is unreadable, or the invoke cannot go out
};

class WTP : public WDP {
 public:
  WTP();
  ~WTP() override;

  void OnWdpPdu(const PeerAddress& peer, octets& pdu) override;
  // Hands a datagram in as if it had been received.
  virtual void InjectDatagram(const PeerAddress& peer, octets& pdu);
  // The log shows no user data of a result to an invoke that carried what
  // the user typed into a password field.
  void OutlineAnswer(const std::uint8_t* data, std::uint8_t* shown, std::size_t length, const char* address,
                     std::uint16_t port) override;
  // PDUs are no longer written to the socket; timers still run.
  virtual void StopSending();

  // Transaction primitives raised to the session layer (without the layer lock).
  virtual void TrAbortInd(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason) = 0;
  virtual void TrResultInd(const PeerAddress& peer, std::uint16_t tid, octets& pdu) = 0;
  virtual void TrInvokeInd(const PeerAddress& peer, std::uint8_t cls, std::uint16_t tid, octets& pdu) = 0;
  virtual void TrInvokeCnf(const PeerAddress& peer, std::uint16_t tid) = 0;
  virtual void TrResultCnf(const PeerAddress& peer, std::uint16_t tid) = 0;
  virtual void WtpPduNotification(const PeerAddress& peer, std::uint16_t tid, std::uint8_t psn, std::int32_t length,
                                  std::int32_t flags) = 0;

  // Primitives from the session layer. With `later` given, the upcalls they
  // cause are appended there for a caller that holds a lock of its own;
  // otherwise they are made before the call returns.
  // 0 and the transaction id, or 1 when nothing could be sent. `shown`: what
  // the log shows in place of the PDU, of its length (none: the PDU itself).
  int TrInvokeReq(const PeerAddress& peer, std::uint8_t cls, const octets& pdu, std::uint16_t* tid,
                  WtpUpcalls* later = nullptr, const octets* shown = nullptr);
  void TrResultRes(const PeerAddress& peer, std::uint16_t tid, WtpUpcalls* later = nullptr);
  void TrInvokeRes(const PeerAddress& peer, std::uint16_t tid, WtpUpcalls* later = nullptr);
  void TrAbortReq(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason, WtpUpcalls* later = nullptr);

  // Layer 2 parameters (WpsWtpPrm); codes as the stack answers them.
  unsigned SetWtpPrm(int prm, std::uint32_t value);
  unsigned GetWtpPrm(int prm, std::uint32_t* value) const;
  bool Segmentation() const { return m_segmentation != 0; }

  // The rows of the initiator's or the responder's table.
  static std::span<const WtpRow> Rows(WtpRole role);

 protected:
  // The lock under which WTP state changes; the timer thread holds it while
  // it calls a transaction's expiry.
  Mutex* LayerLock() { return &m_lock; }

  // Where a PDU leaves the layer: to the peer over WDP; `shown` (or null) is
  // what the log shows of it.
  virtual void Transmit(const PeerAddress& peer, const octets& pdu, const octets* shown) { Send(peer, pdu, shown); }
  // Called with every row the machine takes, under the layer lock.
  virtual void RowTaken(const WtpRow&) {}
  // The timer armed on a live transaction expires now, as on the timer thread.
  void InjectTimeout(const PeerAddress& peer, std::uint16_t tid);
  // The state and armed timer of the live transaction with that TID
  // (kFree and kNone when there is none).
  WtpState StateOf(const PeerAddress& peer, std::uint16_t tid);
  WtpTimer TimerOf(const PeerAddress& peer, std::uint16_t tid);

 private:
  friend class Transaction;

  Transaction* Take();
  Transaction* Find(const PeerAddress& peer, std::uint16_t tid);
  void Free(Transaction* t);
  void Deliver(WtpUpcalls& upcalls);
  void DeliverOrKeep(WtpUpcalls& upcalls, WtpUpcalls* later);

  // The machine: finds the event's row and takes it.
  void Dispatch(WtpContext& ctx);
  void Primitive(WtpEvent event, const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason, WtpUpcalls* later);
  void Expire(Transaction* t, WtpUpcalls& up);
  bool HandlePdu(const PeerAddress& peer, ByteSpan pdu, WtpUpcalls& up);

  // Sending (wtp_send.cpp).
  // `shown`: what the log shows in place of the PDU (none: the PDU itself).
  void SendPdu(Transaction* t, const octets& pdu, std::uint8_t psn, WtpTimer timer, WtpUpcalls& up,
               const octets* shown = nullptr);
  void SendPduTo(const PeerAddress& peer, std::uint16_t tid, const octets& pdu, std::uint8_t psn, WtpUpcalls& up,
                 const octets* shown = nullptr);
  void SendPacket(Transaction* t, std::uint8_t packet, bool withTimer, WtpUpcalls& up);
  void SendGroup(Transaction* t, std::uint8_t start, WtpUpcalls& up);
  void SendAck(Transaction* t, std::int32_t packet, bool tok, WtpTimer timer, WtpUpcalls& up);
  // The Ack last built, with RID when `rid`.
  void ResendAck(Transaction* t, bool rid, WtpTimer timer, WtpUpcalls& up);
  void SendAbort(const PeerAddress& peer, std::uint16_t tid, std::uint8_t type, std::uint8_t reason, WtpUpcalls& up);
  void ArmTimer(Transaction* t, WtpTimer timer);
  void StopTimer(Transaction* t);

  // Conditions of the rows (wtp_rows.cpp).
  enum class ResultOutcome { kBeyondGroup, kMissing, kGroupDone, kMessageDone };
  ResultOutcome AssessResult(const WtpContext& ctx) const;
  std::size_t PacketCount(const WtpContext& ctx) const;
  static std::uint8_t Class(const WtpContext& ctx);
  static bool ReadAckPsns(ByteSpan tpis, std::vector<std::uint8_t>* psns);
  bool TooManyPackets(const WtpContext& ctx) const;
  bool IsClass0(const WtpContext& ctx) const;
  bool IsClass1(const WtpContext& ctx) const;
  bool InvokesClass0(const WtpContext& ctx) const;
  bool InvokesClass3(const WtpContext& ctx) const;
  bool RetriesLeft(const WtpContext& ctx) const;
  bool RetriesLeftAfterTok(const WtpContext& ctx) const;
  bool NackPending(const WtpContext& ctx) const;
  bool Incomplete(const WtpContext& ctx) const;
  bool ShortInvoke(const WtpContext& ctx) const;
  bool WrongVersion(const WtpContext& ctx) const;
  bool UnsegmentedOnly(const WtpContext& ctx) const;
  bool TidAccepted(const WtpContext& ctx) const;
  bool RetransmittedWithAck(const WtpContext& ctx) const;
  bool ResultIgnored(const WtpContext& ctx) const;
  bool CompletesMessage(const WtpContext& ctx) const;
  bool LeavesPacketsMissing(const WtpContext& ctx) const;
  bool CompletesGroup(const WtpContext& ctx) const;
  bool AckIgnored(const WtpContext& ctx) const;
  bool IsTve(const WtpContext& ctx) const;
  bool TveWithRetriesLeft(const WtpContext& ctx) const;
  bool LastPacketSent(const WtpContext& ctx) const;
  bool LastOfClass2Sent(const WtpContext& ctx) const;
  bool AckTpisMalformed(const WtpContext& ctx) const;
  bool NoSarWithMessage(const WtpContext& ctx) const;
  bool NoSegmentation(const WtpContext& ctx) const;
  bool NackAsksForAbort(const WtpContext& ctx) const;

  // Actions of the rows (wtp_actions.cpp).
  void RefuseInvoke(WtpContext& ctx);
  void SendWholeMessage(WtpContext& ctx);
  void SendFirstGroup(WtpContext& ctx);
  void ReportStrayResultRes(WtpContext& ctx);
  void ReportStrayInvokeRes(WtpContext& ctx);
  void ReportNothingToAbort(WtpContext& ctx);
  void SendUserAbort(WtpContext& ctx);
  void AcknowledgeResult(WtpContext& ctx);
  void AcknowledgeClass1(WtpContext& ctx);
  void StartTimerA(WtpContext& ctx);
  void AcknowledgeInvoke(WtpContext& ctx);
  void ResendTokAck(WtpContext& ctx);
  void ResendGroupEnd(WtpContext& ctx);
  void IndicateNoResponse(WtpContext& ctx);
  void AbortNoResponse(WtpContext& ctx);
  void SendNack(WtpContext& ctx);
  void ProtocolError(WtpContext& ctx);
  void Unreadable(WtpContext& ctx);
  void ResendLastAck(WtpContext& ctx);
  void ResendFinalAck(WtpContext& ctx);
  void DeliverResult(WtpContext& ctx);
  void PrepareNack(WtpContext& ctx);
  void AcknowledgeGroup(WtpContext& ctx);
  void StoreResultPacket(WtpContext& ctx);
  void AbortInvalidTid(WtpContext& ctx);
  void SendTokAck(WtpContext& ctx);
  void ConfirmInvoke(WtpContext& ctx);
  void SendNextGroup(WtpContext& ctx);
  void ResendUnsegmented(WtpContext& ctx);
  void SwitchSegmentationOff(WtpContext& ctx);
  void IndicateAbort(WtpContext& ctx);
  void RetransmitMissing(WtpContext& ctx);
  void AbortWrongVersion(WtpContext& ctx);
  void AbortNoExtendedSar(WtpContext& ctx);
  void IndicateClass0Invoke(WtpContext& ctx);
  void AcceptInvoke(WtpContext& ctx);
  void VerifyTid(WtpContext& ctx);
  void IndicateVerifiedInvoke(WtpContext& ctx);
  // Helpers of the actions.
  void StoreResult(WtpContext& ctx);
  Transaction* TakeInvoked(WtpContext& ctx);

  static const WtpRow kInitiatorRows[];
  static const WtpRow kResponderRows[];

  Mutex m_lock{};
  std::uint16_t m_lastTid = 0;
  std::uint16_t m_lastPeerTid = 0x8000;
  PtrSet<Transaction> m_transactions;
  std::int32_t m_segmentation = 1;
  std::uint8_t m_firstGroup = 2;
  std::uint8_t m_laterGroup = 5;
  std::int32_t m_maxPdu = 1400;
  bool m_sendingStopped = false;
};
