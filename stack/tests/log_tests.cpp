// The stack log: filter, file format, rotation, dumps and masking.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "stack/log/hidden_texts.h"
#include "stack/log/http_trace.h"
#include "stack/log/pdu_trace.h"
#include "stack/log/secret_headers.h"
#include "stack/log/stack_log.h"
#include "stack/log/typed_password.h"
#include "stack/wps.h"
#include "testing/case_names.h"
#include "testing/fake_gateway.h"
#include "testing/peer_process.h"
#include "testing/wps_test_client.h"

namespace {

constexpr const char* kVersionLine = "WAP Stack version: 2.6.71.1; X-Version-DateTime: DD?MM?YYYY?HH?MM?SS?ZZZ\n";

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = MakeTempDir();
    m_path = m_dir + "/marlix.log";
  }
  void TearDown() override {
    WpsLogPrm off{"", 0, 0};
    wps_init_log(&off);
    RemoveTree(m_dir);
  }
  void Open(int level, std::uint32_t split = 0) {
    WpsLogPrm prm{m_path.c_str(), level, split};
    ASSERT_EQ(wps_init_log(&prm), 0u);
  }
  std::string Contents() const { return ReadFileText(m_path); }

  std::string m_dir;
  std::string m_path;
};

struct LevelCase {
  int level;
  bool error;
  bool warning;
  bool information;
};

class LogLevelTest : public LogTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LogLevelTest, RecordsPassByLevel) {
  Open(GetParam().level);
  for (int index : {kLogError, kLogWarning, kLogInformation}) {
    LogRecord record(index, "record at index ");
    record << index << "\n";
    const bool passes = index == kLogError ? GetParam().error : index == kLogWarning ? GetParam().warning : GetParam().information;
    EXPECT_EQ(record.Active(), passes) << index;  // a filtered record holds no buffer
    GetStackLog()->Write(record);
  }
  const std::string text = Contents();
  EXPECT_EQ(text.find("record at index 1") != std::string::npos, GetParam().error);
  EXPECT_EQ(text.find("record at index 2") != std::string::npos, GetParam().warning);
  EXPECT_EQ(text.find("record at index 3") != std::string::npos, GetParam().information);
}

INSTANTIATE_TEST_SUITE_P(Levels, LogLevelTest,
                         ::testing::Values(LevelCase{1, true, false, false}, LevelCase{2, true, true, false},
                                           LevelCase{3, true, true, true}, LevelCase{4, true, true, true}),
                         [](const auto& info) { return CaseName("level", info.param.level); });

TEST_F(LogTest, RecordFormatAndVersionLineOnEveryOpen) {
  Open(4);
  GetStackLog()->Write(LogRecord(kLogError, "first text\n"));
  Open(0);
  Open(4);
  GetStackLog()->Write(LogRecord(kLogWarning, "second text\n"));
  const std::string text = Contents();
  const std::regex record(
      "\n\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\t(ERROR|WARNING) \\(Thread-ID: \\d+\\)\n(first|second) text\n");
  EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), record), std::sregex_iterator()), 2);
  EXPECT_EQ(text.rfind(kVersionLine, 0), 0u);
  EXPECT_NE(text.find(kVersionLine, 1), std::string::npos);  // the reopened file starts again with it
}

TEST_F(LogTest, FileIsForItsOwnerOnly) {
  // Also a file that an older run left readable by everyone.
  std::FILE* older = std::fopen(m_path.c_str(), "w");
  ASSERT_NE(older, nullptr);
  std::fputs("older text\n", older);
  std::fclose(older);
  ASSERT_EQ(chmod(m_path.c_str(), 0644), 0);
  Open(4);
  GetStackLog()->Write(LogRecord(kLogError, "text\n"));
  Open(4, 200);
  GetStackLog()->Write(LogRecord(kLogError, "text that fills the file beyond its split size ..............\n"));
  GetStackLog()->Write(LogRecord(kLogError, "more text ......................................................\n"));
  GetStackLog()->Rotate();
  GetStackLog()->Write(LogRecord(kLogError, "new text\n"));
  for (const std::string& path : {m_path, m_path + ".1"}) {
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
  }
}

