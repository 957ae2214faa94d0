// WTP against a scripted peer on 127.0.0.1: segmentation of invokes,
// retransmission, reassembly of results with a lost packet, aborts and
// concatenated PDUs.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "stack/wps.h"
#include "stack/wtp/wtp.h"
#include "stack/wtp/wtp_timers.h"
#include "testing/case_names.h"
#include "testing/fake_gateway.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A WTP layer that records its upcalls.
class RecordingWtp : public WTP {
 public:
  // Port 0 lets the system pick a free port; Answer reads it back through BoundPort().
  RecordingWtp() {
    Bind("127.0.0.1", 0);
    StartListen();
  }
  // Listening stops here because ~WTP runs after m_mutex, m_changed and m_events are destroyed,
  // and an upcall arriving in between would have no recorder left.
  ~RecordingWtp() override { StopListen(); }

  void TrAbortInd(const PeerAddress&, std::uint16_t tid, std::uint8_t reason) override {
    Note("abort " + std::to_string(tid) + " " + std::to_string(reason));
  }
  void TrResultInd(const PeerAddress&, std::uint16_t tid, octets& pdu) override {
    {
      // The inner block releases m_mutex before Note takes it again, as std::mutex is not
      // recursive. Storing the bytes first means that once WaitFor has seen "result", Result()
      // holds the data.
      std::lock_guard<std::mutex> hold(m_mutex);
      m_result.assign(pdu.Data(), pdu.Data() + pdu.Size());
    }
    Note("result " + std::to_string(tid));
  }
  void TrInvokeInd(const PeerAddress&, std::uint8_t cls, std::uint16_t tid, octets&) override {
    Note("invoke " + std::to_string(cls) + " " + std::to_string(tid));
  }
  void TrInvokeCnf(const PeerAddress&, std::uint16_t tid) override { Note("cnf " + std::to_string(tid)); }
  void TrResultCnf(const PeerAddress&, std::uint16_t) override {}
  void WtpPduNotification(const PeerAddress&, std::uint16_t, std::uint8_t, std::int32_t, std::int32_t) override {}

  // Events stay in the list, so one that arrived before the call is found at once and the order of
  // waits does not matter. A second identical event cannot be told from the first.
  bool WaitFor(const std::string& event, int timeoutMs = 3000) {
    std::unique_lock<std::mutex> hold(m_mutex);
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
      for (const std::string& e : m_events) {
        if (e == event) return true;
      }
      return false;
    });
  }
  Bytes Result() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_result;
  }

 protected:
  void Dispose() override {}

 private:
  void Note(const std::string& event) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_events.push_back(event);
    m_changed.notify_all();
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_events;
  Bytes m_result;
};

// As 7 is odd, the pattern repeats only after 256 octets. Packet 1 of a 3000 octet message starts
// at offset 1396 with the value 44, not 0, so swapped or shifted segments show up in a comparison.
octets Message(std::size_t size) {
  octets message(size);
  for (std::size_t i = 0; i < size; ++i) message.Data()[i] = static_cast<std::uint8_t>(i * 7);
  return message;
}

class WtpPeer : public ::testing::Test {
 protected:
  // The timer lengths belong to the process and not to one layer, so a test that sets Timer R to 1
  // second would change the tests after it. Both variants go back to 5.
  void TearDown() override {
    SetWtpTimerSeconds(WtpTimer::kR, 0, 5);
    SetWtpTimerSeconds(WtpTimer::kR, 1, 5);
  }
  PeerAddress Gateway() const { return PeerAddress("127.0.0.1", m_gateway.Port()); }
  // ASSERT macros cannot be used in a function that returns a value, so a timeout is only recorded
  // as a failure here. Tests therefore check the size before they index the result.
  Bytes Next(int timeoutMs = 3000) {
    Bytes datagram;
    EXPECT_TRUE(m_gateway.WaitDatagram(&datagram, nullptr, timeoutMs));
    return datagram;
  }
  // A PDU of the peer as responder: bit 15 of the TID set.
  void Answer(Bytes pdu) { m_gateway.Send(pdu, m_wtp.BoundPort()); }

  // Declared before m_wtp and so destroyed after it: the layer stops listening while its peer
  // still exists.
  FakeGateway m_gateway{FakeGateway::kRecordOnly};
  RecordingWtp m_wtp;
};

