// The WTP state tables walked row by row without a socket or a timer
// thread: each case brings a transaction into a row's state, gives it the
// row's event and checks the PDUs that leave, the primitives raised, and the
// state and timer that remain. The last check proves every row was taken.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "stack/core/cwps_except.h"
#include "stack/wtp/wtp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const PeerAddress kPeer("127.0.0.1", 9201);

// A WTP layer that is never bound: PDUs are kept instead of sent, and timers
// expire when the test says so.
class Machine : public WTP {
 public:
  using WTP::InjectTimeout;
  using WTP::StateOf;
  using WTP::TimerOf;

  void TrAbortInd(const PeerAddress&, std::uint16_t tid, std::uint8_t reason) override {
    Note("abort " + std::to_string(tid) + " " + std::to_string(reason));
  }
  void TrResultInd(const PeerAddress&, std::uint16_t tid, octets& pdu) override {
    Note("result " + std::to_string(tid) + " " + std::string(pdu.Data(), pdu.Data() + pdu.Size()));
  }
  void TrInvokeInd(const PeerAddress&, std::uint8_t cls, std::uint16_t tid, octets& pdu) override {
    Note("invoke " + std::to_string(cls) + " " + std::to_string(tid) + " " +
         std::string(pdu.Data(), pdu.Data() + pdu.Size()));
  }
  void TrInvokeCnf(const PeerAddress&, std::uint16_t tid) override { Note("cnf " + std::to_string(tid)); }
  void TrResultCnf(const PeerAddress&, std::uint16_t) override {}
  void WtpPduNotification(const PeerAddress&, std::uint16_t, std::uint8_t, std::int32_t, std::int32_t) override {}

  // The peer's PDU; the layer reports one it cannot read by throwing.
  void Receive(const Bytes& pdu) {
    octets datagram(pdu.data(), pdu.size());
    try {
      InjectDatagram(kPeer, datagram);
    } catch (const CWpsExcept&) {
      m_readable = false;
    }
  }
  std::uint16_t Invoke(std::uint8_t cls, std::size_t size = 1, int* code = nullptr) {
    const octets message(Bytes(size, 'm').data(), size);
    std::uint16_t tid = 0;
    const int result = TrInvokeReq(kPeer, cls, message, &tid);
    if (code != nullptr) *code = result;
    return tid;
  }
  void Expire(std::uint16_t tid) { InjectTimeout(kPeer, tid); }
  // Forgets what happened so far: the case's event starts here.
  void Mark() {
    m_sent.clear();
    m_notes.clear();
    m_readable = true;
  }

  bool m_readable = true;
  std::vector<Bytes> m_sent;
  std::vector<std::string> m_notes;
  std::set<const WtpRow*> m_taken;

 protected:
  void Transmit(const PeerAddress&, const octets& pdu, const octets*) override {
    m_sent.emplace_back(pdu.Data(), pdu.Data() + pdu.Size());
  }
  void RowTaken(const WtpRow& row) override { m_taken.insert(&row); }
  void Dispose() override {}

 private:
  void Note(const std::string& note) { m_notes.push_back(note); }
};

// Our first transaction, and a transaction the peer starts with TID 5.
constexpr std::uint16_t kOurs = 1;
constexpr std::uint16_t kTheirs = 0x8005;
// A TID from the peer beyond the window after 0x8000: verified first.
constexpr std::uint16_t kTheirsUnsure = 0xC005;
// A TID no transaction has.
constexpr std::uint16_t kStray = 7;

// Invoke of one octet: packet 0 is the message's last (TTR).
const Bytes kInvoke = {0x0A, 0x00, 0x01, 0x02, 'm'};
const Bytes kAck = {0x18, 0x80, 0x01};
const Bytes kResult = {0x12, 0x80, 0x01, 'r'};
const Bytes kFinalAck = {0x98, 0x00, 0x01, 0x19, 0x00};
const Bytes kTheirInvoke2 = {0x0E, 0x00, 0x05, 0x02, 'x'};  // GTR and TTR, class 2
const Bytes kTheirInvoke1 = {0x0E, 0x00, 0x05, 0x01, 'x'};
const Bytes kOurAckToTheirs = {0x18, 0x80, 0x05};

