// Settings between runs: what a fresh device starts with, a round trip
// through the registry, the destination's subkey and its passwords, long
// texts, and the user style sheet made from the appearance settings.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "base/text/text_conversion.h"
#include "loading/settings/settings_store.h"
#include "platform/services/data_protection.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "shell/settings/user_style_sheet.h"
#include "testing/file_watch.h"
#include "testing/peer_process.h"
#include "testing/temp_device.h"

namespace {

constexpr const char16_t* kInternet = u"{436EF144-B4FB-4863-A041-8F905A62C572}";
constexpr const char16_t* kWork = u"{0F2E5E3A-7D3C-4E7B-9C4A-2B8E1D6F5A10}";

// The Internet stands second, so a loader that simply took the first destination would be noticed.
const DestinationList kDestinations = {{u"Work", kWork}, {u"The Internet", kInternet}};

// SettingsStore is one object for the whole process, so each test starts from its defaults and
// puts them back. A "next start" is played by LoadDefaults followed by a load: what comes back
// after that can only have come from the registry.
class SettingsPersistenceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The protection keys lie inside the test's own device. TearDown resets the folder while
    // device_ still exists, since members are destroyed only after it has run.
    platform::SetDataProtectionKeyFolder(device_.Root() + "/keys");
    settings_.LoadDefaults();
  }
  void TearDown() override {
    platform::SetDataProtectionKeyFolder("");
    settings_.LoadDefaults();
  }

  std::string Text(const SettingKey& key) { return settings_.GetString(key); }
  // Reads the value for its type alone, with room for 65536 bytes; the text and the result of the
  // read are not looked at.
  DWORD TypeOf(const std::u16string& subkey, const SettingKey& key) {
    DWORD type = REG_NONE;
    std::string bytes;
    registry_.ReadRaw(subkey, NarrowToWide(key.name, 0), type, bytes, 1 << 16);
    return type;
  }
  // The subkey of one destination, below the general settings: the network values are kept here,
  // once for each GUID.
  std::u16string Destination(const char16_t* guid) { return std::u16string(kSettingsSubkey) + u"\\" + guid; }

  TempDevice device_;
  RegistryStore registry_;
  SettingsStore& settings_ = SettingsStore::Instance();
};

// Loading only chooses a destination and writes nothing, so its subkey is still missing
// afterwards. The save then writes untouched defaults as well, the general ones under
// kSettingsSubkey and the network ones under the chosen destination.
TEST_F(SettingsPersistenceTest, FreshDeviceKeepsDefaultsAndChoosesTheInternet) {
  LoadRegistrySettings(registry_, kDestinations);
  EXPECT_EQ(Text(kSettingConnection), platform::ToUtf8(kInternet));
  EXPECT_EQ(settings_.GetInt(kSettingNetMode), 0);
  EXPECT_EQ(settings_.GetInt(kSettingProxyPort), 80);
  EXPECT_EQ(settings_.GetInt(kSettingGatewayPort), 9201);
  EXPECT_EQ(Text(kSettingHomePageHttp), "");
  EXPECT_EQ(settings_.GetInt(kSettingFontSize), 10);
  EXPECT_FALSE(registry_.ValueExists(Destination(kInternet)));
  EXPECT_FALSE(IsStackLogRequested(registry_));

  SaveAllSettings(registry_, "the settings");
  EXPECT_TRUE(registry_.ValueExists(kSettingsSubkey, WideStringView(u"user/font_size")));
  EXPECT_TRUE(registry_.ValueExists(Destination(kInternet), WideStringView(u"net/gw-port")));
}

TEST_F(SettingsPersistenceTest, FirstDestinationWithoutTheInternetAndNoneLeavesTheSetting) {
  // The second entry has the GUID of the Internet but another name, and the first entry is chosen:
  // the name decides, not the GUID.
  LoadRegistrySettings(registry_, {{u"Work", kWork}, {u"Home", kInternet}});
  EXPECT_EQ(Text(kSettingConnection), platform::ToUtf8(kWork));
  // Clears the choice just made, which would otherwise still be set when the empty list is loaded.
  settings_.LoadDefaults();
  LoadRegistrySettings(registry_, {});
  EXPECT_EQ(Text(kSettingConnection), platform::ToUtf8(kNoDestination));
}

