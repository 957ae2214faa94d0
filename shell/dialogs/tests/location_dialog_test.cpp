// Enter Location: the address as it is opened, the typed addresses (order,
// limit, their registry list read back in index order), and completion
// from the typed addresses while the dialog runs on the headless screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/virtual_keys.h"
#include "platform/ui/dialogs/dialogs.h"
#include "shell/dialogs/location_dialog.h"
#include "shell/settings/registry_store.h"
#include "testing/key_script.h"
#include "testing/scripted_screen.h"
#include "testing/temp_device.h"

namespace {

std::vector<std::string> Texts(const std::vector<WideString>& list) {
  std::vector<std::string> out;
  for (const WideString& text : list) out.push_back(platform::ToUtf8(text));
  return out;
}

WideString Wide(const std::string& text) { return platform::ToWide(text); }

TEST(LocationUrlTest, TrimmedAndGivenASchemeWhenItHasNone) {
  const std::pair<std::string, std::string> cases[] = {
      {"  wap.example/a \t", "http://wap.example/a"},
      {"http://x/", "http://x/"},
      {"https://x/", "https://x/"},
      {"mailto:a@b", "http://mailto:a@b"},  // only a colon within the first six characters names a scheme
      {"file:///a.wml", "file:///a.wml"},
      {"abcdef:1/", "http://abcdef:1/"},  // the colon after the sixth character is a port's
      {"   ", ""},
      {"", ""},
  };
  for (const auto& [typed, url] : cases) {
    LocationDialog dialog;
    dialog.SetCurrentAddress(Wide(typed), false);
    EXPECT_EQ(platform::ToUtf8(dialog.GetUrl()), url) << typed;
    EXPECT_TRUE(dialog.TypedAddresses().empty());
  }
}

TEST(TypedAddressesTest, NewestLastOnceEachAndAtMostAHundred) {
  LocationDialog dialog;
  dialog.AddTypedAddress(u"http://a/");
  dialog.AddTypedAddress(u"b/");
  dialog.AddTypedAddress(u"a/");  // the same address as the first, without its scheme
  EXPECT_EQ(Texts(dialog.TypedAddresses()), (std::vector<std::string>{"b/", "http://a/"}));
  dialog.SetCurrentAddress(u"c/", true);
  EXPECT_EQ(Texts(dialog.TypedAddresses()).back(), "c/");

  for (int i = 0; i < 101; ++i) dialog.AddTypedAddress(Wide("n" + std::to_string(i)));
  ASSERT_EQ(dialog.TypedAddresses().size(), LocationDialog::kMaxTypedAddresses);
  EXPECT_EQ(platform::ToUtf8(dialog.TypedAddresses().front()), "n1");
  EXPECT_EQ(platform::ToUtf8(dialog.TypedAddresses().back()), "n100");
}

TEST(TypedAddressesTest, RegistryListComesBackInIndexOrder) {
  TempDevice device;
  RegistryStore registry;
  // Made out of order, with names that are no index among them.
  for (const char* name : {"10", "2", "0", "x", "1", "007"}) {
    registry.WriteString(LocationDialog::kHistorySubkey, Wide(name), Wide(std::string("v") + name), true);
  }
  LocationDialog dialog;
  dialog.LoadTypedAddresses(registry);
  EXPECT_EQ(Texts(dialog.TypedAddresses()), (std::vector<std::string>{"v0", "v1", "v2", "v007", "v10"}));

  // Saved and read again, the order holds (and the stray names are gone).
  dialog.AddTypedAddress(u"newest");
  dialog.SaveTypedAddresses(registry);
  LocationDialog again;
  again.LoadTypedAddresses(registry);
  EXPECT_EQ(Texts(again.TypedAddresses()), (std::vector<std::string>{"v0", "v1", "v2", "v007", "v10", "newest"}));
  EXPECT_FALSE(registry.ValueExists(LocationDialog::kHistorySubkey, WideStringView(u"x")));
}

// Typed text narrows the list to the addresses it begins, newest first;
// Down goes to the list, and OK there takes the chosen address into the field.
struct CompletionCase {
  const char* name;
  const char* typed;
  int downs;  // Down presses after the field: the first reaches the list
  const char* url;
  const char* stored;  // the newest typed address afterwards: what the field held
};

class CompletionTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompletionTest, ChoosesFromTheTypedAddresses) {
  const CompletionCase& c = GetParam();
  TempDevice device;
  ScriptedScreen screen({});
  LocationDialog dialog;
  for (const char* address : {"http://wap.one/", "http://www.two/", "http://wap.three/"}) {
    dialog.AddTypedAddress(Wide(address));
  }
  KeyScript keys(u"Enter Location");
  const WideString typed = Wide(c.typed);
  keys.Type(std::u16string(typed.begin(), typed.end()));
  for (int i = 0; i < c.downs; ++i) keys.Press(VK_DOWN);
  if (c.downs > 0) keys.Press(VK_RETURN);  // from the list into the field
  keys.Press(VK_RETURN);
  EXPECT_EQ(dialog.Run(nullptr), IDOK);
  EXPECT_TRUE(keys.Done());
  EXPECT_EQ(platform::ToUtf8(dialog.GetUrl()), c.url);
  EXPECT_EQ(platform::ToUtf8(dialog.TypedAddresses().back()), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompletionTest,
                         ::testing::Values(
                             CompletionCase{"newest_of_two", "http://wap.", 2, "http://wap.three/", "http://wap.three/"},
                             CompletionCase{"older_of_two", "http://wap.", 3, "http://wap.one/", "http://wap.one/"},
                             CompletionCase{"only_match", "http://ww", 1, "http://www.two/", "http://www.two/"},
                             CompletionCase{"typed_as_is", "wap.four", 0, "http://wap.four", "wap.four"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Back key in the address field deletes the character before the
// caret; the dialog stays open. The keys come from the screen, as the
// handset's do (the soft-key bar takes Back over).
TEST(LocationDialogTest, BackKeyDeletesACharacterOfTheField) {
  TempDevice device;
  ScriptedScreen screen({"text wap.abcd", "key BACK", "key BACK", "key ENTER"});
  LocationDialog dialog;
  EXPECT_EQ(dialog.Run(nullptr), IDOK);
  EXPECT_EQ(platform::ToUtf8(dialog.GetUrl()), "http://wap.ab");
}

TEST(LocationDialogTest, CancelKeepsTheListAndTheAddress) {
  TempDevice device;
  ScriptedScreen screen({});
  LocationDialog dialog;
  dialog.SetCurrentAddress(u"http://before/", false);
  KeyScript keys(u"Enter Location");
  keys.Type(u"x").Press(VK_TSOFT2);
  EXPECT_EQ(dialog.Run(nullptr), IDCANCEL);
  EXPECT_TRUE(dialog.TypedAddresses().empty());
}

}  // namespace
