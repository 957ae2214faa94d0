// The push client: registration, reception through the router, the
// Content-Type of the header text, SI rules, SL delivery and the bounds on
// pushed documents. Compiled documents come from libwbxml's xml2wbxml.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/text/text_conversion.h"
#include "platform/services/push_router.h"
#include "shell/push/push_client.h"
#include "shell/push/push_date.h"
#include "shell/push/push_document.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"

namespace {

// Records what the client hands on, one text per call.
class Recorder : public PushHandler {
 public:
  // Writes an SI as its href, its text in brackets and then its items. Indication() is
  // dereferenced without a null test, so the client may call this only once Process has found the
  // indication.
  void OnServiceIndication(const SiDocument& document) override {
    std::string line = "si " + document.Indication()->Attribute("href") + " [" + document.Indication()->text + "]";
    for (const PushElement* item : document.Items()) line += " item:" + item->text;
    seen.push_back(line);
  }
  void OnServiceLoading(const SlDocument& document) override {
    seen.push_back("sl " + document.Root()->name + " " + document.Root()->Attribute("href"));
  }
  void OnError(int stringId) override { seen.push_back("error " + std::to_string(stringId)); }
  std::vector<std::string> seen;
};

// `attributes` lands inside the indication tag behind the href, and `extra` follows the indication
// inside `si`. Both are pasted in as raw markup, which lets a case build a wrong structure.
std::string Si(const std::string& attributes, const std::string& extra = "") {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE si PUBLIC \"-//WAPFORUM//DTD SI 1.0//EN\" "
         "\"http://www.wapforum.org/DTD/si.dtd\">\n<si><indication href=\"http://a.example/x\" " +
         attributes + ">News</indication>" + extra + "</si>\n";
}

std::string Sl(const std::string& href) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE sl PUBLIC \"-//WAPFORUM//DTD SL 1.0//EN\" "
         "\"http://www.wapforum.org/DTD/sl.dtd\">\n<sl href=\"" + href + "\"/>\n";
}

// The document compiled by xml2wbxml; fails the test when it cannot run.
std::string Compile(const std::string& xml) {
  const std::string folder = MakeTempDir();
  // EXPECT rather than ASSERT, because ASSERT needs a void function. After a failure the remaining
  // steps still run, so the folder is removed.
  EXPECT_FALSE(folder.empty());
  // The temporary stream closes at the end of this statement, so the file is complete before
  // xml2wbxml opens it.
  std::ofstream(folder + "/in.xml") << xml;
  const int status = RunCommand({"xml2wbxml", "-o", folder + "/out.wbxml", folder + "/in.xml"});
  EXPECT_EQ(status, 0) << "xml2wbxml (libwbxml2-utils) failed";
  const std::string bytes = ReadFileText(folder + "/out.wbxml");
  RemoveTree(folder);
  return bytes;
}

// Gives each test a registered client with its own router, recorder and store. `client` is given
// pointers to these three, so it is declared last: constructed after them and destroyed before
// them.
class PushClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    client.SetStore(&store);
    ASSERT_EQ(client.Register(), 0);
  }
  // Pushes one message through the router and receives it.
  void Push(const std::u16string& routedType, const std::u16string& headers, const std::string& body) {
    // A failed ASSERT leaves only this helper, not the calling test. The size is passed along, so
    // zero bytes in a compiled body do not end it.
    ASSERT_TRUE(router.Deliver(routedType, headers, reinterpret_cast<const BYTE*>(body.data()), body.size()));
    ASSERT_EQ(client.Receive(), 0);
  }
  LocalPushRouter router;
  Recorder handler;
  MemorySiStore store;
  PushClient client{&router, 42, &handler};
};

