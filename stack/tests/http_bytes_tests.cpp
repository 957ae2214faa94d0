// The byte-level pieces of the HTTP transport: URL split, request text,
// proxy bypass, response heads, chunked coding and content codings.
#include <gtest/gtest.h>

#include <cryptopp/gzip.h>
#include <cryptopp/zdeflate.h>
#include <cryptopp/zlib.h>

#include <string>
#include <utility>

#include "stack/sys/byte_buffer.h"
#include "stack/whttp/chunked.h"
#include "stack/whttp/decompress.h"
#include "stack/whttp/http_head.h"
#include "stack/whttp/proxy_bypass.h"
#include "stack/whttp/request_text.h"
#include "stack/whttp/url_split.h"
#include "testing/case_names.h"

namespace {

struct SplitCase {
  const char* uri;
  bool ok;
  const char* host;
  std::uint16_t port;
  const char* target;
};

class SplitUrlTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitUrlTest, Splits) {
  const SplitCase& c = GetParam();
  UriParts parts;
  ASSERT_EQ(SplitUrl(c.uri, &parts), c.ok) << c.uri;
  if (!c.ok) return;
  EXPECT_EQ(parts.host, c.host);
  EXPECT_EQ(parts.port, c.port);
  EXPECT_EQ(parts.target, c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Uris, SplitUrlTest,
    ::testing::Values(SplitCase{"http://a:0/", false, "", 0, ""}, SplitCase{"http://a:65536/", false, "", 0, ""},
                      SplitCase{"http://a:65535", true, "a", 65535, "/"}, SplitCase{"ftp1234://a", false, "", 0, ""},
                      SplitCase{"ftp://a/", false, "", 0, ""}, SplitCase{"http:///x", false, "", 0, ""},
                      SplitCase{"http://a?q=1", true, "a", 0, "/?q=1"}, SplitCase{"://a", false, "", 0, ""},
                      SplitCase{"http://h:8080/a?b", true, "h", 8080, "/a?b"},
                      SplitCase{"https://h:443/x", true, "h", 443, "/x"}, SplitCase{"http://a:/x", false, "", 0, ""},
                      SplitCase{"http://a:12x/", true, "a", 12, "/"},
                      // The host is the one the browser reads, never what follows an at sign.
                      SplitCase{"http://h:8080?@o:80/x", true, "h", 8080, "/?@o:80/x"},
                      SplitCase{"http://h\\@o:80/x", false, "", 0, ""},
                      SplitCase{"http://h%5c@o:80/x", false, "", 0, ""}, SplitCase{"http://u:p@o/x", false, "", 0, ""},
                      // An address spelt as the resolver reads it goes in dotted decimal, as the bypass reads it.
                      SplitCase{"http://0x7f000015:8080/x", true, "127.0.0.21", 8080, "/x"},
                      SplitCase{"http://127.0.0.0x15./", true, "127.0.0.21", 0, "/"},
                      SplitCase{"http://localhost.:8080/", true, "localhost", 8080, "/"},
                      SplitCase{"http://1.2.3.4.5/", false, "", 0, ""}),
    [](const auto& info) { return CaseName(info.index, info.param.uri); });

TEST(SplitUrl, TakesHostsOfAtMost255Characters) {
  UriParts parts;
  ASSERT_TRUE(SplitUrl(("http://" + std::string(255, 'h') + "/").c_str(), &parts));
  EXPECT_EQ(parts.host, std::string(255, 'h'));
  EXPECT_FALSE(SplitUrl(("http://" + std::string(256, 'h') + "/").c_str(), &parts));
}

TEST(SanitizeUri, RefusesControlsAndEncodesBlanks) {
  std::string out;
  EXPECT_FALSE(SanitizeUri("http://a/\r\nX: 1", &out));
  EXPECT_FALSE(SanitizeUri("http://a/\x7f", &out));
  EXPECT_FALSE(SanitizeUri("http://a/\t", &out));
  ASSERT_TRUE(SanitizeUri("http://a/b c?d e", &out));
  EXPECT_EQ(out, "http://a/b%20c?d%20e");
}

struct TextCase {
  const char* name;
  int method;
  bool secure;
  bool absolute;
  const char* host;
  std::uint16_t port;
  const char* path;
  const char* session;
  const char* headers;
  const char* expected;
};

class RequestTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(RequestTextTest, Builds) {
  const TextCase& c = GetParam();
  HttpRequestSpec spec;
  spec.method = c.method;
  spec.secure = c.secure;
  spec.host = c.host;
  spec.port = c.port;
  spec.path = c.path;
  spec.sessionHeaders = c.session;
  spec.requestHeaders = c.headers;
  if (c.method == kMethodPost) spec.contentType = "text/plain";
  ByteBuffer* out = ByteBuffer::Create(0);
  ASSERT_EQ(BuildRequestText(spec, c.absolute, *out), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out->Data()), out->Size()), c.expected) << c.name;
  ByteBuffer::Release(nullptr, out);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RequestTextTest,
    ::testing::Values(
        TextCase{"proxy", kMethodGet, false, true, "h", 8080, "/a?b", nullptr, nullptr,
                 "GET http://h:8080/a?b HTTP/1.1\r\nHost: h:8080\r\n\r\n"},
        TextCase{"direct", kMethodGet, false, false, "h", 8080, "/a?b", nullptr, nullptr,
                 "GET /a?b HTTP/1.1\r\nHost: h:8080\r\n\r\n"},
        TextCase{"no path", kMethodGet, false, false, "h", 0, nullptr, "", "\r\n", "GET / HTTP/1.1\r\nHost: h\r\n\r\n"},
        TextCase{"query only", kMethodGet, false, false, "h", 0, "?q", nullptr, nullptr,
                 "GET /?q HTTP/1.1\r\nHost: h\r\n\r\n"},
        TextCase{"https default port", kMethodGet, true, false, "h", 443, "/x", nullptr, nullptr,
                 "GET /x HTTP/1.1\r\nHost: h\r\n\r\n"},
        TextCase{"https absolute keeps 443", kMethodGet, true, true, "h", 443, "/x", nullptr, nullptr,
                 "GET https://h:443/x HTTP/1.1\r\nHost: h\r\n\r\n"},
        TextCase{"header texts", kMethodGet, false, false, "h", 0, "/", "S: 1\r\n\r\n", "A: 2\r\nB: 3\n",
                 "GET / HTTP/1.1\r\nHost: h\r\nS: 1\r\nA: 2\r\nB: 3\r\n\r\n"},
        TextCase{"empty post", kMethodPost, false, false, "h", 0, "/f", nullptr, nullptr,
                 "POST /f HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nContent-Type: text/plain\r\n\r\n"},
        TextCase{"connect", kMethodConnect, true, false, "h", 8443, nullptr, "Proxy-Authorization: Basic eA==",
                 nullptr, "CONNECT h:8443 HTTP/1.1\r\nHost: h\r\nProxy-Authorization: Basic eA==\r\n\r\n"}),
    NameField());

