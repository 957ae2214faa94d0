// While a response is handled, its body is copied once for all who ask, or
// not at all when it sits in a block of its own; any other bytes, even equal
// ones elsewhere, get a copy of their own.
#include <gtest/gtest.h>

#include <string>

#include "loading/page_loader/response_body.h"

namespace {

TEST(ResponseBody, TheBodyBeingHandledIsCopiedOnceAndAnyOtherBytesAfresh) {
  ResponseBody current;
  const std::string body = "<p>a page</p>";
  const std::string equal = body;
  const auto length = static_cast<std::uint32_t>(body.size());
  // Held past the scope, so that no later copy can take its place.
  EventBytes first(nullptr, 0);
  const std::uint8_t* shared = nullptr;
  {
    const ResponseBody::Scope scope(current, body.data(), length);
    first = current.Copy(body.data(), length);
    shared = first.Data();
    EXPECT_EQ(first.Text(), body);
    EXPECT_NE(static_cast<const void*>(shared), static_cast<const void*>(body.data()));
    EXPECT_EQ(current.Copy(body.data(), length).Data(), shared);
    EXPECT_NE(current.Copy(equal.data(), length).Data(), shared);
    EXPECT_EQ(current.Copy(body.data(), length - 1).Text(), body.substr(0, length - 1));
    {
      // A response handled inside this one has its own body; this one's
      // comes back after.
      const ResponseBody::Scope inner(current, equal.data(), length);
      const EventBytes other = current.Copy(equal.data(), length);
      EXPECT_NE(other.Data(), shared);
      EXPECT_EQ(current.Copy(equal.data(), length).Data(), other.Data());
      EXPECT_NE(current.Copy(body.data(), length).Data(), shared);
    }
    EXPECT_EQ(current.Copy(body.data(), length).Data(), shared);
  }
  const EventBytes after = current.Copy(body.data(), length);
  EXPECT_EQ(after.Text(), body);
  EXPECT_NE(after.Data(), shared);
}

TEST(ResponseBody, ABodyInABlockOfItsOwnIsHandedOnAndNeverCopied) {
  ResponseBody current;
  const std::string text = "<p>a file</p>";
  const auto length = static_cast<std::uint32_t>(text.size());
  const EventBytes held(text.data(), length);
  {
    const ResponseBody::Scope scope(current, held.Data(), length, &held);
    EXPECT_EQ(current.Copy(held.Data(), length).Data(), held.Data());
    EXPECT_NE(current.Copy(text.data(), length).Data(), held.Data());
  }
  // A block that is not the body, or only part of it, is not taken for it.
  const ResponseBody::Scope other(current, text.data(), length, &held);
  const EventBytes copy = current.Copy(text.data(), length);
  EXPECT_EQ(copy.Text(), text);
  EXPECT_NE(copy.Data(), held.Data());
  const ResponseBody::Scope part(current, held.Data(), length - 1, &held);
  EXPECT_NE(current.Copy(held.Data(), length - 1).Data(), held.Data());
}

}  // namespace
