#include "platform/screen/key_names.h"

#include <cctype>

namespace platform {
namespace {

struct KeyName {
  const char* name;
  UINT key;
};

constexpr KeyName kKeyNames[] = {
    {"UP", VK_UP},         {"DOWN", VK_DOWN},     {"LEFT", VK_LEFT}, {"RIGHT", VK_RIGHT},
    {"ENTER", VK_RETURN},  {"ACTION", VK_RETURN}, {"SOFT1", VK_F1},  {"SOFT2", VK_F2},
    {"F1", VK_F1},         {"F2", VK_F2},         {"BACK", VK_ESCAPE}, {"STAR", VK_TSTAR},
    {"*", VK_TSTAR},       {"HASH", VK_TPOUND},   {"#", VK_TPOUND},
    {"PAGEUP", VK_PRIOR},  {"PAGEDOWN", VK_NEXT}, {"HOME", VK_HOME}, {"END", VK_END},
};

}  // namespace

bool KeyFromName(const std::string& name, UINT& virtualKey) {
  std::string upper;
  for (char c : name) upper.push_back(char(std::toupper(static_cast<unsigned char>(c))));
  if (upper.size() == 1 && upper[0] >= '0' && upper[0] <= '9') {
    virtualKey = UINT(upper[0]);
    return true;
  }
  for (const KeyName& k : kKeyNames) {
    if (upper == k.name) {
      virtualKey = k.key;
      return true;
    }
  }
  return false;
}

}  // namespace platform