// Follows a registration to its end: the fixture's Register must show up for each content type,
// and after Unregister none may remain. A second Unregister and a Receive must then return
// negative codes.
TEST_F(PushClientTest, RegistersTheFourTypesUnderItsApplicationId) {
  for (const char16_t* type : kPushContentTypes) {
    std::u16string id, path, launch;
    ASSERT_TRUE(router.FindRegistration(type, &id, &path, &launch));
    EXPECT_EQ(id, u"MX4");
    EXPECT_EQ(launch, u"-wappush");
    EXPECT_FALSE(path.empty());
  }
  EXPECT_EQ(client.Unregister(), 0);
  for (const char16_t* type : kPushContentTypes) EXPECT_FALSE(router.FindRegistration(type, nullptr, nullptr, nullptr));
  EXPECT_LT(client.Unregister(), 0);
  EXPECT_LT(client.Receive(), 0);  // nothing registered to open
}

struct TypeCase {
  const char* name;
  std::u16string headers;
  std::optional<std::string> type;
};

class PushContentTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(PushContentTypeTest, ReadsTheHeaderLineByName) { EXPECT_EQ(PushContentType(GetParam().headers), GetParam().type); }

// The header name matches in any letter case, but only as a whole name, so `X-Content-Type` gives
// nothing. A bare name or an empty value at the end of the text gives nothing either. The last
// case feeds 200 letters and expects 80.
INSTANTIATE_TEST_SUITE_P(
    Headers, PushContentTypeTest,
    ::testing::Values(
        TypeCase{"First", u"Content-Type: text/vnd.wap.si\r\nX-Wap-Application-Id: 2\r\n", "text/vnd.wap.si"},
        TypeCase{"LastWithoutLineEnd", u"X-Wap-Application-Id: 2\r\ncontent-type: application/vnd.wap.sic",
                 "application/vnd.wap.sic"},
        TypeCase{"AnyCase", u"CONTENT-TYPE:text/vnd.wap.sl\r\n", "text/vnd.wap.sl"},
        TypeCase{"NameAtTheEnd", u"X-Wap-Application-Id: 2\r\nContent-Type", std::nullopt},
        TypeCase{"EmptyValueAtTheEnd", u"Content-Type:", std::nullopt},
        TypeCase{"OnlyInsideAnotherName", u"X-Content-Type: text/vnd.wap.si\r\n", std::nullopt},
        TypeCase{"NoHeaders", u"", std::nullopt},
        TypeCase{"LongValueCut", u"Content-Type: " + std::u16string(200, u'a') + u"\r\n", std::string(80, 'a')}),
    NameField());

// Both kinds are sent once as text and once compiled. The charset parameter behind the third type
// must not keep it from being recognised. The lines come in sending order, since Push receives
// each message before the next is sent.
TEST_F(PushClientTest, ReceivesTextAndCompiledForms) {
  Push(u"text/vnd.wap.si", u"Content-Type: text/vnd.wap.si\r\n", Si("si-id=\"1\""));
  Push(u"application/vnd.wap.sic", u"X-Wap-Application-Id: 2\r\nContent-Type: application/vnd.wap.sic",
       Compile(Si("si-id=\"2\" created=\"2024-01-01T00:00:00Z\"",
                  "<info><item class=\"c\">one</item><item>two</item></info>")));
  Push(u"text/vnd.wap.sl", u"content-type: text/vnd.wap.sl; charset=utf-8\r\n", Sl("http://b.example/t"));
  Push(u"application/vnd.wap.slc", u"Content-Type: application/vnd.wap.slc\r\n", Compile(Sl("http://b.example/c")));
  EXPECT_EQ(handler.seen, (std::vector<std::string>{"si http://a.example/x [News]",
                                                    "si http://a.example/x [News] item:one item:two",
                                                    "sl sl http://b.example/t", "sl sl http://b.example/c"}));
}

