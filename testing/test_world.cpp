#include "testing/test_world.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

bool MakePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error) std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
  if (error) std::fprintf(stderr, "cannot make %s: %s\n", folder.c_str(), error.message().c_str());
  return !error;
}

}  // namespace

const std::filesystem::path& TestWorldFolder() { return OwnFolder(); }

bool EnterTestWorld() {
  setenv("FONTCONFIG_FILE", MARLIX_TEST_FONTS_CONF, 1);
  std::string pattern = (std::filesystem::temp_directory_path() / "marlix-run-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("cannot make the test run's folder");
    return false;
  }
  const std::filesystem::path& own = OwnFolder() = pattern;
  g_folderOwner = getpid();
  std::atexit(RemoveOwnFolder);

  const std::filesystem::path home = own / "home";
  struct Variable {
    const char* name;
    std::filesystem::path folder;
  };
  const Variable folders[] = {
      {"XDG_RUNTIME_DIR", own / "runtime"},        {"HOME", home},
      {"XDG_CONFIG_HOME", home / ".config"},       {"XDG_DATA_HOME", home / ".local/share"},
      {"XDG_STATE_HOME", home / ".local/state"},   {"XDG_CACHE_HOME", home / ".cache"},
  };
  for (const Variable& variable : folders) {
    if (!MakePrivateFolder(variable.folder)) return false;
    setenv(variable.name, variable.folder.c_str(), 1);
  }
  // Made by the browser on first use, as it would be on a new machine.
  setenv("MARLIX_ROOT", (own / "device").c_str(), 1);
  return true;
}
