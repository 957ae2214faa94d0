// Where a download goes: the folder by content type, and the file name
// from an offered name or the address, which never leaves its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/sys/files.h"
#include "shell/downloads/download_files.h"
#include "shell/downloads/download_paths.h"
#include "testing/temp_device.h"

namespace {

std::string Utf8(WideStringView text) { return platform::ToUtf8(text); }

TEST(DownloadPathsTest, FolderByContentType) {
  struct Case {
    const char* type;
    const char16_t* folder;
    bool drm;
  };
  const Case cases[] = {
      {"image/jpeg", kPicturesFolder, false},
      {"image/vnd.wap.wbmp", kPicturesFolder, false},
      {"image/png; q=1", kPicturesFolder, false},
      {"audio/amr", kMusicFolder, false},
      {"Audio/amr", kDefaultFolder, false},  // the prefixes are compared as written
      {"video/3gpp", kVideoFolder, false},
      {"application/pdf", kDefaultFolder, false},
      {"application/vnd.oma.drm.message; boundary=b1", kDefaultFolder, true},
      {"application/vnd.oma.drm.messagex", kDefaultFolder, true},  // the 31 characters decide
      {"application/vnd.oma.drm.content", kDefaultFolder, false},
      {"", kDefaultFolder, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideString(DownloadFolder(c.type)), c.folder) << c.type;
    EXPECT_EQ(IsDrmMessage(c.type), c.drm) << c.type;
  }
}

// An offered name keeps its last segment only; what could name another
// place, or holds control or reserved characters, gives "unnamed"; a long
// name is shortened and keeps its extension. Without an offered name the
// address's last path segment is the name.
TEST(DownloadPathsTest, FileNameNeverLeavesItsFolder) {
  const std::string longName = std::string(296, 'n') + ".txt";
  const std::string shortened = std::string(kMaxFileNameLength - 4, 'n') + ".txt";
  struct Case {
    std::string offered;
    const char* url;
    std::string name;
  };
  const Case cases[] = {
      {"report.pdf", "http://h/x", "report.pdf"},
      {"\"report.pdf\"", "http://h/x", "report.pdf"},
      {"../../x", "http://h/x", "x"},
      {"..\\..\\x", "http://h/x", "x"},
      {"\\Windows\\x", "http://h/x", "x"},
      {"C:x", "http://h/x", "unnamed"},
      {"a\r\nb", "http://h/x", "unnamed"},
      {"a\tb", "http://h/x", "unnamed"},
      {"..", "http://h/x", "unnamed"},
      {".", "http://h/x", "unnamed"},
      {"a/..", "http://h/x", "unnamed"},
      {"name. ", "http://h/x", "name"},
      {"what?.txt", "http://h/x", "unnamed"},
      {longName, "http://h/x", shortened},
      {std::string(300, 'n') + "." + std::string(40, 'e'), "http://h/x", std::string(kMaxFileNameLength, 'n')},
      {"", "http://h/dir/pic.png", "pic.png"},
      {"", "http://h/dir/pic.png?size=2", "pic.png"},
      {"", "http://h/", "unnamed"},
      {"", "http://h", "unnamed"},
      {"", "not a url", "unnamed"},
  };
  for (const Case& c : cases) {
    const WideString name = ProposedFileName(c.offered, c.url);
    EXPECT_EQ(Utf8(name), c.name) << c.offered << " " << c.url;
    EXPECT_LE(name.size(), kMaxFileNameLength);
  }
}

TEST(DownloadPathsTest, SplitsFolderBaseAndExtension) {
  const PathParts parts = SplitPath(u"\\My Documents\\song.v1.mp3");
  EXPECT_EQ(Utf8(parts.folder), "\\My Documents\\");
  EXPECT_EQ(Utf8(parts.base), "song.v1");
  EXPECT_EQ(Utf8(parts.extension), ".mp3");
  const PathParts bare = SplitPath(u"\\My Documents\\song");
  EXPECT_EQ(Utf8(bare.base), "song");
  EXPECT_TRUE(bare.extension.empty());
}

// The temporary name takes a counter while the plain one is taken; a move
// takes a decimal counter before the extension while the name is taken.
TEST(DownloadFilesTest, TemporaryAndMovedNamesTakeACounter) {
  TempDevice device;
  device.WriteHost("My Documents/a.dm", "");
  const WideString path = u"\\My Documents\\a.dm";
  EXPECT_EQ(Utf8(CreateTemporaryFile(path)), "\\My Documents\\a.dm.tmp");
  EXPECT_EQ(Utf8(CreateTemporaryFile(path)), "\\My Documents\\a.dm0.tmp");
  EXPECT_EQ(Utf8(CreateTemporaryFile(path)), "\\My Documents\\a.dm1.tmp");
  EXPECT_TRUE(CreateTemporaryFile(u"\\Missing\\a.dm").empty());

  device.WriteHost("My Music/s.mp3", "1");
  device.WriteHost("My Music/t.mp3", "2");
  device.WriteHost("My Music/u.mp3", "3");
  EXPECT_EQ(Utf8(MoveToFreeName(u"\\My Music\\t.mp3", u"\\My Music\\", u"s", u".mp3")), "\\My Music\\s0.mp3");
  EXPECT_EQ(Utf8(MoveToFreeName(u"\\My Music\\u.mp3", u"\\My Music\\", u"s", u".mp3")), "\\My Music\\s1.mp3");
  EXPECT_EQ(device.ReadHost("My Music/s1.mp3"), "3");
  // A file that is not there moves nowhere, without trying every counter.
  EXPECT_TRUE(MoveToFreeName(u"\\My Music\\gone.mp3", u"\\My Music\\", u"s", u".mp3").empty());
}

TEST(DownloadFilesTest, WritesTheWholeFileOrSaysWhyNot) {
  TempDevice device;
  const std::string bytes(3u << 20, 'b');  // more than one write
  ASSERT_TRUE(WriteWholeFile(u"\\big.bin", bytes.data(), bytes.size()));
  EXPECT_EQ(device.ReadHost("big.bin"), bytes);
  ASSERT_TRUE(WriteWholeFile(u"\\big.bin", "s", 1));  // truncated
  EXPECT_EQ(device.ReadHost("big.bin"), "s");
  std::filesystem::create_directories(device.Host("folder"));
  EXPECT_FALSE(WriteWholeFile(u"\\folder", "x", 1));
  EXPECT_NE(GetLastError(), 0u);
}

}  // namespace