TEST_F(LogTest, RotationMovesTheFileToDotOne) {
  Open(4, 200);
  GetStackLog()->Write(LogRecord(kLogError, "old text that fills the file beyond its split size ......\n"));
  GetStackLog()->Write(LogRecord(kLogError, "more old text ......................................\n"));
  GetStackLog()->Rotate();
  GetStackLog()->Write(LogRecord(kLogError, "new text\n"));
  const std::string old = ReadFileText(m_path + ".1");
  EXPECT_NE(old.find("old text"), std::string::npos);
  EXPECT_EQ(old.find("new text"), std::string::npos);
  const std::string now = Contents();
  EXPECT_EQ(now.rfind(kVersionLine, 0), 0u);
  EXPECT_NE(now.find("new text"), std::string::npos);
  EXPECT_EQ(now.find("old text"), std::string::npos);
}

TEST_F(LogTest, SplitSizeWithTopBitRotatesOnce) {
  Open(4, 0x80000000u);
  GetStackLog()->Write(LogRecord(kLogError, "one\n"));
  GetStackLog()->Rotate();
  GetStackLog()->Write(LogRecord(kLogError, "two\n"));
  GetStackLog()->Rotate();
  EXPECT_NE(ReadFileText(m_path + ".1").find("one"), std::string::npos);
  EXPECT_NE(Contents().find("two"), std::string::npos);
}

TEST_F(LogTest, RefusedPaths) {
  const std::string longPath(259, 'a');
  WpsLogPrm tooLong{longPath.c_str(), 2, 0};
  EXPECT_EQ(wps_init_log(&tooLong), kWpsFailed);
  WpsLogPrm empty{"", 2, 0};
  EXPECT_EQ(wps_init_log(&empty), kWpsFailed);
  WpsLogPrm nullPath{nullptr, 2, 0};
  EXPECT_EQ(wps_init_log(&nullPath), 1u);
  EXPECT_EQ(wps_init_log(nullptr), 0u);
  EXPECT_EQ(GetStackLog()->Level(), 0);
}

TEST_F(LogTest, InvalidParameterRecordNamesTheArguments) {
  Open(3);
  hreq request = nullptr;
  EXPECT_EQ(wps_get(&request, nullptr, "http://a/", nullptr), 2u);
  const std::string text = Contents();
  EXPECT_NE(text.find("Invalid parameter value in function wps_get(2):\n    hreq: ("), std::string::npos) << text;
  EXPECT_NE(text.find("    session: (0)\n    uri: \"http://a/\"\n    headers: (null)\n\n"), std::string::npos) << text;
}

TEST_F(LogTest, InvalidParameterRecordShowsNoCredentialsOrCookies) {
  Open(3);
  const char* headers = "Cookie: sid=s3cret\r\nAuthorization: Basic dXNlcjpwdw==\r\nAccept: */*\r\n";
  hreq request = nullptr;
  EXPECT_EQ(wps_get(&request, nullptr, "http://a/", headers), 2u);
  EXPECT_EQ(wps_connect(nullptr, nullptr, "127.0.0.1", 9201, "Proxy-Authorization: Basic cHJveHk6cHc=\r\n"), 1u);
  const std::string text = Contents();
  for (const char* secret : {"s3cret", "dXNlcjpwdw==", "cHJveHk6cHc="}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << text;
  }
  EXPECT_NE(text.find("Accept: */*"), std::string::npos) << text;
  EXPECT_NE(text.find("Invalid parameter value in function wps_connect(1)"), std::string::npos) << text;
}

TEST(LogDump, TwentyBytesGiveTwoLinesWithCharactersFromColumnSixty) {
  const std::string dir = MakeTempDir();
  WpsLogPrm prm{(dir + "/dump.log").c_str(), 4, 0};
  const std::string path = dir + "/dump.log";
  prm.path = path.c_str();
  ASSERT_EQ(wps_init_log(&prm), 0u);
  LogRecord record(kLogInformation);
  record.Dump("ABCDEFGHIJKLMNOP\x01qrs", 20);
  const std::string text = record.GetText();
  ASSERT_EQ(text.size(), 77u + 60u + 4u + 1u);
  EXPECT_EQ(text.substr(0, 10), "00000000  ");
  EXPECT_EQ(text.substr(10, 6), "41 42 ");
  EXPECT_EQ(text.substr(60, 17), "ABCDEFGHIJKLMNOP\n");
  EXPECT_EQ(text.substr(77, 10), "00000010  ");
  EXPECT_EQ(text.substr(77 + 60, 5), ".qrs\n");
  WpsLogPrm off{"", 0, 0};
  wps_init_log(&off);
  RemoveTree(dir);
}

