// A form field whose text cannot be sent whole is never sent cut or empty:
// a textarea or an input of an XHTML form, posted URL-encoded or multipart
// or sent with GET, and a WML input that a go task's postfield carries
// from its variable, each longer than a variable holds, make the form
// refused with the message that a field holds more text than can be sent,
// and the server gets nothing (each once went out empty). A field at the
// bound of its encoding still goes out whole. The pages come gzip-coded
// from the logging peer.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "shell/program/tests/pattern_text.h"
#include "shell/program/tests/test_site.h"
#include "testing/message_box_shot.h"

namespace {

// One character more than a page's variable, where a field keeps its text, holds.
constexpr std::size_t kPastVariable = 1048577;
// The longest text a URL-encoded field carries: its encoding, three bytes
// for a byte at most, within 1 MiB.
constexpr std::size_t kUrlEncodedLongest = 349525;
// The largest body a request carries.
constexpr std::size_t kBodyLimit = 1048576;

enum class Control { kTextArea, kInput, kWmlPostfield };
enum class Encoding { kUrlEncodedPost, kMultipartPost, kGet };

struct FieldCase {
  const char* name;
  Control control;
  Encoding encoding;
  std::size_t length;  // of the field's text
  bool sent;           // posted whole; else the form is refused
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

// The method and enctype attributes of a form or a go.
std::string Sending(Encoding encoding) {
  switch (encoding) {
    case Encoding::kUrlEncodedPost: return " method=\"post\"";
    case Encoding::kMultipartPost: return " method=\"post\" enctype=\"multipart/form-data\"";
    case Encoding::kGet: break;
  }
  return "";
}

// The page, whose first focus sends the field t holding `text` to /sent.wml.
std::string Page(const FieldCase& c, const std::string& text) {
  if (c.control == Control::kWmlPostfield) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
           "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"c\" title=\"Form\"><p><anchor>Send<go "
           "href=\"/sent.wml\"" +
           Sending(c.encoding) +
           "><postfield name=\"t\" value=\"$(v)\"/></go></anchor></p><p><input name=\"v\" value=\"" + text +
           "\"/></p></card></wml>\n";
  }
  const std::string field = c.control == Control::kTextArea
                                ? "<textarea name=\"t\" rows=\"2\" cols=\"10\">" + text + "</textarea>"
                                : "<input type=\"text\" name=\"t\" value=\"" + text + "\"/>";
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
         "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
         "<head><title>Form</title></head><body><form action=\"/sent.wml\"" +
         Sending(c.encoding) + "><p><input type=\"submit\" value=\"Send\"/></p><p>" + field +
         "</p></form></body></html>\n";
}

// The text of the one field of a body in `encoding`.
std::string FieldText(Encoding encoding, const std::string& body) {
  if (encoding == Encoding::kMultipartPost) {
    const std::size_t start = body.find("\r\n\r\n");
    const std::size_t end = body.rfind("\r\n--");
    return start == std::string::npos || end == std::string::npos || end < start + 4
               ? std::string()
               : body.substr(start + 4, end - start - 4);
  }
  return body.rfind("t=", 0) == 0 ? body.substr(2) : std::string();
}

class FormFieldBoundProgramTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FormFieldBoundProgramTest, IsSentWholeOrTheFormIsRefused) {
  const FieldCase& c = GetParam();
  TestSite site;
  ASSERT_TRUE(site.Serving());
  const std::string text = Pattern(c.length);
  const std::string file = c.control == Control::kWmlPostfield ? "form.wml" : "form.xhtml";
  site.Write(file, Page(c, text));
  site.Write("sent.wml", WmlDeck("Sent", "Sent"));
  const std::string shot = site.File("shot.png");
  EXPECT_EQ(RunBrowser(site.Url("/gzip?path=" + file), {"settle", "key DOWN", "key ENTER", "settle", "snapshot " + shot,
                                                        "key ENTER", "settle", "quit"}),
            0);
  const std::vector<ServerRequest> requests = site.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].path, "/gzip?path=" + file);
  if (!c.sent) {
    EXPECT_TRUE(ShowsMessageBox(shot, u"The form was not sent: a field holds more text than can be sent.",
                                u"Form not sent", MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(requests.size(), 1u) << requests.back().method << " " << requests.back().path.substr(0, 40) << " "
                                   << requests.back().body.substr(0, 40);
    return;
  }
  ASSERT_EQ(requests.size(), 2u) << "the form was not sent";
  const ServerRequest& sent = requests[1];
  EXPECT_EQ(sent.method + " " + sent.path, "POST /sent.wml");
  EXPECT_TRUE(FieldText(c.encoding, sent.body) == text)
      << "the field went out with " << FieldText(c.encoding, sent.body).size() << " of its " << text.size()
      << " characters";
}

// A multipart body's bytes around the text of its one field t: the two
// boundary lines (a boundary is seven hyphens and 24 letters), the part's
// head and the closing "--".
constexpr std::size_t kBoundary = 31;
constexpr std::size_t kMultipartFrame = 2 * (std::char_traits<char>::length("\r\n--") + kBoundary) +
                                        std::char_traits<char>::length(
                                            "\r\nContent-Disposition: form-data; name=\"t\"\r\n"
                                            "Content-Type: text/plain; charset=utf-8\r\n\r\n") +
                                        std::char_traits<char>::length("--\r\n");

INSTANTIATE_TEST_SUITE_P(
    Fields, FormFieldBoundProgramTest,
    ::testing::Values(
        FieldCase{"TextAreaPostedUrlEncoded", Control::kTextArea, Encoding::kUrlEncodedPost, kPastVariable, false},
        FieldCase{"TextAreaPostedMultipart", Control::kTextArea, Encoding::kMultipartPost, kPastVariable, false},
        FieldCase{"TextAreaSentWithGet", Control::kTextArea, Encoding::kGet, kPastVariable, false},
        FieldCase{"InputPostedUrlEncoded", Control::kInput, Encoding::kUrlEncodedPost, kPastVariable, false},
        FieldCase{"InputPostedMultipart", Control::kInput, Encoding::kMultipartPost, kPastVariable, false},
        FieldCase{"InputSentWithGet", Control::kInput, Encoding::kGet, kPastVariable, false},
        FieldCase{"WmlPostfieldPostedUrlEncoded", Control::kWmlPostfield, Encoding::kUrlEncodedPost, 1100000, false},
        FieldCase{"WmlPostfieldPostedMultipart", Control::kWmlPostfield, Encoding::kMultipartPost, 1100000, false},
        FieldCase{"WmlPostfieldSentWithGet", Control::kWmlPostfield, Encoding::kGet, 1100000, false},
        // The bound of the URL encoding, and one character past it.
        FieldCase{"TextAreaAtTheUrlEncodedBound", Control::kTextArea, Encoding::kUrlEncodedPost, kUrlEncodedLongest,
                  true},
        FieldCase{"TextAreaPastTheUrlEncodedBound", Control::kTextArea, Encoding::kUrlEncodedPost,
                  kUrlEncodedLongest + 1, false},
        FieldCase{"WmlPostfieldAtTheUrlEncodedBound", Control::kWmlPostfield, Encoding::kUrlEncodedPost,
                  kUrlEncodedLongest, true},
        // A multipart body of the largest size a request carries.
        FieldCase{"TextAreaFillingAMultipartBody", Control::kTextArea, Encoding::kMultipartPost,
                  kBodyLimit - kMultipartFrame, true}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

}  // namespace
