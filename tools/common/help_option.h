// --help, the same for every tool: the usage on standard output and exit
// code 0, wherever it stands on the command line and whatever else is there.
#pragma once

#include <cstdio>
#include <cstring>

// True, once `usage` is printed on standard output, when an argument is
// "--help"; the tool then ends with 0.
inline bool PrintUsageWhenAsked(int argc, char** argv, const char* usage) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage, stdout);
      return true;
    }
  }
  return false;
}
