/*
 * Checks the session PDUs in both directions against literal octets. Builders are compared with
 * whole PDUs, type octet included, and Complete tells whether a PDU could be built at all. Readers
 * get the octets behind the type octet and must fill their result, or return false when a length
 * or field runs past the end. The last test turns an encoded headers field into a content type and
 * header text.
 */
#include "stack/wsp/session_pdus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stack/wsp/wsp_capabilities.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A uintvar octet carries seven bits, so eight octets hold 8 * 7 = 56 bits; one more than this
// value needs a ninth octet.
constexpr uint64_t kLongestSessionId = (1ull << 56) - 1;

Bytes Contents(const octets& o) { return Bytes(o.Data(), o.Data() + o.Size()); }

// A received PDU behind its type octet.
Bytes Received(const Bytes& bytes) { return Bytes(bytes.begin() + 1, bytes.end()); }

TEST(SessionPdus, BuildersWriteTheirLayouts) {
  const Bytes caps = {0x02, 0x82, 0xF0};
  const Bytes headers = {0x80, 0x88};
  const Bytes data = {'d', 'a', 't', 'a'};
  // The expected bytes are worked out by hand. For Disconnect, 300 = 2 * 128 + 44, which gives
  // 0x82 (2 with the continuation bit) and 0x2C. In Connect both lengths, 0x03 and 0x02, come
  // before both contents.
  const struct {
    const char* name;
    SendSPDU pdu;
    Bytes bytes;
  } cases[] = {
      {"Connect", SPDUConnect(caps, headers), {0x01, 0x10, 0x03, 0x02, 0x02, 0x82, 0xF0, 0x80, 0x88}},
      {"ConnectWithDefaults", SPDUConnect({}, {}), {0x01, 0x10, 0x00, 0x00}},
      {"Disconnect", SPDUDisconnect(300), {0x05, 0x82, 0x2C}},
      {"Suspend", SPDUSuspend(5), {0x08, 0x05}},
      // The longest session id a ConnectReply can give (eight octets).
      {"SuspendLongestSessionId", SPDUSuspend(kLongestSessionId),
       {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"DisconnectLongestSessionId", SPDUDisconnect(kLongestSessionId),
       {0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"Resume", SPDUResume(kLongestSessionId, headers),
       {0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x88}},
      {"Get", SPDUMethodGet(kWspGet, "http://a/", headers),
       {0x40, 0x09, 'h', 't', 't', 'p', ':', '/', '/', 'a', '/', 0x80, 0x88}},
      {"Post", SPDUMethodPost(kWspPost, "/x", headers, data),
       {0x60, 0x02, 0x02, '/', 'x', 0x80, 0x88, 'd', 'a', 't', 'a'}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.pdu.Complete()) << c.name;
    EXPECT_EQ(Contents(c.pdu), c.bytes) << c.name;
  }
}

// Nothing is sent that the peer's reader (and ours) would refuse.
TEST(SessionPdus, SessionIdsWiderThanAUintvarReadsAreRefused) {
  // A full 64-bit value would need ten octets, and the next line's 2^56 needs nine; both are over
  // the limit of eight.
  EXPECT_FALSE(SPDUSuspend(UINT64_MAX).Complete());
  EXPECT_FALSE(SPDUDisconnect(kLongestSessionId + 1).Complete());
  EXPECT_FALSE(SPDUResume(UINT64_MAX, {}).Complete());
}

TEST(SessionPdus, LongUriLengthsTakeSeveralOctets) {
  // 200 = 1 * 128 + 72, so the length is written as 0x81 0x48.
  std::string uri(200, 'u');
  SPDUMethodGet get(kWspGet, uri, {});
  Bytes bytes = Contents(get);
  // The 3 is the type octet plus two length octets. This is an ASSERT because the lines below
  // index into the bytes.
  ASSERT_EQ(bytes.size(), 3 + uri.size());
  EXPECT_EQ(bytes[1], 0x81);
  EXPECT_EQ(bytes[2], 0x48);
}

TEST(SessionPdus, ConnectReplyTakesTheCapabilities) {
  // Session id 0x0100, capabilities: Client-SDU-Size 4096, Method-MOR (id only).
  Bytes pdu = Received({0x02, 0x82, 0x00, 0x06, 0x01, 0x03, 0x80, 0xA0, 0x00, 0x01, 0x83, 0x91});
  WspCapabilities caps;
  uint64_t session = 0;
  // The session id is 0x82 0x00, 2 * 128 = 256. Then come six octets of capabilities and one of
  // headers; in the first capability 0xA0 0x00 is 0x20 * 128 = 4096.
  ASSERT_TRUE(ReadConnectReply(pdu, &session, &caps));
  EXPECT_EQ(session, 0x100u);
  int32_t number = -1;
  caps.GetNumber(kCapClientSduSize, &number);
  EXPECT_EQ(number, 4096);
  // Method-MOR starts at 1, so reading 0 shows that the bare identifier changed it.
  caps.GetNumber(kCapMethodMor, &number);
  EXPECT_EQ(number, 0);

  // Lengths that reach past the PDU.
  Bytes shortPdu = Received({0x02, 0x01, 0x05, 0x00, 0x80});
  EXPECT_FALSE(ReadConnectReply(shortPdu, &session, &caps));
  // The capabilities length is the largest that eight octets hold, 2^56 - 1. It reads as a valid
  // uintvar, so the refusal has to come from comparing it with the octets left.
  Bytes overflow = Received({0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x02, 0x00, 0x00});
  EXPECT_FALSE(ReadConnectReply(overflow, &session, &caps));
}

TEST(SessionPdus, RedirectGivesTheFirstAddress) {
  Bytes pdu = Received({0x03, 0x80, 0x40, 0x23, 0xF1, 10, 0, 0, 1});
  WspRedirect redirect;
  // Address type 0x40 announces a port and no bearer: 0x23F1 is 9201. Its length bits are 0, yet
  // four address octets are read.
  ASSERT_TRUE(ReadRedirect(pdu, 9200, &redirect));
  EXPECT_TRUE(redirect.permanent);
  EXPECT_FALSE(redirect.reuseSecuritySession);
  EXPECT_EQ(redirect.address, "10.0.0.1");
  EXPECT_EQ(redirect.port, 9201);

  // Address type 0x84 has a bearer but no port, so the port passed in, 9200, must replace the 9201
  // left from the first read.
  Bytes withBearer = Received({0x03, 0x40, 0x84, 0x0A, 192, 168, 1, 2});
  ASSERT_TRUE(ReadRedirect(withBearer, 9200, &redirect));
  EXPECT_TRUE(redirect.reuseSecuritySession);
  EXPECT_EQ(redirect.bearerType, 0x0A);
  EXPECT_EQ(redirect.port, 9200);
  EXPECT_EQ(redirect.address, "192.168.1.2");

  // Two of the four address octets are missing.
  Bytes truncated = Received({0x03, 0x80, 0x40, 0x23, 0xF1, 10, 0});
  EXPECT_FALSE(ReadRedirect(truncated, 9200, &redirect));
}

TEST(SessionPdus, ReplySplitsHeadersAndData) {
  Bytes pdu = Received({0x04, 0x20, 0x02, 0x94, 0x80, 'b', 'o', 'd', 'y'});
  WspReplyPdu reply;
  ASSERT_TRUE(ReadReply(pdu, &reply));
  EXPECT_EQ(reply.status, 0x20);
  EXPECT_EQ(Bytes(reply.headers.begin(), reply.headers.end()), (Bytes{0x94, 0x80}));
  EXPECT_EQ(std::string(reply.data.begin(), reply.data.end()), "body");

  // The headers length says five, but one octet follows.
  Bytes tooLong = Received({0x04, 0x20, 0x05, 0x94});
  EXPECT_FALSE(ReadReply(tooLong, &reply));
}

TEST(SessionPdus, ConfirmedPushNeedsData) {
  const Bytes layout = {0x06, 0x02, 0x94, 0x80};  // headers fill the rest
  WspPushPdu push;
  Bytes plain = Received(layout);
  ASSERT_TRUE(ReadPush(plain, false, &push));
  EXPECT_TRUE(push.data.empty());
  // The octets are the same as before. Received drops the type octet, so the second argument alone
  // tells ReadPush that data is required.
  Bytes confirmed = Received(layout);
  EXPECT_FALSE(ReadPush(confirmed, true, &push));
  Bytes withData = Received({0x07, 0x01, 0x94, 'x'});
  ASSERT_TRUE(ReadPush(withData, true, &push));
  EXPECT_EQ(push.data.size(), 1u);
}

TEST(SessionPdus, HeadersFieldBecomesContentTypeAndHeaderText) {
  // The high bit marks one-octet values: 0x94 is content type 0x14, 0x8D is field 0x0D with the
  // value 5 in 0x85, and 0xA9 is field 0x29.
  const Bytes field = {0x94, 0x8D, 0x85, 0xA9};
  WspHeaderText text;
  // User-Agent has no decoder: the text ends at it.
  DecodeWspPduHeaders(field, kWspEncoding13, &text);
  EXPECT_EQ(text.contentType, "application/vnd.wap.wmlc");
  EXPECT_EQ(text.headers, "Content-Length: 5\r\nUser-Agent: ");

  // The leading 0x03 is the length of a content type with a parameter: 0x82 is text/html, 0x81 is
  // charset and 0xEA is 106, utf-8.
  const Bytes complete = {0x03, 0x82, 0x81, 0xEA, 0x8D, 0x85};
  DecodeWspPduHeaders(complete, kWspEncoding13, &text);
  EXPECT_EQ(text.contentType, "text/html; charset=utf-8");
  // The blank line at the end appears when the whole field was decoded; the stopped text above
  // lacks it.
  EXPECT_EQ(text.headers, "Content-Length: 5\r\n\r\n");

  const Bytes onlyType = {0x94};
  DecodeWspPduHeaders(onlyType, kWspEncoding13, &text);
  EXPECT_EQ(text.contentType, "application/vnd.wap.wmlc");
  EXPECT_EQ(text.headers, "");

  // The text object still holds the last content type, so the empty result shows that a failed
  // decode resets it.
  const Bytes broken = {0x1F};
  DecodeWspPduHeaders(broken, kWspEncoding13, &text);
  EXPECT_EQ(text.contentType, "");
  EXPECT_EQ(text.headers, "");
}

}  // namespace