// A "$" in an href or a text comes through as written, compiled or not: SI
// and SL hold no variables to escape it from.
TEST_F(PushClientTest, DollarComesThroughAsWritten) {
  const std::string si =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE si PUBLIC \"-//WAPFORUM//DTD SI 1.0//EN\" "
      "\"http://www.wapforum.org/DTD/si.dtd\">\n<si><indication href=\"http://x.example/pay?amount=$5\">"
      "Pay $5 now</indication></si>\n";
  Push(u"application/vnd.wap.sic", u"Content-Type: application/vnd.wap.sic\r\n", Compile(si));
  Push(u"text/vnd.wap.si", u"Content-Type: text/vnd.wap.si\r\n", si);
  Push(u"application/vnd.wap.slc", u"Content-Type: application/vnd.wap.slc\r\n",
       Compile(Sl("http://x.example/pay?amount=$5")));
  EXPECT_EQ(handler.seen, (std::vector<std::string>{"si http://x.example/pay?amount=$5 [Pay $5 now]",
                                                    "si http://x.example/pay?amount=$5 [Pay $5 now]",
                                                    "sl sl http://x.example/pay?amount=$5"}));
}

// Push still asserts that Receive returns 0, so a message that cannot be read is no error to the
// caller. Recorder leaves OnUnreadable at its empty default, which is why `seen` stays empty
// although four messages were dropped.
TEST_F(PushClientTest, MessagesItCannotReadAreFreedQuietly) {
  Push(u"text/vnd.wap.si", u"X-Wap-Application-Id: 2\r\nContent-Type", Si(""));   // no value
  Push(u"text/vnd.wap.si", u"X-Wap-Application-Id: 2\r\n", Si(""));               // no Content-Type
  Push(u"application/vnd.wap.sic", u"Content-Type: application/vnd.wap.sic\r\n", "\x03\x05\x6a\x00\x45");  // cut
  Push(u"text/vnd.wap.si", u"Content-Type: image/png\r\n", Si(""));
  EXPECT_TRUE(handler.seen.empty());
  // Opens the registration directly, with the client's own id 42, to look at the queue. Finding no
  // message shows that the dropped ones were consumed and cannot hold up later ones.
  HANDLE event = nullptr;
  ASSERT_EQ(router.Open(kPushContentTypes[0], 42, &event), 0);  // every message was taken
  PushMessage message{};
  message.cbSize = sizeof message;
  EXPECT_EQ(router.GetMessage(&message), kPushRouterNoMessage);
  router.Close();
}

TEST_F(PushClientTest, CompiledTextPastOneKilobyteIsRead) {
  const std::string text(3000, 'n');
  Push(u"application/vnd.wap.sic", u"Content-Type: application/vnd.wap.sic\r\n",
       Compile("<si><indication href=\"http://a.example/x\">" + text + "</indication></si>"));
  EXPECT_EQ(handler.seen, (std::vector<std::string>{"si http://a.example/x [" + text + "]"}));
}

TEST_F(PushClientTest, CompiledBombEndsAtTheTextBound) {
  // One 1000-byte string of the string table, referenced 20000 times: 20 MB of text.
  std::string bomb = {'\x02', '\x05', '\x6a', '\x87', '\x68'};
  bomb += std::string(999, 'a') + '\0';
  bomb += "\x45\x46";
  // The length 2 is given because the second byte is zero; without it the string would end after
  // the first byte.
  for (int i = 0; i < 20000; ++i) bomb += std::string("\x83\x00", 2);
  bomb += "\x01\x01";
  Push(u"application/vnd.wap.sic", u"Content-Type: application/vnd.wap.sic\r\n", bomb);
  // Not even error 15 appears, so going past the bound counts as an unreadable push and not as a
  // load failure.
  EXPECT_TRUE(handler.seen.empty());
}

