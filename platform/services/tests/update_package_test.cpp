// Update packages signed by openssl: the version read from the header, the
// signature accepted only from the trusted publisher and only over the bytes
// it signed, paths that stay inside the target folder, and unpacking.
#include "platform/services/update_package.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/peer_process.h"
#include "testing/temp_device.h"
#include "testing/update_packages.h"

namespace {

using platform::PackageStatus;

constexpr char kPackage[] = "\\p\\update.cab";
constexpr char kPublisher[] = "\\p\\publisher.pem";

class UpdatePackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestPublishers::Get().Made());
    m_device.WriteHost(kPublisher, ReadFileText(TestPublishers::Get().Certificate("publisher")));
  }
  void Write(const std::string& bytes) { m_device.WriteHost(kPackage, bytes); }
  PackageStatus Verify() { return platform::VerifyPackage(TempDevice::Device(kPackage), TempDevice::Device(kPublisher)); }

  TempDevice m_device;
};

TEST_F(UpdatePackageTest, VersionComesFromTheHeader) {
  Write(MakeUpdatePackage("4.1.8.228", {{"a.txt", "x"}}));
  DWORD ms = 0;
  DWORD ls = 0;
  ASSERT_EQ(platform::ReadPackageVersion(TempDevice::Device(kPackage), ms, ls), PackageStatus::kOk);
  EXPECT_EQ(ms, 0x00040001u);
  EXPECT_EQ(ls, 0x000800E4u);
  Write("MZ not a package at all");
  EXPECT_EQ(platform::ReadPackageVersion(TempDevice::Device(kPackage), ms, ls), PackageStatus::kMalformed);
  EXPECT_EQ(platform::ReadPackageVersion(u"\\p\\missing.cab", ms, ls), PackageStatus::kUnreadable);
}

TEST_F(UpdatePackageTest, SignatureNamesThePublisherAndCoversEveryByte) {
  const std::string good = MakeUpdatePackage("4.1.8.228", {{"bin\\marlix.exe", "new program"}});
  ASSERT_FALSE(good.empty());
  Write(good);
  EXPECT_EQ(Verify(), PackageStatus::kOk);

  std::string tampered = good;
  tampered[tampered.find("new program")] = 'N';
  Write(tampered);
  EXPECT_EQ(Verify(), PackageStatus::kBadSignature);

  std::string newer = good;
  newer[11] = '\xFF';  // the version is signed too
  Write(newer);
  EXPECT_EQ(Verify(), PackageStatus::kBadSignature);

  Write(MakeUpdatePackage("4.1.8.228", {{"bin\\marlix.exe", "new program"}}, "other"));
  EXPECT_EQ(Verify(), PackageStatus::kBadSignature);

  Write(good + "trailing");
  EXPECT_EQ(Verify(), PackageStatus::kMalformed);
  Write(good.substr(0, good.size() - 1));
  EXPECT_EQ(Verify(), PackageStatus::kMalformed);

  Write(good);
  m_device.WriteHost(kPublisher, "not a certificate");
  EXPECT_EQ(Verify(), PackageStatus::kNoPublisher);
}

TEST_F(UpdatePackageTest, PathsThatLeaveTheFolderMakeThePackageMalformed) {
  for (const char* path : {"..\\evil.txt", "a\\..\\..\\evil.txt", "\\Windows\\evil.txt", "/etc/evil", "C:evil.txt",
                           "a\\\\b", "a\\.\\b", "a\\"}) {
    Write(MakeUpdatePackage("4.1.8.228", {{"ok.txt", "x"}, {path, "x"}}));
    EXPECT_EQ(Verify(), PackageStatus::kMalformed) << path;
    EXPECT_EQ(platform::UnpackPackage(TempDevice::Device(kPackage), TempDevice::Device(kPublisher), u"\\t"),
              PackageStatus::kMalformed);
    EXPECT_FALSE(std::filesystem::exists(m_device.Host("\\t\\ok.txt"))) << "nothing is written before every path is checked";
  }
}

TEST(ContainedPathTest, AcceptsOnlyPathsInside) {
  EXPECT_TRUE(platform::IsContainedRelativePath(u"a.txt"));
  EXPECT_TRUE(platform::IsContainedRelativePath(u"sub\\dir/a.txt"));
  EXPECT_TRUE(platform::IsContainedRelativePath(u"..a\\b..c"));
  for (const char16_t* bad : {u"", u"..", u"\\a", u"/a", u"a\\..", u"C:\\a", u"a:b", u"a\\\\b", u"a\x01"}) {
    EXPECT_FALSE(platform::IsContainedRelativePath(bad)) << platform::ToUtf8(bad);
  }
}

TEST_F(UpdatePackageTest, UnpackWritesEveryFileBelowTheFolder) {
  Write(MakeUpdatePackage("4.1.8.228", {{"marlix.exe", "program"}, {"data\\deep\\page.wml", "<wml/>"}, {"empty", ""}}));
  m_device.WriteHost("\\t\\marlix.exe", "old copy");
  ASSERT_EQ(platform::UnpackPackage(TempDevice::Device(kPackage), TempDevice::Device(kPublisher), u"\\t\\"),
            PackageStatus::kOk);
  EXPECT_EQ(m_device.ReadHost("\\t\\marlix.exe"), "program");
  EXPECT_EQ(m_device.ReadHost("\\t\\data\\deep\\page.wml"), "<wml/>");
  EXPECT_TRUE(std::filesystem::exists(m_device.Host("\\t\\empty")));
}

}  // namespace