// 3000 octets split into 1396 + 1396 + 208, each behind a 4 octet header. The first two packets
// form one group, and the third has to wait for the Ack.
TEST_F(WtpPeer, LargeInvokeGoesInGroupsAfterEachAck) {
  const octets message = Message(3000);
  std::uint16_t tid = 0;
  ASSERT_EQ(m_wtp.TrInvokeReq(Gateway(), 2, message, &tid), 0);
  EXPECT_EQ(tid, 1);
  const Bytes p0 = Next();
  const Bytes p1 = Next();
  ASSERT_EQ(p0.size(), 4u + 1396u);
  ASSERT_EQ(p1.size(), 4u + 1396u);
  EXPECT_EQ(p0[0], 0x08);  // Invoke
  EXPECT_EQ(p0[3], 0x02);  // class 2
  EXPECT_EQ(p1[0], 0x2C);  // Segmented Invoke, end of group
  EXPECT_EQ(p1[3], 1);
  Bytes none;
  // Silence for 300 ms shows that the next group is held back until the group before it is
  // acknowledged.
  EXPECT_FALSE(m_gateway.WaitDatagram(&none, nullptr, 300));
  Answer({0x98, 0x80, 0x01, 0x19, 0x01});  // Ack naming packet 1
  const Bytes p2 = Next();
  ASSERT_EQ(p2.size(), 4u + 208u);
  EXPECT_EQ(p2[0], 0x2A);  // Segmented Invoke, end of message
  EXPECT_EQ(p2[3], 2);
  Bytes joined(p0.begin() + 4, p0.end());
  joined.insert(joined.end(), p1.begin() + 4, p1.end());
  joined.insert(joined.end(), p2.begin() + 4, p2.end());
  EXPECT_EQ(joined, Bytes(message.Data(), message.Data() + message.Size()));
  Answer({0x18, 0x80, 0x01});  // the whole invoke acknowledged
  EXPECT_TRUE(m_wtp.WaitFor("cnf 1"));
}

// Without segmentation the first octet is 0x0E, an Invoke with both the group and message end
// bits. The repeat differs only in bit 0, the RID, giving 0x0F. Timer R at 1 second fits well
// within the 3 second wait.
TEST_F(WtpPeer, UnsegmentedInvokeIsRetransmittedWithRid) {
  ASSERT_EQ(m_wtp.SetWtpPrm(kWpsWtpSegmentation, 0), 0u);
  ASSERT_EQ(m_wtp.SetWtpPrm(kWpsWtpTimerR, 1), 0u);
  std::uint16_t tid = 0;
  ASSERT_EQ(m_wtp.TrInvokeReq(Gateway(), 2, Message(100), &tid), 0);
  const Bytes first = Next();
  ASSERT_EQ(first.size(), 104u);
  EXPECT_EQ(first[0], 0x0E);
  const Bytes again = Next(3000);
  ASSERT_EQ(again.size(), 104u);
  EXPECT_EQ(again[0], 0x0F);
}

TEST_F(WtpPeer, ResultWithLostPacketIsCompletedAfterNack) {
  ASSERT_EQ(m_wtp.SetWtpPrm(kWpsWtpTimerR, 1), 0u);  // 1 s: the NAck waits 0.6 s
  std::uint16_t tid = 0;
  ASSERT_EQ(m_wtp.TrInvokeReq(Gateway(), 2, Message(10), &tid), 0);
  Next();
  // A fresh layer hands out small TIDs, so the low octet is enough: the high octet is 0x00 from us
  // and 0x80 from the peer.
  const std::uint8_t lo = static_cast<std::uint8_t>(tid);
  Answer({0x10, 0x80, lo, 'A', 'A'});        // packet 0
  Answer({0x32, 0x80, lo, 0x02, 'C', 'C'});  // packet 2, end of message; packet 1 lost
  const Bytes nack = Next(3000);
  // NAck for this TID: one missing packet, number 1.
  EXPECT_EQ(nack, (Bytes{0x38, 0x00, lo, 0x01, 0x01}));
  Answer({0x31, 0x80, lo, 0x01, 'B', 'B'});  // packet 1 again, with RID
  ASSERT_TRUE(m_wtp.WaitFor("result " + std::to_string(tid)));
  // The peer sent no Ack for the invoke; its result confirms the invoke by itself.
  EXPECT_TRUE(m_wtp.WaitFor("cnf " + std::to_string(tid)));
  EXPECT_EQ(m_wtp.Result(), (Bytes{'A', 'A', 'B', 'B', 'C', 'C'}));
  m_wtp.TrResultRes(Gateway(), tid);
  EXPECT_EQ(Next(), (Bytes{0x98, 0x00, lo, 0x19, 0x02}));  // final Ack names the last packet
}

