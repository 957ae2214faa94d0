// The main of every test program: each runs in a world of its own (see
// test_world.h), and a test that leaves the environment changed fails the
// run (see environment_watch.h).
#include <gtest/gtest.h>

#include <cstdio>

#include "testing/environment_watch.h"
#include "testing/test_world.h"

int main(int argc, char** argv) {
  if (!EnterTestWorld()) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  auto* watch = new EnvironmentWatch;
  ::testing::UnitTest::GetInstance()->listeners().Append(watch);
  const int result = RUN_ALL_TESTS();
  if (watch->Broken()) {
    std::fprintf(stderr, "FAILED: a test left the environment changed (see above)\n");
    return 1;
  }
  return result;
}