TEST_F(SettingsPersistenceTest, SavedSettingsComeBackAtTheNextStart) {
  // Work is not what a fresh device would choose from this list, so getting it back shows that a
  // stored connection goes before the automatic choice. Mode 4, port 9200 and size 14 likewise
  // differ from the defaults 0, 9201 and 10.
  settings_.SetString(kSettingConnection, platform::ToUtf8(kWork).c_str());
  settings_.SetInt(kSettingNetMode, 4);
  settings_.SetString(kSettingGatewayHost, "gateway.example");
  settings_.SetInt(kSettingGatewayPort, 9200);
  settings_.SetString(kSettingHomePageHttp, "http://home.example/");
  settings_.SetInt(kSettingFontSize, 14);
  settings_.SetInt(kSettingLinkColor, 0x123456);
  settings_.SetBool(kSettingCacheEnabled, false);
  settings_.SetInt(kSettingUpdatePeriodDays, 0);
  settings_.SetString(kSettingUpdateDate, "2026.3.14");
  settings_.SetString(kSettingUpdateAddress, "http://updates.example/update.php");
  settings_.SetString(kSettingUpdatePublisher, "\\Program Files\\Marlix\\keys\\publisher.pem");
  SaveAllSettings(registry_, "the settings");

  // Wipes the values from memory, so that a load which did nothing could not pass.
  settings_.LoadDefaults();
  LoadRegistrySettings(registry_, kDestinations);
  EXPECT_EQ(Text(kSettingConnection), platform::ToUtf8(kWork));
  EXPECT_EQ(settings_.GetInt(kSettingNetMode), 4);
  EXPECT_EQ(Text(kSettingGatewayHost), "gateway.example");
  EXPECT_EQ(settings_.GetInt(kSettingGatewayPort), 9200);
  EXPECT_EQ(Text(kSettingHomePageHttp), "http://home.example/");
  EXPECT_EQ(settings_.GetInt(kSettingFontSize), 14);
  EXPECT_EQ(settings_.GetInt(kSettingLinkColor), 0x123456);
  EXPECT_FALSE(settings_.GetBool(kSettingCacheEnabled));
  EXPECT_EQ(settings_.GetInt(kSettingUpdatePeriodDays), 0);
  EXPECT_EQ(Text(kSettingUpdateDate), "2026.3.14");
  EXPECT_EQ(Text(kSettingUpdateAddress), "http://updates.example/update.php");
  EXPECT_EQ(Text(kSettingUpdatePublisher), "\\Program Files\\Marlix\\keys\\publisher.pem");
}

// The profile starts with mode 9, which is never stored here, so a mode that is not taken shows as
// 9 left alone. That happens for 2 and 5, while 0, 1, 3 and 4 replace it.
TEST_F(SettingsPersistenceTest, OnlyKnownModesAreTaken) {
  for (const DWORD stored : {0u, 1u, 2u, 3u, 4u, 5u}) {
    registry_.WriteDword(Destination(kInternet), u"net/mode", stored, true);
    ConnectionProfile profile;
    profile.guid = kInternet;
    profile.mode = 9;
    LoadNetworkSettings(registry_, profile);
    EXPECT_EQ(profile.mode, stored == 2 || stored == 5 ? 9 : static_cast<std::int32_t>(stored)) << stored;
  }
  // Nothing was written for Work, so this profile must come out with mode 0 and port 9201,
  // whatever was stored for the other destination.
  ConnectionProfile elsewhere;
  elsewhere.guid = kWork;
  LoadNetworkSettings(registry_, elsewhere);
  EXPECT_EQ(elsewhere.mode, 0);
  EXPECT_EQ(elsewhere.gatewayPort, 9201);
}

