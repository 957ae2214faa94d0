// Favourites: the stored value form, loading (values that do not read are
// left out and the rest still come), and the dialogs driven by the handset
// keys on the headless screen: adding, the replace question (letter case
// aside), renaming onto another favourite, deleting the last one, sorting
// by each column, the rate spinner and the fields' bounds, with the
// registry read back after each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/sys/wide_string.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/favourites/favorite_edit_dialog.h"
#include "shell/favourites/favorite_list.h"
#include "shell/favourites/favorites_dialog.h"
#include "shell/settings/registry_store.h"
#include "testing/scripted_screen.h"
#include "testing/snapshot_pixels.h"
#include "testing/temp_device.h"

namespace {

std::string Utf8(WideStringView text) { return platform::ToUtf8(text); }
WideString Wide(const std::string& text) { return platform::ToWide(text); }

// A favourite as "name|address|rate".
std::string Describe(const Favorite& favorite) {
  return Utf8(favorite.name) + "|" + Utf8(favorite.address) + "|" + std::to_string(favorite.rate);
}

// The menu of the list's right soft key: the item's place from the top.
enum MenuItem { kNew = 0, kModify = 1, kDelete = 2, kClose = 3 };
std::vector<std::string> Menu(MenuItem item) {
  std::vector<std::string> lines{"key SOFT2"};
  for (int i = 0; i < item; ++i) lines.push_back("key DOWN");
  lines.push_back("key ACTION");
  return lines;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

TEST(FavoriteValueTest, ParsedAsNameAddressAndRate) {
  struct Case {
    std::u16string text;
    const char* expected;
  };
  const Case cases[] = {
      {u"News\nhttp://news/\n7", "News|http://news/|7"},
      {u"News\nhttp://news/\n10 stars", "News|http://news/|10"},
      {u"News\nhttp://news/\nseven", "News|http://news/|0"},
      {u"News\nhttp://news/\n99999999999999999999", "News|http://news/|10"},  // kept within the range
      {u"News\nhttp://news/", "News|http://news/|0"},                         // no second line feed
      {u"no line feed at all", "||0"},
      {u"", "||0"},
  };
  for (const Case& c : cases) {
    Favorite favorite;
    favorite.rate = 5;
    favorite.Parse(c.text);
    EXPECT_EQ(Describe(favorite), c.expected) << Utf8(c.text);
  }
  Favorite favorite{u"News", u"http://news/", 7};
  EXPECT_EQ(favorite.Format(), u"News\nhttp://news/\n7");
}

TEST(FavoriteValueTest, StorableOnlyWhenItReadsBackAsItIs) {
  const WideString longest(FavoriteList::kMaxNameLength, u'n');
  struct Case {
    Favorite favorite;
    bool storable;
  };
  const Case cases[] = {
      {{u"a", u"http://a/", 10}, true},
      {{longest, u"x", 0}, true},
      {{longest + u"n", u"x", 0}, false},
      // name, two line feeds and the rate: exactly the longest value, then one more.
      {{u"a", WideString(FavoriteList::kMaxValueLength - 4, u'x'), 0}, true},
      {{u"a", WideString(FavoriteList::kMaxValueLength - 3, u'x'), 0}, false},
      {{u"a\nb", u"http://a/", 0}, false},
      {{u"a", u"http://a/\r", 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.favorite.Storable(), c.storable) << Describe(c.favorite).substr(0, 40);
}

class FavoritesTest : public ::testing::Test {
 protected:
  // The values of "Favorites" by name.
  std::map<std::string, std::string> Values() {
    std::map<std::string, std::string> values;
    m_registry.EnumStringValues(FavoriteList::kSubkey, 1024, 8192, [&](WideStringView name, WideStringView text) {
      values[Utf8(name)] = Utf8(text);
    });
    return values;
  }
  void Add(const std::string& name, const std::string& address, unsigned rate) {
    m_list.Store(Favorite{Wide(name), Wide(address), rate});
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < m_list.Size(); ++i) rows.push_back(Describe(m_list.At(i)));
    return rows;
  }
  // The rows a fresh start would show.
  std::vector<std::string> Reloaded() {
    FavoriteList again(m_registry);
    again.Load();
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < again.Size(); ++i) rows.push_back(Describe(again.At(i)));
    return rows;
  }
  DWORD StoredMode() {
    DWORD mode = 99;
    EXPECT_EQ(m_registry.ReadValue(FavoritesDialog::kSortSubkey, FavoritesDialog::kSortValue, mode), 0);
    return mode;
  }
  // Runs the list with the keys; answers what it ended with.
  INT_PTR RunList(const std::vector<std::string>& lines, const std::string& currentUrl = "http://current/") {
    ScriptedScreen screen(lines);
    FavoritesDialog dialog(m_list, m_registry);
    const INT_PTR result = dialog.Run(nullptr, Wide(currentUrl));
    m_result = Utf8(dialog.Result());
    return result;
  }
  INT_PTR RunEdit(FavoriteEditDialog::Mode mode, Favorite& favorite, const std::vector<std::string>& lines) {
    ScriptedScreen screen(lines);
    FavoriteEditDialog dialog(mode, favorite, m_list);
    return dialog.Run(nullptr);
  }

  TempDevice m_device;
  RegistryStore m_registry;
  FavoriteList m_list{m_registry};
  std::string m_result;
};

// Loading: a value without line feeds is an empty row; values that do not
// fit what loading reads (a name past 255 characters, a value past 1285)
// and values of other types are left out, and the ones after them load.
TEST_F(FavoritesTest, LoadsEveryValueThatReads) {
  const WideString subkey = FavoriteList::kSubkey;
  m_registry.WriteString(subkey, u"First", u"First\nhttp://first/\n3", true);
  m_registry.WriteString(subkey, WideString(300, u'n'), u"n\nhttp://long-name/\n1", true);
  m_registry.WriteString(subkey, u"Plain", u"no line feeds", true);
  m_registry.WriteDword(subkey, u"Number", 7, true);
  m_registry.WriteString(subkey, u"Huge", u"Huge\nhttp://" + WideString(1300, u'x') + u"\n2", true);
  m_registry.WriteString(subkey, u"Last", u"Last\nhttp://last/\n10", true);
  m_list.Load();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"First|http://first/|3", "||0", "Last|http://last/|10"}));
}

