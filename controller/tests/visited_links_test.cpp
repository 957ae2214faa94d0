// Links to addresses the visited store holds are shown visited, whatever
// form the page writes them in, and no other link is.
#include <gtest/gtest.h>

#include "controller/tests/test_host.h"
#include "loading/fetching/visited/visited_store.h"
#include "markup/dom/node.h"
#include "style/computed_style.h"

namespace {

class VisitedLinksTest : public ControllerTest {
 protected:
  std::uint32_t LinkState(const char* id) {
    Node* node = FindNode(id);
    if (node == nullptr || node->GetOwnStyle() == nullptr) return 0;
    return node->GetOwnStyle()->GetActiveMask() & (StyleState::kLink | StyleState::kVisited);
  }
};

TEST_F(VisitedLinksTest, EveryFormOfAVisitedAddressIsShownVisited) {
  VisitedStore* store = host_->GetVisitedStore();
  for (const char* path : {"/seen?n=1", "/seen?n=2", "/a b?n=3&m=<4>", "/seen?n=5", "/visited.xhtml?n=6", "/tasks/", "/"}) {
    store->Add(UrlOf(path).c_str(), "");
  }
  ASSERT_TRUE(Load("/visited.xhtml"));
  for (const char* id : {"query", "dots", "escaped", "fragment", "nopath", "dir", "dot"}) {
    EXPECT_EQ(LinkState(id), StyleState::kVisited) << id;
  }
  // Not held, though "other" shares its folder with a visited address and
  // "deeper" what follows its last "/".
  for (const char* id : {"fresh", "other", "deeper"}) EXPECT_EQ(LinkState(id), StyleState::kLink) << id;
}

}  // namespace
