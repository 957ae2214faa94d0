// The server's binary replies, byte by byte: the check's answers, and the
// load reply's outcomes with the package written only when every entry
// path stays inside the program folder.
#include "shell/update/update_reply.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/temp_device.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

const std::string kTag = Bytes({0x5E, 0xFC, 0x74});

TEST(UpdateCheckReplyTest, AnswersByTagFlagsAndLength) {
  struct Case {
    std::string reply;
    int result;
  };
  const Case cases[] = {
      {kTag + Bytes({0x01}), kNoUpdate},
      {kTag + Bytes({0x02}), kNoUpdate},
      {kTag + Bytes({0x00, 0x12, 0x34, 0x56, 0x78}), kUpdateAvailable},
      {kTag + Bytes({0x00}), kUpdateCheckError},
      {Bytes({0x5E, 0xFC, 0x75, 0x01}), kUpdateCheckError},
      {kTag, kUpdateCheckError},
      {"", kUpdateCheckError},
      {kTag + Bytes({0x01, 0x00}), kUpdateCheckError},
      {kTag + Bytes({0x00, 1, 2, 3}), kUpdateCheckError},
      {kTag + Bytes({0x00, 1, 2, 3, 4, 5}), kUpdateCheckError},
  };
  for (const Case& c : cases) {
    UpdateCheck check;
    check.result = kNoUpdate;
    ParseCheckReply(check, reinterpret_cast<const std::uint8_t*>(c.reply.data()), c.reply.size());
    EXPECT_EQ(check.result, c.result) << testing::PrintToString(c.reply);
    if (c.result == kUpdateAvailable) {
      EXPECT_EQ(check.number, 0x12345678u);
    }
  }
}

class UpdateLoadReplyTest : public ::testing::Test {
 protected:
  UpdateLoad Parse(const std::string& reply) {
    UpdateLoad load;
    load.messageId = 1;
    ParseLoadReply(load, reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size(), u"\\pkg.cab");
    return load;
  }
  bool PackageWritten() const { return std::filesystem::exists(m_device.Host("\\pkg.cab")); }

  TempDevice m_device;
};

// Flags 0, exit code 0x11223344, the entries, the extra text, the package.
std::string LoadReply(const std::string& entries, int count, const std::string& package) {
  return kTag + Bytes({0x00, 0x11, 0x22, 0x33, 0x44, count}) + entries + std::string("note\0", 5) + package;
}

TEST_F(UpdateLoadReplyTest, OutcomesByTagFlagsAndLength) {
  struct Case {
    const char* name;
    std::string reply;
    std::uint8_t kind;
    UINT message;
  };
  const Case cases[] = {
      {"short", kTag, kUpdateRetry, kTextNetworkProblem},
      {"wrong tag", Bytes({0x5E, 0xFC, 0x75, 0x00}) + std::string(20, '\0'), kUpdateFailed, kTextMalformedReply},
      {"nothing to load", kTag + Bytes({0x01}), kUpdateStop, kTextNothingToLoad},
      {"up to date", kTag + Bytes({0x02}), kUpdateStop, kTextUpToDate},
      {"both bits", kTag + Bytes({0x03}), kUpdateStop, kTextUpToDate},
      {"nothing, but longer", kTag + Bytes({0x01, 0x00}), kUpdateRetry, kTextNetworkProblem},
      {"13 bytes", kTag + Bytes({0x00, 0, 0, 0, 0, 0, 0, 'x', 'y', 'z'}), kUpdateRetry, kTextNetworkProblem},
      {"entry without its zero", kTag + Bytes({0x00, 0, 0, 0, 0, 1, 0x03, 'a', '.', 't', 'x', 't'}), kUpdateFailed,
       kTextMalformedReply},
      {"text without its zero", kTag + Bytes({0x00, 0, 0, 0, 0, 0, 'n', 'o', 't', 'e', '!'}), kUpdateFailed,
       kTextMalformedReply},
      {"count past the end", kTag + Bytes({0x00, 0, 0, 0, 0, 3, 0x01, 'a', 0, 0x01, 'b', 0}), kUpdateFailed,
       kTextMalformedReply},
  };
  for (const Case& c : cases) {
    const UpdateLoad load = Parse(c.reply);
    EXPECT_EQ(load.errorKind, c.kind) << c.name;
    EXPECT_EQ(load.messageId, c.message) << c.name;
    EXPECT_FALSE(PackageWritten()) << c.name;
  }
}

