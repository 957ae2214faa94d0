// The WSP session table walked row by row over the real WTP layer, without a
// socket: the gateway's WTP PDUs are handed in, the PDUs that leave are
// kept, and timers never run. Each case brings the session into a row's
// state, gives it the row's event and checks the indications, the PDUs sent
// and the state that remains. The last check proves every row was taken.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "stack/core/cwps_except.h"
#include "stack/cowsp/wsp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const PeerAddress kPeer("127.0.0.1", 9201);
const std::uint8_t kVersion = kWspEncoding13;

class Session : public WSP {
 public:
  Session() : WSP(&kVersion) {}
  ~Session() override { StopListen(); }

  using WSP::SessionState;

  // As a bound socket would allow; a small limit makes a small MRU.
  std::int32_t SendLimit() const override { return m_limit; }
  std::int32_t ReceiveLimit() const override { return m_limit; }

  void SDisconnectInd(const PeerAddress&, std::uint8_t reason) override {
    Note("disconnect " + std::to_string(reason));
  }
  void SRedirectInd(const PeerAddress&, const WspRedirect& redirect) override {
    Note("redirect " + redirect.address + " " + std::to_string(redirect.port));
  }
  void SDisconnectIndRefusedResume(const PeerAddress&, const std::string&, const std::vector<std::uint8_t>&) override {
    Note("refused-resume");
  }
  void SReplyToConnect(const PeerAddress&, std::uint8_t status, const std::string&,
                       const std::vector<std::uint8_t>&) override {
    Note("reply-to-connect " + std::to_string(status));
  }
  void SSuspendInd(const PeerAddress&, std::uint8_t reason) override { Note("suspend " + std::to_string(reason)); }
  void SPushInd(bool confirmed, const PeerAddress&, std::uint16_t, const WspHeaderText& headers,
                const std::vector<std::uint8_t>& data) override {
    Note("push " + std::to_string(confirmed) + " " + headers.contentType + " " + std::string(data.begin(), data.end()));
  }
  void SMethodAbortInd(const PeerAddress&, std::uint16_t tid, std::uint8_t reason) override {
    Note("method-abort " + std::to_string(tid) + " " + std::to_string(reason));
  }
  void SPushAbortInd(const PeerAddress&, std::uint16_t tid, std::uint8_t reason) override {
    Note("push-abort " + std::to_string(tid) + " " + std::to_string(reason));
  }
  void SMethodResultInd(const PeerAddress&, std::uint16_t tid, std::uint8_t status, const WspHeaderText& headers,
                        const std::vector<std::uint8_t>& data) override {
    Note("result " + std::to_string(tid) + " " + std::to_string(status) + " " + headers.contentType + " " +
         std::string(data.begin(), data.end()));
  }
  void SConnectCnf(const PeerAddress&) override { Note("connect-cnf"); }
  void SResumeCnf(const PeerAddress&, const std::string&, const std::vector<std::uint8_t>&) override {
    Note("resume-cnf");
  }
  void SMethodInvokeCnf(const PeerAddress&, std::uint16_t tid) override { Note("invoke-cnf " + std::to_string(tid)); }

  // The gateway's WTP PDU.
  void Receive(const Bytes& pdu) {
    octets datagram(pdu.data(), pdu.size());
    try {
      InjectDatagram(kPeer, datagram);
    } catch (const CWpsExcept&) {
      Note("unreadable");
    }
  }
  // A WSP PDU as WTP hands up the result of one of our invokes.
  void Result(std::uint16_t tid, const Bytes& pdu) {
    octets copy(pdu.data(), pdu.size());
    TrResultInd(kPeer, tid, copy);
  }
  unsigned Get(std::uint16_t* tid = nullptr) {
    std::uint16_t made = 0;
    const unsigned code = SMethodInvokeReq(kPeer, kWspGet, "/", "", nullptr, nullptr, 0, &made);
    if (tid != nullptr) *tid = made;
    return code;
  }
  void Mark() {
    m_sent.clear();
    m_notes.clear();
  }

