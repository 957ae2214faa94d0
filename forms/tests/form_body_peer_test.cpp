// Bodies of real submissions read back by python's own form parsers
// (urllib.parse.parse_qsl and the email package's multipart parser), the way
// a server's form library reads them.
#include <gtest/gtest.h>

#include <fstream>

#include "forms/nodes/input_node.h"
#include "forms/tests/form_fixture.h"
#include "testing/peer_process.h"
#include "testing/temp_device.h"

namespace {

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// One field as the parser prints it: UTF-8 name, file name ("-" for text), raw value, part type.
std::string Field(std::string_view name, std::string_view value, const char* filename = nullptr,
                  const char* type = "none") {
  return Hex(name) + "\t" + (filename ? Hex(filename) : "-") + "\t" + Hex(value) + "\t" + type + "\n";
}

// The fields python reads from what the page sent.
std::string ParseSent(const Submission& sent, const char* charset) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/body";
  std::ofstream(path, std::ios::binary) << sent.body;
  std::string fields;
  const int status =
      RunCommand({Python(), PeerScript("form_body_parser.py"), path, sent.contentType, charset}, "", &fields);
  RemoveTree(dir);
  EXPECT_EQ(status, 0) << fields;
  return fields;
}

Submission SubmitPage(FormPage& page) {
  page.Find<FormControlNode>("go")->SubmitForm();
  EXPECT_EQ(page.GetOwner().submissions.size(), 1u);
  return page.GetOwner().submissions.empty() ? Submission() : page.GetOwner().submissions[0];
}

const char* const kAwkwardText = "a&b=c+d %2f / \xC3\xBC \xE6\x97\xA5\r\nline \"two\"";

TEST(FormBodyPeerTest, UrlEncodedUtf8PageReadsBackWhole) {
  FormPage page(XhtmlPage("<form action=\"/s\" method=\"post\"><p><input name=\"t\" id=\"t\"/>"
                          "<textarea name=\"\xC3\xBC q\" id=\"a\"></textarea><input type=\"hidden\" name=\"e\"/>"
                          "<input type=\"submit\" name=\"go\" value=\"Send it\" id=\"go\"/></p></form>"));
  page.ResetControls();
  page.Find<FormControlNode>("t")->SetCurrentValue(platform::ToWide(kAwkwardText));
  page.Find<FormControlNode>("a")->SetCurrentValue(u"x\r\ny");
  const Submission sent = SubmitPage(page);
  EXPECT_EQ(ParseSent(sent, "utf-8"),
            Field("t", kAwkwardText) + Field("\xC3\xBC q", "x\r\ny") + Field("e", "") + Field("go", "Send it"));
}

TEST(FormBodyPeerTest, UrlEncodedLatin1PageIsSentInItsCodePage) {
  FormPage page(
      "<?xml version=\"1.0\"?><html><head><meta http-equiv=\"Content-Type\" "
      "content=\"text/html; charset=iso-8859-1\"/></head><body><form action=\"/s\" method=\"post\"><p>"
      "<input name=\"n\xFC\" value=\"caf\xE9 \xA9\" id=\"go\"/></p></form></body></html>");
  page.ResetControls();
  const Submission sent = SubmitPage(page);
  EXPECT_EQ(sent.body, "n%fc=caf%e9+%a9");
  EXPECT_EQ(ParseSent(sent, "latin-1"), Field("n\xC3\xBC", "caf\xC3\xA9 \xC2\xA9"));
}

TEST(FormBodyPeerTest, MultipartCarriesNamesTextsAndFilesIntact) {
  TempDevice device;
  std::string binary;
  for (int c = 0; c < 256; ++c) binary += static_cast<char>(c);
  binary += "\r\n--\r\n-------\r\n--x--\r\n\n\r";
  device.WriteHost("\\My Documents\\bin.dat", binary);
  device.WriteHost("\\My Documents\\empty.txt", "");
  FormPage page(XhtmlPage(
      "<form action=\"/s\" method=\"post\" enctype=\"multipart/form-data\"><p>"
      "<input name=\"q&quot;uo&#13;&#10;te\" id=\"t\"/><input type=\"file\" name=\"bin\" id=\"f1\"/>"
      "<input type=\"file\" name=\"empty\" id=\"f2\"/><input type=\"file\" name=\"missing\" id=\"f3\"/>"
      "<input type=\"file\" name=\"none\"/><input type=\"submit\" id=\"go\"/></p></form>"));
  page.ResetControls();
  page.Find<FormControlNode>("t")->SetCurrentValue(platform::ToWide(kAwkwardText));
  page.Find<FileInputNode>("f1")->SetCurrentValue(u"\\My Documents\\bin.dat");
  page.Find<FileInputNode>("f2")->SetCurrentValue(u"\\My Documents\\empty.txt");
  page.Find<FileInputNode>("f3")->SetCurrentValue(u"\\My Documents\\gone.gif");
  const Submission sent = SubmitPage(page);
  EXPECT_EQ(ParseSent(sent, "utf-8"), Field("q%22uo%0D%0Ate", kAwkwardText, nullptr, "text/plain") +
                                           Field("bin", binary, "bin.dat", "application/octet-stream") +
                                           Field("empty", "", "empty.txt", "text/plain") +
                                           Field("missing", "", "gone.gif", "image/gif") +
                                           Field("none", "", "", "none"));
}

TEST(FormBodyPeerTest, AGetFormWithAFileSendsOnlyItsName) {
  TempDevice device;
  device.WriteHost("\\My Documents\\secret.txt", "contents");
  FormPage page(XhtmlPage("<form action=\"/s?x=1\" enctype=\"multipart/form-data\"><p>"
                          "<input type=\"file\" name=\"f\" id=\"f\"/><input type=\"submit\" id=\"go\"/></p></form>"));
  page.ResetControls();
  page.Find<FileInputNode>("f")->SetCurrentValue(u"\\My Documents\\secret.txt");
  const Submission sent = SubmitPage(page);
  EXPECT_FALSE(sent.post);
  EXPECT_EQ(ParseSent(sent, "utf-8"), Field("f", "secret.txt"));
}

}  // namespace
