// The two body encodings: URL-encoded pairs and multipart parts with files,
// the limits on texts, files and bodies, and the boundary.
#include <gtest/gtest.h>

#include <set>

#include "forms/encoding/form_boundary.h"
#include "forms/encoding/form_encoder.h"
#include "forms/encoding/multipart_form_encoder.h"
#include "forms/encoding/upload_file.h"
#include "forms/encoding/url_encoded_form_encoder.h"
#include "testing/case_names.h"
#include "testing/temp_device.h"

namespace {

struct PairCase {
  std::uint32_t codePage;
  const char16_t* value;
  const char* encoded;
};

class UrlEncodingTest : public testing::TestWithParam<PairCase> {};

INSTANTIATE_TEST_SUITE_P(Values, UrlEncodingTest,
                         testing::Values(PairCase{65001, u"a b", "a+b"},
                                         PairCase{65001, u"-_.!~*'()", "-_.!~*'()"},
                                         PairCase{65001, u"&=+%/?#", "%26%3d%2b%25%2f%3f%23"},
                                         PairCase{65001, u"x/~*", "x%2f~*"},
                                         PairCase{65001, u"\n\t", "%0a%09"},
                                         PairCase{65001, u"\u00e9", "%c3%a9"},
                                         // Written in the document's code page.
                                         PairCase{1252, u"\u00e9", "%e9"},
                                         PairCase{28591, u"\u00e9 \u00fc", "%e9+%fc"},
                                         PairCase{65001, u"", ""}),
                         [](const auto& info) {
                           return CaseName(info.index, info.param.value, "cp", info.param.codePage);
                         });

TEST_P(UrlEncodingTest, EncodesNamesAndValuesInTheCodePage) {
  std::string type = FormEncoder::kUrlEncodedType;
  std::string body;
  auto encoder = FormEncoder::Create(type, GetParam().codePage, body);
  encoder->AddField(u"k", GetParam().value);
  encoder->AddField(u"", u"dropped");
  encoder->AddField(u"n 2", u"x");
  encoder->Finish();
  EXPECT_FALSE(encoder->Failed());
  EXPECT_EQ(body, std::string("k=") + GetParam().encoded + "&n+2=x");
  EXPECT_EQ(type, FormEncoder::kUrlEncodedType);
}

TEST(UrlEncodingTest, AFirstFieldWithoutNameLeavesNoSeparator) {
  std::string body;
  EXPECT_TRUE(AppendFormPair(body, 65001, u"", u"x"));
  EXPECT_TRUE(AppendFormPair(body, 65001, u"query", u"check"));
  EXPECT_TRUE(AppendFormPair(body, 65001, u"version", u"4.1.8.227"));
  EXPECT_EQ(body, "query=check&version=4.1.8.227");
}

TEST(UrlEncodingTest, ATextWhoseEncodingPassesTheLimitFailsTheWholeBody) {
  const std::size_t longest = (FormEncoder::kMaxEncodedText - 1) / 3;
  std::string body = "kept";
  EXPECT_TRUE(AppendFormPair(body, 65001, u"a", WideString(longest, u'/')));
  EXPECT_EQ(body.size(), 4 + 3 + longest * 3);
  body = "kept";
  EXPECT_FALSE(AppendFormPair(body, 65001, u"a", WideString(longest + 1, u'x')));
  EXPECT_EQ(body, "kept");
  EXPECT_FALSE(AppendFormPair(body, 65001, WideString(longest + 1, u'x'), u"v"));
  EXPECT_EQ(body, "kept");

  std::string type = FormEncoder::kUrlEncodedType;
  body.clear();
  auto encoder = FormEncoder::Create(type, 65001, body);
  encoder->AddField(u"a", u"1");
  encoder->AddField(u"big", WideString(longest + 1, u'x'));
  encoder->AddField(u"b", u"2");
  encoder->Finish();
  EXPECT_EQ(encoder->GetError(), FormEncodingError::kTextTooLong);
  EXPECT_EQ(body, "a=1");
}

TEST(UrlEncodingTest, AFileFieldSendsOnlyTheBaseName) {
  std::string type = "text/plain";  // encoded as URL pairs, sent under its own type
  std::string body;
  auto encoder = FormEncoder::Create(type, 65001, body);
  encoder->AddField(u"up", u"\\My Documents\\secret\\photo 1.jpg", true);
  encoder->AddField(u"up2", u"/home/user/notes.txt", true);
  encoder->AddField(u"up3", u"", true);
  encoder->AddField(u"text", u"\\My Documents\\a.txt");
  EXPECT_EQ(body, "up=photo+1.jpg&up2=notes.txt&up3=&text=%5cMy+Documents%5ca.txt");
  EXPECT_EQ(type, "text/plain");
}

// The fixed parts of a multipart body.
struct Multipart {
  explicit Multipart(std::string type) {
    const std::string prefix = "multipart/form-data; boundary=";
    EXPECT_EQ(type.rfind(prefix, 0), 0u) << type;
    boundary = type.substr(prefix.size());
  }
  std::string Text(const std::string& name, const std::string& value) const {
    return "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
           "\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + value;
  }
  std::string File(const std::string& name, const std::string& file, const std::string& type,
                   const std::string& bytes) const {
    return "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + file +
           "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes;
  }
  std::string End() const { return "\r\n--" + boundary + "--\r\n"; }
  std::string boundary;
};

TEST(MultipartEncodingTest, WritesTextPartsInUtf8AndNamesInTheCodePage) {
  std::string type = FormEncoder::kMultipartType;
  std::string body;
  auto encoder = FormEncoder::Create(type, 1252, body);
  encoder->AddField(u"a", u"1 & 2");
  encoder->AddField(u"", u"dropped");
  encoder->AddField(u"\u00e9", u"\u00e9");
  encoder->Finish();
  const Multipart parts(type);
  EXPECT_EQ(body, parts.Text("a", "1 & 2") + parts.Text("\xe9", "\xc3\xa9") + parts.End());
}

TEST(MultipartEncodingTest, AFormWithoutFieldsIsTheClosingLineOnly) {
  std::string type = FormEncoder::kMultipartType;
  std::string body;
  auto encoder = FormEncoder::Create(type, 65001, body);
  encoder->Finish();
  EXPECT_EQ(body, Multipart(type).End());
}

TEST(MultipartEncodingTest, QuotesAndLineBreaksCannotLeaveTheQuotedNames) {
  TempDevice device;
  device.WriteHost("\\My Documents\\a\"b\r\nc.txt", "x");
  std::string type = FormEncoder::kMultipartType;
  std::string body;
  auto encoder = FormEncoder::Create(type, 65001, body);
  encoder->AddField(u"n\"\r\nContent-Type: evil", u"v");
  encoder->AddField(u"f", u"\\My Documents\\a\"b\r\nc.txt", true);
  encoder->Finish();
  const Multipart parts(type);
  EXPECT_EQ(body, parts.Text("n%22%0D%0AContent-Type: evil", "v") +
                      parts.File("f", "a%22b%0D%0Ac.txt", "text/plain", "x") + parts.End());
}

TEST(MultipartEncodingTest, OtherTypesAreUrlEncoded) {
  for (std::string type : {"multipart/mixed", "Multipart/Form-Data", "multipart/form-data-x"}) {
    const std::string given = type;
    std::string body;
    FormEncoder::Create(type, 65001, body)->AddField(u"a", u"b c");
    EXPECT_EQ(body, "a=b+c");
    EXPECT_EQ(type, given);
  }
  std::string type = "multipart/form-data; charset=utf-8";
  std::string body;
  FormEncoder::Create(type, 65001, body);
  EXPECT_EQ(type.rfind("multipart/form-data; charset=utf-8; boundary=-------", 0), 0u);
}

struct FilePartCase {
  const char* name;
  const char* path;         // the device path the field names
  const char* fileName;     // as sent
  const char* contentType;  // null: a part without a type line
  const char* bytes;
};

class FilePartTest : public testing::TestWithParam<FilePartCase> {};

INSTANTIATE_TEST_SUITE_P(
    Paths, FilePartTest,
    testing::Values(FilePartCase{"png", "\\My Documents\\shot.png", "shot.png", "image/png", "PNG bytes"},
                    FilePartCase{"capitals", "\\My Documents\\SHOT.PNG", "SHOT.PNG", "application/octet-stream",
                                 "PNG bytes"},
                    FilePartCase{"no_dot", "/My Documents/README", "README", "application/octet-stream", "PNG bytes"},
                    FilePartCase{"dot_in_folder", "\\My Documents\\pics.png\\notes", "notes",
                                 "application/octet-stream", "PNG bytes"},
                    FilePartCase{"jpeg", "\\My Documents\\a.b.jpeg", "a.b.jpeg", "image/jpeg", "PNG bytes"},
                    FilePartCase{"missing", "\\My Documents\\gone.gif", "gone.gif", "image/gif", ""},
                    FilePartCase{"empty_file", "\\My Documents\\empty.wbmp", "empty.wbmp", "image/vnd.wap.wbmp", ""},
                    FilePartCase{"folder_path", "\\My Documents\\", "", nullptr, ""},
                    FilePartCase{"no_path", "", "", nullptr, ""}),
    NameField());

TEST_P(FilePartTest, CarriesTheBaseNameTypeAndContents) {
  TempDevice device;
  for (const char* file : {"shot.png", "SHOT.PNG", "README", "pics.png\\notes", "a.b.jpeg"}) {
    device.WriteHost(std::string("\\My Documents\\") + file, "PNG bytes");
  }
  device.WriteHost("\\My Documents\\empty.wbmp", "");
  std::string type = FormEncoder::kMultipartType;
  std::string body;
  auto encoder = FormEncoder::Create(type, 65001, body);
  encoder->AddField(u"up", TempDevice::Device(GetParam().path), true);
  encoder->Finish();
  EXPECT_FALSE(encoder->Failed());
  const Multipart parts(type);
  std::string part = "\r\n--" + parts.boundary + "\r\nContent-Disposition: form-data; name=\"up\"; filename=\"" +
                     GetParam().fileName + "\"\r\n";
  if (GetParam().contentType) part += std::string("Content-Type: ") + GetParam().contentType + "\r\n";
  part += "\r\n" + std::string(GetParam().bytes);
  EXPECT_EQ(body, part + parts.End());
}

TEST(MultipartEncodingTest, BinaryContentsAreCopiedByteForByte) {
  TempDevice device;
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "\r\n--\r\n--" + std::string(3, '\0') + "\r\n";
  device.WriteHost("\\b.bin", bytes);
  std::string type = FormEncoder::kMultipartType;
  std::string body;
  auto encoder = FormEncoder::Create(type, 65001, body);
  encoder->AddField(u"f", u"\\b.bin", true);
  encoder->Finish();
  const Multipart parts(type);
  EXPECT_EQ(body, parts.File("f", "b.bin", "application/octet-stream", bytes) + parts.End());
}

TEST(MultipartEncodingTest, AFileOverTheLimitFailsTheSubmission) {
  TempDevice device;
  const std::string host = device.Host("\\big.bin").string();
  device.WriteHost("\\big.bin", "");
  // A sparse file: its size is what counts, not what was written.
  std::filesystem::resize_file(host, FormEncoder::kMaxFileBytes + 1);
  device.WriteHost("\\fits.bin", "ok");
  std::string type = FormEncoder::kMultipartType;
  std::string body;
  auto encoder = FormEncoder::Create(type, 65001, body);
  encoder->AddField(u"a", u"1");
  encoder->AddField(u"f", u"\\big.bin", true);
  encoder->AddField(u"g", u"\\fits.bin", true);
  encoder->Finish();
  EXPECT_EQ(encoder->GetError(), FormEncodingError::kFileTooLarge);
  EXPECT_EQ(body, Multipart(type).Text("a", "1"));
}

TEST(MultipartEncodingTest, FilesBeyondFourGibibytesAreMeasuredWhole) {
  TempDevice device;
  const std::string host = device.Host("\\huge.bin").string();
  device.WriteHost("\\huge.bin", "");
  // Four GiB and one byte: its low 32 bits alone would read as one byte.
  std::filesystem::resize_file(host, (std::uint64_t{1} << 32) + 1);
  std::string contents;
  EXPECT_EQ(ReadUploadFile(u"\\huge.bin", FormEncoder::kMaxFileBytes, contents), UploadReadResult::kTooLarge);
  EXPECT_TRUE(contents.empty());
}

TEST(MultipartEncodingTest, ABodyOverTheLimitFailsTheSubmission) {
  TempDevice device;
  // Two fit beside each other with their part heads; the third does not.
  device.WriteHost("\\part.bin", std::string(FormEncoder::kMaxBodyBytes / 2 - 1024, 'x'));
  std::string type = FormEncoder::kMultipartType;
  std::string body;
  auto encoder = FormEncoder::Create(type, 65001, body);
  encoder->AddField(u"a", u"\\part.bin", true);
  encoder->AddField(u"b", u"\\part.bin", true);
  EXPECT_FALSE(encoder->Failed());
  encoder->AddField(u"c", u"\\part.bin", true);
  encoder->Finish();
  EXPECT_EQ(encoder->GetError(), FormEncodingError::kBodyTooLarge);
  EXPECT_LE(body.size(), FormEncoder::kMaxBodyBytes);
}

TEST(FormBoundaryTest, SevenHyphensAndTwentyFourLettersThatDifferEachTime) {
  static constexpr std::string_view kAlphabet = "_-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string boundary = MakeBoundary();
    ASSERT_EQ(boundary.size(), 31u);
    EXPECT_EQ(boundary.substr(0, 7), "-------");
    EXPECT_EQ(boundary.find_first_not_of(kAlphabet, 7), std::string::npos);
    seen.insert(boundary);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(CharsetNameTest, NamesKnownCodePagesAndFallsBackToAscii) {
  EXPECT_STREQ(CharsetNameForCodePage(65001), "utf-8");
  EXPECT_STREQ(CharsetNameForCodePage(4), "us-ascii");
}

}  // namespace
