// The gateway modes' UDP socket: buffer parameters, binding, the listen
// thread handing datagrams up with their sender, and stopping.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/net/winsock.h"
#include "stack/wdp/udp_socket.h"
#include "testing/case_names.h"

namespace {

class RecordingSocket : public CUDPSocket {
 public:
  ~RecordingSocket() override { StopListen(); }
  void OnDatagram(const std::uint8_t* data, std::size_t length, const char* address, std::uint16_t port) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_data.assign(reinterpret_cast<const char*>(data), length);
    m_sender = std::string(address) + ":" + std::to_string(port);
    m_changed.notify_all();
  }
  bool Wait(std::string* data, std::string* sender) {
    std::unique_lock<std::mutex> hold(m_mutex);
    if (!m_changed.wait_for(hold, std::chrono::seconds(3), [&] { return !m_sender.empty(); })) return false;
    *data = m_data;
    *sender = m_sender;
    m_sender.clear();
    return true;
  }

 protected:
  void Dispose() override {}

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::string m_data;
  std::string m_sender;
};

struct PrmCase {
  int prm;
  std::uint32_t value;
  unsigned code;
};

class UdpSocketPrm : public ::testing::TestWithParam<PrmCase> {};

TEST_P(UdpSocketPrm, BeforeBinding) {
  RecordingSocket socket;
  EXPECT_EQ(socket.SetPrm(GetParam().prm, GetParam().value), GetParam().code);
  if (GetParam().code == 0) {
    std::uint32_t read = 1;
    EXPECT_EQ(socket.GetPrm(GetParam().prm, &read), 0u);
    EXPECT_EQ(read, GetParam().value);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, UdpSocketPrm,
                         ::testing::Values(PrmCase{0, 8, 2}, PrmCase{0, 0, 0}, PrmCase{0, 16, 0},
                                           PrmCase{1, 0x80000 - 4096, 0}, PrmCase{1, 15, 2}, PrmCase{3, 100, 1}),
                         [](const auto& info) { return CaseName("prm", info.param.prm, "value", info.param.value); });

TEST(UdpSocket, BoundSocketReportsLimitsPortAndRefusesSizes) {
  RecordingSocket socket;
  ASSERT_TRUE(socket.Bind("127.0.0.1", 0));
  EXPECT_FALSE(socket.Bind("127.0.0.1", 0));  // already open
  ASSERT_EQ(socket.StartListen(), 1);
  std::uint32_t value = 0;
  EXPECT_EQ(socket.GetPrm(0, &value), 0u);
  EXPECT_EQ(value, 65536u - 1024u);
  EXPECT_EQ(socket.GetPrm(1, &value), 0u);
  EXPECT_EQ(value, 65536u - 1024u);
  EXPECT_EQ(socket.GetPrm(2, &value), 0u);
  EXPECT_NE(value, 0u);
  EXPECT_EQ(socket.SetPrm(0, 4096), 16u);
  EXPECT_EQ(socket.StopListen(), 1);
  EXPECT_EQ(socket.GetPrm(2, &value), 0u);
  EXPECT_EQ(value, 0u);
}

TEST(UdpSocket, ListenThreadHandsDatagramsUpWithTheirSender) {
  RecordingSocket receiver;
  RecordingSocket sender;
  ASSERT_TRUE(receiver.Rebind("127.0.0.1", 0));
  ASSERT_TRUE(sender.Rebind("127.0.0.1", 0));
  const std::string text = "datagram";
  sender.SendTo(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), "127.0.0.1", receiver.BoundPort());
  std::string data;
  std::string from;
  ASSERT_TRUE(receiver.Wait(&data, &from));
  EXPECT_EQ(data, text);
  EXPECT_EQ(from, "127.0.0.1:" + std::to_string(sender.BoundPort()));
  // Rebinding stops the old thread and socket and listens anew.
  ASSERT_TRUE(receiver.Rebind("127.0.0.1", 0));
  EXPECT_NE(receiver.BoundPort(), 0);
  sender.SendTo(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), "127.0.0.1", receiver.BoundPort());
  ASSERT_TRUE(receiver.Wait(&data, &from));
}

TEST(UdpSocket, AnEmptyAddressMeansAnyLocalAddress) {
  RecordingSocket socket;
  ASSERT_TRUE(socket.Bind("", 0));
  EXPECT_TRUE(socket.IsOpen());
  EXPECT_NE(socket.BoundPort(), 0);
}

TEST(UdpSocket, BindToAnAddressThatIsNotLocalFails) {
  RecordingSocket socket;
  EXPECT_FALSE(socket.Bind("not-an-address", 0));
  EXPECT_FALSE(socket.IsOpen());
}

}  // namespace
