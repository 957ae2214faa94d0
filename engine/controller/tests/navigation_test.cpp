// Navigation through the engine interface against real pages: open, back,
// forward, reload, stop, the current URL and the history entry state.
#include "engine/controller/tests/test_host.h"

namespace {

using NavigationTest = ControllerTest;

TEST_F(NavigationTest, OpensADeckAndShowsItsFirstCard) {
  ASSERT_TRUE(Load("/one.wml"));
  EXPECT_EQ(CurrentUrl(), UrlOf("/one.wml"));
  EXPECT_EQ(host_->CountCards(), 1);
  EXPECT_EQ(host_->Count("DocumentReady"), 1);
  EXPECT_NE(host_->GetPageSource().find("<card id=\"one\">"), std::string::npos);
  for (const UiCall& call : host_->m_calls) EXPECT_TRUE(call.onUiThread) << call.name;
}

}  // namespace
