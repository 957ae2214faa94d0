// No file operation below the device root follows a symbolic link: each
// operation, on a path whose last part or a folder above it is a link (to a
// folder, to a file, or to nothing), fails with "access denied", leaves the
// link where it is and changes nothing outside the root - but for the two
// that take a link at the end of the path as an entry of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/sys/file_commit.h"
#include "platform/sys/files.h"
#include "testing/case_names.h"
#include "testing/host_tree.h"
#include "testing/temp_device.h"

namespace {

struct LinkCase {
  const char* name;
  const char* link;    // below the root
  const char* target;  // below the outside folder
  const char16_t* path;  // the device path operated on
};

const LinkCase kLinks[] = {
    {"LastPartToAFolder", "link", "folder", u"\\link"},
    {"LastPartToAFile", "link", "folder/inside.txt", u"\\link"},
    {"LastPartDangling", "link", "missing", u"\\link"},
    {"InnerFolder", "link", "folder", u"\\link\\inside.txt"},
    {"InnerFolderInOtherLetters", "link", "folder", u"\\LINK\\inside.txt"},
    {"InnerFolderDeeper", "a/link", "folder", u"\\a\\link\\sub\\deep.txt"},
    {"InnerFolderToAFile", "link", "folder/inside.txt", u"\\link\\x.txt"},
    {"InnerFolderDangling", "link", "missing", u"\\link\\new.txt"},
};

using Operation = std::function<bool(const std::u16string& path)>;

struct OperationCase {
  const char* name;
  Operation run;  // true when it succeeded
};

bool Opened(HANDLE file, bool write = false) {
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  if (write) WriteFile(file, "new", 3, &written, nullptr);
  CloseHandle(file);
  return true;
}

bool Open(const std::u16string& path, DWORD access, DWORD disposition) {
  return Opened(CreateFileW(path.c_str(), access, 0, nullptr, disposition, 0, nullptr), access & GENERIC_WRITE);
}

bool Listed(const std::u16string& path) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((path + u"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

bool AnyName(std::string_view) { return true; }

const OperationCase kOperations[] = {
    {"OpenToRead", [](const std::u16string& p) { return Open(p, GENERIC_READ, OPEN_EXISTING); }},
    {"CreateAlways", [](const std::u16string& p) { return Open(p, GENERIC_WRITE, CREATE_ALWAYS); }},
    {"OpenAlways", [](const std::u16string& p) { return Open(p, GENERIC_WRITE, OPEN_ALWAYS); }},
    {"CreateNew", [](const std::u16string& p) { return Open(p, GENERIC_WRITE, CREATE_NEW); }},
    {"TruncateExisting", [](const std::u16string& p) { return Open(p, GENERIC_WRITE, TRUNCATE_EXISTING); }},
    {"Delete", [](const std::u16string& p) { return DeleteFileW(p.c_str()) != FALSE; }},
    {"MoveFrom", [](const std::u16string& p) { return MoveFileW(p.c_str(), u"\\moved") != FALSE; }},
    {"MoveTo", [](const std::u16string& p) { return MoveFileW(u"\\plain.txt", p.c_str()) != FALSE; }},
    {"CopyFrom", [](const std::u16string& p) { return CopyFileW(p.c_str(), u"\\copied", FALSE) != FALSE; }},
    {"CopyTo", [](const std::u16string& p) { return CopyFileW(u"\\plain.txt", p.c_str(), FALSE) != FALSE; }},
    {"CreateFolder", [](const std::u16string& p) { return CreateDirectoryW(p.c_str(), nullptr) != FALSE; }},
    {"RemoveFolder", [](const std::u16string& p) { return RemoveDirectoryW(p.c_str()) != FALSE; }},
    {"Attributes", [](const std::u16string& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }},
    {"SetAttributes",
     [](const std::u16string& p) { return SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_READONLY) != FALSE; }},
    {"List", Listed},
    {"Commit", [](const std::u16string& p) { return CommitFileContents(p.c_str(), "new", 3) != FALSE; }},
    {"Lock",
     [](const std::u16string& p) {
       ExclusiveFileLock lock;
       return lock.TryAcquire(p.c_str());
     }},
};

class DeviceLinkTest : public ::testing::TestWithParam<std::tuple<LinkCase, OperationCase>> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_outside.empty());
    std::filesystem::create_directories(m_outside + "/folder/sub");
    std::ofstream(m_outside + "/folder/inside.txt") << "inside";
    std::ofstream(m_outside + "/folder/sub/deep.txt") << "deep";
    // What a clean-up of interrupted commits would take, were it followed there.
    std::ofstream(m_outside + "/folder/inside.txt.tmp.Ab12Cd") << "stale";
    m_device.WriteHost("plain.txt", "plain");
  }
  void TearDown() override { RemoveTree(m_outside); }

  TempDevice m_device;
  std::string m_outside = MakeTempDir();
};

TEST_P(DeviceLinkTest, IsRefusedAndNothingOutsideChanges) {
  const auto& [link, operation] = GetParam();
  const std::filesystem::path host = m_device.Host(link.link);
  std::filesystem::create_directories(host.parent_path());
  std::filesystem::create_symlink(m_outside + "/" + link.target, host);
  const auto before = HostTree(m_outside);

  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(operation.run(link.path)) << "succeeded";
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(HostTree(m_outside), before) << "changed outside the device root";
  EXPECT_TRUE(std::filesystem::is_symlink(host)) << "the link went";
  EXPECT_EQ(m_device.ReadHost("plain.txt"), "plain");
}