// A dump announced with SetHexDump and made with Dump is over: the text
// after it is text, not another dump of as many bytes read past its end.
TEST(LogDump, TextAfterAnAnnouncedDumpIsText) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/dump.log";
  WpsLogPrm prm{path.c_str(), 4, 0};
  ASSERT_EQ(wps_init_log(&prm), 0u);
  LogRecord record(kLogInformation);
  const char bytes[40] = "forty bytes of a received datagram";
  record.SetHexDump(40).Dump(bytes, 40);
  record << "end\n";
  const std::string text = record.GetText();
  EXPECT_EQ(text.substr(text.size() - 5), "\nend\n") << text;
  EXPECT_EQ(text.find("00000000", 1), std::string::npos) << text;
  WpsLogPrm off{"", 0, 0};
  wps_init_log(&off);
  RemoveTree(dir);
}

TEST_F(LogTest, WspGetAndWtpAbortDumps) {
  Open(4);
  const std::uint8_t get[] = {0x40, 0x08, 'h', 't', 't', 'p', ':', '/', '/', 'a', 0x80, 0x81};
  TraceWspPdu(get, sizeof get, "Sent ");
  const std::uint8_t abort[] = {0x21, 0x80, 0x05, 0x08};  // type 4, user abort, tid 0x8005
  TraceWtpPdu(abort, sizeof abort, "Received ", true);
  const std::string text = Contents();
  EXPECT_NE(text.find("Sent WSP PDU\n00000000  40 08"), std::string::npos) << text;
  EXPECT_NE(text.find("PDU Type: Get; URI: http://a; HeadersLen: 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Received WTP PDU:\n"), std::string::npos);
  EXPECT_NE(text.find("PDU Type: Abort; Transaction ID: 5; Abort Type: USER; Abort Reason: No Response\n"),
            std::string::npos)
      << text;
}

