// A password typed into a WML deck from an https server and carried by a
// go task to a plain http address, in a postfield, escaped in the address
// or through the task's setvar, leaves only after the user's yes to the
// question that names the address; No, the default, sends nothing. A go
// that carries no password goes without a question. The deck comes from
// the tasks peer over TLS, the requests it sends go to another, plain one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/peer_process.h"
#include "testing/program_folder.h"
#include "testing/request_log.h"
#include "testing/test_certificates.h"

namespace {

struct GoCase {
  const char* name;
  int anchor;          // which go of the deck, counted from 0
  const char* answer;  // the key that answers the question, "" when none comes
  const char* request;  // what the plain server must get, "" for nothing
  const char* body;
};

class ClearPasswordProgramTest : public ::testing::TestWithParam<GoCase> {};

TEST_P(ClearPasswordProgramTest, LeavesOnlyWithTheUsersYes) {
  const GoCase& c = GetParam();
  const TestCertificates& certificates = TestCertificates::Get();
  ASSERT_TRUE(certificates.Made()) << certificates.Error();
  ProgramFolder folder;
  const std::string site = folder.File("site");
  ASSERT_EQ(mkdir(site.c_str(), 0700), 0);
  PeerProcess plain, secure;
  ASSERT_TRUE(plain.StartServer({Python(), PeerScript("tasks_peer.py"), site, folder.File("plain.log")}))
      << plain.Error();
  ASSERT_TRUE(secure.StartServer({Python(), PeerScript("tasks_peer.py"), site, folder.File("secure.log"),
                                  certificates.Path("leaf.pem"), certificates.Path("leaf.key")}))
      << secure.Error();
  const std::string away = "http://127.0.0.1:" + std::to_string(plain.Port());
  std::ofstream(site + "/login.wml")
      << "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
         "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"login\"><p>\n"
         "<input type=\"password\" name=\"pw\"/>\n"
         "<anchor>Post<go href=\"" + away + "/post\" method=\"post\"><postfield name=\"p\" value=\"$(pw)\"/></go>"
         "</anchor>\n"
         "<anchor>Get<go href=\"" + away + "/get?p=$(pw:e)\"/></anchor>\n"
         "<anchor>Copy<go href=\"" + away + "/copy\" method=\"post\"><setvar name=\"c\" value=\"x$(pw)\"/>"
         "<postfield name=\"p\" value=\"$(c)\"/></go></anchor>\n"
         "<anchor>Plain<go href=\"" + away + "/plain\" method=\"post\"><postfield name=\"u\" value=\"me\"/></go>"
         "</anchor>\n</p></card></wml>\n";

  // The test's certificate authority is not the system's: Enter trusts the
  // server for this run. Down reaches the password field, then the go.
  std::string steps = "settle;key ENTER;settle;key DOWN;text s3cr&t";
  for (int i = 0; i <= c.anchor; ++i) steps += ";key DOWN";
  steps += ";key ENTER;settle";
  if (*c.answer != '\0') steps += std::string(";key ") + c.answer + ";settle";
  EXPECT_EQ(RunCommand({MARLIX_PROGRAM, "--headless", "--input=" + steps + ";quit",
                        "https://127.0.0.1:" + std::to_string(secure.Port()) + "/login.wml"}),
            0);
  plain.Stop();
  secure.Stop();

  ASSERT_EQ(ReadRequestLog(folder.File("secure.log")).size(), 1u) << "the deck was not shown once";
  const std::vector<ServerRequest> sent = ReadRequestLog(folder.File("plain.log"));
  if (*c.request == '\0') {
    EXPECT_TRUE(sent.empty()) << sent.front().method << " " << sent.front().path;
  } else {
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method + " " + sent[0].path, c.request);
    EXPECT_EQ(sent[0].body, c.body);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClearPasswordProgramTest,
    ::testing::Values(GoCase{"PostfieldYes", 0, "SOFT1", "POST /post", "p=s3cr%26t"},
                      GoCase{"PostfieldNo", 0, "SOFT2", "", ""},
                      GoCase{"PostfieldEnterTakesNo", 0, "ENTER", "", ""},
                      GoCase{"AddressYes", 1, "SOFT1", "GET /get?p=s3cr%26t", ""},
                      GoCase{"AddressNo", 1, "SOFT2", "", ""},
                      GoCase{"SetvarCopyNo", 2, "SOFT2", "", ""},
                      GoCase{"NoPasswordCarriedGoesUnasked", 3, "", "POST /plain", "u=me"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
