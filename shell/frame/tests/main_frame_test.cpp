// The main frame in this process on the headless screen, with decks from
// the local server: the start page, the loading state on the soft keys and
// in the menu, the caption, addresses handed over by a second start, the
// find bar and the pages shown when no connection comes up.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>

#include "base/text/text_conversion.h"
#include "loading/settings/settings_store.h"
#include "markup/document/document.h"
#include "markup/tree/parse_tree_builder.h"
#include "platform/services/connection_script.h"
#include "platform/screen/virtual_keys.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/shellbar/menus.h"
#include "platform/ui/windows.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/tests/frame_suite.h"
#include "shell/settings/settings_persistence.h"
#include "shell/settings/registry_store.h"
#include "testing/clipboard_text.h"
#include "testing/key_script.h"
#include "testing/login_proxy.h"
#include "testing/message_pump.h"
#include "testing/peer_suite.h"
#include "testing/scripted_screen.h"
#include "testing/soft_key_text.h"
#include "testing/temp_device.h"
#include "testing/tree_dump.h"

namespace {

std::string Utf8(const WideString& text) { return platform::ToUtf8(text); }

class MainFrameTest : public FrameSuite {
 protected:
  static void SetUpTestSuite() { StartFixtureServer(std::string(MARLIX_SOURCE_DIR) + "/shell/frame/tests/fixtures"); }
  // Opens the address as the frame opens the start URL, and waits for the page.
  bool Open(const std::string& path) {
    m_frame->Host().OpenUrl(platform::ToWide(Url(path)), false, 0);
    return WaitForPage();
  }
  // Until no load runs and the frame has handled every engine event.
  bool WaitForPage(int milliseconds = 10000) {
    const bool done = PumpUntil([&] { return !m_frame->Host().IsLoading() && SoftKey(0) != "Stop"; }, milliseconds);
    PumpFor(100);  // the frame's handling of the last engine events
    return done;
  }
  std::string Caption() {
    std::array<char16_t, 128> text{};
    GetWindowTextW(m_frame->Window(), text.data(), static_cast<int>(text.size()));
    return Utf8(text.data());
  }
  std::string SoftKey(int index) { return SoftKeyText(m_frame->SoftKeyBar(), index); }
  static UINT MenuItemState(HMENU menu, int command) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    EXPECT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(command), FALSE, &info));
    return info.fState;
  }
  bool MenuItemGrayed(int command) { return (MenuItemState(m_frame->Menu(), command) & MFS_GRAYED) != 0; }
  static bool MenuItemChecked(HMENU menu, int command) { return (MenuItemState(menu, command) & MFS_CHECKED) != 0; }
  std::string Source() { return std::string(m_frame->Host().GetPageSource()); }
  // The elements of the page shown, with their texts.
  std::string Shown() {
    ParseTreeBuilder* tree = m_frame->Host().GetDocument()->GetParseTree();
    return tree != nullptr ? DumpTree(tree->GetRoot()) : std::string();
  }
};

TEST_F(MainFrameTest, WithoutHomePageTheStartPageShows) {
  m_frame->OpenStartPage(nullptr);
  ASSERT_TRUE(WaitForPage());
  EXPECT_NE(Shown().find("Welcome"), std::string::npos) << Shown();
  EXPECT_EQ(Caption(), "Marlix");
  EXPECT_EQ(SoftKey(0), "Favorites");
  EXPECT_EQ(SoftKey(1), "Menu");
  EXPECT_TRUE(MenuItemGrayed(kCommandBack));
  EXPECT_TRUE(MenuItemGrayed(kCommandStop));
  // Once only.
  m_frame->OpenStartPage(nullptr);
  PumpFor(100);
  EXPECT_NE(Shown().find("Welcome"), std::string::npos);
}

TEST_F(MainFrameTest, StartUrlOpensAfterTheConnectingPage) {
  const WideString start = platform::ToWide(Url("a.wml"));
  m_frame->OpenStartPage(&start);
  ASSERT_TRUE(WaitForPage());
  EXPECT_EQ(Caption(), "Deck A");
  EXPECT_EQ(Utf8(m_frame->Location().CurrentAddress()), Url("a.wml"));
  // The built-in page that came first is no page to go back to.
  EXPECT_EQ(SoftKey(0), "Favorites");
  EXPECT_TRUE(m_frame->Location().TypedAddresses().empty());
}

