// mx-setting: reads or writes one of the browser's settings in the device's
// registry, for the settings no dialog shows (the update server, the stack
// log) and for scripts that prepare a device. A value is stored where the
// browser reads it, with the type it reads: the network values for the
// connection destination the browser uses, the others in "Settings". The
// browser reads its settings when it starts; a value stored while it runs
// stays, as it saves only the settings its own dialogs changed.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/device_root.h"
#include "platform/sys/registry.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "tools/common/help_option.h"
#include "tools/common/tool_main.h"
#include "tools/mx-setting/network_setting.h"

namespace {

constexpr DWORD kLongestValue = 64 * 1024;

constexpr const char kUsage[] =
    "usage: mx-setting [--root=FOLDER] NAME [TEXT | --number N]\n"
    "  NAME alone prints the setting; with TEXT or --number N it is stored where the\n"
    "  browser reads it. The device is FOLDER, else the browser's own ($MARLIX_ROOT, ...).\n"
    "  Settings no dialog shows: update/address, update/publisher (texts), logwps (a number,\n"
    "  1: the stack log).\n"
    "  Network values, kept for the connection the browser uses (net/net, else \"The\n"
    "  Internet\"): net/mode (0 HTTP, 1 HTTP proxy, 3 WAP gateway connectionless, 4 WAP\n"
    "  gateway connection-oriented), net/proxy-port and net/gw-port (1-65535) with --number;\n"
    "  net/proxy-host, net/proxy-usr, net/proxy-pwd, net/gw-host, net/gw-usr, net/gw-pwd as\n"
    "  TEXT (passwords are stored protected).\n"
    "  The browser's other settings (user/homepage_http, user/font_size, cache/size, ...):\n"
    "  numbers, and yes or no as 1 or 0, with --number; texts as TEXT. A name the browser\n"
    "  does not read (user/int_level, user/accept, script/max_instructions, any other) is\n"
    "  refused.\n"
    "  The browser reads its settings when it starts: a value stored while it runs is\n"
    "  taken at its next start.\n"
    "  Exit status: 0 done, 1 no such value (or the registry file cannot be read, or the\n"
    "  value did not reach it, or a stored password cannot be opened with this key, or a\n"
    "  password is not stored as the key cannot be used), 2 a wrong command line (also a\n"
    "  value the browser would not take).\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// A value of the wrong type for a setting the browser reads, refused.
int WrongType(const std::string& name, bool number) {
  std::fprintf(stderr, "mx-setting: %s is %s\n", name.c_str(),
               number ? "a number: give it with --number N" : "a text: give it without --number");
  return 2;
}

// The type the browser reads the setting with; none for a name it does not know.
const SettingKeyInfo* FindSetting(const std::string& name) {
  for (const SettingKeyInfo& info : kSettingKeys) {
    if (name == info.key.name) return &info;
  }
  return nullptr;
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

int Setting(int argc, char** argv) {
  if (PrintUsageWhenAsked(argc, argv, kUsage)) return 0;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && arguments.front().rfind("--root=", 0) == 0) {
    platform::SetDeviceRoot(arguments.front().substr(7));
    arguments.erase(arguments.begin());
  }
  if (arguments.empty() || arguments.size() > 3 || arguments.front().empty() || arguments.front()[0] == '-') {
    return Usage();
  }
  RegistryStore registry;
  const std::string& name = arguments[0];
  const SettingKeyInfo* setting = FindSetting(name);
  const SettingKeyInfo* network = setting != nullptr && IsNetworkSetting(*setting) ? setting : nullptr;
  if (arguments.size() == 1) {
    // A value of a registry that cannot be read is not known, and not missing: the error output said why.
    if (!registry.Readable()) return 1;
    return network != nullptr ? PrintNetworkSetting(registry, *network) : Print(registry, platform::ToWide(name));
  }

  const bool isNumber = arguments[1] == "--number";
  DWORD number = 0;
  if (isNumber ? arguments.size() != 3 || !ParseNumber(arguments[2].c_str(), number) : arguments.size() != 2) {
    return Usage();
  }
  const std::optional<SettingType> type = TypeReadByTheBrowser(name);
  if (!type) {
    std::fprintf(stderr, "mx-setting: the browser does not read %s from its settings: storing it would change nothing\n",
                 name.c_str());
    return 2;
  }
  if ((*type != SettingType::String) != isNumber) return WrongType(name, *type != SettingType::String);
  if (network != nullptr) {
    if (const std::string refused = isNumber ? RefusedNetworkNumber(*network, number) : ""; !refused.empty()) {
      std::fprintf(stderr, "mx-setting: %s\n", refused.c_str());
      return 2;
    }
    return StoreNetworkSetting(registry, *network, isNumber ? "" : arguments[1], number);
  }
  platform::RegistryUpdate update(name.c_str());
  const LONG result =
      isNumber ? registry.WriteDword(kSettingsSubkey, platform::ToWide(name), number, true)
               : registry.WriteString(kSettingsSubkey, platform::ToWide(name), platform::ToWide(arguments[1]), true);
  // A value that did not reach the file: the error output said so, and why.
  if (update.Finish() != ERROR_SUCCESS) return 1;
  if (result != ERROR_SUCCESS) {
    std::fprintf(stderr, "mx-setting: the registry at %s refused %s (error %ld)\n", platform::DeviceRoot().c_str(),
                 name.c_str(), static_cast<long>(result));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return RunTool("mx-setting", 1, Setting, argc, argv); }