// Every PDU type's line as its layout shows it; WTP dumps only the header.
TEST_F(LogTest, PduTypeLinesShowTheLayoutFields) {
  Open(4);
  using Bytes = std::vector<std::uint8_t>;
  const struct {
    bool wtp;
    bool received;
    Bytes pdu;
    const char* line;
    const char* dump;
  } cases[] = {
      {false, false, {0x01, 0x10, 0x03, 0x02, 0x02, 0x82, 0xF0, 0x80, 0x88},
       "PDU Type: Connect; Version: 1.0; CapabilitiesLen: 3; HeadersLen: 2\n", nullptr},
      // A session id above 32 bits.
      {false, true, {0x02, 0xA0, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00, 0x00},
       "PDU Type: ConnectReply; ServerSessionId: 1099511627776; CapabilitiesLen: 0; HeadersLen: 0\n", nullptr},
      {false, true, {0x03, 0x80, 0xC4, 0x0A, 0x23, 0xF1, 10, 0, 0, 1},
       "PDU Type: Redirect; BearerType: 10; PortNumber: 9201; Address: 10.0.0.1\n", nullptr},
      {false, true, {0x04, 0x20, 0x02, 0x94, 0x80, 'b', 'o', 'd', 'y'},
       "PDU Type: Reply; Status: 32; HeadersLen: 2; DataLen: 4\n", nullptr},
      {false, false, {0x05, 0x82, 0x2C}, "PDU Type: Disconnect; ServerSessionId: 300\n", nullptr},
      {false, true, {0x06, 0x01, 0x94, 'x'}, "PDU Type: Push; \n", nullptr},
      {false, false, {0x60, 0x02, 0x02, '/', 'x', 0x80, 0x88, 'd', 'a', 't', 'a'},
       "PDU Type: Post; URI: /x; HeadersLen: 2; DataLen: 4\n", nullptr},
      {true, false, {0x0E, 0x00, 0x01, 0x02, 'x'},
       "PDU Type: Invoke; Transaction ID: 1; Segmentation and Re-assembly NOT supported\n",
       "00000000  0E 00 01 02  "},
      {true, true, {0x12, 0x80, 0x07, 'd'}, "PDU Type: Result; Transaction ID: 7; Last packet of message\n",
       "00000000  12 80 07  "},
      {true, true, {0x30, 0x80, 0x07, 0x03, 'd'},
       "PDU Type: Segmented Result; Transaction ID: 7; Packet Sequence Number: 3\n", "00000000  30 80 07 03  "},
      {true, false, {0x2C, 0x00, 0x01, 0x01, 'y'},
       "PDU Type: Segmented Invoke; Transaction ID: 1; Last packet of packet group\n", nullptr},
      // Sent by the responder: bit 15 of the TID stays.
      {true, false, {0x18, 0x80, 0x05}, "PDU Type: Ack; Transaction ID: 32773\n", nullptr},
      {true, true, {0x38, 0x00, 0x01, 0x01, 0x01}, "PDU Type: Negative Ack; Transaction ID: 1\n", nullptr},
      {true, true, {0x20, 0x00, 0x09, 0x02},
       "PDU Type: Abort; Transaction ID: 9; Abort Type: PROVIDER; Abort Reason: Invalid TID\n", nullptr},
      {true, true, {0x48, 0x00, 0x02, 0x00}, "PDU Type: Unknown; Transaction ID: 2\n", nullptr},
  };
  for (const auto& c : cases) {
    if (c.wtp) {
      TraceWtpPdu(c.pdu.data(), c.pdu.size(), c.received ? "Received " : "Sent ", c.received);
    } else {
      TraceWspPdu(c.pdu.data(), c.pdu.size(), c.received ? "Received " : "Sent ");
    }
  }
  const std::uint8_t options[] = {0x41, 0x01, '/'};  // a method without a name in the trace
  TraceWspPdu(options, sizeof options, "Sent ");
  const std::string text = Contents();
  for (const auto& c : cases) {
    EXPECT_NE(text.find(c.line), std::string::npos) << c.line << text;
    if (c.dump != nullptr) {
      EXPECT_NE(text.find(c.dump), std::string::npos) << c.dump << text;
    }
  }
  EXPECT_EQ(text.find("00000000  41"), std::string::npos) << text;
}

TEST(LogMasking, SecretHeaderValuesNeverReachTheLog) {
  const std::string head =
      "GET / HTTP/1.1\r\nAuthorization: Basic dXNlcjpwYXNz\r\nproxy-authorization : Basic c2VjcmV0\r\n"
      "Cookie: id=1\r\nSet-Cookie: id=2\r\nX-Cookie-Note: kept\r\n\r\nbody Cookie: stays";
  const std::string masked = MaskSecretHeaders(head);
  for (const char* secret : {"dXNlcjpwYXNz", "c2VjcmV0", "id=1", "id=2"}) {
    EXPECT_EQ(masked.find(secret), std::string::npos) << secret;
  }
  EXPECT_NE(masked.find("Authorization: ****\r\n"), std::string::npos);
  EXPECT_NE(masked.find("X-Cookie-Note: kept\r\n"), std::string::npos);
  EXPECT_NE(masked.find("body Cookie: stays"), std::string::npos);
}

// Every five-character piece of the secrets: a dump line may cut them anywhere.
bool ShowsAPieceOf(const std::string& log, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    for (std::size_t i = 0; i + 5 <= secret.size(); ++i) {
      if (log.find(secret.substr(i, 5)) != std::string::npos) {
        ADD_FAILURE() << "the log shows " << secret.substr(i, 5);
        return true;
      }
    }
  }
  return false;
}

