// Forms sent to a PHP service: pages served by `php -S`, filled in and
// submitted through the controller over HTTP, and checked against what PHP
// parsed from them ($_GET, $_POST and $_FILES, names mangled the way PHP
// mangles them), which the router testing/peers/form_dump_router.php answers.
#include <fstream>

#include "controller/tests/test_host.h"
#include "forms/nodes/form_control_node.h"
#include "forms/nodes/form_node.h"
#include "forms/nodes/input_node.h"
#include "testing/case_names.h"
#include "testing/json_value.h"

namespace {

std::string Unhex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

std::string ItemName(const std::string& outer, const std::string& hexKey) {
  return outer.empty() ? Unhex(hexKey) : outer + "[" + Unhex(hexKey) + "]";
}

// "SOURCE NAME=VALUE" for each value of $_GET or $_POST; an array's items
// are named NAME[KEY].
void AddFields(std::vector<std::string>& lines, const std::string& source, const std::string& name,
               const JsonValue& value) {
  if (value.kind != JsonValue::Kind::kObject) {
    lines.push_back(source + " " + name + "=" + Unhex(value.text));
    return;
  }
  for (const auto& [key, item] : value.members) AddFields(lines, source, ItemName(name, key), item);
}

// "file NAME: FILENAME TYPE SIZE ERROR CONTENTS" for each entry of $_FILES.
void AddFiles(std::vector<std::string>& lines, const std::string& name, const JsonValue& value) {
  const JsonValue* contents = value.Find("contents");
  if (contents == nullptr) {
    for (const auto& [key, item] : value.members) AddFiles(lines, ItemName(name, key), item);
    return;
  }
  auto text = [&](const char* property) {
    const JsonValue* found = value.Find(property);
    return found == nullptr ? "<none>" : found->kind == JsonValue::Kind::kNumber ? found->text : Unhex(found->text);
  };
  lines.push_back("file " + name + ": " + text("name") + " " + text("type") + " " + text("size") + " " + text("error") +
                  " " + text("contents"));
}

// What PHP made of the request, from the router's answer: "method M", then
// the lines of $_GET, $_POST and $_FILES.
std::vector<std::string> PhpSaw(const std::string& answer) {
  const std::optional<JsonValue> reply = ReadJson(answer);
  const JsonValue* method = reply ? reply->Find("method") : nullptr;
  if (method == nullptr) return {"no answer of the router: " + answer};
  std::vector<std::string> lines{"method " + Unhex(method->text)};
  for (const char* source : {"get", "post"}) {
    if (const JsonValue* fields = reply->Find(source)) AddFields(lines, source, "", *fields);
  }
  if (const JsonValue* files = reply->Find("files")) AddFiles(lines, "", *files);
  return lines;
}

// A whole XHTML page in that encoding around a form.
std::string Page(const char* encoding, const std::string& form) {
  return std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
         "\"?><!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
         "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\"><html xmlns=\"http://www.w3.org/1999/xhtml\">"
         "<head><title>Form</title></head><body>" +
         form + "</body></html>";
}

// $_FILES error codes.
constexpr const char* kUploadOk = "0";
constexpr const char* kNoFile = "4";

std::string FileLine(const std::string& field, const std::string& name, const std::string& type,
                     const std::string& contents, const char* error = kUploadOk) {
  return "file " + field + ": " + name + " " + type + " " + std::to_string(contents.size()) + " " + error + " " +
         contents;
}

// Every byte, then lines that look like boundaries.
const std::string kBinary = [] {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes + "\r\n--\r\n-------\r\n--x--\r\n\n\r";
}();
const std::string kPicture = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
const std::string kResume = "caf\xC3\xA9\r\n";
// A value with everything that means something in a query or a body.
const std::string kAwkward = "a&b=c+d %2f / 100% \xC3\xBC \xE6\x97\xA5\r\nline \"two\"";

struct PhpCase {
  const char* name;
  std::string page;
  // Texts typed into controls (UTF-8), by the controls' ids.
  std::vector<std::pair<std::string, std::string>> typed;
  // Files chosen in file inputs (device paths), by the inputs' ids.
  std::vector<std::pair<std::string, std::string>> chosen;
  // What PHP parsed.
  std::vector<std::string> saw;
};

void PrintTo(const PhpCase& c, std::ostream* out) { *out << c.name; }

const PhpCase kPhpCases[] = {
    {"url_encoded_utf8",
     Page("UTF-8",
          "<form action=\"/s\" method=\"post\"><p><input name=\"t\" id=\"t\"/>"
          "<input name=\"q&quot;uo&#13;&#10;te\" value=\"quoted\"/><textarea name=\"\xC3\xBC q\" id=\"a\"></textarea>"
          "<input type=\"hidden\" name=\"e\"/><input name=\"a.b\" value=\"dot\"/><input name=\"x[y\" value=\"open\"/>"
          "<input type=\"checkbox\" name=\"tag[]\" value=\"one\" checked=\"checked\"/>"
          "<input type=\"checkbox\" name=\"tag[]\" value=\"two\"/>"
          "<input type=\"checkbox\" name=\"tag[]\" value=\"three\" checked=\"checked\"/>"
          "<input type=\"submit\" name=\"go\" value=\"Send it\" id=\"go\"/></p></form>"),
     {{"t", kAwkward}, {"a", "x\r\ny"}},
     {},
     {"method POST", "post t=" + kAwkward, "post q\"uo\r\nte=quoted", "post \xC3\xBC_q=x\r\ny",
      "post e=", "post a_b=dot", "post x_y=open", "post tag[0]=one", "post tag[1]=three", "post go=Send it"}},
    {"url_encoded_latin1",
     Page("ISO-8859-1",
          "<form action=\"/s\" method=\"post\"><p><input name=\"n\xFC\" value=\"caf\xE9 \xA9\"/>"
          "<input name=\"typed\" id=\"t\"/><input type=\"submit\" id=\"go\"/></p></form>"),
     // Characters the page's charset lacks become "?".
     {{"t", "\xC3\xA0 la \xC3\xA7 \xE2\x82\xAC \xE6\x97\xA5"}},
     {},
     {"method POST", "post n\xFC=caf\xE9 \xA9", "post typed=\xE0 la \xE7 ? ?"}},
    {"multipart_utf8",
     Page("UTF-8",
          "<form action=\"/s\" method=\"post\" enctype=\"multipart/form-data\"><p>"
          "<input name=\"t\" id=\"t\"/><input name=\"q&quot;uo&#13;&#10;te\" value=\"quoted\"/>"
          "<input name=\"a b.c\" value=\"\xC3\xBC\"/><input name=\"back\\slash\" value=\"1\"/>"
          "<input type=\"file\" name=\"bin\" id=\"bin\"/><input type=\"file\" name=\"pic\" id=\"pic\"/>"
          "<input type=\"submit\" id=\"go\" name=\"go\" value=\"Up\"/>"
          "</p></form>"),
     {{"t", kAwkward}},
     {{"bin", "\\My Documents\\bin.dat"}, {"pic", "\\My Documents\\Pictures\\photo.gif"}},
     {"method POST", "post t=" + kAwkward, "post q%22uo%0D%0Ate=quoted", "post a_b_c=\xC3\xBC", "post back\\slash=1",
      "post go=Up", FileLine("bin", "bin.dat", "application/octet-stream", kBinary),
      FileLine("pic", "photo.gif", "image/gif", kPicture)}},
    {"multipart_latin1",
     // Names go in the page's charset; text parts are UTF-8 and say so.
     Page("ISO-8859-1",
          "<form action=\"/s\" method=\"post\" enctype=\"multipart/form-data\"><p>"
          "<input name=\"n\xFC\" value=\"caf\xE9\"/><input type=\"file\" name=\"f\xFC\" id=\"f\"/>"
          "<input type=\"submit\" id=\"go\"/></p></form>"),
     {},
     {{"f", "\\My Documents\\r\xC3\xA9sum\xC3\xA9.txt"}},
     {"method POST", "post n\xFC=caf\xC3\xA9", FileLine("f\xFC", "r\xC3\xA9sum\xC3\xA9.txt", "text/plain", kResume)}},
    // A missing file goes as an empty one; no file chosen is no file.
    {"multipart_empty_missing_and_unchosen_files",
     Page("UTF-8",
          "<form action=\"/s\" method=\"post\" enctype=\"multipart/form-data\"><p>"
          "<input type=\"file\" name=\"empty\" id=\"empty\"/><input type=\"file\" name=\"missing\" id=\"missing\"/>"
          "<input type=\"file\" name=\"none\"/><input type=\"submit\" id=\"go\"/></p></form>"),
     {},
     {{"empty", "\\My Documents\\empty.txt"}, {"missing", "\\My Documents\\gone.gif"}},
     {"method POST", FileLine("empty", "empty.txt", "text/plain", ""), FileLine("missing", "gone.gif", "image/gif", ""),
      FileLine("none", "", "", "", kNoFile)}},
    {"get_with_a_file",
     Page("UTF-8",
          "<form action=\"/s?x=1\" enctype=\"multipart/form-data\"><p><input name=\"t\" id=\"t\"/>"
          "<input type=\"file\" name=\"f\" id=\"f\"/><input type=\"submit\" id=\"go\"/></p></form>"),
     {{"t", kAwkward}},
     {{"f", "\\My Documents\\bin.dat"}},
     {"method GET", "get x=1", "get t=" + kAwkward, "get f=bin.dat"}},
};

class FormPhpPeerTest : public ControllerTest, public testing::WithParamInterface<PhpCase> {
 protected:
  // One PHP server for the suite, serving the pages the tests write into its document root.
  static void SetUpTestSuite() {
    s_pages = MakeTempDir();
    StartSuitePeer([](PeerProcess& peer) {
      return peer.StartOnFreePort([](int port) {
        return std::vector<std::string>{
            "php", "-n", "-S", "127.0.0.1:" + std::to_string(port), "-t", s_pages, PeerScript("form_dump_router.php")};
      });
    });
  }
  static void TearDownTestSuite() {
    ControllerTest::TearDownTestSuite();
    RemoveTree(s_pages);
  }
  void SetUp() override {
    ControllerTest::SetUp();
    device_.WriteHost("\\My Documents\\bin.dat", kBinary);
    device_.WriteHost("\\My Documents\\Pictures\\photo.gif", kPicture);
    device_.WriteHost("\\My Documents\\empty.txt", "");
    device_.WriteHost("\\My Documents\\r\xC3\xA9sum\xC3\xA9.txt", kResume);
  }