struct BypassCase {
  const char* host;
  bool bypassed;
};

class BypassTest : public ::testing::TestWithParam<BypassCase> {
 protected:
  void SetUp() override {
    for (const char* entry : {".Example.com", "localhost", "172.16.0.0/12", "10.0.0.0/255.0.0.0", "192.168.1.5"}) {
      ASSERT_EQ(m_bypass.Add(entry, 0), 0) << entry;
    }
  }
  ProxyBypass m_bypass;
};

TEST_P(BypassTest, Matches) { EXPECT_EQ(m_bypass.IsBypassed(GetParam().host), GetParam().bypassed) << GetParam().host; }

INSTANTIATE_TEST_SUITE_P(Hosts, BypassTest,
                         ::testing::Values(BypassCase{"www.EXAMPLE.com", true}, BypassCase{"example.com", false},
                                           BypassCase{"LOCALHOST", true}, BypassCase{"localhost2", false},
                                           // One trailing dot names the same host.
                                           BypassCase{"localhost.", true}, BypassCase{"www.example.com.", true},
                                           BypassCase{"Example.COM.", false}, BypassCase{"Localhost..", false},
                                           BypassCase{"172.31.0.1", true}, BypassCase{"172.32.0.1", false},
                                           BypassCase{"10.200.1.1", true}, BypassCase{"192.168.1.5", true},
                                           BypassCase{"192.168.1.6", false}, BypassCase{"255.255.255.255", false}),
                         [](const auto& info) { return CaseName(info.param.host); });

