// WTP: class 0 and class 2 transactions over WDP with segmentation and
// reassembly, retransmission on timers, acknowledgements, TID verification
// and aborts; it raises the transaction primitives to the session layer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "stack/core/ptr_set.h"
#include "stack/wdp/wdp.h"
#include "stack/wtp/wtp_pdus.h"

class WTP;

// Upcalls gathered while the layer lock is held and made after it is let go.
using WtpUpcalls = std::vector<std::function<void()>>;

class Transaction : public timer_handler {
 public:
  enum State : std::int32_t {
    kFree = 0,
    kTaken = 1,
    kWaiting = 2,         // initiator: waiting for the result; responder: for the user's acknowledgement
    kResultDelivered = 3, // initiator: result up, acknowledgement pending; responder: class 2 acknowledged
    kFinalAckSent = 4,    // initiator: waiting out Timer W
    kClass1Acked = 5,     // responder: waiting out Timer W
  };

  explicit Transaction(WTP* owner);
  ~Transaction() override = default;

 private:
  friend class WTP;
  void OnTimer() override;

  WTP* m_owner;
  octets m_message;
  std::uint8_t m_packetCount = 0;
  std::int32_t m_maxData = 0;
  std::int32_t m_state = kFree;
  std::uint8_t m_class = 0;
  std::uint16_t m_tid = 0;
  std::uint8_t m_rcr = 0;
  PeerAddress m_peer;
  bool m_confirmed = false;
  bool m_lastSent = false;
  bool m_rid = false;
  bool m_verifying = false;  // the last PDU out is our Ack with Tok
  // Reassembly of a segmented result.
  std::array<std::vector<std::uint8_t>, 256> m_received;
  std::array<bool, 256> m_have{};
  std::int32_t m_recvGroupEnd = -1;
  bool m_recvEndsMessage = false;
  std::vector<std::uint8_t> m_nack;
  // The Ack last built and the packet it names (-1: none).
  octets m_ack;
  std::int32_t m_ackPacket = -2;
  char m_timerKind = 0;
  bool m_segmentation = true;
  std::uint8_t m_firstGroup = 2;
  std::uint8_t m_laterGroup = 5;
  std::uint8_t m_groupStart = 0;
  std::uint8_t m_groupEnd = 255;
  std::uint8_t m_groupsSent = 0;
  // An invoke kept while the peer's TID is verified.
  octets m_kept;
};

class WTP : public WDP {
 public:
  WTP();
  ~WTP() override;

  void OnWdpPdu(const PeerAddress& peer, octets& pdu) override;
  // Hands a datagram in as if it had been received.
  virtual void InjectDatagram(const PeerAddress& peer, octets& pdu);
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
  // 0 and the transaction id, or 1 when nothing could be sent.
  int TrInvokeReq(const PeerAddress& peer, std::uint8_t cls, const octets& pdu, std::uint16_t* tid,
                  WtpUpcalls* later = nullptr);
  void TrResultRes(const PeerAddress& peer, std::uint16_t tid, WtpUpcalls* later = nullptr);
  void TrInvokeRes(const PeerAddress& peer, std::uint16_t tid, WtpUpcalls* later = nullptr);
  void TrAbortReq(const PeerAddress& peer, std::uint16_t tid, std::uint8_t reason, WtpUpcalls* later = nullptr);

  // Layer 2 parameters; codes as the stack answers them.
  unsigned SetWtpPrm(int prm, std::uint32_t value);
  unsigned GetWtpPrm(int prm, std::uint32_t* value) const;
  bool Segmentation() const { return m_segmentation != 0; }

 protected:
  // The lock under which WTP state changes; the timer thread holds it while
  // it calls a transaction's expiry.
  Mutex* LayerLock() { return &m_lock; }

 private:
  friend class Transaction;

  Transaction* Take();
  Transaction* Find(const PeerAddress& peer, std::uint16_t tid);
  void Free(Transaction* t);
  void Deliver(WtpUpcalls& upcalls);
  void DeliverOrKeep(WtpUpcalls& upcalls, WtpUpcalls* later);

  // Sending.
  void SendPdu(Transaction* t, const octets& pdu, std::uint8_t psn, char timerKind, WtpUpcalls& up);
  void SendPduTo(const PeerAddress& peer, std::uint16_t tid, const octets& pdu, std::uint8_t psn, WtpUpcalls& up);
  void SendPacket(Transaction* t, std::uint8_t packet, bool withTimer, WtpUpcalls& up);
  void SendGroup(Transaction* t, std::uint8_t start, WtpUpcalls& up);
  void SendAck(Transaction* t, std::int32_t packet, bool tok, char timerKind, WtpUpcalls& up);
  void SendAbort(const PeerAddress& peer, std::uint16_t tid, std::uint8_t type, std::uint8_t reason, WtpUpcalls& up);
  void ArmTimer(Transaction* t, char kind);
  void StopTimer(Transaction* t);

  // Receiving; false for a protocol error.
  bool HandlePdu(const PeerAddress& peer, octets& pdu, WtpUpcalls& up);
  bool HandleAck(Transaction* t, const PeerAddress& peer, std::uint16_t tid, std::uint8_t first, octets& pdu,
                 WtpUpcalls& up);
  bool HandleNack(Transaction* t, const PeerAddress& peer, std::uint16_t tid, std::uint8_t first, octets& pdu,
                  WtpUpcalls& up);
  bool HandleResult(Transaction* t, std::uint8_t first, std::uint8_t psn, octets& pdu, WtpUpcalls& up);
  bool HandleInvoke(Transaction* t, const PeerAddress& peer, std::uint16_t tid, std::uint8_t first, octets& pdu,
                    WtpUpcalls& up);
  void HandleAbort(Transaction* t, std::uint8_t reason, WtpUpcalls& up);
  void ProtocolError(Transaction* t, const PeerAddress& peer, std::uint16_t tid, WtpUpcalls& up);
  void AcknowledgeResult(Transaction* t, WtpUpcalls& up);
  void AcknowledgeInvoke(Transaction* t, bool fromTimer, WtpUpcalls& up);
  void Expire(Transaction* t, WtpUpcalls& up);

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