INSTANTIATE_TEST_SUITE_P(Operations, DeviceLinkTest,
                         ::testing::Combine(::testing::ValuesIn(kLinks), ::testing::ValuesIn(kOperations)),
                         [](const auto& info) {
                           return CaseName(std::get<0>(info.param).name, std::get<1>(info.param).name);
                         });

// The two operations that take a link at the end of a path as an entry of
// its own move or remove the link as it is; a link on the way there is
// refused as by every other operation. Nothing outside changes either way.
const OperationCase kEntryOperations[] = {
    {"MoveEntryFrom", [](const std::u16string& p) { return MoveEntryW(p.c_str(), u"\\moved") != FALSE; }},
    {"RemoveFolderTree", [](const std::u16string& p) { return RemoveFolderTree(p.c_str()) != FALSE; }},
};

class DeviceLinkEntryTest : public DeviceLinkTest {};

TEST_P(DeviceLinkEntryTest, TakesTheLinkItselfAndNothingOutsideChanges) {
  const auto& [link, operation] = GetParam();
  const std::filesystem::path host = m_device.Host(link.link);
  std::filesystem::create_directories(host.parent_path());
  const std::string target = m_outside + "/" + link.target;
  std::filesystem::create_symlink(target, host);
  const auto before = HostTree(m_outside);
  const bool atTheEnd = m_device.Host(platform::ToUtf8(link.path)) == host;

  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(operation.run(link.path), atTheEnd);
  EXPECT_EQ(HostTree(m_outside), before) << "changed outside the device root";
  EXPECT_EQ(m_device.ReadHost("plain.txt"), "plain");
  if (!atTheEnd) {
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(std::filesystem::is_symlink(host)) << "the link went";
    return;
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(host))) << "the link stayed";
  if (std::string(operation.name) == "MoveEntryFrom") {
    EXPECT_EQ(std::filesystem::read_symlink(m_device.Host("moved")), target);
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, DeviceLinkEntryTest,
                         ::testing::Combine(::testing::ValuesIn(kLinks), ::testing::ValuesIn(kEntryOperations)),
                         [](const auto& info) {
                           return CaseName(std::get<0>(info.param).name, std::get<1>(info.param).name);
                         });

// A folder removed with everything below it, read-only folders and files
// among them, loses the links it holds as entries of their own: what they
// name stays as it was.
TEST(DeviceFolderTreeTest, LinksBelowGoAndWhatTheyNameStays) {
  TempDevice device;
  const std::string outside = MakeTempDir();
  ASSERT_FALSE(outside.empty());
  std::filesystem::create_directories(outside + "/folder/sub");
  std::ofstream(outside + "/folder/inside.txt") << "inside";
  std::ofstream(outside + "/folder/sub/deep.txt") << "deep";
  device.WriteHost("tree/real.txt", "real");
  device.WriteHost("tree/locked/deeper/file.txt", "file");
  std::filesystem::create_directory_symlink(outside + "/folder", device.Host("tree/to-a-folder"));
  std::filesystem::create_symlink(outside + "/folder/inside.txt", device.Host("tree/locked/to-a-file"));
  std::filesystem::create_symlink(outside + "/missing", device.Host("tree/locked/deeper/dangling"));
  ASSERT_TRUE(SetFileAttributesW(u"\\tree\\locked\\deeper\\file.txt", FILE_ATTRIBUTE_READONLY));
  std::filesystem::permissions(device.Host("tree/locked/deeper"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::filesystem::permissions(device.Host("tree/locked"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const auto before = HostTree(outside);

  EXPECT_TRUE(RemoveFolderTree(u"\\tree"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(device.Host("tree"))));
  EXPECT_EQ(HostTree(outside), before) << "changed outside the device root";
  EXPECT_FALSE(RemoveFolderTree(u"\\tree"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  RemoveTree(outside);
}

// The clean-ups of interrupted commits list a folder: never one behind a link.
TEST(DeviceLinkCleanUpTest, StaleCommitFilesBehindALinkStay) {
  TempDevice device;
  const std::string outside = MakeTempDir();
  ASSERT_FALSE(outside.empty());
  std::ofstream(outside + "/Cookies.lst.tmp.Ab12Cd") << "stale";
  std::filesystem::create_directory_symlink(outside, device.Host("cache"));
  const auto before = HostTree(outside);
  RemoveStaleCommitFiles(u"\\cache\\Cookies.lst");
  RemoveStaleCommitFiles(u"\\cache", &AnyName);
  EXPECT_EQ(HostTree(outside), before);
  RemoveTree(outside);
}

// A listing leaves out the links it meets; what it lists is what the other
// operations take.
TEST(DeviceLinkListTest, LinksAreNotListed) {
  TempDevice device;
  const std::string outside = MakeTempDir();
  ASSERT_FALSE(outside.empty());
  device.WriteHost("folder/real.txt", "real");
  std::filesystem::create_directory_symlink(outside, device.Host("folder/to-a-folder"));
  std::filesystem::create_symlink(device.Host("folder/real.txt"), device.Host("folder/to-a-file"));
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(u"\\folder\\*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  std::vector<std::string> names{platform::ToUtf8(data.cFileName)};
  while (FindNextFileW(find, &data)) names.push_back(platform::ToUtf8(data.cFileName));
  FindClose(find);
  EXPECT_EQ(names, std::vector<std::string>{"real.txt"});
  RemoveTree(outside);
}

}  // namespace