TEST_F(SettingsPersistenceTest, PasswordsAreStoredProtectedAndPlainOnesAreRewritten) {
  // An earlier version kept the proxy password as plain text.
  registry_.WriteString(Destination(kInternet), u"net/proxy-pwd", u"plain secret", true);
  // Names the connection in the registry, so the load reads the password from the same destination
  // it was written to.
  registry_.WriteString(kSettingsSubkey, u"net/net", kInternet, true);
  LoadRegistrySettings(registry_, kDestinations);
  EXPECT_EQ(Text(kSettingProxyPassword), "plain secret");

  settings_.SetString(kSettingGatewayPassword, "gateway secret");
  SaveAllSettings(registry_, "the settings");
  // Only the gateway password was set above. The proxy password, loaded from plain text, must
  // change to binary merely by being saved.
  EXPECT_EQ(TypeOf(Destination(kInternet), kSettingProxyPassword), REG_BINARY);
  EXPECT_EQ(TypeOf(Destination(kInternet), kSettingGatewayPassword), REG_BINARY);
  DWORD type = REG_NONE;
  std::string bytes;
  registry_.ReadRaw(Destination(kInternet), u"net/gw-pwd", type, bytes, 4096);
  EXPECT_EQ(bytes.find("gateway"), std::string::npos);

  settings_.LoadDefaults();
  // Both passwords are now opened from their protected form, the one that began as plain text too.
  LoadRegistrySettings(registry_, kDestinations);
  EXPECT_EQ(Text(kSettingProxyPassword), "plain secret");
  EXPECT_EQ(Text(kSettingGatewayPassword), "gateway secret");
}

// A password that does not open (protected with another key, or damaged)
// is no empty password: saving keeps its bytes until a text is given for it,
// the empty text included.
TEST_F(SettingsPersistenceTest, PasswordThatDoesNotOpenIsKeptUntilANewOneIsGiven) {
  const std::string unopened = "not a protected blob";
  registry_.WriteBinary(Destination(kInternet), u"net/gw-pwd", unopened.data(), static_cast<DWORD>(unopened.size()),
                        true);
  // Reads the registry anew at each call, so every check below sees the state after the save
  // before it.
  auto stored = [&] {
    DWORD type = REG_NONE;
    std::string bytes;
    registry_.ReadRaw(Destination(kInternet), u"net/gw-pwd", type, bytes, 4096);
    return bytes;
  };
  LoadRegistrySettings(registry_, kDestinations);
  EXPECT_EQ(Text(kSettingGatewayPassword), "");
  // The text alone is empty, as for a password never set; this mark is what tells the save to
  // leave the stored bytes alone.
  EXPECT_TRUE(StoredProfile().gatewayPassword.unopened);
  SaveAllSettings(registry_, "the settings");
  EXPECT_EQ(stored(), unopened);

  // Taking the profile out and putting it back must carry the mark along. Were it lost on the way,
  // the next save would write an empty password over bytes that may still open with the right key.
  StoreProfile(StoredProfile());
  SaveAllSettings(registry_, "the settings");
  EXPECT_EQ(stored(), unopened) << "the profile taken from the store and put back";

  // Giving a text, even an empty one, counts as a new password, so from here on the old bytes may
  // be replaced.
  SetWideSetting(kSettingGatewayPassword, u"");
  SaveAllSettings(registry_, "the settings");
  EXPECT_NE(stored(), unopened);
  settings_.LoadDefaults();
  LoadRegistrySettings(registry_, kDestinations);
  // Compared with a fresh NetworkPassword rather than with an empty text, which a password that
  // does not open has too.
  EXPECT_EQ(StoredProfile().gatewayPassword, NetworkPassword{});
}

TEST_F(SettingsPersistenceTest, LongTextsComeBackWholeAndTooLongOnesAreNotTaken) {
  // 19 characters and 3000 more, 3019 in all, must come back uncut.
  const std::string longAddress = "http://example.com/" + std::string(3000, 'a');
  settings_.SetString(kSettingHomePageHttp, longAddress.c_str());
  SaveAllSettings(registry_, "the settings");
  settings_.LoadDefaults();
  LoadRegistrySettings(registry_, kDestinations);
  EXPECT_EQ(Text(kSettingHomePageHttp), longAddress);

  // One character over the limit, the shortest text that must be refused. It is written through
  // the store directly, and the load must then report failure and leave the setting empty.
  const std::u16string tooLong(kSettingTextLimit + 1, u'b');
  registry_.WriteString(kSettingsSubkey, u"user/homepage_wap", tooLong, true);
  EXPECT_FALSE(LoadStringSetting(registry_, kSettingHomePageWap, kSettingsSubkey));
  EXPECT_EQ(Text(kSettingHomePageWap), "");
}