struct RowCase {
  const char* name;
  // Brings the machine to the row's state, calls Mark(), then gives the event;
  // answers the TID whose state and timer are checked.
  std::function<std::uint16_t(Machine&)> run;
  std::vector<Bytes> sent;  // the start of each PDU sent after Mark()
  std::vector<std::string> notes;
  WtpState state;
  WtpTimer timer;
  bool readable = true;
};

std::uint16_t Invoked(Machine& m, std::uint8_t cls = 2) { return m.Invoke(cls); }

std::uint16_t Delivered(Machine& m) {
  Invoked(m);
  m.Receive(kResult);
  return kOurs;
}

std::uint16_t FinalAckSent(Machine& m) {
  Delivered(m);
  m.TrResultRes(kPeer, kOurs);
  return kOurs;
}

const std::vector<RowCase>& Cases() {
  static const std::vector<RowCase> cases = {
      // --- Initiator ---
      {"InvokeOfTooManyPacketsIsRefused",
       [](Machine& m) {
         m.Mark();
         int code = 0;
         m.Invoke(2, 1396 * 256, &code);
         EXPECT_EQ(code, 1);
         return kOurs;
       },
       {}, {}, WtpState::kFree, WtpTimer::kNone},
      {"Class0InvokeGoesWholeAndEnds", [](Machine& m) { m.Mark(); return m.Invoke(0); },
       {{0x0A, 0x00, 0x01, 0x00, 'm'}}, {}, WtpState::kFree, WtpTimer::kNone},
      {"Class2InvokeWaitsUnderTimerR", [](Machine& m) { m.Mark(); return m.Invoke(2); },
       {kInvoke}, {}, WtpState::kWaiting, WtpTimer::kR},
      {"ResultResWithoutTransaction", [](Machine& m) { m.Mark(); m.TrResultRes(kPeer, kStray); return kStray; },
       {}, {}, WtpState::kFree, WtpTimer::kNone},
      {"ResultResSendsTheFinalAck",
       [](Machine& m) { Delivered(m); m.Mark(); m.TrResultRes(kPeer, kOurs); return kOurs; },
       {kFinalAck}, {}, WtpState::kFinalAckSent, WtpTimer::kW},
      {"InvokeResOnOurOwnTransaction",
       [](Machine& m) { Invoked(m); m.Mark(); m.TrInvokeRes(kPeer, kOurs); return kOurs; },
       {}, {}, WtpState::kWaiting, WtpTimer::kR},
      {"AbortReqWithoutTransaction", [](Machine& m) { m.Mark(); m.TrAbortReq(kPeer, kStray, 0xE0); return kStray; },
       {}, {}, WtpState::kFree, WtpTimer::kNone},
      {"AbortReqSendsAUserAbort",
       [](Machine& m) { Invoked(m); m.Mark(); m.TrAbortReq(kPeer, kOurs, 0xE0); return kOurs; },
       {{0x21, 0x00, 0x01, 0xE0}}, {}, WtpState::kFree, WtpTimer::kNone},
      {"TimerRRepeatsTheTokAck",
       [](Machine& m) { Invoked(m); m.Receive({0x1C, 0x80, 0x01}); m.Mark(); m.Expire(kOurs); return kOurs; },
       {{0x1D, 0x00, 0x01}}, {}, WtpState::kWaiting, WtpTimer::kR},
      {"TimerRRepeatsTheGroupEndWithRid", [](Machine& m) { Invoked(m); m.Mark(); m.Expire(kOurs); return kOurs; },
       {{0x0B, 0x00, 0x01, 0x02, 'm'}}, {}, WtpState::kWaiting, WtpTimer::kR},
      {"NinthTimerRGivesUp",
       [](Machine& m) {
         Invoked(m);
         for (int i = 0; i < 8; ++i) m.Expire(kOurs);
         m.Mark();
         m.Expire(kOurs);
         return kOurs;
       },
       {}, {"abort 1 8"}, WtpState::kFree, WtpTimer::kNone},
      {"TimerSAsksForTheMissingPacket",
       [](Machine& m) {
         Invoked(m);
         m.Receive({0x10, 0x80, 0x01, 'a'});
         m.Receive({0x32, 0x80, 0x01, 0x02, 'c'});
         m.Mark();
         m.Expire(kOurs);
         return kOurs;
       },
       {{0x38, 0x00, 0x01, 0x01, 0x01}}, {}, WtpState::kWaiting, WtpTimer::kW},
      {"TimerAAcknowledgesTheResult", [](Machine& m) { Delivered(m); m.Mark(); m.Expire(kOurs); return kOurs; },
       {kFinalAck}, {}, WtpState::kFinalAckSent, WtpTimer::kW},
      {"TimerWEndsAnOverdueResult",
       [](Machine& m) { Invoked(m); m.Receive(kAck); m.Mark(); m.Expire(kOurs); return kOurs; },
       {{0x20, 0x00, 0x01, 0x08}}, {"abort 1 8"}, WtpState::kFree, WtpTimer::kNone},
      {"TimerWAfterTheFinalAck", [](Machine& m) { FinalAckSent(m); m.Mark(); m.Expire(kOurs); return kOurs; },
       {}, {}, WtpState::kFree, WtpTimer::kNone},
      {"InvokeToAnInitiatorIsAProtocolError",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x0A, 0x80, 0x01, 0x02, 'x'}); return kOurs; },
       {{0x20, 0x00, 0x01, 0x01}}, {"abort 1 1"}, WtpState::kFree, WtpTimer::kNone, false},
      {"SegmentedInvokeFromThePeerIsAProtocolError",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x2A, 0x80, 0x01, 0x01, 'x'}); return kOurs; },
       {{0x20, 0x00, 0x01, 0x01}}, {"abort 1 1"}, WtpState::kFree, WtpTimer::kNone, false},
      {"ResultWithABrokenTpiIsUnreadable",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x92, 0x80, 0x01, 0x1B}); return kOurs; },
       {}, {}, WtpState::kWaiting, WtpTimer::kR, false},
      {"RetransmittedResultGetsTheFinalAckAgain",
       [](Machine& m) { FinalAckSent(m); m.Mark(); m.Receive({0x13, 0x80, 0x01, 'r'}); return kOurs; },
       {{0x99, 0x00, 0x01, 0x19, 0x00}}, {}, WtpState::kFinalAckSent, WtpTimer::kW},
      {"PacketSeenBeforeWithoutRidIsIgnored",
       [](Machine& m) {
         Invoked(m);
         m.Receive({0x30, 0x80, 0x01, 0x01, 'b'});
         m.Mark();
         m.Receive({0x30, 0x80, 0x01, 0x01, 'b'});
         return kOurs;
       },
       {}, {}, WtpState::kWaiting, WtpTimer::kR},
      {"ResultCompletesTheMessage", [](Machine& m) { Invoked(m); m.Mark(); m.Receive(kResult); return kOurs; },
       {}, {"cnf 1", "result 1 r"}, WtpState::kResultDelivered, WtpTimer::kA},
      // The TPI in front of the user data takes its own octet and its value.
      {"ResultWithATpiKeepsItsData",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x92, 0x80, 0x01, 0x19, 0x00, 'r'}); return kOurs; },
       {}, {"cnf 1", "result 1 r"}, WtpState::kResultDelivered, WtpTimer::kA},
      {"LastPacketWithGapsWaitsForTimerS",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x32, 0x80, 0x01, 0x02, 'c'}); return kOurs; },
       {}, {}, WtpState::kWaiting, WtpTimer::kS},
      {"CompleteGroupIsAcknowledged",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x14, 0x80, 0x01, 'a'}); return kOurs; },
       {kFinalAck}, {}, WtpState::kWaiting, WtpTimer::kW},
      {"PacketBeyondTheGroupIsKept",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x10, 0x80, 0x01, 'a'}); return kOurs; },
       {}, {}, WtpState::kWaiting, WtpTimer::kR},
      {"TveForAnUnknownTidIsAborted", [](Machine& m) { m.Mark(); m.Receive({0x1C, 0x80, 0x07}); return kStray; },
       {{0x20, 0x00, 0x07, 0x02}}, {}, WtpState::kFree, WtpTimer::kNone},
      {"AckAfterTheConfirmationIsIgnored",
       [](Machine& m) { Invoked(m); m.Receive(kAck); m.Mark(); m.Receive(kAck); return kOurs; },
       {}, {}, WtpState::kWaiting, WtpTimer::kW},
      {"TveIsAnsweredWithTok",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x1C, 0x80, 0x01}); return kOurs; },
       {{0x1C, 0x00, 0x01}}, {}, WtpState::kWaiting, WtpTimer::kR},
      {"TveAfterEightRetriesIsIgnored",
       [](Machine& m) {
         Invoked(m);
         for (int i = 0; i < 8; ++i) m.Receive({0x1C, 0x80, 0x01});
         m.Mark();
         m.Receive({0x1C, 0x80, 0x01});
         return kOurs;
       },
       {}, {}, WtpState::kWaiting, WtpTimer::kR},
      {"AckConfirmsAClass2Invoke", [](Machine& m) { Invoked(m); m.Mark(); m.Receive(kAck); return kOurs; },
       {}, {"cnf 1"}, WtpState::kWaiting, WtpTimer::kW},
      {"AckEndsAClass1Invoke", [](Machine& m) { Invoked(m, 1); m.Mark(); m.Receive(kAck); return kOurs; },
       {}, {"cnf 1"}, WtpState::kFree, WtpTimer::kNone},
      {"GroupAckWithoutTpisIsAProtocolError",
       [](Machine& m) { m.Invoke(2, 3000); m.Mark(); m.Receive(kAck); return kOurs; },
       {{0x20, 0x00, 0x01, 0x01}}, {"abort 1 1"}, WtpState::kFree, WtpTimer::kNone, false},
      {"GroupAckSendsTheNextGroup",
       [](Machine& m) { m.Invoke(2, 3000); m.Mark(); m.Receive({0x98, 0x80, 0x01, 0x19, 0x01}); return kOurs; },
       {{0x2A, 0x00, 0x01, 0x02}}, {}, WtpState::kWaiting, WtpTimer::kR},
      {"AbortForAnUnknownTid", [](Machine& m) { m.Mark(); m.Receive({0x20, 0x80, 0x07, 0x01}); return kStray; },
       {}, {}, WtpState::kFree, WtpTimer::kNone},
      {"AbortWithoutReasonIsAProtocolError",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x20, 0x80, 0x01}); return kOurs; },
       {{0x20, 0x00, 0x01, 0x01}}, {"abort 1 1"}, WtpState::kFree, WtpTimer::kNone, false},
      {"NoSegmentationResendsTheWholeMessage",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x20, 0x80, 0x01, 0x04}); return kOurs; },
       {{0x0F, 0x00, 0x01, 0x02, 'm'}}, {}, WtpState::kWaiting, WtpTimer::kR},
      {"NoSegmentationAfterTheResult",
       [](Machine& m) {
         Delivered(m);
         m.Mark();
         m.Receive({0x20, 0x80, 0x01, 0x04});
         std::uint32_t on = 1;
         m.GetWtpPrm(kWpsWtpSegmentation, &on);
         EXPECT_EQ(on, 0u);
         return kOurs;
       },
       {}, {}, WtpState::kResultDelivered, WtpTimer::kA},
      {"AbortFromThePeerIsIndicated",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x21, 0x80, 0x01, 0xE1}); return kOurs; },
       {}, {"abort 1 225"}, WtpState::kFree, WtpTimer::kNone},
      {"NackForAnUnknownTidWithBit2IsAborted",
       [](Machine& m) { m.Mark(); m.Receive({0x3C, 0x80, 0x07, 0x00}); return kStray; },
       {{0x20, 0x00, 0x07, 0x02}}, {}, WtpState::kFree, WtpTimer::kNone},
      {"NackWithoutCountIsAProtocolError",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x38, 0x80, 0x01}); return kOurs; },
       {{0x20, 0x00, 0x01, 0x01}}, {"abort 1 1"}, WtpState::kFree, WtpTimer::kNone, false},
      {"NackResendsTheGroup",
       [](Machine& m) { Invoked(m); m.Mark(); m.Receive({0x38, 0x80, 0x01, 0x00}); return kOurs; },
       {{0x0B, 0x00, 0x01, 0x02, 'm'}}, {}, WtpState::kWaiting, WtpTimer::kR},
      // --- Responder ---
      {"ResultResForTheirUnknownTid",
       [](Machine& m) { m.Mark(); m.TrResultRes(kPeer, kTheirs); return kTheirs; },
       {}, {}, WtpState::kFree, WtpTimer::kNone},
      {"InvokeResForTheirUnknownTid",
       [](Machine& m) { m.Mark(); m.TrInvokeRes(kPeer, kTheirs); return kTheirs; },
       {}, {}, WtpState::kFree, WtpTimer::kNone},
      {"InvokeResAcknowledgesClass1",
       [](Machine& m) { m.Receive(kTheirInvoke1); m.Mark(); m.TrInvokeRes(kPeer, kTheirs); return kTheirs; },
       {kOurAckToTheirs}, {}, WtpState::kClass1Acked, WtpTimer::kW},
      {"InvokeResOnClass2WaitsForTimerA",
       [](Machine& m) { m.Receive(kTheirInvoke2); m.Mark(); m.TrInvokeRes(kPeer, kTheirs); return kTheirs; },
       {}, {}, WtpState::kResultDelivered, WtpTimer::kA},
      {"AbortReqForTheirUnknownTid",
       [](Machine& m) { m.Mark(); m.TrAbortReq(kPeer, kTheirs, 0xE0); return kTheirs; },
       {}, {}, WtpState::kFree, WtpTimer::kNone},
      {"AbortReqOfTheirInvoke",
       [](Machine& m) { m.Receive(kTheirInvoke2); m.Mark(); m.TrAbortReq(kPeer, kTheirs, 0xE0); return kTheirs; },
       {{0x21, 0x80, 0x05, 0xE0}}, {}, WtpState::kFree, WtpTimer::kNone},
      {"TimerAAcknowledgesClass1",
       [](Machine& m) { m.Receive(kTheirInvoke1); m.Mark(); m.Expire(kTheirs); return kTheirs; },
       {kOurAckToTheirs}, {}, WtpState::kClass1Acked, WtpTimer::kW},
      {"TimerAAcknowledgesClass2",
       [](Machine& m) { m.Receive(kTheirInvoke2); m.Mark(); m.Expire(kTheirs); return kTheirs; },
       {kOurAckToTheirs}, {}, WtpState::kResultDelivered, WtpTimer::kNone},
      {"TimerAInResultWaitAcknowledgesAgain",
       [](Machine& m) {
         m.Receive(kTheirInvoke2);
         m.TrInvokeRes(kPeer, kTheirs);
         m.Mark();
         m.Expire(kTheirs);
         return kTheirs;
       },
       {kOurAckToTheirs}, {}, WtpState::kResultDelivered, WtpTimer::kNone},
      {"TimerWEndsAnAcknowledgedClass1",
       [](Machine& m) {
         m.Receive(kTheirInvoke1);
         m.TrInvokeRes(kPeer, kTheirs);
         m.Mark();
         m.Expire(kTheirs);
         return kTheirs;
       },
       {}, {}, WtpState::kFree, WtpTimer::kNone},
      {"TimerWEndsAnUnverifiedTid",
       [](Machine& m) {
         m.Receive({0x0E, 0x40, 0x05, 0x02, 'x'});
         m.Mark();
         m.Expire(kTheirsUnsure);
         return kTheirsUnsure;
       },
       {}, {}, WtpState::kFree, WtpTimer::kNone},
      {"ShortInvokeIsAProtocolError", [](Machine& m) { m.Mark(); m.Receive({0x0E, 0x00, 0x05}); return kTheirs; },
       {{0x20, 0x80, 0x05, 0x01}}, {"abort 32773 1"}, WtpState::kFree, WtpTimer::kNone, false},
      {"RetransmittedInvokeAfterTheAckGetsItAgain",
       [](Machine& m) {
         m.Receive(kTheirInvoke2);
         m.Expire(kTheirs);
         m.Mark();
         m.Receive({0x0F, 0x00, 0x05, 0x02, 'x'});
         return kTheirs;
       },
       {kOurAckToTheirs}, {}, WtpState::kResultDelivered, WtpTimer::kNone},
      {"RetransmittedClass1InvokeGetsTheAckAgain",
       [](Machine& m) {
         m.Receive(kTheirInvoke1);
         m.TrInvokeRes(kPeer, kTheirs);
         m.Mark();
         m.Receive({0x0F, 0x00, 0x05, 0x01, 'x'});
         return kTheirs;
       },
       {kOurAckToTheirs}, {}, WtpState::kClass1Acked, WtpTimer::kW},
      {"InvokeOfAnotherVersionIsAborted",
       [](Machine& m) { m.Mark(); m.Receive({0x0E, 0x00, 0x05, 0x42, 'x'}); return kTheirs; },
       {{0x20, 0x80, 0x05, 0x06}}, {}, WtpState::kFree, WtpTimer::kNone},
      {"SegmentedInvokeWithoutSegmentationIsAborted",
       [](Machine& m) {
         m.SetWtpPrm(kWpsWtpSegmentation, 0);
         m.Mark();
         m.Receive({0x0A, 0x00, 0x05, 0x02, 'x'});
         return kTheirs;
       },
       {{0x20, 0x80, 0x05, 0x0A}}, {}, WtpState::kFree, WtpTimer::kNone},
      {"Class3InvokeIsAProtocolError",
       [](Machine& m) { m.Mark(); m.Receive({0x0E, 0x00, 0x05, 0x03, 'x'}); return kTheirs; },
       {{0x20, 0x80, 0x05, 0x01}}, {"abort 32773 1"}, WtpState::kFree, WtpTimer::kNone, false},
      {"InvokeWithABrokenTpiIsUnreadable",
       [](Machine& m) { m.Mark(); m.Receive({0x8E, 0x00, 0x05, 0x02, 0x1B}); return kTheirs; },
       {}, {}, WtpState::kFree, WtpTimer::kNone, false},
      {"Class0InvokeIsIndicatedWithoutTransaction",
       [](Machine& m) { m.Mark(); m.Receive({0x0E, 0x00, 0x05, 0x00, 'x'}); return kTheirs; },
       {}, {"invoke 0 32773 x"}, WtpState::kFree, WtpTimer::kNone},
      {"InvokeWithAnAcceptedTidIsIndicated",
       [](Machine& m) { m.Mark(); m.Receive(kTheirInvoke2); return kTheirs; },
       {}, {"invoke 2 32773 x"}, WtpState::kWaiting, WtpTimer::kA},
      {"InvokeWithAnUnsureTidIsVerified",
       [](Machine& m) { m.Mark(); m.Receive({0x0E, 0x40, 0x05, 0x02, 'x'}); return kTheirsUnsure; },
       {{0x1C, 0xC0, 0x05}}, {}, WtpState::kVerifyingTid, WtpTimer::kW},
      {"SegmentedInvokeToAResponderIsAProtocolError",
       [](Machine& m) { m.Mark(); m.Receive({0x2A, 0x00, 0x05, 0x01, 'x'}); return kTheirs; },
       {{0x20, 0x80, 0x05, 0x01}}, {"abort 32773 1"}, WtpState::kFree, WtpTimer::kNone, false},
      {"ResultToAResponderWithABrokenTpi",
       [](Machine& m) { m.Mark(); m.Receive({0x92, 0x00, 0x05, 0x1B}); return kTheirs; },
       {}, {}, WtpState::kFree, WtpTimer::kNone, false},
      {"TveForTheirUnknownTidIsAborted", [](Machine& m) { m.Mark(); m.Receive({0x1C, 0x00, 0x05}); return kTheirs; },
       {{0x20, 0x80, 0x05, 0x02}}, {}, WtpState::kFree, WtpTimer::kNone},
      {"TokVerifiesTheKeptInvoke",
       [](Machine& m) {
         m.Receive({0x0E, 0x40, 0x05, 0x02, 'x'});
         m.Mark();
         m.Receive({0x1C, 0x40, 0x05});
         return kTheirsUnsure;
       },
       {}, {"invoke 2 49157 x"}, WtpState::kWaiting, WtpTimer::kA},
      {"AbortForTheirUnknownTid", [](Machine& m) { m.Mark(); m.Receive({0x20, 0x00, 0x05, 0x01}); return kTheirs; },
       {}, {}, WtpState::kFree, WtpTimer::kNone},
      {"TheirAbortWithoutReasonIsAProtocolError",
       [](Machine& m) { m.Receive(kTheirInvoke2); m.Mark(); m.Receive({0x20, 0x00, 0x05}); return kTheirs; },
       {{0x20, 0x80, 0x05, 0x01}}, {"abort 32773 1"}, WtpState::kFree, WtpTimer::kNone, false},
      {"NoSegmentationFromTheInvokingPeer",
       [](Machine& m) { m.Receive(kTheirInvoke2); m.Mark(); m.Receive({0x20, 0x00, 0x05, 0x04}); return kTheirs; },
       {}, {}, WtpState::kWaiting, WtpTimer::kA},
      {"TheirAbortEndsTheirTransactionQuietly",
       [](Machine& m) { m.Receive(kTheirInvoke2); m.Mark(); m.Receive({0x21, 0x00, 0x05, 0xE0}); return kTheirs; },
       {}, {}, WtpState::kFree, WtpTimer::kNone},
      {"NackForTheirUnknownTidWithBit2IsAborted",
       [](Machine& m) { m.Mark(); m.Receive({0x3C, 0x00, 0x05, 0x00}); return kTheirs; },
       {{0x20, 0x80, 0x05, 0x02}}, {}, WtpState::kFree, WtpTimer::kNone},
      {"NackToAResponderIsAProtocolError",
       [](Machine& m) { m.Receive(kTheirInvoke2); m.Mark(); m.Receive({0x38, 0x00, 0x05, 0x00}); return kTheirs; },
       {{0x20, 0x80, 0x05, 0x01}}, {"abort 32773 1"}, WtpState::kFree, WtpTimer::kNone, false},
  };
  return cases;
}

