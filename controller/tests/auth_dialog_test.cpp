// The authentication dialog answered by keys typed into it, as a user does:
// the retried request carries the credentials; Cancel keeps the page shown;
// three refusals end the load.
#include <openssl/evp.h>

#include "controller/auth_dialog.h"
#include "controller/tests/task_test_support.h"
#include "testing/key_script.h"

namespace {

constexpr const char* kSecretPath = "/auth?path=/tasks/secret.wml";

class AuthDialogTest : public TaskTest {
 protected:
  // Leaves the waiting to the test, because the load can end in a document, a cancel or a failure.
  void OpenSecret() { host_->OpenUrl(Wide(UrlOf(kSecretPath)), false, 0); }
  // Holds one entry per request for the secret page, in the order of Requests(), with "" for a
  // request that carried no credentials. Filtering by path keeps the page loaded beforehand out of
  // the list.
  std::vector<std::string> Authorizations() {
    std::vector<std::string> seen;
    for (const ServerRequest& request : Requests()) {
      if (request.path == kSecretPath) seen.push_back(request.authorization);
    }
    return seen;
  }
};

std::string BasicCredentials(const std::string& user, const std::string& password) {
  const std::string pair = user + ":" + password;
  // Base64 turns each started group of three bytes into four characters, and EVP_EncodeBlock adds
  // a terminating NUL. "user:secret" has 11 bytes, so (11 + 2) / 3 = 4 groups give 16 characters
  // and a buffer of 17. The returned length leaves the NUL out, so the resize below cuts it off.
  std::string encoded(4 * ((pair.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                     reinterpret_cast<const unsigned char*>(pair.data()), static_cast<int>(pair.size()));
  encoded.resize(static_cast<std::size_t>(length));
  return "Basic " + encoded;
}

class AuthDialogFieldKeyTest : public AuthDialogTest, public testing::WithParamInterface<UINT> {};

INSTANTIATE_TEST_SUITE_P(NextField, AuthDialogFieldKeyTest, testing::Values(VK_DOWN, VK_TAB),
                         [](const testing::TestParamInfo<UINT>& info) {
                           // Names any key but VK_DOWN "Tab", so a third key in the list needs its
                           // own name here, or two tests would share one.
                           return std::string(info.param == VK_DOWN ? "Down" : "Tab");
                         });

TEST_P(AuthDialogFieldKeyTest, RetriesTheRequestWithTheTypedCredentials) {
  ASSERT_TRUE(Load("/tasks/one.wml"));
  KeyScript keys(u"Auth Dialog");
  keys.Type(u"user").Press(GetParam()).Type(u"secret").Press(VK_RETURN);
  OpenSecret();
  ASSERT_TRUE(WaitForDocument(kSecretPath));
  EXPECT_TRUE(keys.Done());
  EXPECT_EQ(keys.Appearances(), 1);
  // The first request goes out bare and is refused; the retry after the dialog carries the header.
  EXPECT_EQ(Authorizations(), (std::vector<std::string>{"", BasicCredentials("user", "secret")}));
  EXPECT_NE(FindNode("secret"), nullptr);
}

TEST_F(AuthDialogTest, PostIsRetriedWithItsBody) {
  const std::string body = "field=value";
  KeyScript keys(u"Auth Dialog");
  keys.Type(u"user").Press(VK_DOWN).Type(u"secret").Press(VK_RETURN);
  host_->OpenTypedAddress(Wide(UrlOf(kSecretPath)), Wide("application/x-www-form-urlencoded"), body.data(),
                          static_cast<std::uint32_t>(body.size()));
  ASSERT_TRUE(WaitForDocument(kSecretPath));
  const std::vector<ServerRequest> requests = Requests();
  // No page is loaded beforehand, so the list holds just the refused POST and its retry.
  ASSERT_EQ(requests.size(), 2u);
  for (const ServerRequest& request : requests) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, body);
  }
  EXPECT_EQ(requests[1].authorization, BasicCredentials("user", "secret"));
}

TEST_F(AuthDialogTest, CancelKeepsThePreviousPage) {
  ASSERT_TRUE(Load("/tasks/one.wml"));
  KeyScript keys(u"Auth Dialog");
  keys.Type(u"user").Press(VK_ESCAPE);
  // Counted before the load starts, so that the wait below is not satisfied by the LoadEnded of
  // one.wml.
  const int ended = host_->Count("LoadEnded");
  OpenSecret();
  ASSERT_TRUE(PumpUntil([&] { return keys.Done() && host_->Count("LoadEnded") > ended; }));
  // Gives a late retry or page change time to show up before the checks.
  PumpFor(300);
  EXPECT_FALSE(host_->Last("LoadEnded")->flag);
  EXPECT_EQ(Authorizations(), std::vector<std::string>{""});
  EXPECT_EQ(DocumentUrl(), UrlOf("/tasks/one.wml"));
  EXPECT_NE(FindNode("one"), nullptr);
}

TEST_F(AuthDialogTest, ThreeRefusedAnswersEndTheLoadWithoutAFourthDialog) {
  ASSERT_TRUE(Load("/tasks/one.wml"));
  KeyScript keys(u"Auth Dialog");
  // Queues one answer more than the dialogs expected, so a fourth dialog would be answered and
  // counted instead of waiting for keys.
  for (int attempt = 0; attempt < 4; ++attempt) {
    keys.Type(u"user").Press(VK_DOWN).Type(u"wrong").Press(VK_RETURN);
  }
  OpenSecret();
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("LoadFailed") > 0; }));
  PumpFor(300);
  EXPECT_EQ(keys.Appearances(), 3);
  EXPECT_EQ(host_->Last("LoadFailed")->code, 401);
  // The bare request and three retries, each refused.
  EXPECT_EQ(Authorizations().size(), 4u);
}

TEST_F(AuthDialogTest, FieldsAreReadUpToTheirLimitAndEmptyOnesSendNoCredentials) {
  ASSERT_TRUE(Load("/tasks/one.wml"));
  const std::u16string longName(AuthDialog::kMaxTextLength + 3, u'a');
  KeyScript keys(u"Auth Dialog");
  keys.Type(longName).Press(VK_DOWN).Type(u"secret").Press(VK_RETURN);
  // Nothing typed at all: OK retries with an empty user name, which sends no
  // Authorization header.
  keys.Press(VK_RETURN);
  keys.Press(VK_ESCAPE);
  OpenSecret();
  // Three requests are expected: the bare one, the one with the shortened name and the one with
  // empty fields. Escape then closes the third dialog without another.
  ASSERT_TRUE(PumpUntil([&] { return keys.Done() && Authorizations().size() == 3; }, 10000));
  const std::vector<std::string> seen = Authorizations();
  EXPECT_EQ(seen[1], BasicCredentials(std::string(AuthDialog::kMaxTextLength, 'a'), "secret"));
  EXPECT_EQ(seen[2], "");
}

}  // namespace