// Only the number 1 asks for the log; another value, such as 2, does not count as yes.
TEST_F(SettingsPersistenceTest, StackLogIsAskedForWithOne) {
  registry_.WriteDword(kSettingsSubkey, u"logwps", 2, true);
  EXPECT_FALSE(IsStackLogRequested(registry_));
  registry_.WriteDword(kSettingsSubkey, u"logwps", 1, true);
  EXPECT_TRUE(IsStackLogRequested(registry_));
}

// A stored 2 reads as false rather than as "not zero", so a boolean has to be written as exactly
// 1.
TEST_F(SettingsPersistenceTest, BooleansAreTrueOnlyForOne) {
  registry_.WriteDword(kSettingsSubkey, u"user/load_img", 2, true);
  registry_.WriteDword(kSettingsSubkey, u"security/allow_cookies", 1, true);
  LoadRegistrySettings(registry_, kDestinations);
  EXPECT_FALSE(settings_.GetBool(kSettingLoadImages));
  EXPECT_TRUE(settings_.GetBool(kSettingAllowCookies));
}

// Saving the settings again writes the registry file only when a value
// changed. Passwords count too: protecting one again would give other bytes.
TEST_F(SettingsPersistenceTest, SavingWritesTheRegistryFileOnlyForAChange) {
  const std::string file = device_.Root() + "/registry.dat";
  LoadRegistrySettings(registry_, kDestinations);
  settings_.SetString(kSettingProxyPassword, "proxy secret");
  // Brings the file up to date with the settings, password included; the saves watched below are
  // measured against this state.
  SaveAllSettings(registry_, "the settings");
  {
    // Each save has a watch of its own, in a block that ends it before the next one starts, so a
    // replacement is counted for the save that made it.
    FileWatch saved(file, file + ".seen");
    SaveAllSettings(registry_, "the settings");
    EXPECT_FALSE(saved.Replaced()) << "nothing changed";
  }
  {
    FileWatch saved(file, file + ".seen");
    // Changed after the watch began: the setting alone lies in memory, and it is the save that has
    // to replace the file.
    settings_.SetInt(kSettingFontSize, 14);
    SaveAllSettings(registry_, "the settings");
    EXPECT_TRUE(saved.Replaced()) << "the font size changed";
  }
  {
    FileWatch saved(file, file + ".seen");
    settings_.SetString(kSettingProxyPassword, "another secret");
    SaveAllSettings(registry_, "the settings");
    EXPECT_TRUE(saved.Replaced()) << "the password changed";
  }
  // A replaced file is not enough; the values in it must also be the new ones.
  settings_.LoadDefaults();
  LoadRegistrySettings(registry_, kDestinations);
  EXPECT_EQ(settings_.GetInt(kSettingFontSize), 14);
  EXPECT_EQ(Text(kSettingProxyPassword), "another secret");
}

// No file of this process may grow, as on a full disk, for the life of the
// object: a write fails with EFBIG instead of ending the process.
class NoRoom {
 public:
  // The signal is ignored before the limit drops, because SIGXFSZ ends the process by default.
  // Only the soft limit goes to 0: the hard one stays, so the destructor can raise the soft limit
  // again without privileges.
  NoRoom() : m_signal(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &m_before);
    rlimit none = m_before;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  // Undone in the opposite order: the limit is back before the signal can end the process again.
  ~NoRoom() {
    setrlimit(RLIMIT_FSIZE, &m_before);
    std::signal(SIGXFSZ, m_signal);
  }
  // A copy would put the limit and the handler back when it is destroyed, while the first object
  // still needs them changed.
  NoRoom(const NoRoom&) = delete;
  NoRoom& operator=(const NoRoom&) = delete;

 private:
  rlimit m_before{};
  void (*m_signal)(int);
};