TEST_F(MainFrameTest, SoftKeysAndMenuFollowTheHistory) {
  ASSERT_TRUE(Open("a.wml"));
  ASSERT_TRUE(Open("b.wml"));
  EXPECT_EQ(Caption(), "Deck B");  // the title's variable is substituted
  EXPECT_EQ(SoftKey(0), "Back");
  EXPECT_FALSE(MenuItemGrayed(kCommandBack));
  EXPECT_TRUE(MenuItemGrayed(kCommandStop));

  SendMessageW(m_frame->Window(), WM_COMMAND, kCommandBack, 0);
  ASSERT_TRUE(WaitForPage());
  EXPECT_EQ(Caption(), "Deck A");
  EXPECT_EQ(SoftKey(0), "Favorites");
  EXPECT_TRUE(MenuItemGrayed(kCommandBack));
}

TEST_F(MainFrameTest, EnterOnTheFocusedLinkFollowsIt) {
  ASSERT_TRUE(Open("a.wml"));
  SendMessageW(m_frame->Window(), WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(m_frame->Window(), WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(WaitForPage());
  EXPECT_EQ(Caption(), "Deck B");
  EXPECT_EQ(Utf8(m_frame->Location().CurrentAddress()), Url("b.wml"));
}

// A second start hands its command line over: exactly cbData / 2
// characters, no terminator; "http://" is added to the address.
TEST_F(MainFrameTest, HandedOverCommandLineOpensItsAddress) {
  const std::string address = "127.0.0.1:" + std::to_string(SuitePeer().Port()) + "/b.wml";
  const WideString line = u"-x=1 " + platform::ToWide(address) + u"JUNK";
  COPYDATASTRUCT data{};
  data.dwData = kCommandLineTag;
  data.cbData = static_cast<DWORD>((line.size() - 4) * sizeof(char16_t));
  data.lpData = const_cast<char16_t*>(line.data());

  COPYDATASTRUCT other = data;
  other.dwData = kCommandLineTag + 1;
  EXPECT_EQ(SendMessageW(m_frame->Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other)), 1);
  PumpFor(200);
  EXPECT_TRUE(Source().empty());

  EXPECT_EQ(SendMessageW(m_frame->Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 1);
  ASSERT_TRUE(WaitForPage());
  EXPECT_EQ(Caption(), "Deck B");
  EXPECT_EQ(Utf8(m_frame->Location().CurrentAddress()), Url("b.wml"));
}

// The connection manager refuses: "Could not connect." shows and the
// loading state ends.
TEST_F(MainFrameTest, RefusedConnectionEndsTheLoad) {
  std::string error;
  ASSERT_TRUE(platform::SetConnectionScript("The Internet={436EF144-B4FB-4863-A041-8F905A62C572}:21", &error))
      << error;
  m_frame->Connection().Release();
  m_frame->Host().OpenUrl(platform::ToWide(Url("a.wml")), false, 0);
  ASSERT_TRUE(WaitForPage()) << Caption() << " " << SoftKey(0) << " " << m_frame->Host().IsLoading();
  EXPECT_NE(Caption(), "Deck A");
  EXPECT_NE(Shown().find("Could not connect."), std::string::npos) << Shown();
  EXPECT_FALSE(m_frame->Progress().Running());
  EXPECT_EQ(SoftKey(0), "Favorites");
}

TEST_F(MainFrameTest, FindBarOpensClosesAndClosesOnLoad) {
  ASSERT_TRUE(Open("a.wml"));
  SendMessageW(m_frame->Window(), kMessageOpenFind, 0, 0);
  ASSERT_NE(m_frame->GetFindBar(), nullptr);
  EXPECT_TRUE(IsWindowVisible(m_frame->GetFindBar()->Window()));
  // The view gives the bar its height.
  RECT view{};
  RECT bar{};
  GetWindowRect(m_frame->View().Window(), &view);
  GetWindowRect(m_frame->GetFindBar()->Window(), &bar);
  EXPECT_LE(view.bottom, bar.top);

  SendMessageW(m_frame->Window(), WM_COMMAND, FindBar::kClose, 0);
  EXPECT_EQ(m_frame->GetFindBar(), nullptr);

  SendMessageW(m_frame->Window(), WM_COMMAND, kCommandFindText, 0);
  ASSERT_NE(m_frame->GetFindBar(), nullptr);
  ASSERT_TRUE(Open("b.wml"));
  EXPECT_EQ(m_frame->GetFindBar(), nullptr);
}

// The view cannot search yet: "Find" with text says so rather than
// pretending to have searched; with an empty field nothing happens.
// The find bar searches the page and selects the match (Copy takes it); a
// search past the last match fails and the next press starts over. A message
// box over the frame with the bar open must not bounce the activation.
TEST_F(MainFrameTest, FindSelectsTheMatchAndStartsOverAfterAFailure) {
  ASSERT_TRUE(Open("a.wml"));
  SendMessageW(m_frame->Window(), WM_COMMAND, kCommandFindText, 0);
  ASSERT_NE(m_frame->GetFindBar(), nullptr);
  SendMessageW(m_frame->Window(), WM_COMMAND, FindBar::kFindNext, 0);  // empty: nothing happens

  SetDlgItemTextW(m_frame->GetFindBar()->Window(), FindBar::kEditId, u"deck");
  auto findAndCopy = [this] {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    SendMessageW(m_frame->Window(), WM_COMMAND, FindBar::kFindNext, 0);
    m_frame->Host().GetView()->Copy();
  };
  findAndCopy();
  EXPECT_EQ(ClipboardText(), "deck");
  findAndCopy();  // no second "deck" on the page
  findAndCopy();
  EXPECT_EQ(ClipboardText(), "deck");

  KeyScript keys(u"Note");
  keys.Press(VK_RETURN);
  MessageBoxW(m_frame->Window(), u"Shown over the find bar.", u"Note", MB_OK);
  EXPECT_EQ(keys.Appearances(), 1);
}

TEST_F(MainFrameTest, FindOptionsToggleWithTheirCheckMarks) {
  SendMessageW(m_frame->Window(), WM_COMMAND, kCommandFindText, 0);
  FindBar* bar = m_frame->GetFindBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->SearchUp());
  SendMessageW(m_frame->Window(), WM_COMMAND, FindBar::kSearchUp, 0);
  SendMessageW(m_frame->Window(), WM_COMMAND, FindBar::kMatchCase, 0);
  EXPECT_TRUE(bar->SearchUp());
  EXPECT_TRUE(bar->MatchCase());
  EXPECT_FALSE(bar->MatchWholeWord());
  EXPECT_TRUE(MenuItemChecked(bar->OptionsMenu(), FindBar::kSearchUp));
  EXPECT_TRUE(MenuItemChecked(bar->OptionsMenu(), FindBar::kMatchCase));
  EXPECT_FALSE(MenuItemChecked(bar->OptionsMenu(), FindBar::kMatchWholeWord));
  SendMessageW(m_frame->Window(), WM_COMMAND, FindBar::kSearchUp, 0);
  EXPECT_FALSE(bar->SearchUp());
  EXPECT_FALSE(MenuItemChecked(bar->OptionsMenu(), FindBar::kSearchUp));
  // The bar's own menu sends its commands to the bar.
  SendMessageW(bar->Window(), WM_COMMAND, FindBar::kMatchWholeWord, 0);
  EXPECT_TRUE(bar->MatchWholeWord());
  EXPECT_TRUE(MenuItemChecked(bar->OptionsMenu(), FindBar::kMatchWholeWord));
  // A new bar starts with every option off.
  SendMessageW(m_frame->Window(), WM_COMMAND, FindBar::kClose, 0);
  SendMessageW(m_frame->Window(), kMessageOpenFind, 0, 0);
  ASSERT_NE(m_frame->GetFindBar(), nullptr);
  EXPECT_FALSE(m_frame->GetFindBar()->MatchCase());
  EXPECT_FALSE(MenuItemChecked(m_frame->GetFindBar()->OptionsMenu(), FindBar::kMatchCase));
}

// What the frame keeps between runs: the typed addresses and the session's
// files in the data folder.
TEST_F(MainFrameTest, TypedAddressesAndHistoryOutliveTheFrame) {
  ASSERT_TRUE(Open("a.wml"));
  m_frame->Location().SetCurrentAddress(platform::ToWide(Url("b.wml")), true);
  m_frame.reset();
  EXPECT_FALSE(m_device.ReadHost("\\Documents and Settings\\default\\Veltrane\\cache\\History.lst").empty());

  m_frame = std::make_unique<MainFrame>(m_registry);
  ASSERT_NE(m_frame->Create(), nullptr);
  ASSERT_EQ(m_frame->Location().TypedAddresses().size(), 1u);
  EXPECT_EQ(Utf8(m_frame->Location().TypedAddresses()[0]), Url("b.wml"));
  EXPECT_TRUE(m_frame->Host().IsVisited(Url("a.wml").c_str()));
}

// The network settings saved for the destination reach the engine when the
// frame is made: pages come through the proxy, which demands its login
// (tinyproxy refuses requests without it).
TEST_F(MainFrameTest, ProxyFromTheSavedSettingsWithItsLogin) {
  LoginProxy proxy;
  ASSERT_TRUE(proxy.Start(m_device.Root(), "puser", "ppass")) << proxy.Error();

  m_frame.reset();
  SettingsStore& settings = SettingsStore::Instance();
  settings.SetInt(kSettingNetMode, 1);
  settings.SetString(kSettingProxyHost, "127.0.0.1");
  settings.SetInt(kSettingProxyPort, proxy.Port());
  settings.SetString(kSettingProxyUser, "puser");
  settings.SetString(kSettingProxyPassword, "ppass");
  SaveAllSettings(m_registry, "the settings");
  settings.LoadDefaults();
  m_frame = std::make_unique<MainFrame>(m_registry);
  ASSERT_NE(m_frame->Create(), nullptr);
  EXPECT_EQ(settings.GetInt(kSettingNetMode), 1);

  // Local addresses go around the proxy; "vm" is this machine by another name.
  m_frame->Host().OpenUrl(platform::ToWide("http://vm:" + std::to_string(SuitePeer().Port()) + "/a.wml"), false, 0);
  ASSERT_TRUE(WaitForPage());
  EXPECT_EQ(Caption(), "Deck A");
  EXPECT_NE(proxy.Log().find("/a.wml"), std::string::npos) << proxy.Log();
}

// WMLScript's dialogs from a script the page runs: the alert, the confirm
// and the prompt come up in turn on the screen, and their answers reach the
// script, which puts them into the card's title.
TEST_F(MainFrameTest, ScriptDialogsAnswerThePageScript) {
  struct Case {
    bool confirm;
    const char16_t* typed;
    const char* caption;
  };
  // The prompt's field starts with its default text chosen: typing replaces it.
  for (const Case& c : {Case{true, u"", "Answer true-nobody"}, Case{false, u"Ann", "Answer false-Ann"}}) {
    ASSERT_TRUE(Open("script.wml"));
    KeyScript alert(u"Alert");
    alert.Press(VK_RETURN);
    KeyScript confirm(u"Confirm");
    confirm.Press(c.confirm ? VK_RETURN : VK_ESCAPE);
    KeyScript prompt(u"Prompt");
    prompt.Type(c.typed).Press(VK_RETURN);
    SendMessageW(m_frame->Window(), WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(m_frame->Window(), WM_KEYDOWN, VK_RETURN, 0);
    PumpUntil([&] { return Caption() == c.caption; }, 10000);
    EXPECT_EQ(Caption(), c.caption);
    EXPECT_EQ(alert.Appearances(), 1);
    EXPECT_EQ(confirm.Appearances(), 1);
    EXPECT_EQ(prompt.Appearances(), 1);
  }
}

// The text of control `id` in the active window once it has this caption,
// read on a timer while a modal dialog runs.
class DialogTextReader {
 public:
  DialogTextReader(const char16_t* caption, int id) : m_caption(caption), m_id(id) {
    s_reader = this;
    m_timer = SetTimer(nullptr, 0, 20, Tick);
  }
  ~DialogTextReader() {
    KillTimer(nullptr, m_timer);
    s_reader = nullptr;
  }
  const std::string& Text() const { return m_text; }

 private:
  static void Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND active = GetActiveWindow();
    std::array<char16_t, 64> caption{};
    if (s_reader == nullptr || active == nullptr) return;
    GetWindowTextW(active, caption.data(), static_cast<int>(caption.size()));
    if (s_reader->m_caption != caption.data()) return;
    HWND control = GetDlgItem(active, s_reader->m_id);
    WideString text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    s_reader->m_text = Utf8(text);
  }

  static inline DialogTextReader* s_reader = nullptr;
  WideString m_caption;
  int m_id;
  UINT_PTR m_timer = 0;
  std::string m_text;
};

TEST_F(MainFrameTest, PageSourceShowsTheFetchedDeck) {
  ASSERT_TRUE(Open("a.wml"));
  const std::string deck = ReadFileText(std::string(MARLIX_SOURCE_DIR) + "/shell/frame/tests/fixtures/a.wml");
  EXPECT_EQ(Source(), deck);
  DialogTextReader reader(u"Page Source View", 13062);
  KeyScript keys(u"Page Source View");
  keys.Press(VK_TSOFT2);  // "Close"
  SendMessageW(m_frame->Window(), WM_COMMAND, kCommandPageSource, 0);
  EXPECT_EQ(keys.Appearances(), 1);
  // The field shows the text with its line ends as the edit control keeps them.
  std::string shown = reader.Text();
  std::string expected;
  for (char ch : deck) {
    if (ch == '\n') expected += '\r';
    expected += ch;
  }
  EXPECT_TRUE(shown == deck || shown == expected) << shown;
}

// ISO-8859-1 pages, their charset named in the XML declaration, only in
// the HTTP header, or in a meta element: the caption and the Page Source
// View read them in that charset, as the page itself is read.
TEST_F(MainFrameTest, Latin1PagesShowTheirCaptionAndSourceInTheirCharset) {
  for (const char* path : {"latin1.wml", "charset?name=ISO-8859-1&path=/latin1_bare.wml", "latin1_meta.xhtml"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(Caption(), "Caf\u00e9 cr\u00e8me");
    DialogTextReader reader(u"Page Source View", 13062);
    KeyScript keys(u"Page Source View");
    keys.Press(VK_TSOFT2);  // "Close"
    SendMessageW(m_frame->Window(), WM_COMMAND, kCommandPageSource, 0);
    EXPECT_EQ(keys.Appearances(), 1);
    EXPECT_NE(reader.Text().find("<p>Caf\u00e9 cr\u00e8me, na\u00efve.</p>"), std::string::npos) << reader.Text();
  }
}

TEST(CertificatePromptTest, NamesEachProblemOnce) {
  const std::string problem = "There is a problem with site's security certificate.";
  const std::string date = "The certificate has expired or is not yet valid.";
  const std::string issuer = "The certificate was issued by a company you have not chosen to trust.";
  const std::string name = "The name on the certificate is invalid or does not match the name of the site.";
  const std::string proceed = "Do you want to proceed?";
  const std::string gap = "\r\n\r\n";
  struct Case {
    std::int32_t error;
    bool name;
    bool date;
    std::string text;
  };
  const Case cases[] = {
      {10, false, true, problem + gap + date + gap + date + gap + proceed},
      {18, false, false, problem + gap + proceed},
      {20, false, false, problem + gap + issuer + gap + proceed},
      {21, true, false, problem + gap + issuer + gap + name + gap + proceed},
      {27, false, false, problem + gap + issuer + gap + proceed},
      {0, true, true, problem + gap + name + gap + date + gap + proceed},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(CertificatePromptText(c.error, c.name, c.date)), c.text) << c.error;
}

}  // namespace
