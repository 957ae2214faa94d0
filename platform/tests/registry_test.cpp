#include "platform/sys/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "platform/sys/registry_file.h"
#include "platform/sys/wide_string.h"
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
  EXPECT_EQ(platform::RegistryLosses(),
            (std::vector<std::string>{"line 2: an unreadable record", "the file ends early, after line 2"}));
  key = Create(u"Software");
  RegCloseKey(key);
  EXPECT_TRUE(std::filesystem::exists(device_.Host("registry.dat")));
}

// A registry file of which nothing is read - a link in its place, or a file
// larger than the registry ever grows - is set aside, and the words say
// what happened to it: no value of it was kept.
struct UnreadFileCase {
  const char* name;
  bool link;          // a link to a sound file elsewhere, else a file too large
  const char* words;  // after the file's path
};

const UnreadFileCase kUnreadFileCases[] = {
    {"Link", true,
     " is a symbolic link: it was not followed and nothing was read through it; the link was set aside as "},
    {"TooLarge", false, " is larger than 20971520 bytes: nothing of it was read; the file was set aside as "},
};

class RegistryUnreadFileTest : public RegistryTest, public ::testing::WithParamInterface<UnreadFileCase> {};

TEST_P(RegistryUnreadFileTest, IsSetAsideAndSaidSo) {
  const std::string path = device_.Host("registry.dat").string();
  const std::string elsewhere = device_.Host("elsewhere.dat").string();
  if (GetParam().link) {
    RegCloseKey(Create(u"Kept"));
    std::filesystem::rename(path, elsewhere);
    std::filesystem::create_symlink(elsewhere, path);
  } else {
    std::ofstream(path).close();
    std::filesystem::resize_file(path, std::uintmax_t{2} << 30);
  }
  platform::ReloadRegistry();
  ::testing::internal::CaptureStderr();
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Kept", 0, KEY_READ, &key), 2);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "marlix: the registry file " + path + GetParam().words + path +
                      ".damaged, and the settings start from their defaults\n");
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path + ".damaged")));
}

INSTANTIATE_TEST_SUITE_P(Files, RegistryUnreadFileTest, ::testing::ValuesIn(kUnreadFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that is there and cannot be read - a folder in its place here, which
// root cannot read either; another account's file is tried by the program
// tests - is no empty registry: every call fails, a change too, and the
// folder stays as it is; the error output says why once, and what was not
// saved. Once a file that reads stands there, the next call reads it.
TEST_F(RegistryTest, UnreadableFileIsKeptAndReadOnceItReads) {
  RegCloseKey(Create(u"Kept"));
  const std::string path = device_.Host("registry.dat").string();
  std::filesystem::rename(path, path + ".aside");
  std::filesystem::create_directory(path);
  ::testing::internal::CaptureStderr();
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Kept", 0, KEY_READ, &key), ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Made", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_REGISTRY_IO_FAILED);
  {
    platform::RegistryUpdate update("the test's change");
    EXPECT_FALSE(update.Held());
    EXPECT_EQ(update.Finish(), ERROR_REGISTRY_IO_FAILED);
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string program = program_invocation_short_name;
  const std::string why = "the registry file " + path + " cannot be read (Is a directory)";
  EXPECT_EQ(said, program + ": " + why + ": it is left as it is, and nothing is saved into it while it cannot be read\n" +
                      program + ": the test's change: not saved, as " + why + "\n");
  EXPECT_EQ(platform::RegistryFailure(), why);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));

  std::filesystem::remove(path);
  std::filesystem::rename(path + ".aside", path);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Kept", 0, KEY_READ, &key), 0);
  RegCloseKey(key);
}

