// Every test gives back the environment it was given: a variable a test
// sets or removes and leaves so would change the world of the tests that run
// after it in the same program (a device root or a home put back to the
// person's own, say). The watch compares the environment before and after
// each test and names what a test left changed.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

class EnvironmentWatch : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& test) override;
  void OnTestEnd(const ::testing::TestInfo& test) override;

  // Whether a test left the environment changed.
  bool Broken() const { return m_broken; }

 private:
  std::map<std::string, std::string> m_before;
  bool m_broken = false;
};