TEST(Bypass, RefusesNetworksWithHostBits) {
  ProxyBypass bypass;
  EXPECT_EQ(bypass.Add("10.1.2.3/8", 0), 3);
  EXPECT_EQ(bypass.Add("10.0.0.0/33", 0), 3);
  EXPECT_EQ(bypass.Add("0.0.0.0/8", 0), 3);
  EXPECT_EQ(bypass.Add("x/8", 0), 3);
  EXPECT_EQ(bypass.Add("127.0.0.0/8junk", 11), 0);  // the size cuts the text
  EXPECT_TRUE(bypass.IsBypassed("127.1.2.3"));
}

struct HeadCase {
  const char* head;
  int code;
  std::int32_t status;
  std::int32_t length;
  std::int32_t flags;
  bool untilClose;
  const char* delivered;
};

class HeadTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(HeadTest, Analyses) {
  const HeadCase& c = GetParam();
  std::string head = c.head;
  HttpResponseInfo info;
  EXPECT_EQ(AnalyseHeaders(head, info), c.code);
  if (c.code != 0) return;
  EXPECT_EQ(info.status, c.status);
  EXPECT_EQ(info.contentLength, c.length);
  EXPECT_EQ(info.flags, c.flags);
  EXPECT_EQ(info.untilClose, c.untilClose);
  EXPECT_EQ(head, c.delivered);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, HeadTest,
    ::testing::Values(
        HeadCase{"HTTP/1.1 200 OK\r\nContent-Length: 12", 0, 200, 12, 0, false, "HTTP/1.1 200 OK\r\nContent-Length: 12"},
        HeadCase{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\nX: y", 0, 200, -1, 1, false,
                 "HTTP/1.1 200 OK\r\nX: y"},
        HeadCase{"HTTP/1.0  404 Nope\r\nConnection: close", 0, 404, -1, 2, true, "HTTP/1.0  404 Nope\r\nConnection: close"},
        HeadCase{"HTTP/1.1 200 OK\r\nConnection: Keep-Alive", 0, 200, -1, 4, true, "HTTP/1.1 200 OK\r\nConnection: Keep-Alive"},
        HeadCase{"HTTP/1.1 204 No Content\r\nConnection: keep-alive", 0, 204, 0, 4, false,
                 "HTTP/1.1 204 No Content\r\nConnection: keep-alive"},
        HeadCase{"HTTP/1.1 304 Not Modified", 0, 304, 0, 0, false, "HTTP/1.1 304 Not Modified"},
        HeadCase{"HTTP/1.1 200 OK\r\nProxy-Connection: keep-alive\r\nConnection: close", 71, 0, 0, 0, false, ""},
        HeadCase{"HTTP/1.1 200 OK\r\nConnection: closed", 0, 200, -1, 0, true, "HTTP/1.1 200 OK\r\nConnection: closed"},
        HeadCase{"HTTP/x 200 OK", 0, 0, -1, 0, true, "HTTP/x 200 OK"}),
    [](const auto& info) { return CaseName(info.param.head); });

TEST(ParseHead, RefusesWhatIsNotHttpAndWaitsForTheEmptyLine) {
  std::string head;
  HttpResponseInfo info;
  std::uint32_t scanned = 0;
  ByteBuffer* data = ByteBuffer::Create(0);
  data->Append("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n", 36);
  EXPECT_EQ(ParseHead(head, *data, info, &scanned), 0);
  EXPECT_EQ(info.headerLength, 0);
  data->Append("\r\nabc", 5);
  EXPECT_EQ(ParseHead(head, *data, info, &scanned), 0);
  EXPECT_EQ(head, "HTTP/1.1 200 OK\r\nContent-Length: 3");
  EXPECT_EQ(info.bodyBytes, 3);
  data->Clear();
  data->Append("<html>", 6);
  EXPECT_EQ(ParseHead(head, *data, info, &scanned), 71);
  ByteBuffer::Release(nullptr, data);
}