// A tree of a few keys and values, and the values it holds by "key\\name".
struct SampleTree {
  SampleTree() {
    root.values.push_back({u"top", REG_DWORD, std::string("\x01\x00\x00\x00", 4)});
    platform::RegistryKey& settings = Child(Child(root, u"Software"), u"Settings");
    settings.values.push_back({u"user/agent", REG_SZ, std::string("A\0g\0", 4)});
    settings.values.push_back({u"net/proxy-pwd", REG_SZ, std::string("s\0e\0c\0", 6)});
    settings.values.push_back({u"blob", REG_BINARY, std::string("\0\xff\n\"", 4)});
    Child(root, u"Empty");
    Child(Child(root, u"Software"), u"Favorites").values.push_back({u"a", REG_SZ, "x"});
  }
  static platform::RegistryKey& Child(platform::RegistryKey& parent, const std::u16string& name) {
    auto& child = parent.children[name + u""];
    if (!child) {
      child = std::make_unique<platform::RegistryKey>();
      child->name = name;
    }
    return *child;
  }
  static void Collect(const platform::RegistryKey& key, const std::string& path,
                      std::map<std::string, std::string>& out) {
    for (const auto& value : key.values) out[path + "\\" + platform::ToUtf8(value.name)] = value.data;
    for (const auto& [lower, child] : key.children) Collect(*child, path + "\\" + platform::ToUtf8(child->name), out);
  }
  static std::map<std::string, std::string> Values(const platform::RegistryKey& root) {
    std::map<std::string, std::string> out;
    Collect(root, "", out);
    return out;
  }
  platform::RegistryKey root;
};

TEST_F(RegistryTest, FileFormReadsBackWhole) {
  SampleTree sample;
  const std::string text = platform::SerializeRegistry(sample.root);
  platform::RegistryReading reading = platform::ParseRegistry(text);
  EXPECT_TRUE(reading.losses.empty()) << testing::PrintToString(reading.losses);
  EXPECT_EQ(SampleTree::Values(*reading.root), SampleTree::Values(sample.root));
  EXPECT_EQ(reading.root->children.count(u"empty"), 1u);
}

// Every cut keeps every value whose line lies wholly before it and says
// that something was lost; no value ever reads back with other data.
TEST_F(RegistryTest, FileFormKeepsWhatReadsOfEveryCut) {
  SampleTree sample;
  const std::string text = platform::SerializeRegistry(sample.root);
  const auto all = SampleTree::Values(sample.root);
  for (std::size_t cut = 0; cut + 1 < text.size(); ++cut) {
    platform::RegistryReading reading = platform::ParseRegistry(text.substr(0, cut));
    EXPECT_FALSE(reading.losses.empty()) << "a cut at " << cut << " went unnoticed";
    const auto kept = SampleTree::Values(*reading.root);
    for (const auto& [name, data] : kept) EXPECT_EQ(all.at(name), data) << "cut at " << cut;
    // A value line counts when all of its text lies before the cut (its
    // line feed may be gone: the check still holds).
    std::size_t expected = 0;
    for (std::size_t begin = text.find('\n') + 1; begin < text.size(); begin = text.find('\n', begin) + 1) {
      if (text.find('\n', begin) <= cut && text.compare(begin + 9, 6, "value ") == 0) ++expected;
    }
    EXPECT_EQ(kept.size(), expected) << "cut at " << cut;
  }
}

// A flipped bit anywhere costs at most the values of the lines it touched;
// the loss is told by name and never shows a value's data.
TEST_F(RegistryTest, FileFormKeepsEveryOtherValueAfterAFlippedBit) {
  SampleTree sample;
  const std::string text = platform::SerializeRegistry(sample.root);
  const auto all = SampleTree::Values(sample.root);
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (unsigned char bit : {0x01, 0x20, 0x80}) {
      std::string damaged = text;
      damaged[at] = static_cast<char>(damaged[at] ^ bit);
      platform::RegistryReading reading = platform::ParseRegistry(damaged);
      EXPECT_FALSE(reading.losses.empty()) << "a flip at " << at << " went unnoticed";
      const auto kept = SampleTree::Values(*reading.root);
      for (const auto& [name, data] : kept) EXPECT_EQ(all.at(name), data) << "flip at " << at;
      // A flipped line feed joins two lines; any other flip hurts one.
      EXPECT_GE(kept.size() + (text[at] == '\n' ? 2 : 1), all.size()) << "flip at " << at;
      for (const std::string& loss : reading.losses) EXPECT_EQ(loss.find("sec"), std::string::npos) << loss;
    }
  }
}