// Settings whose save did not reach the registry's file are written at the
// next save, which finds them changed still: taken as stored, the next OK of
// a dialog would write nothing and say they were saved.
TEST_F(SettingsPersistenceTest, ASaveThatFailedIsMadeAgain) {
  const std::string file = device_.Root() + "/registry.dat";
  LoadRegistrySettings(registry_, kDestinations);
  // The first save has to succeed, so that there is a complete file to compare with after the
  // failed one.
  ASSERT_TRUE(SaveAllSettings(registry_, "the settings"));
  const std::string before = ReadFileText(file);
  settings_.SetInt(kSettingFontSize, 14);
  settings_.SetString(kSettingProxyPassword, "proxy secret");
  {
    // Held for this one save only. The limit covers every file the process writes, so it must be
    // lifted before the save that is to succeed.
    NoRoom full;
    EXPECT_FALSE(SaveAllSettings(registry_, "the settings"));
  }
  // The reason carries the system's own text for EFBIG, which shows that the save failed on the
  // limit and not on something else.
  EXPECT_NE(platform::RegistryFailure().find("cannot be written (File too large)"), std::string::npos)
      << platform::RegistryFailure();
  // A failed save must leave the earlier file whole, neither emptied nor half written.
  EXPECT_EQ(ReadFileText(file), before);
  // No setting is touched between the two saves, so the second one can only write 14 and the
  // password if the first did not mark them as stored.
  EXPECT_TRUE(SaveAllSettings(registry_, "the settings"));
  settings_.LoadDefaults();
  LoadRegistrySettings(registry_, kDestinations);
  EXPECT_EQ(settings_.GetInt(kSettingFontSize), 14);
  EXPECT_EQ(Text(kSettingProxyPassword), "proxy secret");
}

// Needs no device or registry: the sheet is made from the settings in memory alone.
class UserStyleSheetTest : public testing::Test {
 protected:
  void SetUp() override { settings_.LoadDefaults(); }
  void TearDown() override { settings_.LoadDefaults(); }
  std::string Sheet() { return platform::ToUtf8(FormatUserStyleSheet(settings_)); }
  SettingsStore& settings_ = SettingsStore::Instance();
};

TEST_F(UserStyleSheetTest, DefaultsMakeTheWholeSheet) {
  // Red lies in the low byte, so 0x0000FF must appear as #ff0000 in the sheet.
  settings_.SetInt(kSettingFontColor, 0x0000FF);  // red, as the registry keeps colours
  // Compared as a whole, tabs and line ends included, so a change to the sheet's layout has to be
  // made here too.
  EXPECT_EQ(Sheet(),
            "\t\tbody,card{background-color:#ffffff;color:#ff0000;font-family:\"Arial\";font-size:10pt;}\n"
            "\t\t:link{color:#0000ff;}\n"
            "\t\t:visited{color:#800080;}\n"
            "\t\ta:focus,anchor:focus{color:#ffffff;background-color:#0000ff;}\n"
            "\t\timg:focus, area{border-color:#0000ff;}\n"
            "\t\taddress,blockquote,body,card,dd,div,dl,dt,fieldset,form,h1,h2,h3,h4,h5,h6,object,ol,p,ul,hr,pre"
            "{display:block;font-size:10pt;}\n\t\t");
}

// The quote and the backslash each get a backslash. The line end becomes "\a " with a space that
// closes the escape; without it the D, a hexadecimal digit too, would be read as part of the
// number. The semicolon and brace stay as they are, since they mean nothing inside a CSS string.
TEST_F(UserStyleSheetTest, FontNameStaysOneCssString) {
  settings_.SetString(kSettingFont, "A\"B\\C\nD;}");
  EXPECT_NE(Sheet().find("font-family:\"A\\\"B\\\\C\\a D;}\";font-size:10pt;}"), std::string::npos) << Sheet();
}

TEST_F(UserStyleSheetTest, FontSizeIsKeptInRange) {
  // 0 and -5 are raised to 6, 100000 is lowered to 72, and 11 passes unchanged.
  for (const auto& [stored, shown] : {std::pair{0, "6pt"}, {-5, "6pt"}, {11, "11pt"}, {100000, "72pt"}}) {
    settings_.SetInt(kSettingFontSize, stored);
    const std::string sheet = Sheet();
    // The size stands in two rules. This search runs on into the :link rule and so matches the
    // body's size only; the next one starts at display:block and checks the other.
    EXPECT_NE(sheet.find(std::string("font-size:") + shown + ";}\n\t\t:link"), std::string::npos) << stored;
    EXPECT_NE(sheet.find(std::string("{display:block;font-size:") + shown), std::string::npos) << stored;
  }
}

}  // namespace
