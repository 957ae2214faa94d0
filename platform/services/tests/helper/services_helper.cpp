// A second process for the service tests.
//
//   SERVICES_HELPER_RECORD=<file> services_helper args...
//       writes each argument on a line of <file>, waits $SERVICES_HELPER_SLEEP
//       milliseconds (default none), then exits with $SERVICES_HELPER_EXIT
//       (default 0): a stand-in handler program.
//   services_helper exit <code>       exits with <code>
//   services_helper sleep <ms>        sleeps, then exits with 0
//   services_helper count-fds         exits with the number of open descriptors above 2
//   services_helper hold <name>       claims the session mutex <name>, prints
//                                     "owner", "exists" or "failed", and holds
//                                     it until its standard input ends
//   services_helper window ... / handover ...   the window hand-over (window_helper.h)
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/services/single_instance.h"
#include "platform/services/tests/helper/window_helper.h"
#include "platform/sys/wide_string.h"

namespace {

int Record(const char* file, int argc, char** argv) {
  std::ofstream out(file, std::ios::binary);
  for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  out.close();
  if (const char* sleep = std::getenv("SERVICES_HELPER_SLEEP")) {
    usleep(static_cast<useconds_t>(std::atoi(sleep)) * 1000);
  }
  const char* code = std::getenv("SERVICES_HELPER_EXIT");
  return code ? std::atoi(code) : 0;
}

int CountDescriptors() {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return 100;
  int count = 0;
  while (dirent* entry = readdir(folder)) {
    int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(folder)) ++count;
  }
  closedir(folder);
  return count;
}

int Hold(const char* name) {
  HANDLE mutex = CreateSessionMutexW(nullptr, TRUE, platform::ToWide(name).c_str());
  const char* answer = !mutex ? "failed" : GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : "owner";
  std::printf("%s\n", answer);
  std::fflush(stdout);
  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* file = std::getenv("SERVICES_HELPER_RECORD")) return Record(file, argc, argv);
  if (argc < 2) return 64;
  const std::string mode = argv[1];
  if (mode == "exit" && argc == 3) return std::atoi(argv[2]);
  if (mode == "sleep" && argc == 3) {
    usleep(static_cast<useconds_t>(std::atoi(argv[2])) * 1000);
    return 0;
  }
  if (mode == "count-fds") return CountDescriptors();
  if (mode == "hold" && argc == 3) return Hold(argv[2]);
  if (mode == "window") return services_helper::ServeWindow(argc, argv);
  if (mode == "handover") return services_helper::HandOver(argc, argv);
  return 64;
}
