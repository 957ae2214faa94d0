// Installing a downloaded update on a temporary device: the package is
// verified before anything else, the installer (mx-install, a process of
// its own) stages the files, and the commit moves them into the program
// folder with a roll-back of every move when one fails.
#include "shell/update/update_install.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/settings/settings_store.h"
#include "platform/sys/files.h"
#include "platform/sys/threads.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/update/update_files.h"
#include "shell/update/update_reply.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/temp_device.h"
#include "testing/update_packages.h"

namespace {

constexpr char kProgram[] = "\\Program Files\\Marlix\\";
constexpr char kPublisher[] = "\\Program Files\\Marlix\\publisher.pem";

std::string InProgram(const std::string& path) { return kProgram + path; }

class UpdateInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestPublishers::Get().Made());
    ASSERT_EQ(platform::ToUtf8(GetProgramFolder()), kProgram);
    m_device.WriteHost(kPublisher, ReadFileText(TestPublishers::Get().Certificate("publisher")));
    SettingsStore::Instance().SetString(kSettingUpdatePublisher, kPublisher);
    ASSERT_TRUE(CreateDirectoryPath(GetUpdateFolder()));
  }
  void TearDown() override { SettingsStore::Instance().LoadDefaults(); }

  void WritePackage(const std::string& bytes) { m_device.WriteHost(platform::ToUtf8(GetPackageFile()), bytes); }
  void AddEntry(std::uint8_t flags, const std::string& path) {
    UpdateEntry entry;
    entry.flags = flags;
    entry.path = platform::ToWide(path);
    m_job.session.load.entries.push_back(entry);
  }

  // Both steps as the dialog runs them, the installer waited for; the
  // text id of the failure, or 0.
  UINT Install() {
    try {
      InstallPackage(m_job);
      EXPECT_TRUE(m_job.Has(kJobInstallerRunning));
      EXPECT_EQ(WaitForSingleObject(m_job.installer, 20000), WAIT_OBJECT_0);
      CommitUpdate(m_job);
      return 0;
    } catch (const Autoupdt::Exception& error) {
      EXPECT_EQ(error.kind, kUpdateFailed);
      return error.messageId;
    }
  }

  std::string Read(const std::string& devicePath) const {
    return std::filesystem::exists(m_device.Host(devicePath)) ? m_device.ReadHost(devicePath) : "<none>";
  }

  TempDevice m_device;
  UpdateJob m_job;
};

struct CommitCase {
  const char* name;
  std::uint8_t flags;
  bool inPackage;   // the package carries the file
  bool existing;    // the program folder has it before
  const char* placed;  // the file in the program folder afterwards
  const char* backup;  // the file in the backup folder afterwards
};

const CommitCase kCommitCases[] = {
    {"InstallNew", kEntryInstall, true, false, "new", "<none>"},
    {"BackUpOnly", kEntryBackup, false, true, "<none>", "old"},
    {"Replace", kEntryInstall | kEntryBackup, true, true, "new", "old"},
    {"CopiedThenReplaced", kEntryInstall | kEntryBackup | kEntryCopyFirst, true, true, "new", "old"},
    {"CopiedKeptAsItWas", kEntryInstall | kEntryBackup | kEntryCopyFirst, false, true, "old", "old"},
};

class UpdateCommitTest : public UpdateInstallTest, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(UpdateCommitTest, MovesEachEntryByItsFlags) {
  const CommitCase& c = GetParam();
  PackageFiles files = {{"other.dll", "other"}};
  if (c.inPackage) files.push_back({"sub\\file.txt", "new"});
  WritePackage(MakeUpdatePackage("4.1.8.228", files));
  if (c.existing) m_device.WriteHost(InProgram("sub\\file.txt"), "old");
  AddEntry(c.flags, "sub\\file.txt");
  ASSERT_EQ(Install(), 0u);
  EXPECT_EQ(Read(InProgram("sub\\file.txt")), c.placed);
  EXPECT_EQ(Read(InProgram("BACKUP\\sub\\file.txt")), c.backup);
}

INSTANTIATE_TEST_SUITE_P(Flags, UpdateCommitTest, ::testing::ValuesIn(kCommitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateInstallTest, MissingStagedFileRollsBackEveryMove) {
  WritePackage(MakeUpdatePackage("4.1.8.228", {{"a.txt", "new a"}, {"b.txt", "new b"}}));
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) m_device.WriteHost(InProgram(name), std::string("old ") + name);
  AddEntry(kEntryInstall | kEntryBackup, "a.txt");
  AddEntry(kEntryInstall | kEntryBackup, "b.txt");
  AddEntry(kEntryInstall | kEntryBackup, "c.txt");  // the package has no c.txt
  AddEntry(kEntryInstall | kEntryBackup, "d.txt");  // never reached
  EXPECT_EQ(Install(), kTextNotUsable);
  EXPECT_EQ(Read(InProgram("a.txt")), "old a.txt");
  EXPECT_EQ(Read(InProgram("b.txt")), "old b.txt");
  EXPECT_EQ(Read(InProgram("c.txt")), "old c.txt");
  EXPECT_EQ(Read(InProgram("BACKUP\\a.txt")), "<none>");
}