// Names are one favourite whatever their letter case, as the registry keeps them.
TEST_F(FavoritesTest, StoreReplacesTheFavouriteOfTheSameNameInAnyCase) {
  Add("News", "http://a/", 1);
  Add("Other", "http://o/", 2);
  Add("news", "http://b/", 3);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"news|http://b/|3", "Other|http://o/|2"}));
  EXPECT_EQ(Reloaded(), Rows());
}

TEST_F(FavoritesTest, AddedWithTheCurrentAddressAndOpened) {
  EXPECT_EQ(RunList(Join({Menu(kNew), {"text  Portal ", "key SOFT1", "key SOFT1"}})), FavoritesDialog::kCommandGo);
  EXPECT_EQ(m_result, "http://current/");
  EXPECT_EQ(Values(), (std::map<std::string, std::string>{{"Portal", "Portal\nhttp://current/\n0"}}));
  EXPECT_EQ(StoredMode(), kSortStored);
}

// An empty name keeps the dialog open; Cancel stores nothing.
TEST_F(FavoritesTest, CancelledOrEmptyAddsNothing) {
  EXPECT_EQ(RunList(Join({Menu(kNew), {"text   ", "key SOFT1", "key SOFT2", "key SOFT1"}})),
            FavoritesDialog::kCommandClose);
  EXPECT_TRUE(Values().empty());
  EXPECT_TRUE(m_list.Empty());
}

// The replace question comes for a name that is there, as written or in
// another letter case: No keeps the editor open (then cancelled), Yes
// replaces the favourite in its place.
struct ReplaceCase {
  const char* name;
  const char* typed;
  bool yes;
  std::vector<std::string> rows;
  std::map<std::string, std::string> values;
};

