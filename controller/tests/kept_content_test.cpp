// Decks whose content once vanished, shown in the real window view: task
// elements where the DTD has no place for them (common in the wild), and
// CDATA sections that xml2wbxml compiles to opaque data.
#include <gtest/gtest.h>

#include "controller/tests/hosted_view_test.h"
#include "controller/tests/test_host.h"
#include "markup/document/document.h"

namespace {

class KeptContentTest : public HostedViewTest {
 protected:
  // Opens the device file and waits until the page is shown.
  bool Show(const std::string& name) {
    const int ended = host_->Count("LoadEnded");
    host_->OpenUrl(Wide("file:///" + name), false, 0);
    return WaitForLoadEnded(ended);
  }
  // Whether find in page finds the text on the page shown.
  bool Finds(const char16_t* text) { return host_->GetView()->FindText(text, true, false, false) != 0; }
};

TEST_F(KeptContentTest, TaskElementsOutOfPlaceLoseNothingAfterThem) {
  device_.WriteHost("\\stray.wml",
                    "<?xml version=\"1.0\"?><wml><card id=\"one\" title=\"Stray\"><setvar name=\"x\" value=\"1\"/>"
                    "<p>Before <setvar name=\"y\" value=\"2\"/>after the setvar, "
                    "<anchor>go<noop/> on<go href=\"#two\"/></anchor> and the end.</p></card>"
                    "<card id=\"two\"><p>Second</p></card></wml>");
  ASSERT_TRUE(Show("stray.wml"));
  for (const char16_t* text : {u"Before after the setvar,", u"go on", u"and the end."}) {
    EXPECT_TRUE(Finds(text)) << platform::ToUtf8(text);
  }
  EXPECT_EQ(host_->GetDocument()->CountCards(), 2) << "a body card came with the stray elements";
}

TEST_F(KeptContentTest, CdataCompiledByXml2wbxmlShowsItsText) {
  device_.WriteHost("\\cdata.wml",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
                    "\"http://www.wapforum.org/DTD/wml13.dtd\">\n"
                    "<wml><card id=\"c\"><p>Price <![CDATA[x < y & \"z\" $$5]]> today</p></card></wml>\n");
  ASSERT_EQ(RunCommand({"xml2wbxml", "-v", "1.3", "-o", device_.Host("\\cdata.wmlc").string(),
                        device_.Host("\\cdata.wml").string()}),
            0)
      << "xml2wbxml (libwbxml2-utils) is missing";
  ASSERT_TRUE(Show("cdata.wmlc"));
  // (xml2wbxml trims the blanks around the section from the texts beside it.)
  EXPECT_TRUE(Finds(u"x < y & \"z\" $5"));
}

}  // namespace
