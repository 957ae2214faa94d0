#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sys/resource_data.h"
#include "platform/sys/resources.h"

namespace {

namespace fs = std::filesystem;

// Runs the resource compiler on a folder made by the test; answers its exit
// status and leaves its output (or nothing) in `generated`.
int Compile(const fs::path& folder, std::string& generated) {
  std::string command = std::string(MARLIX_BINARY_DIR) + "/platform/rescomp " + (folder / "out.cpp").string() +
                        " " + folder.string();
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().parent_path() != folder) command += " " + entry.path().string();
  int status = std::system((command + " 2>" + (folder / "errors.txt").string()).c_str());
  std::ifstream in(folder / "out.cpp");
  std::ostringstream text;
  text << in.rdbuf();
  generated = text.str();
  return status;
}

class ResourceCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/marlix-res-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    fs::create_directories(folder_ / "strings");
    fs::create_directories(folder_ / "data" / "CSS");
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((folder_ / relative).parent_path());
    std::ofstream(folder_ / relative, std::ios::binary) << text;
  }
  std::string Errors() {
    std::ifstream in(folder_ / "errors.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path folder_;
};

TEST_F(ResourceCompilerTest, CompilesStringsAndNamedTypes) {
  Write("strings/a.txt", "# comment\n12\tline one\\nline two\\t\\\\ caf\xC3\xA9\n");
  Write("data/CSS/10001.css", std::string("\xFF\xFE" "a\0", 4));
  std::string out;
  ASSERT_EQ(Compile(folder_, out), 0) << Errors();
  EXPECT_NE(out.find("{12, "), std::string::npos);
  EXPECT_NE(out.find("\\x00e9"), std::string::npos);  // UTF-8 text becomes UTF-16
  EXPECT_NE(out.find("10001, kBlob0, 4}"), std::string::npos);
}

TEST_F(ResourceCompilerTest, PicturesAreBitmapAndIconResources) {
  Write("data/BITMAP/20.bmp", "BM-rest");
  Write("data/ICON/21.png", "\x89PNG\r\n\x1a\n-rest");
  std::string out;
  ASSERT_EQ(Compile(folder_, out), 0) << Errors();
  EXPECT_NE(out.find("{nullptr, 2, 20, kBlob0, 7}"), std::string::npos) << out;
  EXPECT_NE(out.find("{nullptr, 3, 21, kBlob1, 13}"), std::string::npos) << out;
}

TEST_F(ResourceCompilerTest, RefusesBadInputWithAClearMessage) {
  struct Case {
    const char* file;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"strings/a.txt", "1\tone\n1\tagain\n", "already defined"},
      {"strings/a.txt", "x1\tone\n", "resource id must be a number"},
      {"strings/a.txt", "70000\tone\n", "resource id"},
      {"strings/a.txt", "no tab here\n", "expected id<TAB>text"},
      {"strings/a.txt", "1\tbad \\q escape\n", "unknown escape"},
      {"strings/a.txt", "1\tbroken \xC3\n", "UTF-8"},
      {"data/CSS/name.css", "body{}", "resource id must be a number"},
      {"data/BITMAP/7.bmp", "GIF89a", "must be a PNG or BMP picture"},
      {"data/ICON/7.png", "", "must be a PNG or BMP picture"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_ / "strings");
    fs::remove_all(folder_ / "data");
    fs::create_directories(folder_ / "strings");
    fs::create_directories(folder_ / "data" / "CSS");
    Write(c.file, c.text);
    std::string out;
    EXPECT_NE(Compile(folder_, out), 0) << c.text;
    EXPECT_NE(Errors().find(c.message), std::string::npos) << Errors();
    EXPECT_TRUE(out.empty()) << "a failed run must not leave an output file";
  }
}

// Every string the program carries is found by id, in both ways of asking.
TEST(ResourcesTest, EveryCompiledStringLoads) {
  using platform::resdata::kStringCount;
  using platform::resdata::kStrings;
  for (unsigned i = 0; i < kStringCount; ++i) {
    if (i > 0) {
      EXPECT_LT(kStrings[i - 1].id, kStrings[i].id);
    }
    const char16_t* pointer = nullptr;
    int length = LoadStringW(nullptr, kStrings[i].id, reinterpret_cast<LPWSTR>(&pointer), 0);
    EXPECT_EQ(length, static_cast<int>(kStrings[i].length));
    EXPECT_EQ(pointer, kStrings[i].text);
    char16_t buffer[8];
    int copied = LoadStringW(nullptr, kStrings[i].id, buffer, 8);
    EXPECT_EQ(copied, std::min<int>(7, length));
    EXPECT_EQ(buffer[copied], u'\0');
  }
  char16_t buffer[8] = u"junk";
  EXPECT_EQ(LoadStringW(nullptr, 65535, buffer, 8), 0);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(65535), RT_RCDATA()), nullptr);
  for (unsigned i = 0; i < platform::resdata::kDataCount; ++i) {
    const auto& entry = platform::resdata::kData[i];
    LPCWSTR type = entry.typeName ? entry.typeName : MAKEINTRESOURCEW(entry.typeId);
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(entry.id), type);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), entry.size);
    EXPECT_EQ(LockResource(LoadResource(nullptr, found)), entry.data);
  }
}

}  // namespace
