#include "stack/wsp/header_encoder.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stack/wsp/header_decoder.h"
#include "stack/wsp/tests/wsp_test_support.h"

namespace {

struct EncodeCase {
  const char* name;
  int version;
  std::string text;
  int32_t result;  // 0 or the fault position
  Bytes bytes;     // everything written (also before a fault)
};

class EncodeHeaders : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeHeaders, WritesTheExpectedBytes) {
  const EncodeCase& c = GetParam();
  BufferPtr buffer = NewBuffer();
  EXPECT_EQ(EncodeWspHeaders(c.text.c_str(), buffer.get(), c.version), c.result);
  EXPECT_EQ(BytesOf(*buffer), c.bytes);
}

// 06 Nov 1994 08:49:37 GMT
const Bytes kDate1994 = {0x04, 0x2E, 0xBC, 0x98, 0xA1};

INSTANTIATE_TEST_SUITE_P(
    Lines, EncodeHeaders,
    ::testing::Values(
        EncodeCase{"AcceptList", kWspEncoding13, "Accept: text/vnd.wap.wml, image/*", 0,
                   {0x80, 0x88, 0x80, 0x9C}},
        EncodeCase{"AcceptListAllVersions", kWspEncoding15, "Accept: text/vnd.wap.wml, image/*", 0,
                   {0x80, 0x88, 0x80, 0x9C}},
        EncodeCase{"AcceptQuality", kWspEncoding12, "Accept: text/html; q=0.5", 0,
                   {0x80, 0x03, 0x82, 0x80, 0x33}},
        EncodeCase{"AcceptQualityThreeDigits", kWspEncoding13, "Accept: text/html; q=0.333", 0,
                   {0x80, 0x04, 0x82, 0x80, 0x83, 0x31}},
        // A quality of 1 has no encoding: the parameter is left out, never half written.
        EncodeCase{"AcceptQualityOneIsLeftOut", kWspEncoding13, "Accept: text/html; q=1.0", 0,
                   {0x80, 0x01, 0x82}},
        EncodeCase{"AcceptUnknownType", kWspEncoding13, "Accept: application/x-foo", 0,
                   Concat({{0x80}, Text("application/x-foo")})},
        EncodeCase{"AcceptRegisteredType", kWspEncoding13, "Accept: image/x-up-wpng", 0,
                   {0x80, 0x03, 0x02, 0x02, 0x0C}},
        EncodeCase{"AcceptVersionParameter", kWspEncoding13, "Accept: text/html; level=1.2", 0,
                   {0x80, 0x03, 0x82, 0x82, 0x92}},
        EncodeCase{"CacheControl12", kWspEncoding12, "Cache-Control: no-cache", 0, {0x88, 0x80}},
        EncodeCase{"CacheControl13", kWspEncoding13, "Cache-Control: no-cache", 0, {0xBD, 0x80}},
        EncodeCase{"CacheControl14", kWspEncoding14, "Cache-Control: no-cache", 0, {0xC7, 0x80}},
        EncodeCase{"CacheControl15", kWspEncoding15, "Cache-Control: no-cache", 0, {0xC7, 0x80}},
        EncodeCase{"CacheControlMaxAge", kWspEncoding13, "Cache-Control: max-age=3600", 0,
                   {0xBD, 0x04, 0x82, 0x02, 0x0E, 0x10}},
        EncodeCase{"CacheControlUnknown", kWspEncoding13, "Cache-Control: foo", 0,
                   Concat({{0xBD, 0x04}, Text("foo")})},
        EncodeCase{"AcceptCharsetShort", kWspEncoding12, "Accept-Charset: utf-8", 0, {0x81, 0xEA}},
        EncodeCase{"AcceptCharsetBig5", kWspEncoding12, "Accept-Charset: big5", 0,
                   {0x81, 0x03, 0x02, 0x07, 0xEA}},
        EncodeCase{"AcceptCharsetQuality", kWspEncoding13, "Accept-Charset: us-ascii;q=0", 0,
                   {0xBB, 0x02, 0x83, 0x01}},
        EncodeCase{"AcceptCharsetAny", kWspEncoding13, "Accept-Charset: *", 0, {0xBB, 0x80}},
        EncodeCase{"AcceptCharsetNeedsQ", kWspEncoding13, "Accept-Charset: utf-8; x=1", 24,
                   {0xBB, 0xEA}},
        EncodeCase{"AcceptEncodingList", kWspEncoding13, "Accept-Encoding: gzip,deflate", 0,
                   {0xBC, 0x80, 0xBC, 0x82}},
        EncodeCase{"AcceptEncodingAnyWithQuality", kWspEncoding13, "Accept-Encoding: *;q=0.5", 0,
                   {0xBC, 0x02, 0x83, 0x33}},
        EncodeCase{"AcceptLanguageLongCode", kWspEncoding13, "Accept-Language: vo", 0,
                   {0x83, 0x02, 0x01, 0x85}},
        EncodeCase{"AcceptLanguageText", kWspEncoding13, "Accept-Language: en-gb;q=0.8", 0,
                   Concat({{0x83, 0x07}, Text("en-gb"), {0x51}})},
        EncodeCase{"AllowMethods", kWspEncoding13, "Allow: GET, head", 0, {0x86, 0xC0, 0x86, 0xC2}},
        EncodeCase{"AllowUnknownMethodIsAFault", kWspEncoding13, "Allow: something", 8, {0x86}},
        EncodeCase{"ContentLengthNumber", kWspEncoding13, "Content-Length: 300", 0,
                   {0x8D, 0x02, 0x01, 0x2C}},
        EncodeCase{"ContentLengthWithLetterIsAFault", kWspEncoding13, "Content-Length: 12x", 17,
                   {0x8D}},
        EncodeCase{"ContentLengthOverflowIsAFault", kWspEncoding13, "Content-Length: 4294967296", 17,
                   {0x8D}},
        EncodeCase{"UnknownHeaderAsText", kWspEncoding13, "X-Foo: bar", 0,
                   Concat({Text("X-Foo"), Text("bar")})},
        EncodeCase{"HeaderWithoutEncoderAsText", kWspEncoding13, "Server: kannel/2.0", 0,
                   Concat({Text("Server"), Text("kannel/2.0")})},
        EncodeCase{"FoldedLineKept", kWspEncoding13, "X-Foo: a\r\n b\r\nX-Bar: c", 0,
                   Concat({Text("X-Foo"), Text("a\r\n b"), Text("X-Bar"), Text("c")})},
        EncodeCase{"HighByteTextGetsQuote", kWspEncoding13, "X-Foo: \xC3\xA9", 0,
                   Concat({Text("X-Foo"), {0x7F}, Text("\xC3\xA9")})},
        EncodeCase{"AuthorizationBasic", kWspEncoding13,
                   "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", 0,
                   Concat({{0x87, 0x15, 0x80}, Text("Aladdin"), Text("open sesame")})},
        EncodeCase{"AuthorizationBasicWithoutColonIsAFault", kWspEncoding13,
                   "Authorization: Basic YWJj", 22, {0x87, 0x80}},
        EncodeCase{"AuthorizationOtherScheme", kWspEncoding13,
                   "Authorization: Digest realm=\"x\"", 0,
                   Concat({{0x87, 0x10}, Text("Digest"), Text("realm"), {0x22, 'x', 0x00}})},
        EncodeCase{"AuthorizationEmptySchemeIsAFault", kWspEncoding13, "Authorization: ", 16, {0x87}},
        EncodeCase{"DateThenNextLine", kWspEncoding13,
                   "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\nContent-Length: 5", 0,
                   Concat({{0x92}, kDate1994, {0x8D, 0x85}})},
        EncodeCase{"DateRfc850", kWspEncoding13, "Date: Sunday, 06-Nov-94 08:49:37 GMT", 0,
                   Concat({{0x92}, kDate1994})},
        EncodeCase{"DateAsctime", kWspEncoding13, "Date: Sun Nov  6 08:49:37 1994", 0,
                   Concat({{0x92}, kDate1994})},
        EncodeCase{"NotADateIsAFault", kWspEncoding13, "Date: yesterday", 7, {0x92}},
        EncodeCase{"IfRangeTextWhenNotADate", kWspEncoding13, "If-Range: \"foobar\"", 0,
                   Concat({{0x9A}, Text("\"foobar\"")})},
        EncodeCase{"ContentId13", kWspEncoding13, "Content-ID: <abc>", 0,
                   {0xC0, 0x22, '<', 'a', 'b', 'c', '>', 0x00}},
        EncodeCase{"ContentIdWithoutBracketIsAFault", kWspEncoding13, "Content-ID: abc", 13, {0xC0}},
        EncodeCase{"ContentTypeWithCharset", kWspEncoding13, "Content-Type: text/html; charset=ISO-8859-4",
                   0, {0x91, 0x03, 0x82, 0x81, 0x87}},
        EncodeCase{"ContentTypeRelatedParameters", kWspEncoding13,
                   "Content-Type: application/vnd.wap.multipart.related; type=text/html", 0,
                   {0x91, 0x03, 0xB3, 0x89, 0x82}},
        EncodeCase{"ContentRange", kWspEncoding12, "Content-Range: bytes 50-100/2000", 0,
                   {0x90, 0x03, 0x32, 0x8F, 0x50}},
        EncodeCase{"ContentRangeUnknownLength", kWspEncoding13, "Content-Range: bytes 50-100/*", 0,
                   {0xBE, 0x02, 0x32, 0x80}},
        EncodeCase{"ContentMd5", kWspEncoding13, "Content-MD5: IgVS2+4DTgdCvoq1jRif1w==", 0,
                   {0x8F, 0x22, 0x05, 0x52, 0xDB, 0xEE, 0x03, 0x4E, 0x07, 0x42, 0xBE, 0x8A, 0xB5,
                    0x8D, 0x18, 0x9F, 0xD7}},
        EncodeCase{"ContentMd5WrongLengthIsAFault", kWspEncoding13, "Content-MD5: YWJj", 14, {0x8F}},
        EncodeCase{"RangeFirstOnly", kWspEncoding13, "Range: bytes=15-100, 23-42", 0,
                   {0xA3, 0x03, 0x80, 0x0F, 0x64}},
        EncodeCase{"RangeSuffix", kWspEncoding13, "Range: bytes = -500", 0,
                   {0xA3, 0x03, 0x81, 0x83, 0x74}},
        EncodeCase{"PragmaNoCache", kWspEncoding13, "Pragma: no-cache", 0, {0x9F, 0x80}},
        EncodeCase{"PragmaOther", kWspEncoding13, "Pragma: foo=\"bar\"", 0,
                   Concat({{0x9F, 0x0A}, Text("foo=\"bar\"")})},
        EncodeCase{"ConnectionClose", kWspEncoding13, "Connection: close", 0, {0x89, 0x80}},
        EncodeCase{"TransferEncodingChunked", kWspEncoding13, "Transfer-Encoding: chunked", 0,
                   {0xA7, 0x80}},
        EncodeCase{"ContentLanguageList", kWspEncoding13, "Content-Language: mi, zx", 0,
                   Concat({{0x8C, 0xC7, 0x8C}, Text("zx")})},
        EncodeCase{"ApplicationIdNumberOrText", kWspEncoding13,
                   "X-Wap-Application-Id: 2\r\nX-Wap-Application-Id: x-wap-application:wml.ua", 0,
                   Concat({{0xAF, 0x82, 0xAF}, Text("x-wap-application:wml.ua")})},
        EncodeCase{"AcceptApplicationAny", kWspEncoding13, "Accept-Application: *", 0, {0xB2, 0x80}},
        EncodeCase{"Expect13", kWspEncoding13, "Expect: 100-continue", 0, {0xB8, 0x80}},
        EncodeCase{"ExpectHasNoEncoderIn15", kWspEncoding15, "Expect: 100-continue", 0,
                   Concat({Text("Expect"), Text("100-continue")})},
        EncodeCase{"MissingColonIsAFaultAtTheNameEnd", kWspEncoding13, "Accept text/html", 7, {}},
        EncodeCase{"LinesBeforeAFaultStay", kWspEncoding13, "Content-Length: 5\nAge 7", 22,
                   {0x8D, 0x85}},
        EncodeCase{"EmptyText", kWspEncoding13, "", 0, {}},
        EncodeCase{"OnlyLineBreaks", kWspEncoding13, " \r\n\t\n", 0, {}}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

TEST(EncodeWspHeaders, LongValuesGetAQuotedValueLength) {
  std::string value(40, 'a');
  BufferPtr buffer = NewBuffer();
  ASSERT_EQ(EncodeWspHeaders(("Pragma: " + value).c_str(), buffer.get(), kWspEncoding13), 0);
  Bytes expected = Concat({{0x9F, 0x1F, 41}, Text(value)});
  EXPECT_EQ(BytesOf(*buffer), expected);
}

TEST(EncodeWspHeaders, RefusesMissingArgumentsAndUnknownVersions) {
  BufferPtr buffer = NewBuffer();
  EXPECT_EQ(EncodeWspHeaders(nullptr, buffer.get(), kWspEncoding13), -1);
  EXPECT_EQ(EncodeWspHeaders("Age: 1", nullptr, kWspEncoding13), -1);
  EXPECT_EQ(EncodeWspHeaders("Age: 1", buffer.get(), 17), -1);
  EXPECT_EQ(EncodeWspHeaders("Age: 1", buffer.get(), 22), -1);
  EXPECT_EQ(buffer->Size(), 0u);
}

struct ContentTypeCase {
  std::string text;
  int32_t result;
  Bytes bytes;
};

TEST(EncodeWspContentType, EncodesOneValue) {
  const ContentTypeCase cases[] = {
      {"application/x-www-form-urlencoded", 0, {0x92}},
      {"multipart/form-data; boundary=xyz\r\n", 0,
       Concat({{0x0E, 0x8D}, Text("boundary"), Text("xyz")})},
      {"text/plain  ", 0, {0x83}},
      {"text/plain x", 12, {0x83}},
  };
  for (const ContentTypeCase& c : cases) {
    BufferPtr buffer = NewBuffer();
    EXPECT_EQ(EncodeWspContentType(c.text.c_str(), buffer.get(), kWspEncoding13), c.result) << c.text;
    EXPECT_EQ(BytesOf(*buffer), c.bytes) << c.text;
  }
}

TEST(EncodeWspHeaderBytes, ValuesTheTablesRefuseGoAsTextHeaders) {
  // The lines around the refused one keep their binary form; the refused
  // ones go whole as name and value text.
  const std::string text = "Accept: text/plain\r\nDate: yesterday\r\nAllow: GET, something\r\nContent-Length: 300";
  Bytes out;
  ASSERT_EQ(EncodeWspHeaderBytes(text.c_str(), kWspEncoding13, WspHeaderForm::kHeadersOrText, &out), 0);
  EXPECT_EQ(out, Concat({{0x80, 0x83}, Text("Date"), Text("yesterday"), Text("Allow"), Text("GET, something"),
                         {0x8D, 0x02, 0x01, 0x2C}}));
  Bytes strict;
  EXPECT_EQ(EncodeWspHeaderBytes(text.c_str(), kWspEncoding13, WspHeaderForm::kHeaders, &strict), 27);
  EXPECT_TRUE(strict.empty());
  // A line that is no header line at all still fails.
  Bytes none;
  EXPECT_EQ(EncodeWspHeaderBytes("Accept: */*\r\nNoColon", kWspEncoding13, WspHeaderForm::kHeadersOrText, &none),
            21);
  EXPECT_TRUE(none.empty());
}

TEST(Base64Encode, PadsAndReportsTheSizeItNeeds) {
  const struct {
    std::string in, out;
  } cases[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""},
               {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="}};
  for (const auto& c : cases) {
    char out[64];
    uint32_t length = sizeof out;
    ASSERT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(c.in.data()),
                           static_cast<uint32_t>(c.in.size()), out, &length), 1);
    EXPECT_EQ(std::string(out), c.out);
    EXPECT_EQ(length, c.out.size() + 1);
  }
  char small[4] = {'x', 'x', 'x', 'x'};
  uint32_t length = sizeof small;
  EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>("abc"), 3, small, &length), 0);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(small[0], 'x');
}

