// The certificate prompt against openssl s_server: a certificate that has
// expired, one made for another name and one that signs itself are each
// questioned; Yes shows the server's page, No leaves it unshown.
#include <gtest/gtest.h>

#include <memory>
#include <string>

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

struct PromptCase {
  const char* name;
  const char* certificate;  // and its key, in the test certificates' folder
  bool accept;
};

class CertificatePromptPeerTest : public ::testing::TestWithParam<PromptCase> {};

TEST_P(CertificatePromptPeerTest, AnswerDecidesWhetherThePageShows) {
  const PromptCase& c = GetParam();
  const TestCertificates& certificates = TestCertificates::Get();
  ASSERT_TRUE(certificates.Made()) << certificates.Error();
  PeerProcess server;
  ASSERT_TRUE(server.StartTlsServer({"-cert", certificates.Path(std::string(c.certificate) + ".pem"), "-key",
                                     certificates.Path(std::string(c.certificate) + ".key")}))
      << server.Error();
  const int port = server.Port();

  ScriptedScreen screen({});
  TempDevice device;
  platform::ResetConnectionScript();
  SettingsStore::Instance().LoadDefaults();
  RegistryStore registry;
  auto frame = std::make_unique<MainFrame>(registry);
  ASSERT_NE(frame->Create(), nullptr);

  KeyScript keys(u"Security Alert");
  // Enter takes the first answer (Yes), Back the cancelling one (No).
  for (int i = 0; i < 3; ++i) keys.Press(c.accept ? VK_RETURN : VK_TBACK);
  frame->Host().OpenUrl(platform::ToWide("https://127.0.0.1:" + std::to_string(port) + "/"), false, 0);
  const bool ended = PumpUntil([&] { return !frame->Host().IsLoading(); }, 15000);
  PumpFor(200);
  EXPECT_TRUE(ended);
  EXPECT_GE(keys.Appearances(), 1);
  ParseTreeBuilder* tree = frame->Host().GetDocument()->GetParseTree();
  const std::string shown = tree != nullptr ? DumpTree(tree->GetRoot()) : "";
  // s_server -www answers with a page that names itself.
  EXPECT_EQ(shown.find("s_server") != std::string::npos, c.accept) << shown;
  frame.reset();
  PumpFor(50);
}

INSTANTIATE_TEST_SUITE_P(Cases, CertificatePromptPeerTest,
                         ::testing::Values(PromptCase{"expired_yes", "expired", true},
                                           PromptCase{"expired_no", "expired", false},
                                           PromptCase{"wrong_name_yes", "wrong", true},
                                           PromptCase{"wrong_name_no", "wrong", false},
                                           PromptCase{"self_signed_yes", "root", true},
                                           PromptCase{"self_signed_no", "root", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
