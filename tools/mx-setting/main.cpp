// mx-setting: reads or writes one of the browser's settings in the device's
// registry, for the settings no dialog shows (the update server, the stack
// log) and for scripts that prepare a device. The browser reads its settings
// when it starts: change them while it is closed.
//
//   mx-setting [--root=FOLDER] NAME             prints the value
//   mx-setting [--root=FOLDER] NAME TEXT        stores TEXT
//   mx-setting [--root=FOLDER] NAME --number N  stores the number N
//
// The device is FOLDER, else the browser's own ($MARLIX_ROOT, ...). Exit
// codes: 0 done, 1 no such value (or the registry refused the write), 2 a
// wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/device_root.h"
#include "platform/sys/registry.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"

namespace {

constexpr DWORD kLongestValue = 64 * 1024;

int Usage() {
  std::fputs(
      "usage: mx-setting [--root=FOLDER] NAME [TEXT | --number N]\n"
      "  NAME alone prints the setting; with TEXT or --number N it is stored.\n"
      "  Settings: update/address, update/publisher, logwps (1: the stack log),\n"
      "  user/homepage_http, user/homepage_wap and the others the dialogs set.\n",
      stderr);
  return 2;
}

bool ParseNumber(const char* text, DWORD& number) {
  if (*text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return false;
  number = static_cast<DWORD>(value);
  return true;
}

int Print(RegistryStore& registry, const WideString& name) {
  DWORD type = 0;
  std::string bytes;
  if (registry.ReadRaw(kSettingsSubkey, name, type, bytes, kLongestValue) != ERROR_SUCCESS) {
    std::fprintf(stderr, "mx-setting: %s is not set\n", platform::ToUtf8(name).c_str());
    return 1;
  }
  if (type == REG_DWORD && bytes.size() == sizeof(DWORD)) {
    DWORD number = 0;
    std::memcpy(&number, bytes.data(), sizeof number);
    std::printf("%u\n", static_cast<unsigned>(number));
  } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
    WideString text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    text.resize(WideStringView(text.c_str()).size());
    std::printf("%s\n", platform::ToUtf8(text).c_str());
  } else {
    std::printf("(%zu bytes of type %u)\n", bytes.size(), static_cast<unsigned>(type));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && arguments.front().rfind("--root=", 0) == 0) {
    platform::SetDeviceRoot(arguments.front().substr(7));
    arguments.erase(arguments.begin());
  }
  if (arguments.empty() || arguments.size() > 3 || arguments.front().empty() || arguments.front()[0] == '-') {
    return Usage();
  }
  RegistryStore registry;
  const WideString name = platform::ToWide(arguments[0]);
  if (arguments.size() == 1) return Print(registry, name);

  LONG result = ERROR_SUCCESS;
  if (arguments[1] == "--number") {
    DWORD number = 0;
    if (arguments.size() != 3 || !ParseNumber(arguments[2].c_str(), number)) return Usage();
    result = registry.WriteDword(kSettingsSubkey, name, number, true);
  } else {
    if (arguments.size() != 2) return Usage();
    result = registry.WriteString(kSettingsSubkey, name, platform::ToWide(arguments[1]), true);
  }
  if (result != ERROR_SUCCESS) {
    std::fprintf(stderr, "mx-setting: the registry at %s refused %s (error %ld)\n", platform::DeviceRoot().c_str(),
                 arguments[0].c_str(), static_cast<long>(result));
    return 1;
  }
  return 0;
}