TEST_F(RegistryTest, EarlierFormWithoutChecksIsReadAndItsDamageReported) {
  const std::string text =
      "marlix-registry 1\n"
      "value 4 \"top\" 01000000\n"
      "key \"Software\" \"Settings\"\n"
      "value 1 \"agent\" 4100\n"
      "value 1 \"broken\" 4x00\n"
      "value 1 \"after\" 4200\n"
      "kez \"Software\" \"Other\n"
      "value 1 \"orphan\" 4300\n"
      "key \"Software\" \"Third\"\n"
      "value 1 \"third\" 4400\n"
      "end 9\n";
  platform::RegistryReading reading = platform::ParseRegistry(text);
  EXPECT_EQ(SampleTree::Values(*reading.root),
            (std::map<std::string, std::string>{{"\\top", std::string("\x01\0\0\0", 4)},
                                                {"\\Software\\Settings\\agent", std::string("A\0", 2)},
                                                {"\\Software\\Settings\\after", std::string("B\0", 2)},
                                                {"\\Software\\Third\\third", std::string("D\0", 2)}}));
  EXPECT_EQ(reading.losses, (std::vector<std::string>{"line 5: an unreadable record", "line 7: an unreadable record",
                                                      "line 8: the value \"orphan\" under a damaged key line"}));
}

// Through the registry calls: a damaged file keeps every other value, says
// which one went, keeps the damaged file and is written back whole.
TEST_F(RegistryTest, DamagedValueCostsThatValueAlone) {
  HKEY key = Create(u"Software\\Settings");
  for (const char16_t* name : {u"one", u"two", u"three"}) ASSERT_EQ(SetString(key, name, name), 0);
  RegCloseKey(key);
  std::string text = device_.ReadHost("registry.dat");
  const std::size_t two = text.find("\"two\"");
  ASSERT_NE(two, std::string::npos);
  text[two + 8] ^= 0x04;  // inside the value's data
  device_.WriteHost("registry.dat", text);

  platform::ReloadRegistry();
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Settings", 0, KEY_READ, &key), 0);
  char16_t buffer[16];
  DWORD size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExW(key, u"one", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), 0);
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExW(key, u"three", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), 0);
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExW(key, u"two", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), 2);
  RegCloseKey(key);
  EXPECT_EQ(platform::RegistryLosses(), std::vector<std::string>{"line 5: the value \"two\" of Software\\Settings"});
  EXPECT_EQ(device_.ReadHost("registry.dat.damaged"), text);
  platform::ReloadRegistry();
  EXPECT_TRUE(platform::RegistryLosses().empty()) << "the file was written back whole";
}

TEST_F(RegistryTest, StaleTemporaryFilesAreRemovedWhenTheRegistryLoadsAndCopiesStay) {
  HKEY key = Create(u"Kept");
  RegCloseKey(key);
  for (const char* name : {"registry.dat.tmp.a1B2c3", "registry.dat.Q9w8E7", "registry.dat.backup"}) {
    device_.WriteHost(name, "half");
  }
  platform::ReloadRegistry();
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Kept", 0, KEY_READ, &key), 0);
  RegCloseKey(key);
  EXPECT_FALSE(std::filesystem::exists(device_.Host("registry.dat.tmp.a1B2c3")));
  EXPECT_TRUE(std::filesystem::exists(device_.Host("registry.dat.Q9w8E7")));
  EXPECT_TRUE(std::filesystem::exists(device_.Host("registry.dat.backup")));
}

// A process killed in the middle of its saves leaves a file that reads back
// whole: the old content or the new, never a mixture.
TEST_F(RegistryTest, SaveKilledMidwayLeavesAReadableFile) {
  std::mt19937 random(7);
  for (int round = 0; round < 8; ++round) {
    int saved[2];
    ASSERT_EQ(pipe(saved), 0);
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
        if (i == 0) close(saved[1]);  // the counter is on disk: the parent may kill from now on
      }
    }
    close(saved[1]);
    char none = 0;
    ASSERT_EQ(read(saved[0], &none, 1), 0);
    close(saved[0]);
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
    for (const auto& entry : std::filesystem::directory_iterator(device_.Root())) {
      EXPECT_EQ(entry.path().filename().string().find("registry.dat."), std::string::npos)
          << "left behind: " << entry.path();
    }
  }
}

}  // namespace