std::string Describe(const WtpRow& row, std::size_t index) {
  return "row " + std::to_string(index) + " (state " +
         (row.state ? std::to_string(static_cast<int>(*row.state)) : std::string("any")) + ", event " +
         std::to_string(static_cast<int>(row.event)) + ")";
}

TEST(WtpRows, EveryRowIsWalked) {
  std::set<const WtpRow*> taken;
  for (const RowCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Machine m;
    const std::uint16_t tid = c.run(m);
    EXPECT_EQ(m.m_readable, c.readable);
    ASSERT_EQ(m.m_sent.size(), c.sent.size());
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
      ASSERT_GE(m.m_sent[i].size(), c.sent[i].size()) << "PDU " << i;
      EXPECT_EQ(Bytes(m.m_sent[i].begin(), m.m_sent[i].begin() + static_cast<long>(c.sent[i].size())), c.sent[i])
          << "PDU " << i;
    }
    EXPECT_EQ(m.m_notes, c.notes);
    EXPECT_EQ(m.StateOf(kPeer, tid), c.state);
    EXPECT_EQ(m.TimerOf(kPeer, tid), c.timer);
    taken.insert(m.m_taken.begin(), m.m_taken.end());
  }
  for (const WtpRole role : {WtpRole::kInitiator, WtpRole::kResponder}) {
    const auto rows = WTP::Rows(role);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_TRUE(taken.count(&rows[i]) > 0)
          << (role == WtpRole::kInitiator ? "initiator " : "responder ") << Describe(rows[i], i) << " never taken";
    }
  }
}

}  // namespace