TEST_F(UpdateInstallTest, BackupFolderLeftOverStopsTheCommit) {
  WritePackage(MakeUpdatePackage("4.1.8.228", {{"a.txt", "new"}}));
  m_device.WriteHost(InProgram("a.txt"), "old");
  m_device.WriteHost(InProgram("BACKUP\\earlier.txt"), "earlier");
  AddEntry(kEntryInstall | kEntryBackup, "a.txt");
  EXPECT_EQ(Install(), kTextNotUsable);
  EXPECT_EQ(Read(InProgram("a.txt")), "old");
}

TEST_F(UpdateInstallTest, InstallerExitCodeMustMatchTheReply) {
  WritePackage(MakeUpdatePackage("4.1.8.228", {{"a.txt", "new"}}));
  m_device.WriteHost(InProgram("a.txt"), "old");
  AddEntry(kEntryInstall | kEntryBackup, "a.txt");
  m_job.session.load.expectedExitCode = 7;
  EXPECT_EQ(Install(), kTextNotUsable);
  EXPECT_EQ(Read(InProgram("a.txt")), "old");
  EXPECT_FALSE(std::filesystem::exists(m_device.Host(platform::ToUtf8(GetBackupFolder()))));
}

TEST_F(UpdateInstallTest, UnverifiedPackageIsNeitherCopiedForNorRun) {
  m_device.WriteHost(InProgram("a.txt"), "old");
  AddEntry(kEntryInstall | kEntryBackup | kEntryCopyFirst, "a.txt");
  for (const char* signer : {"other", "tampered"}) {
    std::string package = MakeUpdatePackage("4.1.8.228", {{"a.txt", "new"}}, signer == std::string("other") ? "other" : "publisher");
    if (signer == std::string("tampered")) package[package.find("new")] = 'N';
    WritePackage(package);
    try {
      InstallPackage(m_job);
      ADD_FAILURE() << signer << ": installed";
    } catch (const Autoupdt::Exception& error) {
      EXPECT_EQ(error.kind, kUpdateFailed);
      EXPECT_EQ(error.messageId, kTextNotUsable);
    }
    EXPECT_FALSE(m_job.Has(kJobInstallerRunning));
    EXPECT_EQ(Read(InProgram("UPDATE\\a.txt")), "<none>") << signer;
  }
}

TEST_F(UpdateInstallTest, StaleUpdateGoesUnlessNewer) {
  struct Case {
    const char* version;
    bool stays;
  };
  for (const Case& c : {Case{"4.1.8.227", false}, Case{"4.1.8.226", false}, Case{"3.9.9.999", false},
                        Case{"4.1.8.228", true}, Case{"4.2.0.0", true}, Case{"", false}}) {
    const std::string package = *c.version != '\0' ? MakeUpdatePackage(c.version, {{"a.txt", "x"}}) : "no header";
    WritePackage(package);
    m_device.WriteHost(InProgram("UPDATE\\staged\\a.txt"), "staged");
    m_device.WriteHost(InProgram("BACKUP\\a.txt"), "backup");
    RemoveStaleUpdate();
    EXPECT_EQ(std::filesystem::exists(m_device.Host(platform::ToUtf8(GetPackageFile()))), c.stays) << c.version;
    EXPECT_EQ(std::filesystem::exists(m_device.Host(InProgram("UPDATE"))), c.stays) << c.version;
    EXPECT_EQ(std::filesystem::exists(m_device.Host(InProgram("BACKUP"))), c.stays) << c.version;
  }
}

TEST_F(UpdateInstallTest, DeleteTreeRemovesReadOnlyFilesAndNestedFolders) {
  m_device.WriteHost("\\tree\\a.txt", "a");
  m_device.WriteHost("\\tree\\sub\\deeper\\b.txt", "b");
  ASSERT_TRUE(SetFileAttributesW(u"\\tree\\sub\\deeper\\b.txt", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(u"\\tree\\a.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(DeleteTree(u"\\tree"));
  EXPECT_FALSE(std::filesystem::exists(m_device.Host("\\tree")));
  EXPECT_FALSE(DeleteTree(u"\\tree"));
}

}  // namespace