TEST_F(LogTest, GatewayModesDumpNoCredentialsOrCookies) {
  // Basic credentials go binary (user and password as texts), the cookie as a text header.
  const char* headers =
      "Accept: */*\r\nAuthorization: Basic dXNlcm5hbWVoZXJlOnRvcHNlY3JldHBhc3N3b3Jk\r\n"
      "Proxy-Authorization: Basic dXNlcm5hbWVoZXJlOnRvcHNlY3JldHBhc3N3b3Jk\r\nCookie: id=zq8871abcdefghij";
  const std::vector<std::string> secrets = {"usernamehere", "topsecretpassword", "zq8871abcdefghij",
                                            "dXNlcm5hbWVoZXJlOnRvcHNlY3JldHBhc3N3b3Jk"};
  Open(4);
  for (int mode : {kWpsModeCL, kWpsModeCO}) {
    FakeGateway gateway(mode == kWpsModeCO ? FakeGateway::kAckOnly : FakeGateway::kRecordOnly);
    WpsTestClient client(mode);
    ASSERT_TRUE(client.Ready());
    ASSERT_EQ(client.Connect(gateway.Port()), 0u);
    if (mode == kWpsModeCO) {
      TestEvent event;
      ASSERT_TRUE(client.WaitEvent(&event, 5000));
    }
    ASSERT_NE(client.Get("http://127.0.0.1/x", headers), nullptr);
    std::vector<std::uint8_t> datagram;
    bool sent = false;
    while (!sent && gateway.WaitDatagram(&datagram, nullptr, 2000)) {
      // The datagram itself carries the secrets: the stack sent them, the log keeps them out.
      const std::string bytes(datagram.begin(), datagram.end());
      sent = bytes.find("topsecretpassword") != std::string::npos;
    }
    EXPECT_TRUE(sent) << mode;
  }
  const std::string log = Contents();
  EXPECT_NE(log.find("Send to"), std::string::npos);
  EXPECT_NE(log.find("WSP PDU"), std::string::npos);
  EXPECT_FALSE(ShowsAPieceOf(log, secrets));
}

// Texts hidden from the log, as a client hands them over, and bytes a trace
// dumps: each byte of each occurrence reads '*', where it stands and, for a
// decoded text, in the bytes it came from once they are percent-decoded.
struct HiddenCase {
  const char* name;
  std::vector<WpsHiddenText> texts;
  std::string traced;
  std::string shown;
};

void PrintTo(const HiddenCase& c, std::ostream* out) { *out << c.name; }

WpsHiddenText Hidden(const char* text, bool decoded) {
  return {text, static_cast<std::uint32_t>(std::strlen(text)), decoded ? 1u : 0u};
}

// A dump shows at most kMaxWidth bytes; a text its end cuts is masked as far as it shows.
const std::string kFill(LogRecord::kMaxWidth - 3, '.');

const HiddenCase kHiddenCases[] = {
    {"AsItStands", {Hidden("Vx9&Zt", false)}, "p=Vx9&Zt;q=Vx9%26Zt", "p=******;q=Vx9%26Zt"},
    {"DecodedEitherCaseAndAsItStands",
     {Hidden("a+b", true)},
     "p=a%2Bb&q=a%2bb&r=a+b&s=a%2B",
     "p=*****&q=*****&r=***&s=a%2B"},
    {"OverlappingTexts", {Hidden("abc", false), Hidden("bcd", false)}, "xabcdx", "x****x"},
    {"PartOfATextStays", {Hidden("secret", true)}, "secre%74ion secre", "********ion secre"},
    {"CutByTheDumpsEnd", {Hidden("secret", false)}, kFill + "secret", kFill + "***"},
    {"EncodedCutByTheDumpsEnd", {Hidden("secret", true)}, kFill + "%73ecret", kFill + "***"},
};