TEST_F(PushClientTest, CompiledTextKeepsTheCharsetOfTheDocument) {
  // ISO-8859-1 (MIBenum 4): the text comes out in Latin-1 and is read in that code page.
  static const char kBytes[] = "\x02\x05\x04\x00\x45\xc6\x0c\x03" "a.example/\x00\x01\x03" "caf\xe9\x00\x01\x01";
  // The literal is split after each \x03 because a hex escape would take in the letters a or c
  // that follow as further digits. The size less one keeps the inner zero bytes and drops only the
  // literal's own terminator.
  const std::string latin1(kBytes, sizeof kBytes - 1);
  struct Keeper : Recorder {
    void OnServiceIndication(const SiDocument& document) override {
      text = NarrowToWide(document.Indication()->text, document.CodePage());
    }
    WideString text;
  } keeper;
  // This client does not register; its Receive relies on the registration the fixture's client
  // made with the same router and id.
  PushClient latinClient(&router, 42, &keeper);
  router.Deliver(u"application/vnd.wap.sic", u"Content-Type: application/vnd.wap.sic\r\n",
                 reinterpret_cast<const BYTE*>(latin1.data()), latin1.size());
  ASSERT_EQ(latinClient.Receive(), 0);
  EXPECT_EQ(std::u16string(keeper.text.begin(), keeper.text.end()), u"caf\u00e9");
}

struct SiCase {
  const char* name;
  std::string stored;  // an SI presented first, or ""
  std::string pushed;
  std::vector<std::string> seen;  // after both
  bool storedAfter;               // whether si-id "s" is stored at the end
};

class SiRulesTest : public ::testing::TestWithParam<SiCase> {};

// Calls the processing function directly, so the client needs no registration and no message
// passes through the router. The earlier SI takes the same path, which is why its line comes first
// in `seen`. The final lookup tells whether something is stored under `s`, not which source it is.
TEST_P(SiRulesTest, DeliversAndStoresAsTheRulesSay) {
  Recorder handler;
  LocalPushRouter router;
  MemorySiStore store;
  PushClient client(&router, 0, &handler);
  client.SetStore(&store);
  if (!GetParam().stored.empty()) ProcessServiceIndication(&client, GetParam().stored, 0);
  ProcessServiceIndication(&client, GetParam().pushed, 0);
  EXPECT_EQ(handler.seen, GetParam().seen);
  std::string source;
  EXPECT_EQ(store.GetAt("s", &source), GetParam().storedAfter);
}

// kOld and kNew differ only in `created`, and each is recorded as kOne, so the cases count lines
// to tell what was presented.
const std::string kOld = Si("si-id=\"s\" created=\"2024-01-01T00:00:00Z\"");
const std::string kNew = Si("si-id=\"s\" created=\"2024-06-01T00:00:00Z\"");
const std::string kOne = "si http://a.example/x [News]";

// With kNew stored, kOld has the earlier `created` and is discarded, leaving one line; an equal or
// missing `created` replaces, giving two. A delete is not presented itself: the one line after
// kOld is kOld's own. An expiry with month 13 cannot be read and counts as none. A wrong structure
// is dropped without a line, whereas the unquoted href fails in the parser and gives error 15.
INSTANTIATE_TEST_SUITE_P(
    Rules, SiRulesTest,
    ::testing::Values(
        SiCase{"Plain", "", Si("si-id=\"s\""), {kOne}, true},
        SiCase{"Expired", "", Si("si-id=\"s\" si-expires=\"2001-01-01T00:00:00Z\""), {}, false},
        SiCase{"ExpiresLater", "", Si("si-id=\"s\" si-expires=\"20990101000000\""), {kOne}, true},
        SiCase{"UnreadableExpiryIgnored", "", Si("si-id=\"s\" si-expires=\"2001-13-45\""), {kOne}, true},
        SiCase{"DeleteRemovesTheStoredOne", kOld, Si("si-id=\"s\" action=\"delete\""), {kOne}, false},
        SiCase{"DeleteOfNothing", "", Si("si-id=\"s\" action=\"delete\""), {}, false},
        SiCase{"NewerReplaces", kOld, kNew, {kOne, kOne}, true},
        SiCase{"OlderIsDiscarded", kNew, kOld, {kOne}, true},
        SiCase{"SameCreatedReplaces", kOld, kOld, {kOne, kOne}, true},
        SiCase{"WithoutCreatedReplaces", kNew, Si("si-id=\"s\""), {kOne, kOne}, true},
        SiCase{"SignalNoneIsDelivered", "", Si("si-id=\"s\" action=\"signal-none\""), {kOne}, true},
        SiCase{"NoIndication", "", "<si><info><item>x</item></info></si>", {}, false},
        SiCase{"IndicationNameHasCase", "", "<si><Indication si-id=\"s\" href=\"h\">x</Indication></si>", {}, false},
        SiCase{"InfoWithAStranger", "", Si("si-id=\"s\"", "<info><item>a</item><p>b</p></info>"), {}, false},
        SiCase{"SecondChildNotInfo", "", Si("si-id=\"s\"", "<other/>"), {}, false},
        SiCase{"Unparsable", "", "<si><indication href=nowhere>x</indication></si>", {"error 15"}, false}),
    NameField());