// The abort makes the layer repeat the same message in one piece, 3000 + 4 octets, with RID set.
// The switch is kept in the layer, so the following invoke goes out whole at once, as a first
// sending with 0x0E.
TEST_F(WtpPeer, AbortForNoSegmentationResendsWholeAndSwitchesItOff) {
  std::uint16_t tid = 0;
  ASSERT_EQ(m_wtp.TrInvokeReq(Gateway(), 2, Message(3000), &tid), 0);
  Next();
  Next();
  Answer({0x20, 0x80, static_cast<std::uint8_t>(tid), 0x04});
  const Bytes whole = Next();
  ASSERT_EQ(whole.size(), 3004u);
  EXPECT_EQ(whole[0], 0x0F);
  std::uint32_t on = 1;
  EXPECT_EQ(m_wtp.GetWtpPrm(kWpsWtpSegmentation, &on), 0u);
  EXPECT_EQ(on, 0u);
  ASSERT_EQ(m_wtp.TrInvokeReq(Gateway(), 2, Message(3000), &tid), 0);
  const Bytes next = Next();
  ASSERT_EQ(next.size(), 3004u);
  EXPECT_EQ(next[0], 0x0E);
}

TEST_F(WtpPeer, ConcatenatedAcksConfirmEachInvoke) {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  ASSERT_EQ(m_wtp.TrInvokeReq(Gateway(), 2, Message(5), &first), 0);
  ASSERT_EQ(m_wtp.TrInvokeReq(Gateway(), 2, Message(5), &second), 0);
  EXPECT_EQ(second, first + 1);
  // A first octet of 0 announces concatenation; each 0x03 is the length of the three octet Ack
  // behind it.
  Answer({0x00, 0x03, 0x18, 0x80, static_cast<std::uint8_t>(first), 0x03, 0x18, 0x80,
          static_cast<std::uint8_t>(second)});
  EXPECT_TRUE(m_wtp.WaitFor("cnf " + std::to_string(first)));
  EXPECT_TRUE(m_wtp.WaitFor("cnf " + std::to_string(second)));
}

TEST_F(WtpPeer, InvokeFromThePeerIsIndicatedAndAcknowledged) {
  // Class 1, TID 5 from the peer (bit 15 clear on the wire).
  Answer({0x0E, 0x00, 0x05, 0x01, 0x07, 'x'});
  // The layer keeps the TID with bit 15 flipped: 0x0005 on the wire becomes 0x8005. Its Ack
  // carries that value as it is.
  const std::uint16_t tid = 0x8005;
  ASSERT_TRUE(m_wtp.WaitFor("invoke 1 " + std::to_string(tid)));
  m_wtp.TrInvokeRes(Gateway(), tid);
  EXPECT_EQ(Next(), (Bytes{0x18, 0x80, 0x05}));
}

// Bit 31 selects the second variant, so 0x80000003 stores 3 seconds there and leaves the first at
// 5. Bit 31 alone means zero seconds and is refused with 2, as is a group of 256; an unknown
// parameter gives 1.
TEST_F(WtpPeer, TimerParametersKeepTwoVariants) {
  ASSERT_EQ(m_wtp.SetWtpPrm(kWpsWtpTimerR, 0x80000000u | 3u), 0u);
  std::uint32_t value = 0;
  ASSERT_EQ(m_wtp.GetWtpPrm(kWpsWtpTimerR, &value), 0u);
  EXPECT_EQ(value, 5u);
  value = 0x80000000u;
  ASSERT_EQ(m_wtp.GetWtpPrm(kWpsWtpTimerR, &value), 0u);
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(m_wtp.SetWtpPrm(kWpsWtpTimerR, 0x80000000u), 2u);
  EXPECT_EQ(m_wtp.SetWtpPrm(kWpsWtpFirstGroup, 256), 2u);
  EXPECT_EQ(m_wtp.SetWtpPrm(9, 1), 1u);
}

struct TidCase {
  std::uint16_t last;
  std::uint16_t received;
  bool accepted;
};

class WtpTidTest : public ::testing::TestWithParam<TidCase> {};

TEST_P(WtpTidTest, WindowDecides) {
  EXPECT_EQ(WtpTidAccepted(GetParam().last, GetParam().received), GetParam().accepted);
}

// A repeated TID and steps forward up to 0x3FFF are accepted, 0x4000 is not. One step back is
// refused, while the long drop from 0xC000 to 0x8001 counts as a wrap.
INSTANTIATE_TEST_SUITE_P(Window, WtpTidTest,
                         ::testing::Values(TidCase{0x8000, 0x8001, true}, TidCase{0x8000, 0x8000, true},
                                           TidCase{0x8000, 0x8000 + 0x3FFF, true},
                                           TidCase{0x8000, 0x8000 + 0x4000, false},
                                           TidCase{0x9000, 0x8FFF, false},
                                           TidCase{0xC000, 0x8001, true}),
                         [](const auto& info) {
                           return CaseName("last", info.param.last, "received", info.param.received);
                         });

}  // namespace