TEST(ParseHead, HeadArrivingByteByByteIsSearchedOnce) {
  // The empty line may be cut anywhere; no byte is searched twice but the
  // last three, which may begin it.
  const std::string text = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Long: " + std::string(3000, 'x') + "\r\n\r\nok";
  std::string head;
  HttpResponseInfo info;
  std::uint32_t scanned = 0;
  ByteBuffer* data = ByteBuffer::Create(0);
  std::size_t fed = 0;
  for (; fed < text.size() && info.headerLength == 0; ++fed) {
    data->Append(text.data() + fed, 1);
    ASSERT_EQ(ParseHead(head, *data, info, &scanned), 0);
    if (info.headerLength == 0) {
      EXPECT_GE(scanned + 3, data->Size());
    }
  }
  EXPECT_EQ(fed, text.size() - 2);
  EXPECT_EQ(head, text.substr(0, text.size() - 6));
  EXPECT_EQ(scanned, 0u);
  ByteBuffer::Release(nullptr, data);
}

TEST(ParseHead, ContentLengthPast4GiBKeepsItsValue) {
  std::string head;
  HttpResponseInfo info;
  std::uint32_t scanned = 0;
  ByteBuffer* data = ByteBuffer::Create(0);
  const std::string text = "HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n";
  data->Append(text.data(), static_cast<std::uint32_t>(text.size()));
  EXPECT_EQ(ParseHead(head, *data, info, &scanned), 0);
  EXPECT_EQ(info.contentLength, 5000000000);
  data->Clear();
  const std::string huge = "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999999\r\n\r\n";
  data->Append(huge.data(), static_cast<std::uint32_t>(huge.size()));
  info.Reset();
  EXPECT_EQ(ParseHead(head, *data, info, &scanned), 0);
  EXPECT_GT(info.contentLength, std::int64_t{1} << 61);  // never wraps to a small or negative length
  ByteBuffer::Release(nullptr, data);
}

// Feeds the chunked text in pieces cut at the given offsets.
std::pair<int, std::string> Dechunk(const std::string& text, const std::vector<std::size_t>& cuts) {
  ByteBuffer* data = ByteBuffer::Create(0);
  std::int64_t pos = 0;
  int rc = 1;
  std::size_t from = 0;
  std::vector<std::size_t> ends = cuts;
  ends.push_back(text.size());
  for (std::size_t end : ends) {
    if (end > from) data->Append(text.data() + from, static_cast<std::uint32_t>(end - from));
    from = end;
    rc = DecodeChunks(&pos, *data);
    if (rc != 1) break;
  }
  std::string body(reinterpret_cast<const char*>(data->Data()), static_cast<std::size_t>(pos));
  ByteBuffer::Release(nullptr, data);
  return {rc, body};
}

TEST(Chunked, SplitsAnywhereGiveTheSameBody) {
  const std::string text = "5\r\nhello\r\n7;name=v\r\n, world\r\nA \r\n0123456789\r\n0\r\nTrailer: x\r\n\r\n";
  const std::string body = "hello, world0123456789";
  EXPECT_EQ(Dechunk(text, {}), std::make_pair(0, body));
  for (std::size_t cut = 1; cut < text.size(); ++cut) {
    EXPECT_EQ(Dechunk(text, {cut}), std::make_pair(0, body)) << cut;
  }
  EXPECT_EQ(Dechunk(text, {1, 2, 3, 4, 9, 10, 11, 20, 30}), std::make_pair(0, body));
}

TEST(Chunked, BadSizeLinesFail) {
  EXPECT_EQ(Dechunk("xyz\r\nabc\r\n0\r\n\r\n", {}).first, -1);
  EXPECT_EQ(Dechunk("5x\r\nhello\r\n", {}).first, -1);
  EXPECT_EQ(Dechunk("FFFFFFFFF\r\n", {}).first, -1);
  EXPECT_EQ(Dechunk("5\r\nhel", {}).first, 1);
}