  // Shows the page, fills in its form, submits it by its "go" button and
  // answers what PHP saw.
  std::vector<std::string> SubmitToPhp(const PhpCase& form) {
    const std::string path = std::string("/") + form.name + ".xhtml";
    std::ofstream(s_pages + path, std::ios::binary) << form.page;
    if (!Load(path)) return {"the page did not load"};
    auto* go = dynamic_cast<FormControlNode*>(FindNode("go"));
    if (go == nullptr || go->GetForm() == nullptr) return {"the page has no form with a \"go\" button"};
    // The values the controls start with, as the page's control boxes put them in.
    go->GetForm()->ResetControls();
    for (const auto& [id, text] : form.typed) {
      auto* control = dynamic_cast<FormControlNode*>(FindNode(id));
      if (control == nullptr) return {"no control " + id};
      control->SetCurrentValue(platform::ToWide(text));
    }
    for (const auto& [id, file] : form.chosen) {
      auto* input = dynamic_cast<FileInputNode*>(FindNode(id));
      if (input == nullptr) return {"no file input " + id};
      input->SetCurrentValue(TempDevice::Device(file));
    }
    const int ended = host_->Count("LoadEnded");
    go->SubmitForm();
    if (!WaitForLoadEnded(ended)) return {"no answer to the submission"};
    return PhpSaw(std::string(host_->GetPageSource()));
  }

  static inline std::string s_pages;
};

TEST_P(FormPhpPeerTest, PhpParsesWhatTheFormSent) { EXPECT_EQ(SubmitToPhp(GetParam()), GetParam().saw); }

INSTANTIATE_TEST_SUITE_P(Forms, FormPhpPeerTest, testing::ValuesIn(kPhpCases), NameField());

}  // namespace