  std::int32_t m_limit = 1400;
  std::vector<Bytes> m_sent;
  std::vector<std::string> m_notes;
  std::set<const WspRow*> m_taken;

 protected:
  void Transmit(const PeerAddress&, const octets& pdu, const octets*) override {
    m_sent.emplace_back(pdu.Data(), pdu.Data() + pdu.Size());
  }
  void SessionRowTaken(const WspRow& row) override { m_taken.insert(&row); }
  void Dispose() override {}

 private:
  void Note(const std::string& note) { m_notes.push_back(note); }
};

// WTP PDUs of the gateway: results of our transactions 1 to 4, invokes of
// its own with TID 5 and 6, and Acks and Aborts.
Bytes WtpResult(std::uint8_t tid, Bytes wsp) {
  wsp.insert(wsp.begin(), {0x12, 0x80, tid});
  return wsp;
}
Bytes WtpInvoke(std::uint8_t cls, Bytes wsp, std::uint8_t tid = 5) {
  wsp.insert(wsp.begin(), {0x0E, 0x00, tid, cls});
  return wsp;
}
Bytes WtpAck(std::uint8_t tid) { return {0x18, 0x80, tid}; }
Bytes WtpAbort(std::uint8_t tid, std::uint8_t reason) { return {0x21, 0x80, tid, reason}; }
Bytes OurAbort(std::uint8_t tid, std::uint8_t reason) { return {0x21, 0x00, tid, reason}; }
Bytes TheirAbort(std::uint8_t tid, std::uint8_t reason) { return {0x21, 0x80, tid, reason}; }

const Bytes kConnectReply = {0x02, 0x01, 0x00, 0x00};
const Bytes kReply = {0x04, 0x20, 0x01, 0x94, 'b'};
const Bytes kPush = {0x06, 0x01, 0x94, 'p'};
const Bytes kConfirmedPush = {0x07, 0x01, 0x94, 'p'};
const Bytes kDisconnect = {0x05, 0x01};
const Bytes kFinalAck1 = {0x98, 0x00, 0x01, 0x19, 0x00};
const Bytes kFinalAck3 = {0x98, 0x00, 0x03, 0x19, 0x00};
// Too long for the MRU of a session whose limit is 1 (256 octets).
const Bytes kLargeReply = [] {
  Bytes reply = {0x04, 0x20, 0x00};
  reply.resize(300, 'x');
  return reply;
}();

void Connecting(Session& s) { s.SConnectReq(kPeer, ""); }

void Connected(Session& s) {
  Connecting(s);
  s.Receive(WtpResult(1, kConnectReply));
}

// Connected, then suspended (the Suspend takes TID 2).
void Suspended(Session& s) {
  Connected(s);
  s.SSuspendReq(kPeer);
}

// Suspended, then resuming under TID 3.
void Resuming(Session& s) {
  Suspended(s);
  s.SResumeReq(kPeer, kPeer, {});
}

struct SessionCase {
  const char* name;
  std::function<void(Session&)> run;  // ends with Mark() before the case's event
  std::vector<Bytes> sent;            // the start of each PDU sent after Mark()
  std::vector<std::string> notes;
  WspSessionState state;
};