class ReplaceQuestionTest : public FavoritesTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceQuestionTest, AskedForANameThatIsTaken) {
  const ReplaceCase& c = GetParam();
  Add("News", "http://a/", 4);
  Add("Mail", "http://m/", 2);
  const std::vector<std::string> answer =
      c.yes ? std::vector<std::string>{"key ACTION"} : std::vector<std::string>{"key RIGHT", "key ACTION", "key SOFT2"};
  EXPECT_EQ(RunList(Join({Menu(kNew), {std::string("text ") + c.typed, "key SOFT1"}, answer, Menu(kClose)}),
                    "http://b/"),
            FavoritesDialog::kCommandClose);
  EXPECT_EQ(Rows(), c.rows);
  EXPECT_EQ(Values(), c.values);
  EXPECT_EQ(Reloaded(), Rows());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceQuestionTest,
    ::testing::Values(ReplaceCase{"same_name_no", "News", false,
                                  {"News|http://a/|4", "Mail|http://m/|2"},
                                  {{"News", "News\nhttp://a/\n4"}, {"Mail", "Mail\nhttp://m/\n2"}}},
                      ReplaceCase{"same_name_yes", "News", true,
                                  {"News|http://b/|0", "Mail|http://m/|2"},
                                  {{"News", "News\nhttp://b/\n0"}, {"Mail", "Mail\nhttp://m/\n2"}}},
                      ReplaceCase{"other_case_no", "NEWS", false,
                                  {"News|http://a/|4", "Mail|http://m/|2"},
                                  {{"News", "News\nhttp://a/\n4"}, {"Mail", "Mail\nhttp://m/\n2"}}},
                      ReplaceCase{"other_case_yes", "NEWS", true,
                                  {"NEWS|http://b/|0", "Mail|http://m/|2"},
                                  {{"News", "NEWS\nhttp://b/\n0"}, {"Mail", "Mail\nhttp://m/\n2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Renamed onto another favourite and confirmed: one row with the new name,
// the old name's value gone. Renamed in letter case only: no question.
TEST_F(FavoritesTest, ModifyRenamesOntoAnotherFavourite) {
  Add("Alpha", "http://alpha/", 3);
  Add("Beta", "http://beta/", 5);
  // The first row is selected; the name field comes with its text selected.
  EXPECT_EQ(RunList(Join({Menu(kModify), {"text Beta", "key SOFT1", "key ACTION"}, Menu(kClose)})),
            FavoritesDialog::kCommandClose);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Beta|http://alpha/|3"}));
  EXPECT_EQ(Values(), (std::map<std::string, std::string>{{"Beta", "Beta\nhttp://alpha/\n3"}}));

  EXPECT_EQ(RunList(Join({Menu(kModify), {"text BETA", "key SOFT1"}, Menu(kClose)})), FavoritesDialog::kCommandClose);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"BETA|http://alpha/|3"}));
  EXPECT_EQ(Reloaded(), Rows());
}

TEST_F(FavoritesTest, DeletingTheOnlyOneTurnsTheLeftKeyIntoClose) {
  Add("Only", "http://only/", 1);
  const auto folder = std::filesystem::path(m_device.Root());
  const std::string before = (folder / "before.png").string();
  const std::string after = (folder / "after.png").string();
  // The left key then closes: the dialog ends with 2 and no address.
  EXPECT_EQ(RunList(Join({{"snapshot " + before}, Menu(kDelete), {"snapshot " + after, "key SOFT1"}})),
            FavoritesDialog::kCommandClose);
  EXPECT_TRUE(m_result.empty());
  EXPECT_TRUE(m_list.Empty());
  EXPECT_TRUE(Values().empty());
  // The selected row (a full row in the highlight colour, as is the
  // caption) was drawn before and is gone after.
  const auto highlight = static_cast<std::uint32_t>(GetSysColor(COLOR_HIGHLIGHT));
  const std::size_t row = CountSnapshotPixels(before, highlight) - CountSnapshotPixels(after, highlight);
  EXPECT_GT(row, 2000u);
  EXPECT_LT(row, 240u * 30);
}

// Delete selects the row before the deleted one; Go opens it.
TEST_F(FavoritesTest, DeleteSelectsThePreviousRow) {
  Add("A", "http://a/", 0);
  Add("B", "http://b/", 0);
  Add("C", "http://c/", 0);
  EXPECT_EQ(RunList(Join({{"key DOWN", "key DOWN"}, Menu(kDelete), {"key SOFT1"}})), FavoritesDialog::kCommandGo);
  EXPECT_EQ(m_result, "http://b/");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A|http://a/|0", "B|http://b/|0"}));
  EXPECT_EQ(Values().count("C"), 0u);
}

// A tap on a header sorts by it, a second tap the other way round; the
// order is stored when the dialog ends and comes back with the next one.
struct SortStep {
  int column;  // 0 name, 1 address, 2 rate
  DWORD mode;
  const char* order;  // names, first to last
};

TEST_F(FavoritesTest, SortsByEachColumnBothWays) {
  Add("b", "http://3/", 1);
  Add("c", "http://1/", 7);
  Add("a", "http://2/", 4);
  const RECT area = GetWorkArea();
  const int columnX[] = {20, 150, 220};  // inside the 45 %, 35 % and 20 % columns
  const SortStep steps[] = {
      {0, kSortNameAscending, "abc"},    {0, kSortNameDescending, "cba"}, {1, kSortAddressAscending, "cab"},
      {1, kSortAddressDescending, "bac"}, {2, kSortRateAscending, "bac"},  {2, kSortRateDescending, "cab"},
      {0, kSortNameAscending, "abc"},
  };
  for (const SortStep& step : steps) {
    const std::string tap = "tap " + std::to_string(columnX[step.column]) + " " + std::to_string(area.top + 4);
    EXPECT_EQ(RunList({tap, "key SOFT1"}), FavoritesDialog::kCommandGo);
    std::string order;
    for (std::size_t i = 0; i < m_list.Size(); ++i) order += Utf8(m_list.At(i).name);
    EXPECT_EQ(order, step.order) << "column " << step.column;
    EXPECT_EQ(StoredMode(), step.mode);
    // Go opens the favourite that was selected before the sort (the first row's at the start).
    EXPECT_EQ(m_result.empty(), false);
  }
}

// The spinner: Right raises the rate and Left lowers it, within 0 to 10; a
// rate field that holds no number refuses OK with a beep.
struct SpinCase {
  const char* name;
  std::vector<std::string> keys;  // in the rate field
  int rate;                        // -1: OK refused
};

class RateSpinnerTest : public FavoritesTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(RateSpinnerTest, KeepsTheRateWithinRange) {
  const SpinCase& c = GetParam();
  Favorite favorite{u"Rated", u"http://rated/", 5};
  std::vector<std::string> lines{"key DOWN", "key DOWN"};  // name, address, rate
  lines.insert(lines.end(), c.keys.begin(), c.keys.end());
  lines.push_back("key SOFT1");
  if (c.rate < 0) lines.push_back("key SOFT2");
  const unsigned beeps = platform::MessageBeepCount();
  const INT_PTR result = RunEdit(FavoriteEditDialog::Mode::Modify, favorite, lines);
  if (c.rate < 0) {
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_GT(platform::MessageBeepCount(), beeps);
  } else {
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(favorite.rate, static_cast<unsigned>(c.rate));
  }
}

std::vector<std::string> Repeat(const std::string& line, int times) { return std::vector<std::string>(times, line); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RateSpinnerTest,
    ::testing::Values(SpinCase{"up_once", {"key RIGHT"}, 6}, SpinCase{"down_once", {"key LEFT"}, 4},
                      SpinCase{"up_past_ten", Repeat("key RIGHT", 8), 10},
                      SpinCase{"down_past_zero", Repeat("key LEFT", 8), 0},
                      // "15" is past the range: the spinner brings it back and steps from there.
                      SpinCase{"typed_past_range", {"key BACK", "text 15", "key LEFT"}, 9},
                      SpinCase{"typed_past_range_ok", {"key BACK", "text 15"}, -1},
                      SpinCase{"no_number", {"key BACK", "text x"}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// What would not read back is refused at OK with a beep, the focus on the
// field to mend: a line break in a field, or a value past its bound. The
// name field takes no more than a name may hold.
TEST_F(FavoritesTest, EditorRefusesWhatWouldNotReadBack) {
  const Favorite refused[] = {
      {u"two\nlines", u"http://a/", 0},
      {u"name", u"http://a/\r\nb", 0},
      {WideString(200, u'n'), u"http://" + WideString(1200, u'x'), 0},
  };
  for (const Favorite& original : refused) {
    Favorite favorite = original;
    const unsigned beeps = platform::MessageBeepCount();
    EXPECT_EQ(RunEdit(FavoriteEditDialog::Mode::Modify, favorite, {"key SOFT1", "key SOFT2"}), IDCANCEL);
    EXPECT_GT(platform::MessageBeepCount(), beeps);
    EXPECT_EQ(favorite.name, original.name);
  }

  Favorite favorite{u"", u"http://a/", 0};
  EXPECT_EQ(RunEdit(FavoriteEditDialog::Mode::Add, favorite, {"text " + std::string(300, 'n'), "key SOFT1"}), IDOK);
  EXPECT_EQ(favorite.name.size(), FavoriteList::kMaxNameLength);
  m_list.Store(favorite);
  EXPECT_EQ(Reloaded(), Rows());
}

}  // namespace
