#include "stack/wsp/header_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stack/wsp/tests/wsp_test_support.h"

namespace {

struct DecodeCase {
  const char* name;
  int version;
  Bytes bytes;
  int32_t result;
  std::string text;  // what the buffer holds afterwards (terminator included)
};

class DecodeHeaders : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeHeaders, WritesTheExpectedText) {
  const DecodeCase& c = GetParam();
  BufferPtr buffer = NewBuffer();
  EXPECT_EQ(DecodeWspHeaders(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), buffer.get(),
                             c.version),
            c.result);
  EXPECT_EQ(TextOf(*buffer), c.text);
}

const std::string kEnd("\r\n\0", 3);
const std::string kNul("\0", 1);

INSTANTIATE_TEST_SUITE_P(
    Blocks, DecodeHeaders,
    ::testing::Values(
        DecodeCase{"ContentTypeAndLength", kWspEncoding13, {0x91, 0x88, 0x8D, 0x85}, 0,
                   "Content-Type: text/vnd.wap.wml\r\nContent-Length: 5\r\n" + kEnd},
        DecodeCase{"OneByteIsRefused", kWspEncoding13, {0x8D}, 1, ""},
        DecodeCase{"ShortCutShiftToOtherPage", kWspEncoding13, {0x05, 0x8D, 0x85}, 1, ""},
        DecodeCase{"ShiftDelimiterToOtherPage", kWspEncoding13, {0x7F, 0x02, 0x8D, 0x85}, 2, ""},
        DecodeCase{"ShiftToPageOneIsSkipped", kWspEncoding13, {0x7F, 0x01, 0x01, 0x8D, 0x85}, 0,
                   "Content-Length: 5\r\n" + kEnd},
        DecodeCase{"ApplicationHeader", kWspEncoding13, Concat({Text("X-Foo"), Text("bar")}), 0,
                   "X-Foo: bar\r\n" + kEnd},
        DecodeCase{"UnknownFieldCodeStops", kWspEncoding13, {0x8D, 0x85, 0xFF, 0x80}, 3,
                   "Content-Length: 5\r\n" + kNul},
        DecodeCase{"FieldWithoutDecoderStops", kWspEncoding13, {0x8D, 0x85, 0x80, 0x80}, 3,
                   "Content-Length: 5\r\nAccept: " + kNul},
        DecodeCase{"ContentRangeUnknownLength", kWspEncoding13, {0xBE, 0x02, 0x64, 0x80}, 0,
                   "Content-Range: bytes 100-0/*\r\n" + kEnd},
        DecodeCase{"ContentRangeLength", kWspEncoding12, {0x90, 0x03, 0x32, 0x8F, 0x50}, 0,
                   "Content-Range: bytes 50-0/2000\r\n" + kEnd},
        DecodeCase{"WarningShortForm", kWspEncoding13, {0xAC, 0x8A}, 0,
                   "Warning: 110 localhost Response is stale\r\n" + kEnd},
        DecodeCase{"WarningGeneralForm", kWspEncoding13,
                   Concat({{0xAC, 0x0B, 0x8C}, Text("host"), Text("gone")}), 0,
                   "Warning: 112 host gone\r\n" + kEnd},
        DecodeCase{"WarningUnknownCodeStops", kWspEncoding13, {0xAC, 0x85, 0x8D, 0x85}, 1,
                   "Warning: " + kNul},
        DecodeCase{"SetCookieLastHeader", kWspEncoding13,
                   Concat({{0xC1, 0x0A, 0x80}, Text("id"), Text("42"), {0x8F}, Text("/")}), 0,
                   "Set-Cookie: id=42; path=/\r\n" + kEnd},
        DecodeCase{"SetCookieStopsAtItsLength", kWspEncoding13,
                   Concat({{0xC1, 0x07, 0x80}, Text("id"), Text("42"), {0x8D, 0x85}}), 0,
                   "Set-Cookie: id=42\r\nContent-Length: 5\r\n" + kEnd},
        DecodeCase{"Date", kWspEncoding13, {0x92, 0x04, 0x2E, 0xBC, 0x98, 0xA1}, 0,
                   "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n" + kEnd},
        DecodeCase{"ContentTypeGeneralForm", kWspEncoding13, {0x91, 0x03, 0x82, 0x81, 0x87}, 0,
                   "Content-Type: text/html; charset=iso-8859-4\r\n" + kEnd},
        DecodeCase{"ContentTypeRegistered", kWspEncoding13, {0x91, 0x03, 0x02, 0x02, 0x0C, 0x8D, 0x80}, 0,
                   "Content-Type: image/x-up-wpng\r\nContent-Length: 0\r\n" + kEnd},
        DecodeCase{"ContentTypeUnknownConstrained", kWspEncoding12, {0x91, 0xFF, 0x8D, 0x80}, 0,
                   "Content-Type: Unknown_constrained_encoding\r\nContent-Length: 0\r\n" + kEnd},
        DecodeCase{"ContentTypeQuality", kWspEncoding13, {0x91, 0x03, 0x82, 0x80, 0x33}, 0,
                   "Content-Type: text/html; q=0.5\r\n" + kEnd},
        DecodeCase{"CacheControlDirectives", kWspEncoding14,
                   {0xC7, 0x80, 0xC7, 0x04, 0x82, 0x02, 0x0E, 0x10, 0xC7, 0x03, 0x87, 0x86, 0xAA}, 0,
                   "Cache-Control: no-cache\r\nCache-Control: max-age=3600\r\n"
                   "Cache-Control: private=\"Allow\", \"Vary\"\r\n" + kEnd},
        DecodeCase{"CacheControlOldCodeNamed", kWspEncoding14, {0x88, 0x81}, 0,
                   "Cache-Control: no-store\r\n" + kEnd},
        DecodeCase{"CacheControlRequestDirectiveStops", kWspEncoding13, {0xBD, 0x85}, 1,
                   "Cache-Control: " + kNul},
        DecodeCase{"ContentEncodingAndLanguage", kWspEncoding13, {0x8B, 0x80, 0x8B, 0x83, 0x8C, 0x99, 0x8C, 0x01, 0x8D}, 0,
                   "Content-Encoding: Gzip\r\nContent-Encoding: Unkown_content_encoding\r\n"
                   "Content-Language: en\r\nContent-Language: Unkown_language\r\n" + kEnd},
        DecodeCase{"ContentMd5", kWspEncoding13,
                   {0x8F, 0x22, 0x05, 0x52, 0xDB, 0xEE, 0x03, 0x4E, 0x07, 0x42, 0xBE, 0x8A, 0xB5, 0x8D,
                    0x18, 0x9F, 0xD7},
                   0, "Content-MD5: IgVS2+4DTgdCvoq1jRif1w==\r\n" + kEnd},
        DecodeCase{"ContentMd5Truncated", kWspEncoding13, {0x8F, 0x22, 0x05}, 1, "Content-MD5: " + kNul},
        DecodeCase{"EtagQuoted", kWspEncoding13, Concat({{0x93}, Text("\"floop")}), 0,
                   "ETag: \"floop\"\r\n" + kEnd},
        DecodeCase{"AllowAndVary", kWspEncoding13, {0x86, 0xC0, 0x86, 0xE1, 0xAA, 0x91}, 0,
                   "Allow: Get\r\nAllow: Put\r\nVary: Content-Type\r\n" + kEnd},
        DecodeCase{"RetryAfterSeconds", kWspEncoding13, {0xA5, 0x03, 0x81, 0x01, 0x78}, 0,
                   "Retry-After: 120\r\n" + kEnd},
        DecodeCase{"RetryAfterLengthMismatchStops", kWspEncoding13, {0xA5, 0x03, 0x81, 0x85, 0x00}, 5,
                   "Retry-After: 5" + kNul},
        DecodeCase{"ChallengeBasic", kWspEncoding13, Concat({{0xAD, 0x0C, 0x80}, Text("WallyWorld")}), 0,
                   "WWW-Authenticate: Basic realm=\"WallyWorld\"\r\n" + kEnd},
        DecodeCase{"ProfileWarning", kWspEncoding13, {0xB7, 0x90, 0xB7, 0xA1}, 0,
                   "Profile-Warning: 100\r\nProfile-Warning: 201\r\n" + kEnd},
        DecodeCase{"ContentId", kWspEncoding13, Concat({{0xC0}, Text("\"<abc>")}), 0,
                   "Content-ID: <abc>\r\n" + kEnd},
        DecodeCase{"ContentDisposition", kWspEncoding13,
                   Concat({{0xAE, 0x0A, 0x81, 0x86}, Text("foo.jpg")}), 0,
                   "Content-Disposition: attachment; filename=foo.jpg\r\n" + kEnd},
        DecodeCase{"PushFlagAndApplicationId", kWspEncoding13, {0xB4, 0x83, 0xAF, 0x82}, 0,
                   "Push-Flag: 3\r\nX-Wap-Application-Id: 2\r\n" + kEnd},
        DecodeCase{"ValueLengthPastTheEndStops", kWspEncoding13, {0x8D, 0x85, 0xBE, 0x09, 0x64}, 4,
                   "Content-Length: 5\r\nContent-Range: " + kNul},
        DecodeCase{"TextPastTheEndStops", kWspEncoding13, {0x8D, 0x85, 'X', 'a'}, 2,
                   "Content-Length: 5\r\n" + kNul}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(DecodeWspHeaders, RefusesMissingArguments) {
  const uint8_t block[] = {0x8D, 0x85};
  BufferPtr buffer = NewBuffer();
  EXPECT_EQ(DecodeWspHeaders(block, 2, nullptr, kWspEncoding13), 1);
  EXPECT_EQ(DecodeWspHeaders(block, 2, buffer.get(), 23), 1);
  EXPECT_EQ(DecodeWspHeaders(nullptr, 2, buffer.get(), kWspEncoding13), 1);
  EXPECT_EQ(buffer->Size(), 0u);
}

TEST(DecodeWspContentType, ReportsTheBytesItTook) {
  const struct {
    Bytes bytes;
    int32_t used;
    std::string text;
  } cases[] = {
      {{0x94, 0x8D, 0x85}, 1, "application/vnd.wap.wmlc"},
      {Concat({Text("text/x-foo"), {0x8D}}), 11, "text/x-foo"},
      {{0x03, 0x82, 0x81, 0xEA, 0x8D}, 4, "text/html; charset=utf-8"},
      {{0x03, 0xB3, 0x89, 0x82}, 4, "application/vnd.wap.multipart.related; Type=text/html"},
      {{0x03, 0x02, 0x7F, 0x10}, 4, "Unknown_media_type"},
      {{0x05, 0x82, 0x81}, 0, ""},
      {{0x1F}, 0, ""},
  };
  for (const auto& c : cases) {
    BufferPtr buffer = NewBuffer();
    int32_t used = DecodeWspContentType(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()),
                                        buffer.get(), kWspEncoding13);
    EXPECT_EQ(used, c.used) << c.text;
    if (used > 0) {
      EXPECT_EQ(TextOf(*buffer), c.text + std::string("\0", 1));
    }
  }
}

}  // namespace