TEST(ParseHttpDate, ReadsTheThreeLayoutsInUtc) {
  const struct {
    const char* text;
    int ok;
    time_t time;
    size_t consumed;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT; x", 1, 784111777, 29},
      {"sunday, 06-Nov-94 08:49:37 GMT", 1, 784111777, 30},
      {"Sun Nov  6 08:49:37 1994", 1, 784111777, 24},
      {"Thursday, 01-Jan-30 00:00:00 GMT", 1, 1893456000, 32},
      {"Sun, 06 Nov 1994 08:49:37 UTC", 0, 0, 0},
      {"Sun, 06 Xyz 1994 08:49:37 GMT", 0, 0, 0},
      {"Sun, 06 Nov 1994 08:49", 0, 0, 0},
      {"Someday, 06 Nov 1994", 0, 0, 0},
      {"short", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const char* cursor = c.text;
    time_t time = -1;
    EXPECT_EQ(ParseHttpDate(&cursor, &time), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(time, c.time) << c.text;
      EXPECT_EQ(static_cast<size_t>(cursor - c.text), c.consumed) << c.text;
    } else {
      EXPECT_EQ(cursor, c.text);
      EXPECT_EQ(time, -1);
    }
  }
}

}  // namespace

namespace {

// Dates are UTC whatever the local time zone says, both ways.
class InTimeZone {
 public:
  explicit InTimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) saved_ = old, hadZone_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InTimeZone() {
    if (hadZone_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string saved_;
  bool hadZone_ = false;
};

TEST(WspDates, IgnoreTheLocalTimeZone) {
  for (const char* zone : {"UTC0", "EST5EDT", "CET-1CEST", "NZST-12"}) {
    InTimeZone tz(zone);
    const char* text = "Sun, 06 Nov 1994 08:49:37 GMT";
    time_t time = 0;
    ASSERT_EQ(ParseHttpDate(&text, &time), 1);
    EXPECT_EQ(time, 784111777) << zone;

    BufferPtr binary = NewBuffer();
    ASSERT_EQ(EncodeWspHeaders("Expires: Tue, 15 Nov 1994 08:12:31 GMT", binary.get(), kWspEncoding13), 0);
    BufferPtr decoded = NewBuffer();
    ASSERT_EQ(DecodeWspHeaders(binary->Data(), binary->Size(), decoded.get(), kWspEncoding13), 0);
    EXPECT_EQ(TextOf(*decoded), std::string("Expires: Tue, 15 Nov 1994 08:12:31 GMT\r\n\r\n\0", 43)) << zone;
  }
}

}  // namespace
