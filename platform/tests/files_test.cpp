#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/sys/files.h"
#include "testing/temp_device.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  static bool WriteText(const char16_t* path, const std::string& text, DWORD disposition = CREATE_ALWAYS) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
  }
  static std::string ReadText(const char16_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[256];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
  }

  TempDevice device_;
};

TEST_F(FilesTest, DevicePathsLiveBelowTheRoot) {
  ASSERT_TRUE(CreateDirectoryW(u"\\My Documents", nullptr));
  ASSERT_TRUE(WriteText(u"\\My Documents\\note.txt", "hello"));
  EXPECT_TRUE(std::filesystem::exists(device_.Host("My Documents/note.txt")));
  // Names match without regard to case, as on the device.
  EXPECT_EQ(ReadText(u"\\MY DOCUMENTS\\Note.TXT"), "hello");
  // Nothing may leave the root.
  EXPECT_EQ(CreateFileW(u"\\..\\outside.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(std::filesystem::exists(device_.Root() + "/../outside.txt"));
}

// Whatever the root's mode and the process's umask, what is created below
// the root, and a file written again, is its owner's alone.
TEST_F(FilesTest, WhatIsWrittenBelowTheRootIsPrivate) {
  ASSERT_EQ(chmod(device_.Root().c_str(), 0755), 0);
  const mode_t umaskBefore = umask(0);
  auto mode = [&](const char* path) {
    struct stat info {};
    EXPECT_EQ(stat(device_.Host(path).c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  };
  ASSERT_TRUE(CreateDirectoryW(u"\\folder", nullptr));
  EXPECT_EQ(mode("folder"), 0700u);
  ASSERT_TRUE(WriteText(u"\\folder\\new.txt", "new"));
  EXPECT_EQ(mode("folder/new.txt"), 0600u);
  ASSERT_TRUE(CopyFileW(u"\\folder\\new.txt", u"\\copy.txt", TRUE));
  EXPECT_EQ(mode("copy.txt"), 0600u);
  // A file an older version left open to others is closed once written again.
  device_.WriteHost("old.txt", "old");
  ASSERT_EQ(chmod(device_.Host("old.txt").c_str(), 0644), 0);
  ASSERT_TRUE(WriteText(u"\\old.txt", "again", OPEN_ALWAYS));
  EXPECT_EQ(mode("old.txt"), 0600u);
  // Only reading it leaves a file as it is.
  device_.WriteHost("shared.txt", "shared");
  ASSERT_EQ(chmod(device_.Host("shared.txt").c_str(), 0644), 0);
  EXPECT_EQ(ReadText(u"\\shared.txt"), "shared");
  EXPECT_EQ(mode("shared.txt"), 0644u);
  umask(umaskBefore);
}

TEST_F(FilesTest, MoveAndCopyNeverReplaceWhenAskedNotTo) {
  ASSERT_TRUE(WriteText(u"\\a.txt", "first"));
  ASSERT_TRUE(WriteText(u"\\b.txt", "second"));
  EXPECT_FALSE(MoveFileW(u"\\a.txt", u"\\b.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadText(u"\\b.txt"), "second");
  EXPECT_EQ(ReadText(u"\\a.txt"), "first");

  EXPECT_FALSE(CopyFileW(u"\\a.txt", u"\\b.txt", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(ReadText(u"\\b.txt"), "second");
  EXPECT_TRUE(CopyFileW(u"\\a.txt", u"\\b.txt", FALSE));
  EXPECT_EQ(ReadText(u"\\b.txt"), "first");

  EXPECT_TRUE(MoveFileW(u"\\a.txt", u"\\c.txt"));
  EXPECT_EQ(ReadText(u"\\a.txt"), "<missing>");
  EXPECT_EQ(ReadText(u"\\c.txt"), "first");
  EXPECT_FALSE(MoveFileW(u"\\nothing.txt", u"\\d.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, CreateDispositionsAndErrors) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
  };
  const Case cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS},      {CREATE_NEW, true, false, ERROR_FILE_EXISTS},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS},   {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND}, {OPEN_EXISTING, true, true, ERROR_SUCCESS},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS},     {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS}, {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    DeleteFileW(u"\\f.bin");
    if (c.exists) {
      ASSERT_TRUE(WriteText(u"\\f.bin", "data"));
    }
    HANDLE file = CreateFileW(u"\\f.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
    DWORD error = GetLastError();
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << "disposition " << c.disposition;
    EXPECT_EQ(error, c.error) << "disposition " << c.disposition;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  EXPECT_EQ(CreateFileW(u"\\no\\such\\dir.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, PointerSizeAndTruncation) {
  HANDLE file = CreateFileW(u"\\p.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, &written, nullptr));
  EXPECT_EQ(GetFileSize(file, nullptr), 10u);
  EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
  ASSERT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(GetFileSize(file, nullptr), 6u);
  EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
  char buffer[8];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, buffer, 8, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "2345");
  CloseHandle(file);
  EXPECT_FALSE(ReadFile(file, buffer, 8, &read, nullptr));  // a closed handle is refused
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, FindWalksMatchingNames) {
  CreateDirectoryW(u"\\cache", nullptr);
  for (const char16_t* name : {u"\\cache\\00000000000000000001.dat", u"\\cache\\00000000000000000002.DAT",
                               u"\\cache\\cache.idx"})
    ASSERT_TRUE(WriteText(name, "x"));
  CreateDirectoryW(u"\\cache\\sub", nullptr);
  WIN32_FIND_DATAW data;
  std::vector<std::u16string> names;
  HANDLE find = FindFirstFileW(u"\\cache\\*.dat", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do names.push_back(data.cFileName);
  while (FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  FindClose(find);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"00000000000000000001.dat", u"00000000000000000002.DAT"}));

  find = FindFirstFileW(u"\\cache\\s?b", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(find);
  EXPECT_EQ(FindFirstFileW(u"\\cache\\*.none", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesW(u"\\cache\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(GetFileAttributesW(u"\\cache") & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(RemoveDirectoryW(u"\\cache"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
}

TEST_F(FilesTest, ModuleFileNameIsADevicePathInsideTheRoot) {
  char16_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  ASSERT_GT(length, 0u);
  std::u16string name(path, length);
  EXPECT_EQ(name.front(), u'\\');
  std::u16string folder = name.substr(0, name.rfind(u'\\'));
  EXPECT_TRUE(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  char16_t small[4];
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 3u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
