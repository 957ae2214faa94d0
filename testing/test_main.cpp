// The main of every test program. Before any test runs, the program gets a
// world of its own, the same on every machine, which the programs it starts
// inherit:
// - fonts: only the faces that scripts/install-deps installs, so pictures
//   of real text match those committed whatever else the machine has;
// - a runtime folder: no browser the user has open finds a test's windows
//   or its instance lock, and no test finds the user's;
// - a device root: a test that names none writes nowhere near the user's.
// What the user's own environment says about these is set aside on purpose.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path& OwnFolder() {
  static std::filesystem::path folder;
  return folder;
}

pid_t g_folderOwner = 0;

// At exit, so that the folder also goes with a test's child process that
// ends by calling exit (a death test runs the program again, and makes a
// folder of its own). A forked child runs the handler too, but the folder
// it inherited is its parent's.
void RemoveOwnFolder() {
  if (getpid() != g_folderOwner) return;
  std::error_code ignored;
  std::filesystem::remove_all(OwnFolder(), ignored);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", MARLIX_TEST_FONTS_CONF, 1);
  std::string pattern = (std::filesystem::temp_directory_path() / "marlix-run-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("cannot make the test run's folder");
    return 1;
  }
  const std::filesystem::path& own = OwnFolder() = pattern;
  g_folderOwner = getpid();
  std::atexit(RemoveOwnFolder);
  std::filesystem::create_directory(own / "runtime");
  std::filesystem::permissions(own / "runtime", std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (own / "runtime").c_str(), 1);
  setenv("MARLIX_ROOT", (own / "device").c_str(), 1);

  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
