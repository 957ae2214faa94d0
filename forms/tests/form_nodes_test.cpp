// The form nodes: the attributes they read, the variables they bind and
// keep in step, the initial selection of lists and groups, and what stays
// the same when the document loads and refreshes its nodes again.
#include <gtest/gtest.h>

#include "forms/nodes/choice_group.h"
#include "forms/nodes/do_node.h"
#include "forms/nodes/form_node.h"
#include "forms/nodes/input_node.h"
#include "forms/nodes/select_node.h"
#include "forms/nodes/text_area_node.h"
#include "forms/tests/form_fixture.h"
#include "markup/dom/node_tree.h"

namespace {

using platform::ToUtf8;

struct InputCase {
  const char* name;
  const char* attributes;
  bool fileNode;
  InputTypeCode type;
  std::int32_t size;
  std::int32_t maximumLength;
  const char* resetValue;
  bool selected;
};

class InputLoadTest : public testing::TestWithParam<InputCase> {};

INSTANTIATE_TEST_SUITE_P(
    Inputs, InputLoadTest,
    testing::Values(InputCase{"defaults", "", false, kInputText, 10, -1, "", false},
                    InputCase{"file_in_capitals", "type=\"FILE\"", false, kInputFile, 10, -1, "", false},
                    InputCase{"file_ignores_value", "type=\"file\" value=\"/etc/passwd\"", true, kInputFile, 10, -1, "",
                              false},
                    InputCase{"unknown_type_is_text", "type=\"date\"", false, kInputText, 10, -1, "", false},
                    InputCase{"size_0", "size=\"0\"", false, kInputText, 10, -1, "", false},
                    InputCase{"size_99", "size=\"99\"", false, kInputText, 10, -1, "", false},
                    InputCase{"size_98", "size=\"98\" maxlength=\"998\"", false, kInputText, 98, 998, "", false},
                    InputCase{"maxlength_999", "maxlength=\"999\"", false, kInputText, 10, -1, "", false},
                    InputCase{"maxlength_0", "maxlength=\"0\"", false, kInputText, 10, -1, "", false},
                    InputCase{"maxlength_letters", "maxlength=\"12ab\"", false, kInputText, 10, -1, "", false},
                    InputCase{"checkbox_on", "type=\"checkbox\" checked=\"checked\"", false, kInputCheckbox, 10, -1,
                              "on", true},
                    InputCase{"checked_true_is_not", "type=\"checkbox\" checked=\"true\"", false, kInputCheckbox, 10,
                              -1, "on", false},
                    InputCase{"checked_empty_is_not", "type=\"radio\" checked=\"\"", false, kInputRadio, 10, -1, "",
                              false},
                    InputCase{"submit_label", "type=\"Submit\"", false, kInputSubmit, 10, -1, "submit", false},
                    InputCase{"hidden", "type=\"hidden\" value=\"v\"", false, kInputHidden, 10, -1, "v", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(InputLoadTest, ReadsItsAttributes) {
  FormPage page(XhtmlPage(std::string("<form action=\"/\"><p><input name=\"n\" id=\"i\" ") + GetParam().attributes +
                          "/></p></form>"));
  auto* input = page.Find<InputNode>("i");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(dynamic_cast<FileInputNode*>(input) != nullptr, GetParam().fileNode);
  EXPECT_EQ(input->GetTypeCode(), GetParam().type);
  EXPECT_EQ(input->GetSize(), GetParam().size);
  EXPECT_EQ(input->GetMaximumLength(), GetParam().maximumLength);
  EXPECT_EQ(ToUtf8(input->GetResetValue()), GetParam().resetValue);
  EXPECT_EQ(input->GetItem().IsSelected(), GetParam().selected);
}

TEST(FormControlTest, BindsToTheFormsVariableOrTheDocuments) {
  FormPage page(XhtmlPage(
      "<form action=\"/\"><p><input name=\"q\" id=\"q\" value=\"1\"/>"
      "<input name=\"q2\" wml:name=\"v\" id=\"v\" value=\"2\" xmlns:wml=\"http://www.wapforum.org/2001/wml\"/>"
      "<input type=\"hidden\" name=\"h\" id=\"h\"/></p></form>"));
  auto* q = page.Find<InputNode>("q");
  auto* v = page.Find<InputNode>("v");
  ASSERT_TRUE(q && v);
  page.ResetControls();
  EXPECT_EQ(q->GetFieldName(), u"q");
  EXPECT_EQ(q->GetForm()->GetVariables().Find(u"q")->Value(), u"1");
  EXPECT_EQ(page.Variable("q"), "");
  EXPECT_EQ(v->GetVariableName(), u"v");
  EXPECT_EQ(v->GetFieldName(), u"");
  EXPECT_EQ(page.Variable("v"), "2");
  // A hidden input stays out of the focus order.
  EXPECT_EQ(page.GetDocument().GetFocusManager()->Size(), 2u);
}

TEST(FormControlTest, AHiddenInputTakesItsVariable) {
  FormPage page(WmlDeck("<p><input type=\"hidden\" name=\"h\" id=\"h\" value=\"page\"/></p>"));
  auto* hidden = page.Find<InputNode>("h");
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->GetResetValue(), u"page");
  page.SetVariable("h", "kept");
  page.GetDocument().GetNodeTree()->Refresh();
  EXPECT_EQ(hidden->GetResetValue(), u"kept");
}

TEST(FormControlTest, AVariableThatFailsTheMaskIsNotTaken) {
  FormPage page(WmlDeck("<p><input name=\"a\" format=\"NNN\" id=\"a\" value=\"12\"/>"
                        "<input name=\"b\" format=\"NNN\" id=\"b\" value=\"1x\"/></p>"));
  page.SetVariable("a", "abc");
  page.GetDocument().GetNodeTree()->Refresh();
  EXPECT_EQ(page.Find<InputNode>("a")->GetResetValue(), u"12");
  EXPECT_EQ(page.Find<InputNode>("b")->GetResetValue(), u"");
  page.SetVariable("a", "345");
  page.GetDocument().GetNodeTree()->Refresh();
  EXPECT_EQ(page.Find<InputNode>("a")->GetResetValue(), u"345");
}

TEST(FormControlTest, TheLoadedTextIsTheFirstAcceptedText) {
  FormPage page(WmlDeck("<p><input name=\"a\" format=\"NNN\" id=\"a\" value=\"12\"/></p>"));
  auto* input = page.Find<InputNode>("a");
  input->Reset();
  WideString typed = u"12x";
  std::size_t caret = 3;
  input->OnEditChange(typed, caret, caret);
  EXPECT_EQ(typed, u"12");
  EXPECT_EQ(page.Variable("a"), "12");
}

TEST(TextAreaTest, TakesItsTextChildOutOfTheTreeEvenWhenRefreshedAgain) {
  FormPage page(XhtmlPage("<form action=\"/\"><p><textarea name=\"t\" id=\"t\">one\r\ntwo\nthree</textarea>"
                          "<span id=\"after\">x</span></p></form>"));
  auto* area = page.Find<TextAreaNode>("t");
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->Children().empty());
  EXPECT_EQ(area->GetText(), u"one\r\ntwo\r\nthree");
  // The walk went on to the nodes after the textarea.
  EXPECT_NE(page.FindNode("after"), nullptr);
  page.GetDocument().SetEncoding(4);  // ISO-8859-1: every node loads and refreshes again
  EXPECT_TRUE(area->Children().empty());
  EXPECT_EQ(area->GetText(), u"one\r\ntwo\r\nthree");
  area->Reset();
  EXPECT_EQ(area->GetCurrentValue(), u"one\r\ntwo\r\nthree");
}

TEST(TextAreaTest, AForcedCharsetReadsTheTextAgain) {
  FormPage page(XhtmlPage("<form action=\"/\"><p><textarea name=\"t\" id=\"t\">caf\xC3\xA9</textarea></p></form>"));
  auto* area = page.Find<TextAreaNode>("t");
  EXPECT_EQ(area->GetText(), u"caf\u00e9");
  page.GetDocument().SetEncoding(4);
  EXPECT_EQ(area->GetText(), u"caf\u00c3\u00a9");
}

struct DoCase {
  const char* attributes;
  const char* label;
  bool focusable;
};

class DoLoadTest : public testing::TestWithParam<DoCase> {};

INSTANTIATE_TEST_SUITE_P(Dos, DoLoadTest,
                         testing::Values(DoCase{"type=\"prev\"", "Back", true},
                                         DoCase{"type=\"options\"", "options", true},
                                         DoCase{"", "unknown", true},
                                         DoCase{"type=\"accept\" label=\"Go $(x)\"", "Go 7", true}),
                         [](const auto& info) { return std::string("case") + std::to_string(info.index); });

TEST_P(DoLoadTest, LabelsItselfFromItsType) {
  FormPage page(WmlDeck(std::string("<onevent type=\"onenterforward\"><refresh/></onevent><do id=\"d\" ") +
                        GetParam().attributes + "><prev/></do><p>x</p>"));
  page.SetVariable("x", "7");
  page.GetDocument().GetNodeTree()->Refresh();
  auto dos = page.All<DoNode>();
  ASSERT_EQ(dos.size(), 1u);
  EXPECT_EQ(ToUtf8(dos[0]->GetLabel()), GetParam().label);
}

TEST(DoTest, WithoutATaskItStaysOutOfTheFocusOrder) {
  FormPage page(WmlDeck("<do type=\"accept\"><noop/></do><do type=\"prev\"><prev/></do><p>x</p>"));
  EXPECT_EQ(page.All<DoNode>().size(), 2u);
  EXPECT_EQ(page.GetDocument().GetFocusManager()->Size(), 1u);
}

struct SelectCase {
  const char* name;
  const char* select;    // the card's content
  const char* given;     // variables set before the refresh: "name=value" or ""
  const char* selected;  // 1-based entry positions that end up selected, ";"-joined
  const char* index;     // the variable I afterwards ("" when not named)
  const char* value;     // the variable V afterwards
};

class SelectInitialTest : public testing::TestWithParam<SelectCase> {};

INSTANTIATE_TEST_SUITE_P(
    Selects, SelectInitialTest,
    testing::Values(
        SelectCase{"multiple_ivalue",
                   "<select iname=\"I\" ivalue=\"2;3\" multiple=\"true\"><option value=\"a\">A</option>"
                   "<option value=\"b\">B</option><option value=\"c\">C</option></select>",
                   "", "2;3", "2;3", ""},
        SelectCase{"single_ivalue",
                   "<select iname=\"I\" ivalue=\"2;3\"><option value=\"a\">A</option>"
                   "<option value=\"b\">B</option><option value=\"c\">C</option></select>",
                   "", "2", "2", ""},
        SelectCase{"index_variable_wins",
                   "<select iname=\"I\" ivalue=\"1\" name=\"V\"><option value=\"a\">A</option>"
                   "<option value=\"b\">B</option></select>",
                   "I=2", "2", "2", "b"},
        SelectCase{"bad_indexes_fall_back_to_value",
                   "<select iname=\"I\" ivalue=\"0;-1;x;99\" name=\"V\" value=\"b\"><option value=\"a\">A</option>"
                   "<option value=\"b\">B</option></select>",
                   "", "2", "2", "b"},
        SelectCase{"huge_index_saturates",
                   "<select iname=\"I\" ivalue=\"99999999999999999999\" name=\"V\"><option value=\"a\">A</option>"
                   "</select>",
                   "", "", "0", ""},
        SelectCase{"value_variable",
                   "<select name=\"V\"><option value=\"a\">A</option><option value=\"b\">B</option></select>", "V=b",
                   "2", "", "b"},
        SelectCase{"multiple_value_list_with_duplicates",
                   "<select name=\"V\" multiple=\"true\"><option value=\"a\">A</option><option value=\"b\">B</option>"
                   "<option value=\"a\">A2</option><option value=\"c\">C</option></select>",
                   "V=a;c", "1;3;4", "", "a;a;c"},
        SelectCase{"optgroup_shifts_indexes",
                   "<select iname=\"I\" ivalue=\"2\"><optgroup title=\"g\"><option value=\"a\">A</option>"
                   "<option value=\"b\">B</option></optgroup></select>",
                   "", "2", "2", ""},
        SelectCase{"optgroup_row_selects_nothing",
                   "<select iname=\"I\" ivalue=\"1\" name=\"V\"><optgroup title=\"g\"><option value=\"a\">A</option>"
                   "</optgroup></select>",
                   "", "", "0", ""},
        SelectCase{"no_match_leaves_all_off",
                   "<select name=\"V\" value=\"zz\"><option value=\"a\">A</option></select>", "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(SelectInitialTest, ChoosesFromTheVariablesAndDefaults) {
  FormPage page(WmlDeck(std::string("<p>") + GetParam().select + "</p>"));
  const std::string given = GetParam().given;
  if (!given.empty()) {
    page.SetVariable(given.substr(0, given.find('=')).c_str(), given.substr(given.find('=') + 1).c_str());
    page.GetDocument().GetNodeTree()->Refresh();
  }
  auto selects = page.All<SelectNode>();
  ASSERT_EQ(selects.size(), 1u);
  std::string selected;
  const auto& entries = selects[0]->GetEntries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].item || !entries[i].item->IsSelected()) continue;
    if (!selected.empty()) selected += ";";
    selected += std::to_string(i + 1);
  }
  EXPECT_EQ(selected, GetParam().selected);
  EXPECT_EQ(page.Variable("I"), GetParam().index);
  EXPECT_EQ(page.Variable("V"), GetParam().value);
}

TEST(SelectTest, LongValueListsAgainstManyOptionsTakeOnePass) {
  std::string options;
  for (int i = 0; i < 5000; ++i) options += "<option value=\"o" + std::to_string(i) + "\">x</option>";
  FormPage page(WmlDeck("<p><select name=\"V\" multiple=\"true\">" + options + "</select></p>"));
  std::string list;
  for (int i = 0; i < 200000; ++i) list += "n;";
  list += "o4999";
  page.SetVariable("V", list.c_str());
  page.GetDocument().GetNodeTree()->Refresh();
  auto selects = page.All<SelectNode>();
  ASSERT_EQ(selects.size(), 1u);
  const auto& entries = selects[0]->GetEntries();
  std::size_t selected = 0;
  for (const auto& entry : entries) selected += entry.item && entry.item->IsSelected() ? 1 : 0;
  EXPECT_EQ(selected, 1u);
  EXPECT_TRUE(entries.back().item->IsSelected());
}

TEST(SelectTest, XhtmlSingleSelectKeepsTheFirstSelectedAndCommitsIt) {
  FormPage page(XhtmlPage("<form action=\"/\"><p><select name=\"s\" id=\"s\"><option>a</option>"
                          "<option selected=\"selected\">b</option><option selected=\"selected\">c</option>"
                          "</select></p></form>"));
  auto* select = page.Find<SelectNode>("s");
  ASSERT_NE(select, nullptr);
  EXPECT_FALSE(select->GetEntries()[0].item->IsSelected());
  EXPECT_TRUE(select->GetEntries()[1].item->IsSelected());
  EXPECT_FALSE(select->GetEntries()[2].item->IsSelected());
  // The form's variable names the option the list shows, before any change.
  EXPECT_EQ(select->GetForm()->GetVariables().Find(u"s")->Value(), u"b");
}

TEST(SelectTest, SizeAndMultiple) {
  FormPage page(XhtmlPage("<form action=\"/\"><p><select id=\"a\" multiple=\"TRUE\"><option>x</option></select>"
                          "<select id=\"b\" multiple=\"yes\"><option>x</option></select>"
                          "<select id=\"c\" multiple=\"multiple\" size=\"2\"><option>x</option></select></p></form>"));
  EXPECT_TRUE(page.Find<SelectNode>("a")->IsMultiple());
  EXPECT_EQ(page.Find<SelectNode>("a")->GetSize(), 4);
  EXPECT_FALSE(page.Find<SelectNode>("b")->IsMultiple());
  EXPECT_EQ(page.Find<SelectNode>("b")->GetSize(), 0);
  EXPECT_EQ(page.Find<SelectNode>("c")->GetSize(), 2);
}

TEST(SelectTest, PicksRunOnpickBeforeTheVariablesChange) {
  FormPage page(WmlDeck("<p><select name=\"V\" multiple=\"true\"><option value=\"a\">A</option>"
                        "<option value=\"b\" onpick=\"#x\">B</option><option value=\"c\" onpick=\"#y\">C</option>"
                        "</select></p>"));
  auto* select = page.All<SelectNode>()[0];
  select->SetSelection({1, 2});
  ASSERT_EQ(page.GetOwner().activated.size(), 1u);
  EXPECT_EQ(page.GetOwner().activated[0], select->GetEntries()[1].node);
  EXPECT_EQ(page.Variable("V"), "b;c");
}

TEST(ChoiceGroupTest, RefreshingTheFormAgainKeepsEachInputOnce) {
  FormPage page(XhtmlPage("<form action=\"/\" id=\"f\"><p><input type=\"radio\" name=\"r\" value=\"1\" id=\"r1\"/>"
                          "<input type=\"radio\" name=\"r\" value=\"2\" id=\"r2\" checked=\"checked\"/>"
                          "<input type=\"checkbox\" name=\"c\" id=\"c1\"/></p></form>"));
  auto* form = page.Find<FormNode>("f");
  ASSERT_NE(form, nullptr);
  for (int round = 0; round < 3; ++round) {
    page.GetDocument().SetEncoding(round == 1 ? 4 : 106);
    ASSERT_NE(form->FindGroup(u"r", false), nullptr);
    EXPECT_EQ(form->FindGroup(u"r", false)->GetEntries().size(), 2u);
    EXPECT_EQ(form->FindGroup(u"c", true)->GetEntries().size(), 1u);
    EXPECT_EQ(form->GetVariables().Find(u"r")->Value(), u"2");
  }
}

TEST(ChoiceGroupTest, ClickingTogglesAndRadiosExcludeEachOther) {
  FormPage page(XhtmlPage("<form action=\"/\" id=\"f\"><p><input type=\"radio\" name=\"r\" value=\"1\" id=\"r1\"/>"
                          "<input type=\"radio\" name=\"r\" value=\"2\" id=\"r2\" checked=\"checked\"/></p></form>"));
  auto* form = page.Find<FormNode>("f");
  ChoiceGroup* group = form->FindGroup(u"r", false);
  auto* r1 = page.Find<InputNode>("r1");
  auto* r2 = page.Find<InputNode>("r2");
  group->OnItemClicked(&r1->GetItem());
  EXPECT_TRUE(r1->GetItem().IsSelected());
  EXPECT_FALSE(r2->GetItem().IsSelected());
  EXPECT_EQ(form->GetVariables().Find(u"r")->Value(), u"1");
  group->OnItemClicked(&r1->GetItem());
  EXPECT_FALSE(r1->GetItem().IsSelected());
  EXPECT_EQ(form->GetVariables().Find(u"r")->Value(), u"");
  // A reset brings back the selection the page loaded with.
  form->ResetControls();
  EXPECT_TRUE(r2->GetItem().IsSelected());
  EXPECT_EQ(form->GetVariables().Find(u"r")->Value(), u"2");
}

}  // namespace
