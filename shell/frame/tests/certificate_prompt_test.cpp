// The certificate prompt against openssl s_server: a certificate that has
// expired, one made for another name and one that signs itself are each
// questioned; Yes shows the server's page, No leaves it unshown; Down and
// Up walk the question's answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text/text_conversion.h"
#include "loading/settings/settings_store.h"
#include "markup/document/document.h"
#include "markup/tree/parse_tree_builder.h"
#include "platform/screen/virtual_keys.h"
#include "platform/services/connection_script.h"
#include "shell/frame/main_frame.h"
#include "shell/settings/registry_store.h"
#include "testing/key_script.h"
#include "testing/message_pump.h"
#include "testing/peer_process.h"
#include "testing/scripted_screen.h"
#include "testing/temp_device.h"
#include "testing/test_certificates.h"
#include "testing/tree_dump.h"

namespace {

// Opens the server's page, with the certificate (and its key, in the test
// certificates' folder), answering each question with the keys; whether the
// server's page came to be shown.
bool PageShownAfter(const std::string& certificate, const std::vector<UINT>& keys, bool landscape = false) {
  const TestCertificates& certificates = TestCertificates::Get();
  EXPECT_TRUE(certificates.Made()) << certificates.Error();
  PeerProcess server;
  EXPECT_TRUE(server.StartTlsServer(
      {"-cert", certificates.Path(certificate + ".pem"), "-key", certificates.Path(certificate + ".key")}))
      << server.Error();
  const int port = server.Port();

  ScriptedScreen screen({}, landscape);
  TempDevice device;
  platform::ResetConnectionScript();
  SettingsStore::Instance().LoadDefaults();
  RegistryStore registry;
  auto frame = std::make_unique<MainFrame>(registry);
  EXPECT_NE(frame->Create(), nullptr);

  KeyScript script(u"Security Alert");
  for (int i = 0; i < 3; ++i) {
    for (UINT key : keys) script.Press(key);
  }
  frame->Host().OpenUrl(platform::ToWide("https://127.0.0.1:" + std::to_string(port) + "/"), false, 0);
  const bool ended = PumpUntil([&] { return !frame->Host().IsLoading(); }, 15000);
  PumpFor(200);
  EXPECT_TRUE(ended);
  EXPECT_GE(script.Appearances(), 1);
  ParseTreeBuilder* tree = frame->Host().GetDocument()->GetParseTree();
  const std::string shown = tree != nullptr ? DumpTree(tree->GetRoot()) : "";
  frame.reset();
  PumpFor(50);
  // s_server -www answers with a page that names itself.
  return shown.find("s_server") != std::string::npos;
}

struct PromptCase {
  const char* name;
  const char* certificate;
  bool accept;
};

class CertificatePromptPeerTest : public ::testing::TestWithParam<PromptCase> {};

// Enter takes the first answer (Yes), Back the cancelling one (No).
TEST_P(CertificatePromptPeerTest, AnswerDecidesWhetherThePageShows) {
  const PromptCase& c = GetParam();
  EXPECT_EQ(PageShownAfter(c.certificate, {c.accept ? VK_RETURN : VK_TBACK}), c.accept);
}

INSTANTIATE_TEST_SUITE_P(Cases, CertificatePromptPeerTest,
                         ::testing::Values(PromptCase{"expired_yes", "expired", true},
                                           PromptCase{"expired_no", "expired", false},
                                           PromptCase{"wrong_name_yes", "wrong", true},
                                           PromptCase{"wrong_name_no", "wrong", false},
                                           PromptCase{"self_signed_yes", "root", true},
                                           PromptCase{"self_signed_no", "root", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Down goes through the question's text, however far it runs on the screen
// (an expired certificate made for another name has the most to say), and
// on to the last answer, No; Up comes back to Yes. Once Down stopped at the
// end of a text longer than the box, and No could not be reached.
struct WalkCase {
  const char* name;
  bool landscape;
  std::vector<UINT> keys;
  bool accepted;
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

class CertificatePromptWalkTest : public ::testing::TestWithParam<WalkCase> {};

std::vector<UINT> Downs(std::vector<UINT> after) {
  std::vector<UINT> keys(40, VK_DOWN);
  keys.insert(keys.end(), after.begin(), after.end());
  return keys;
}

TEST_P(CertificatePromptWalkTest, DownReachesNoAndUpYes) {
  const WalkCase& c = GetParam();
  EXPECT_EQ(PageShownAfter("stale", c.keys, c.landscape), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Keys, CertificatePromptWalkTest,
                         ::testing::Values(WalkCase{"down_to_no", false, Downs({VK_RETURN}), false},
                                           WalkCase{"down_then_up_to_yes", false, Downs({VK_UP, VK_RETURN}), true},
                                           WalkCase{"wide_down_to_no", true, Downs({VK_RETURN}), false},
                                           WalkCase{"wide_down_then_up_to_yes", true, Downs({VK_UP, VK_RETURN}), true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
