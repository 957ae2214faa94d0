// The umasks that tests of file modes run under - the usual one, and none -
// and a umask set for a scope (a program started meanwhile inherits it).
#pragma once

#include <sys/stat.h>

struct UmaskCase {
  const char* name;
  mode_t mask;
};

inline constexpr UmaskCase kUmaskCases[] = {{"Umask022", 022}, {"Umask000", 0}};

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : m_before(umask(mask)) {}
  ~ScopedUmask() { umask(m_before); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t m_before;
};