const std::vector<SessionCase>& Cases() {
  using St = WspSessionState;
  static const std::vector<SessionCase> cases = {
      // --- Requests ---
      {"ConnectSendsTheConnect", [](Session& s) { s.Mark(); Connecting(s); },
       {{0x0A, 0x00, 0x01, 0x02, 0x01, 0x10}}, {}, St::kConnecting},
      {"ConnectAgainEndsTheSessionFirst", [](Session& s) { Connected(s); s.Mark(); Connecting(s); },
       {{0x0A, 0x00, 0x02, 0x02, 0x01, 0x10}}, {"disconnect 225"}, St::kConnecting},
      {"DisconnectWithoutSession", [](Session& s) { s.Mark(); s.SDisconnectReq(kPeer); }, {}, {}, St::kNull},
      {"DisconnectSendsTheDisconnect", [](Session& s) { Connected(s); s.Mark(); s.SDisconnectReq(kPeer); },
       {{0x0A, 0x00, 0x02, 0x00, 0x05, 0x01}}, {"disconnect 234"}, St::kNull},
      {"SuspendWithoutSession", [](Session& s) { s.Mark(); s.SSuspendReq(kPeer); }, {}, {}, St::kNull},
      {"SuspendWhileConnectingIsRefused", [](Session& s) { Connecting(s); s.Mark(); s.SSuspendReq(kPeer); },
       {}, {}, St::kConnecting},
      {"SuspendTwice", [](Session& s) { Suspended(s); s.Mark(); s.SSuspendReq(kPeer); }, {}, {}, St::kSuspended},
      {"SuspendSendsTheSuspend", [](Session& s) { Connected(s); s.Mark(); s.SSuspendReq(kPeer); },
       {{0x0A, 0x00, 0x02, 0x00, 0x08, 0x01}}, {"suspend 234"}, St::kSuspended},
      {"SuspendWhileResumingAbortsTheResume", [](Session& s) { Resuming(s); s.Mark(); s.SSuspendReq(kPeer); },
       {OurAbort(3, 0xE2), {0x0A, 0x00, 0x04, 0x00, 0x08, 0x01}}, {"suspend 234"}, St::kSuspended},
      {"ResumeWithoutSession", [](Session& s) { s.Mark(); s.SResumeReq(kPeer, kPeer, {}); }, {}, {}, St::kNull},
      {"ResumeWhileConnected", [](Session& s) { Connected(s); s.Mark(); s.SResumeReq(kPeer, kPeer, {}); },
       {{0x0A, 0x00, 0x02, 0x02, 0x09, 0x01, 0x00}}, {}, St::kResuming},
      {"ResumeSendsTheResume", [](Session& s) { Suspended(s); s.Mark(); s.SResumeReq(kPeer, kPeer, {}); },
       {{0x0A, 0x00, 0x03, 0x02, 0x09, 0x01, 0x00}}, {}, St::kResuming},
      {"MethodWithoutSession", [](Session& s) { s.Mark(); EXPECT_EQ(s.Get(), unsigned{kStackArgSession}); },
       {}, {}, St::kNull},
      {"MethodWhileSuspended", [](Session& s) { Suspended(s); s.Mark(); EXPECT_EQ(s.Get(), kWpsNotAvailable); },
       {}, {}, St::kSuspended},
      {"MethodGoesOut", [](Session& s) { Connected(s); s.Mark(); EXPECT_EQ(s.Get(), kWpsOk); },
       {{0x0A, 0x00, 0x02, 0x02, 0x40, 0x01, '/'}}, {}, St::kConnected},
      // --- TR-Invoke.ind ---
      {"InvokeAboveTheMruIsAborted",
       [](Session& s) {
         s.m_limit = 1;
         Connected(s);
         s.Mark();
         s.Receive(WtpInvoke(2, kLargeReply));
       },
       {TheirAbort(5, 0xE6)}, {}, St::kConnected},
      {"ConfirmedInvokeWithoutSession",
       [](Session& s) {
         Connected(s);
         s.SDisconnectReq(kPeer);
         s.Mark();
         s.Receive(WtpInvoke(2, kPush));
       },
       {TheirAbort(5, 0xE1)}, {}, St::kNull},
      {"ConfirmedPushWhileConnecting",
       [](Session& s) { Connecting(s); s.Mark(); s.Receive(WtpInvoke(1, kConfirmedPush)); },
       {TheirAbort(5, 0xE0)}, {}, St::kConnecting},
      {"DisconnectFromTheGateway", [](Session& s) { Connected(s); s.Mark(); s.Receive(WtpInvoke(0, kDisconnect)); },
       {}, {"disconnect 225"}, St::kNull},
      {"PushTooShortForItsHeaders",
       [](Session& s) { Connected(s); s.Mark(); s.Receive(WtpInvoke(0, {0x06, 0x05, 0x94})); },
       {}, {}, St::kConnected},
      {"PushIsIndicated", [](Session& s) { Connected(s); s.Mark(); s.Receive(WtpInvoke(0, kPush)); },
       {}, {"push 0 application/vnd.wap.wmlc p"}, St::kConnected},
      {"ConfirmedPushBeyondTheLimit",
       [](Session& s) {
         Connected(s);
         s.Receive(WtpInvoke(1, kConfirmedPush));
         s.Mark();
         s.Receive(WtpInvoke(1, kConfirmedPush, 6));
       },
       {TheirAbort(6, 0xE7)}, {}, St::kConnected},
      {"ConfirmedPushIsIndicated", [](Session& s) { Connected(s); s.Mark(); s.Receive(WtpInvoke(1, kConfirmedPush)); },
       {}, {"push 1 application/vnd.wap.wmlc p"}, St::kConnected},
      {"DisconnectWhileSuspended", [](Session& s) { Suspended(s); s.Mark(); s.Receive(WtpInvoke(0, kDisconnect)); },
       {}, {"disconnect 225"}, St::kNull},
      {"ConfirmedPushWhileSuspended",
       [](Session& s) { Suspended(s); s.Mark(); s.Receive(WtpInvoke(1, kConfirmedPush)); },
       {TheirAbort(5, 0xE2)}, {}, St::kSuspended},
      {"DisconnectWhileResuming", [](Session& s) { Resuming(s); s.Mark(); s.Receive(WtpInvoke(0, kDisconnect)); },
       {OurAbort(3, 0xE1)}, {"disconnect 225"}, St::kNull},
      {"ConfirmedPushWhileResuming",
       [](Session& s) { Resuming(s); s.Mark(); s.Receive(WtpInvoke(1, kConfirmedPush)); },
       {TheirAbort(5, 0xE0)}, {}, St::kResuming},
      // --- TR-Invoke.cnf ---
      {"InvokeConfirmedWithoutSession", [](Session& s) { s.Mark(); s.TrInvokeCnf(kPeer, 9); }, {}, {}, St::kNull},
      {"MethodConfirmed", [](Session& s) { Connected(s); s.Get(); s.Mark(); s.Receive(WtpAck(2)); },
       {}, {"invoke-cnf 2"}, St::kConnected},
      {"MethodConfirmedWhileConnecting", [](Session& s) { Connecting(s); s.Get(); s.Mark(); s.Receive(WtpAck(2)); },
       {OurAbort(2, 0xE0)}, {"method-abort 2 224"}, St::kConnecting},
      {"MethodConfirmedWhileResuming", [](Session& s) { Resuming(s); s.Get(); s.Mark(); s.Receive(WtpAck(4)); },
       {OurAbort(4, 0xE0)}, {"method-abort 4 224"}, St::kResuming},
      // --- TR-Result.ind ---
      {"MethodResultWhileConnecting", [](Session& s) { Connecting(s); s.Get(); s.Mark(); s.Result(2, kReply); },
       {OurAbort(2, 0xE0)}, {"method-abort 2 224"}, St::kConnecting},
      {"ConnectResultAboveTheMru",
       [](Session& s) {
         s.m_limit = 1;
         Connecting(s);
         s.Mark();
         s.Result(1, kLargeReply);
       },
       {OurAbort(1, 0xE6)}, {"disconnect 230"}, St::kNull},
      {"ConnectReplyConnects", [](Session& s) { Connecting(s); s.Mark(); s.Receive(WtpResult(1, kConnectReply)); },
       {kFinalAck1}, {"connect-cnf"}, St::kConnected},
      {"RedirectAnswersTheConnect",
       [](Session& s) {
         Connecting(s);
         s.Mark();
         s.Receive(WtpResult(1, {0x03, 0x80, 0x40, 0x23, 0xF1, 10, 0, 0, 1}));
       },
       {kFinalAck1}, {"redirect 10.0.0.1 9201"}, St::kNull},
      {"ReplyAnswersTheConnect",
       [](Session& s) { Connecting(s); s.Mark(); s.Receive(WtpResult(1, {0x04, 0x44, 0x00})); },
       {kFinalAck1}, {"reply-to-connect 68"}, St::kNull},
      {"OtherAnswerToTheConnect", [](Session& s) { Connecting(s); s.Mark(); s.Receive(WtpResult(1, kPush)); },
       {OurAbort(1, 0xE0)}, {"disconnect 224"}, St::kNull},
      {"ResultOfNoWaitingMethod", [](Session& s) { Connected(s); s.Mark(); s.Result(9, kReply); },
       {}, {}, St::kConnected},
      {"MethodResultAboveTheMru",
       [](Session& s) {
         s.m_limit = 1;
         Connected(s);
         s.Get();
         s.Receive(WtpAck(2));
         s.Mark();
         s.Result(2, kLargeReply);
       },
       {OurAbort(2, 0xE6)}, {"method-abort 2 230"}, St::kConnected},
      {"MethodReplyIsIndicated",
       [](Session& s) { Connected(s); s.Get(); s.Receive(WtpAck(2)); s.Mark(); s.Receive(WtpResult(2, kReply)); },
       {}, {"result 2 32 application/vnd.wap.wmlc b"}, St::kConnected},
      {"MethodAnsweredByAnotherPdu",
       [](Session& s) { Connected(s); s.Get(); s.Receive(WtpAck(2)); s.Mark(); s.Receive(WtpResult(2, kPush)); },
       {OurAbort(2, 0xE0)}, {"method-abort 2 224"}, St::kConnected},
      {"MethodResultWhileResuming", [](Session& s) { Resuming(s); s.Get(); s.Mark(); s.Result(4, kReply); },
       {OurAbort(4, 0xE0)}, {"method-abort 4 224"}, St::kResuming},
      {"ResumeResultAboveTheMru",
       [](Session& s) {
         s.m_limit = 1;
         Resuming(s);
         s.Mark();
         s.Result(3, kLargeReply);
       },
       {OurAbort(3, 0xE6)}, {"disconnect 230"}, St::kSuspended},
      {"ResumeAccepted", [](Session& s) { Resuming(s); s.Mark(); s.Receive(WtpResult(3, kReply)); },
       {kFinalAck3}, {"resume-cnf"}, St::kConnected},
      {"ResumeRefused",
       [](Session& s) { Resuming(s); s.Mark(); s.Receive(WtpResult(3, {0x04, 0x44, 0x00})); },
       {kFinalAck3, OurAbort(3, 0xE1)}, {"refused-resume"}, St::kNull},
      {"OtherAnswerToTheResume", [](Session& s) { Resuming(s); s.Mark(); s.Receive(WtpResult(3, kPush)); },
       {OurAbort(3, 0xE0)}, {"suspend 224"}, St::kSuspended},
      {"ResultWhileSuspended", [](Session& s) { Suspended(s); s.Mark(); s.Result(9, kReply); },
       {}, {"disconnect 224"}, St::kSuspended},
      // --- TR-Abort.ind ---
      {"AbortWithoutSession", [](Session& s) { s.Mark(); s.TrAbortInd(kPeer, 9, 1); }, {}, {}, St::kNull},
      {"ConnectAborted", [](Session& s) { Connecting(s); s.Mark(); s.Receive(WtpAbort(1, 0x08)); },
       {}, {"disconnect 8"}, St::kNull},
      {"MethodAbortedForDisconnectWhileConnecting",
       [](Session& s) { Connecting(s); s.Get(); s.Mark(); s.Receive(WtpAbort(2, 0xE1)); },
       {OurAbort(1, 0xE1)}, {"method-abort 2 225", "disconnect 225"}, St::kNull},
      {"MethodAbortedForSuspendWhileConnecting",
       [](Session& s) { Connecting(s); s.Get(); s.Mark(); s.Receive(WtpAbort(2, 0xE2)); },
       {OurAbort(1, 0xE1)}, {"method-abort 2 225", "disconnect 226"}, St::kNull},
      {"MethodAbortedWhileConnecting",
       [](Session& s) { Connecting(s); s.Get(); s.Mark(); s.Receive(WtpAbort(2, 0xE0)); },
       {}, {"method-abort 2 224"}, St::kConnecting},
      {"MethodAbortedForDisconnect", [](Session& s) { Connected(s); s.Get(); s.Mark(); s.Receive(WtpAbort(2, 0xE1)); },
       {}, {"method-abort 2 225", "disconnect 225"}, St::kNull},
      {"MethodAbortedForSuspend", [](Session& s) { Connected(s); s.Get(); s.Mark(); s.Receive(WtpAbort(2, 0xE2)); },
       {}, {"method-abort 2 226", "suspend 226"}, St::kSuspended},
      {"MethodAborted", [](Session& s) { Connected(s); s.Get(); s.Mark(); s.Receive(WtpAbort(2, 0xE0)); },
       {}, {"method-abort 2 224"}, St::kConnected},
      {"PushAborted",
       [](Session& s) {
         Connected(s);
         s.Receive(WtpInvoke(1, kConfirmedPush));
         s.Mark();
         s.TrAbortInd(kPeer, 0x8005, 1);
       },
       {}, {"push-abort 32773 1"}, St::kConnected},
      {"ResumeAbortedForDisconnect", [](Session& s) { Resuming(s); s.Mark(); s.Receive(WtpAbort(3, 0xE1)); },
       {}, {"disconnect 225"}, St::kNull},
      {"ResumeAborted", [](Session& s) { Resuming(s); s.Mark(); s.Receive(WtpAbort(3, 0x08)); },
       {}, {"suspend 8"}, St::kSuspended},
      {"MethodAbortedForDisconnectWhileResuming",
       [](Session& s) { Resuming(s); s.Get(); s.Mark(); s.Receive(WtpAbort(4, 0xE1)); },
       {OurAbort(3, 0xE1)}, {"method-abort 4 225", "disconnect 225"}, St::kNull},
      {"MethodAbortedForSuspendWhileResuming",
       [](Session& s) { Resuming(s); s.Get(); s.Mark(); s.Receive(WtpAbort(4, 0xE2)); },
       {OurAbort(3, 0xE2)}, {"method-abort 4 226", "suspend 226"}, St::kSuspended},
      {"MethodAbortedWhileResuming", [](Session& s) { Resuming(s); s.Get(); s.Mark(); s.Receive(WtpAbort(4, 0xE0)); },
       {}, {"method-abort 4 224"}, St::kResuming},
  };
  return cases;
}

TEST(WspSessionRows, EveryRowIsWalked) {
  std::set<const WspRow*> taken;
  for (const SessionCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Session s;
    c.run(s);
    ASSERT_EQ(s.m_sent.size(), c.sent.size());
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
      ASSERT_GE(s.m_sent[i].size(), c.sent[i].size()) << "PDU " << i;
      EXPECT_EQ(Bytes(s.m_sent[i].begin(), s.m_sent[i].begin() + static_cast<long>(c.sent[i].size())), c.sent[i])
          << "PDU " << i;
    }
    EXPECT_EQ(s.m_notes, c.notes);
    EXPECT_EQ(s.SessionState(kPeer), c.state);
    taken.insert(s.m_taken.begin(), s.m_taken.end());
  }
  const auto rows = WSP::SessionRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(taken.count(&rows[i]) > 0) << "row " << i << " never taken";
  }
}

}  // namespace