// Three calls give two lines: the `other` root is delivered although it is not `sl`, and the
// remaining two inputs together report a single error 16.
TEST(SlProcessing, AnyRootIsDeliveredAndAParseFailureReported) {
  Recorder handler;
  LocalPushRouter router;
  PushClient client(&router, 0, &handler);
  ProcessServiceLoading(&client, "<other href=\"http://c.example/\"/>", 0);
  ProcessServiceLoading(&client, "just text", 0);
  ProcessServiceLoading(&client, "<sl href=broken/>", 0);
  EXPECT_EQ(handler.seen, (std::vector<std::string>{"sl other http://c.example/", "error 16"}));
}

// 100000 open elements stand against a kMaxDepth of 64. Both document classes inherit the same
// Load, but each kind reports its own id, 15 for the SI and 16 for the SL.
TEST(PushDocumentBounds, DeepNestingFailsToLoad) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  Recorder handler;
  LocalPushRouter router;
  PushClient client(&router, 0, &handler);
  ProcessServiceIndication(&client, "<si><indication href=\"h\">" + deep + "</indication></si>", 0);
  ProcessServiceLoading(&client, "<sl>" + deep, 0);
  EXPECT_EQ(handler.seen, (std::vector<std::string>{"error 15", "error 16"}));
}

struct DateCase {
  const char* name;
  std::string text;
  bool valid;
  SYSTEMTIME expected;
};

class PushDateTest : public ::testing::TestWithParam<DateCase> {};

// Compares as FILETIME because SystemTimeToFileTime ignores the day of the week, which the cases
// leave at 0. Refused texts return early, as they have no expected time.
TEST_P(PushDateTest, ReadsTheFields) {
  FILETIME time{};
  ASSERT_EQ(ReadPushDate(GetParam().text, &time), GetParam().valid);
  if (!GetParam().valid) return;
  FILETIME expected{};
  ASSERT_TRUE(SystemTimeToFileTime(&GetParam().expected, &expected));
  EXPECT_EQ(FileTimeToU64(time), FileTimeToU64(expected));
}

// The fields run year, month, day of week, day, then the time, so {2004, 10, 0, 1, 12, 0, 0, 0} is
// noon on 1 October 2004. A missing time means midnight, but a year alone is refused.
INSTANTIATE_TEST_SUITE_P(
    Dates, PushDateTest,
    ::testing::Values(DateCase{"W3c", "2004-10-01T12:00:00Z", true, {2004, 10, 0, 1, 12, 0, 0, 0}},
                      DateCase{"Compact", "20041001120000", true, {2004, 10, 0, 1, 12, 0, 0, 0}},
                      DateCase{"DateOnly", "2004-10-01", true, {2004, 10, 0, 1, 0, 0, 0, 0}},
                      DateCase{"Milliseconds", "2004-10-01T12:30:15.250Z", true, {2004, 10, 0, 1, 12, 30, 15, 250}},
                      DateCase{"YearOnly", "2004", false, {}},
                      DateCase{"BadMonth", "2004-13-01", false, {}},
                      DateCase{"Empty", "", false, {}},
                      DateCase{"Words", "tomorrow", false, {}}),
    NameField());

}  // namespace