class HiddenTextsTest : public LogTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenTextsTest, MaskedInWhatADumpShows) {
  const HiddenCase& c = GetParam();
  Open(4);
  ASSERT_EQ(wps_hide_in_log(7, c.texts.data(), static_cast<std::uint32_t>(c.texts.size())), 0u);
  const std::vector<std::uint8_t> shown = DumpedWithHiddenTextsMasked(c.traced.data(), c.traced.size());
  EXPECT_EQ(std::string(shown.begin(), shown.end()), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, HiddenTextsTest, ::testing::ValuesIn(kHiddenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The log keeps a client's texts only while it is on; a client's new list
// replaces its old one, and every client's list is hidden.
TEST_F(LogTest, HiddenTextsAreKeptWhileTheLogIsOnOnly) {
  const auto shown = [] { return WithHiddenTextsMasked("one two"); };
  const WpsHiddenText one = Hidden("one", false);
  const WpsHiddenText two = Hidden("two", false);
  EXPECT_EQ(wps_hide_in_log(1, &one, 1), 0u);
  Open(4);
  EXPECT_EQ(shown(), "one two") << "kept while the log was off";
  EXPECT_EQ(wps_hide_in_log(1, &one, 1), 0u);
  EXPECT_EQ(wps_hide_in_log(2, &two, 1), 0u);
  EXPECT_EQ(shown(), "*** ***");
  EXPECT_EQ(wps_hide_in_log(1, &two, 1), 0u);
  EXPECT_EQ(shown(), "one ***");
  EXPECT_EQ(wps_hide_in_log(2, nullptr, 0), 0u);
  EXPECT_EQ(shown(), "one ***");
  EXPECT_EQ(wps_hide_in_log(2, nullptr, 1), 2u);
  Open(4);
  EXPECT_EQ(shown(), "one ***") << "switching the log on again forgot them";
  WpsLogPrm off{"", 0, 0};
  wps_init_log(&off);
  Open(4);
  EXPECT_EQ(shown(), "one two") << "kept after the log was switched off";
}

// What the log shows of the answer to a request that carried a typed
// password: its outline, every length as it was.
TEST(LogMasking, AnswersToATypedPasswordShowTheirOutline) {
  EXPECT_EQ(MaskedHttpAnswerHead("HTTP/1.1 302 Found\r\nLocation: /x?p=1\r\nX-Empty:\r\nbroken line\r\n"
                                 "X-Folded: a\r\n b: c\r\n"),
            "HTTP/1.1 302 Found\r\nLocation: ******\r\nX-Empty:\r\n***********\r\nX-Folded: *\r\n ****\r\n");
  // Reply, status 0x32, a headers length of two octets (130), then headers and data.
  std::vector<std::uint8_t> reply = {0x04, 0x32, 0x81, 0x02, 0x9C, 'x', 0, 'd'};
  MaskReplyPdu(reply.data(), reply.size());
  EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x04, 0x32, 0x81, 0x02, '*', '*', '*', '*'}));
  // A length that runs to the end shows as far as it goes.
  std::vector<std::uint8_t> cut = {0x04, 0x32, 0x81};
  MaskReplyPdu(cut.data(), cut.size());
  EXPECT_EQ(cut, (std::vector<std::uint8_t>{0x04, 0x32, 0x81}));
}

TEST(MaskWspSecrets, MasksBinaryAndTextValuesOnly) {
  // Accept */*, Authorization Basic "u" "p", Cookie as text, Set-Cookie with a value length, X-A as text.
  const std::vector<std::uint8_t> in = {0x80, 0x80, 0x87, 0x05, 0x80, 'u', 0, 'p', 0, 'C', 'o', 'o', 'k', 'i',
                                        'e',  0,    'v',  '1',  0,    0xC1, 0x02, 'a', 'b', 'X', '-', 'A', 0, 'v', 0};
  const std::vector<std::uint8_t> out = {0x80, 0x80, 0x87, 0x05, '*', '*', '*', '*', '*', 'C', 'o', 'o', 'k', 'i',
                                         'e',  0,    '*',  '*',  0,   0xC1, 0x02, '*', '*', 'X', '-', 'A', 0, 'v', 0};
  EXPECT_EQ(MaskWspSecrets(in.data(), in.size()), out);
  // A field code at the very end, or a length past the end, masks what is there and stops.
  const std::vector<std::uint8_t> cut = {0x80, 0x87, 0x1F, 0x8F};
  EXPECT_EQ(MaskWspSecrets(cut.data(), cut.size()), (std::vector<std::uint8_t>{0x80, 0x87, 0x1F, '*'}));
  const std::vector<std::uint8_t> last = {0x80, 0x87};
  EXPECT_EQ(MaskWspSecrets(last.data(), last.size()), last);
}

}  // namespace