std::string Compress(CryptoPP::BufferedTransformation* compressor, const std::string& text) {
  std::string out;
  compressor->Attach(new CryptoPP::StringSink(out));
  compressor->Put(reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size());
  compressor->MessageEnd();
  delete compressor;
  return out;
}

struct CodingCase {
  const char* name;
  std::int32_t coding;
  int form;  // 0 raw deflate, 1 zlib, 2 gzip
  bool corrupt;
  int expected;
};

class DecompressTest : public ::testing::TestWithParam<CodingCase> {};

TEST_P(DecompressTest, Decodes) {
  const CodingCase& c = GetParam();
  const std::string text(5000, 'm');
  std::string coded = c.form == 0   ? Compress(new CryptoPP::Deflator, text)
                      : c.form == 1 ? Compress(new CryptoPP::ZlibCompressor, text)
                                    : Compress(new CryptoPP::Gzip, text);
  if (c.corrupt) coded[coded.size() - 6] = static_cast<char>(coded[coded.size() - 6] ^ 0x55);
  ByteBuffer* data = ByteBuffer::Create(0);
  data->Append(coded.data(), static_cast<std::uint32_t>(coded.size()));
  EXPECT_EQ(DecodeBody(*data, c.coding), c.expected) << c.name;
  const std::string result(reinterpret_cast<const char*>(data->Data()), data->Size());
  EXPECT_EQ(result, c.expected == 0 ? text : coded) << c.name;  // a failure keeps the body as received
  ByteBuffer::Release(nullptr, data);
}

INSTANTIATE_TEST_SUITE_P(Codings, DecompressTest,
                         ::testing::Values(CodingCase{"raw deflate", kCodingDeflate, 0, false, 0},
                                           CodingCase{"zlib labelled deflate", kCodingDeflate, 1, false, 0},
                                           CodingCase{"zlib", kCodingZlib, 1, false, 0},
                                           CodingCase{"gzip", kCodingGzip, 2, false, 0},
                                           CodingCase{"gzip with a bad CRC", kCodingGzip, 2, true, 71},
                                           CodingCase{"zlib with a bad checksum", kCodingZlib, 1, true, 71},
                                           CodingCase{"gzip labelled zlib", kCodingZlib, 2, false, 71},
                                           CodingCase{"unknown coding", 9, 2, false, 22}),
                         NameField());

TEST(Decompress, BombStopsAtTheLimit) {
  // 64 MiB of zeros come to about 64 KiB of gzip; decoding stops at the limit.
  const std::string zeros(64 << 20, '\0');
  const std::pair<CryptoPP::BufferedTransformation*, std::int32_t> codings[] = {
      {new CryptoPP::Gzip, kCodingGzip}, {new CryptoPP::ZlibCompressor, kCodingDeflate},
      {new CryptoPP::Deflator, kCodingDeflate}};
  for (const auto& [compressor, coding] : codings) {
    const std::string coded = Compress(compressor, zeros);
    ByteBuffer* data = ByteBuffer::Create(0);
    data->Append(coded.data(), static_cast<std::uint32_t>(coded.size()));
    EXPECT_EQ(DecodeBody(*data, coding, 1 << 20), kDecodedOverLimit) << coding;
    EXPECT_EQ(data->Size(), coded.size());  // the body as received
    ByteBuffer::Release(nullptr, data);
  }
  // Exactly at the limit is no failure.
  const std::string coded = Compress(new CryptoPP::Gzip, std::string(4096, 'a'));
  ByteBuffer* data = ByteBuffer::Create(0);
  data->Append(coded.data(), static_cast<std::uint32_t>(coded.size()));
  EXPECT_EQ(DecodeBody(*data, kCodingGzip, 4096), 0);
  EXPECT_EQ(data->Size(), 4096u);
  ByteBuffer::Release(nullptr, data);
}

TEST(Decompress, EmptyGzipBodyFailsAndStaysEmpty) {
  ByteBuffer* data = ByteBuffer::Create(0);
  EXPECT_EQ(DecodeBody(*data, kCodingGzip), 71);
  EXPECT_EQ(data->Size(), 0u);
  ByteBuffer::Release(nullptr, data);
}

}  // namespace
