#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "platform/sys/registry.h"
#include "platform/sys/registry_file.h"
#include "testing/temp_device.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  HKEY Create(const char16_t* path) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition), 0);
    return key;
  }
  static LONG SetString(HKEY key, const char16_t* name, std::u16string text) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  }

  TempDevice device_;
};

TEST_F(RegistryTest, EachValueTypeSurvivesAReload) {
  HKEY key = Create(u"Software\\Veltrane\\Marlix\\Settings");
  DWORD number = 0xDEADBEEF;
  const BYTE blob[] = {0, 1, 2, 0xFF, 0x7F};
  ASSERT_EQ(SetString(key, u"user/agent", u"Marlix/4.1 \"quoted\" \\ \u00e9\u4e2d\n"), 0);
  ASSERT_EQ(RegSetValueExW(key, u"net/mode", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), 0);
  ASSERT_EQ(RegSetValueExW(key, u"blob", 0, REG_BINARY, blob, sizeof blob), 0);
  ASSERT_EQ(RegSetValueExW(key, u"empty", 0, REG_BINARY, nullptr, 0), 0);
  RegCloseKey(key);

  platform::ReloadRegistry();
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\veltrane\\MARLIX\\settings", 0, KEY_READ, &key), 0);
  DWORD type = 0, size = sizeof number;
  DWORD read = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"NET/MODE", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size), 0);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(read, 0xDEADBEEF);

  char16_t text[64];
  size = sizeof text;
  EXPECT_EQ(RegQueryValueExW(key, u"user/agent", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), 0);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(std::u16string(text), u"Marlix/4.1 \"quoted\" \\ \u00e9\u4e2d\n");

  BYTE back[8];
  size = sizeof back;
  EXPECT_EQ(RegQueryValueExW(key, u"blob", nullptr, &type, back, &size), 0);
  EXPECT_EQ(type, REG_BINARY);
  ASSERT_EQ(size, sizeof blob);
  EXPECT_EQ(0, memcmp(back, blob, sizeof blob));
  size = 8;
  EXPECT_EQ(RegQueryValueExW(key, u"empty", nullptr, &type, back, &size), 0);
  EXPECT_EQ(size, 0u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ResultCodes) {
  HKEY key = Create(u"A\\B");
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A\\C", 0, KEY_READ, &missing), 2);
  DWORD size = 4;
  BYTE buffer[4];
  EXPECT_EQ(RegQueryValueExW(key, u"nothing", nullptr, nullptr, buffer, &size), 2);
  EXPECT_EQ(RegDeleteValueW(key, u"nothing"), 2);

  ASSERT_EQ(SetString(key, u"long", u"longer than four bytes"), 0);
  size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"long", nullptr, nullptr, buffer, &size), 234);
  EXPECT_EQ(size, 23u * 2);  // the size needed, terminator included
  size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"long", nullptr, nullptr, nullptr, &size), 0);
  EXPECT_EQ(size, 23u * 2);

  char16_t name[8];
  DWORD nameLength = 5;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::u16string(name), u"long");
  nameLength = 8;
  EXPECT_EQ(RegEnumValueW(key, 1, name, &nameLength, nullptr, nullptr, nullptr, nullptr), 259);
  nameLength = 4;  // no room for the terminator
  EXPECT_EQ(RegEnumValueW(key, 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr), 234);

  // A key deleted under an open handle is refused, never used.
  HKEY parent = Create(u"A");
  EXPECT_EQ(RegDeleteKeyW(parent, u"B"), 0);
  EXPECT_NE(SetString(key, u"x", u"y"), 0);
  RegCloseKey(key);
  EXPECT_EQ(RegCloseKey(key), 6);  // a closed handle is stale
  RegCloseKey(parent);
}

TEST_F(RegistryTest, EnumeratesKeysAndValuesAndDeletesRecursively) {
  HKEY root = Create(u"Root");
  HKEY a = Create(u"Root\\Alpha\\Deep");
  HKEY b = Create(u"Root\\Beta");
  ASSERT_EQ(SetString(b, u"one", u"1"), 0);
  ASSERT_EQ(SetString(b, u"ONE", u"replaced"), 0);  // value names ignore case
  ASSERT_EQ(SetString(b, u"two", u"2"), 0);
  DWORD values = 0, keys = 0;
  EXPECT_EQ(RegQueryInfoKeyW(b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr), 0);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(RegQueryInfoKeyW(root, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr), 0);
  EXPECT_EQ(keys, 2u);
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    char16_t name[32];
    DWORD length = 32;
    LONG result = RegEnumKeyExW(root, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == 259) break;
    ASSERT_EQ(result, 0);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"Beta"}));
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Root\\Alpha"), 0);
  HKEY gone;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Root\\Alpha\\Deep", 0, KEY_READ, &gone), 2);
  RegCloseKey(a);
  RegCloseKey(b);
  RegCloseKey(root);
}

TEST_F(RegistryTest, DamagedFileIsSetAsideAndReported) {
  std::ofstream(device_.Host("registry.dat")) << "marlix-registry 1\nvalue 1 \"cut off";
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), 2);
  EXPECT_TRUE(std::filesystem::exists(device_.Host("registry.dat.damaged")));
  key = Create(u"Software");
  RegCloseKey(key);
  EXPECT_TRUE(std::filesystem::exists(device_.Host("registry.dat")));
}

TEST_F(RegistryTest, FileFormRejectsEveryTruncation) {
  platform::RegistryKey root;
  auto& child = root.children[u"k"];
  child = std::make_unique<platform::RegistryKey>();
  child->name.assign(1, u'K');  // (assigning a literal trips a false -Wrestrict in GCC 12)
  child->values.push_back({u"v", REG_SZ, std::string("a\0b", 3)});
  std::string text = platform::SerializeRegistry(root);
  ASSERT_TRUE(platform::ParseRegistry(text));
  // Every cut that loses more than the last line break is refused.
  for (std::size_t cut = 0; cut + 1 < text.size(); ++cut)
    EXPECT_FALSE(platform::ParseRegistry(text.substr(0, cut))) << "accepted a file cut at " << cut;
}

// A process killed in the middle of its saves leaves a file that reads back
// whole: the old content or the new, never a mixture.
TEST_F(RegistryTest, SaveKilledMidwayLeavesAReadableFile) {
  std::mt19937 random(7);
  for (int round = 0; round < 8; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HKEY key = nullptr;
      RegCreateKeyExW(HKEY_CURRENT_USER, u"Load", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
      std::u16string big(4000, u'x');
      for (DWORD i = 0;; ++i) {
        RegSetValueExW(key, u"counter", 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4);
        big[i % big.size()] = u'a' + i % 26;
        RegSetValueExW(key, u"big", 0, REG_SZ, reinterpret_cast<const BYTE*>(big.c_str()),
                       static_cast<DWORD>(big.size() * 2));
      }
    }
    usleep(20000 + random() % 80000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    platform::ReloadRegistry();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Load", 0, KEY_READ, &key), 0) << "round " << round;
    DWORD value = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"counter", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), 0);
    RegCloseKey(key);
    EXPECT_FALSE(std::filesystem::exists(device_.Host("registry.dat.damaged")));
  }
}

}  // namespace