TEST_F(UpdateLoadReplyTest, FourteenBytesWriteTheLastFourAsThePackage) {
  const UpdateLoad load = Parse(kTag + Bytes({0x00, 0, 0, 0, 5, 0, 0, 'P', 'K', 'G', '!'}));
  EXPECT_EQ(load.errorKind, kUpdateDone);
  EXPECT_EQ(load.expectedExitCode, 5u);
  EXPECT_TRUE(load.entries.empty());
  EXPECT_EQ(m_device.ReadHost("\\pkg.cab"), "PKG!");
}

TEST_F(UpdateLoadReplyTest, EntriesAreReadOneCharacterPerByte) {
  static const char kEntries[] = "\x03" "bin\\marlix.exe\0" "\x05" "caf\xE9.txt";
  const UpdateLoad load = Parse(LoadReply(std::string(kEntries, sizeof kEntries), 2, "package bytes"));
  ASSERT_EQ(load.errorKind, kUpdateDone);
  EXPECT_EQ(load.expectedExitCode, 0x11223344u);
  ASSERT_EQ(load.entries.size(), 2u);
  EXPECT_EQ(load.entries[0].flags, 3);
  EXPECT_EQ(load.entries[0].path, u"bin\\marlix.exe");
  EXPECT_EQ(load.entries[1].flags, 5);
  EXPECT_EQ(load.entries[1].path, u"caf\u00E9.txt");
  EXPECT_EQ(load.text, u"note");
  EXPECT_EQ(m_device.ReadHost("\\pkg.cab"), "package bytes");
}

TEST_F(UpdateLoadReplyTest, PathsOutsideTheProgramFolderRefuseTheWholeReply) {
  for (const char* path : {"..\\evil.exe", "a\\..\\..\\evil.exe", "\\Windows\\evil.exe", "/etc/passwd",
                           "C:\\evil.exe", "c:evil.exe", "UPDATE\\update.cab", "backup\\a.txt", "a\\\\b"}) {
    const std::string entries = std::string("\x03good.txt", 9) + '\0' + '\x03' + path + '\0';
    const UpdateLoad load = Parse(LoadReply(entries, 2, "package"));
    EXPECT_EQ(load.errorKind, kUpdateFailed) << path;
    EXPECT_EQ(load.messageId, kTextMalformedReply) << path;
    EXPECT_FALSE(PackageWritten()) << path;
  }
}

TEST_F(UpdateLoadReplyTest, AnOverlongPathRefusesTheReplyWhateverItsLength) {
  for (std::size_t length : {std::size_t{260}, std::size_t{4} << 20}) {
    const std::string entries = '\x03' + std::string(length, 'a') + '\0';
    const UpdateLoad load = Parse(LoadReply(entries, 1, "package"));
    EXPECT_EQ(load.errorKind, kUpdateFailed) << length;
    EXPECT_EQ(load.messageId, kTextMalformedReply) << length;
    EXPECT_TRUE(load.entries.empty() || load.entries.back().path.size() <= 260) << length;
    EXPECT_FALSE(PackageWritten()) << length;
  }
}

TEST_F(UpdateLoadReplyTest, PackageThatCannotBeWrittenIsReported) {
  UpdateLoad load;
  const std::string reply = LoadReply("", 0, "package");
  ParseLoadReply(load, reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size(), u"\\no\\such\\folder\\p.cab");
  EXPECT_EQ(load.errorKind, kUpdateFailed);
  EXPECT_EQ(load.messageId, kTextPackageNotSaved);
}

}  // namespace
