// Installing a downloaded update on a temporary device: the package is
// verified before anything else, the installer (mx-install, a process of
// its own) stages the files, and the commit moves them into the program
// folder with a roll-back of every move when one fails.
#include "shell/update/update_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "loading/settings/settings_store.h"
#include "platform/services/package_installer.h"
#include "platform/sys/files.h"
#include "platform/sys/threads.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/update/update_files.h"
#include "shell/update/update_reply.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/temp_device.h"
#include "testing/umask_cases.h"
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
    {"BackUpOnly", kEntryBackup, true, true, "<none>", "old"},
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

// The reply's entries are not signed: they may move only what the signed
// package installs (or what an entry copied aside itself), and never the
// publisher's certificate. A refused entry rolls back the moves before it.
struct RefusedCase {
  const char* name;
  std::vector<std::pair<std::uint8_t, std::string>> entries;
  PackageFiles files;
};

const RefusedCase kRefusedCases[] = {
    {"BackUpWhatThePackageDoesNotInstall", {{kEntryBackup, "a.txt"}}, {{"other.dll", "x"}}},
    {"InstallWhatThePackageDoesNotCarry", {{kEntryInstall, "a.txt"}}, {{"other.dll", "x"}}},
    {"ReplaceThePublisherCertificate", {{kEntryInstall | kEntryBackup, "publisher.pem"}}, {{"publisher.pem", "forged"}}},
    {"BackUpThePublisherCertificateInOtherLetters", {{kEntryBackup, "PUBLISHER.PEM"}}, {{"publisher.pem", "forged"}}},
    {"AfterAnAcceptedEntry", {{kEntryInstall | kEntryBackup, "a.txt"}, {kEntryBackup, "publisher.pem"}},
     {{"a.txt", "new"}, {"publisher.pem", "forged"}}},
};

class UpdateRefusedEntryTest : public UpdateInstallTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(UpdateRefusedEntryTest, MovesNothing) {
  const RefusedCase& c = GetParam();
  const std::string certificate = Read(kPublisher);
  m_device.WriteHost(InProgram("a.txt"), "old");
  WritePackage(MakeUpdatePackage("4.1.8.228", c.files));
  for (const auto& [flags, path] : c.entries) AddEntry(flags, path);
  EXPECT_EQ(Install(), kTextNotUsable);
  EXPECT_EQ(Read(InProgram("a.txt")), "old");
  EXPECT_EQ(Read(kPublisher), certificate);
  EXPECT_EQ(Read(InProgram("BACKUP\\a.txt")), "<none>");
  EXPECT_EQ(Read(InProgram("BACKUP\\publisher.pem")), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Entries, UpdateRefusedEntryTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateInstallTest, FolderHoldingThePublisherCertificateIsNeverMoved) {
  const std::string publisher = InProgram("keys\\publisher.pem");
  SettingsStore::Instance().SetString(kSettingUpdatePublisher, publisher.c_str());
  WritePackage(MakeUpdatePackage("4.1.8.228", {{"keys", "a file in its place"}}));
  m_device.WriteHost(publisher, ReadFileText(TestPublishers::Get().Certificate("publisher")));
  AddEntry(kEntryInstall | kEntryBackup, "keys");
  EXPECT_EQ(Install(), kTextNotUsable);
  EXPECT_EQ(Read(publisher), ReadFileText(TestPublishers::Get().Certificate("publisher")));
}

TEST_F(UpdateInstallTest, PackageNotNewerThanTheProgramIsNotRun) {
  m_device.WriteHost(InProgram("a.txt"), "old");
  AddEntry(kEntryInstall | kEntryBackup | kEntryCopyFirst, "a.txt");
  for (const char* version : {"4.1.8.227", "4.1.8.100", "4.0.9.999", "3.9.9.999"}) {
    WritePackage(MakeUpdatePackage(version, {{"a.txt", "older"}}));
    try {
      InstallPackage(m_job);
      ADD_FAILURE() << version << ": installed";
    } catch (const Autoupdt::Exception& error) {
      EXPECT_EQ(error.kind, kUpdateFailed);
      EXPECT_EQ(error.messageId, kTextNotUsable);
    }
    EXPECT_FALSE(m_job.Has(kJobInstallerRunning)) << version;
    EXPECT_EQ(Read(InProgram("UPDATE\\a.txt")), "<none>") << version;
    EXPECT_EQ(Read(InProgram("a.txt")), "old") << version;
  }
}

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

// A link left in place of a file the package replaces goes to the backup
// as it is, and comes back as it is when a later entry fails; nothing it
// names is read or changed.
TEST_F(UpdateInstallTest, LinkInPlaceOfAReplacedFileIsMovedAndRolledBackAsItIs) {
  const std::string outside = MakeTempDir();
  ASSERT_FALSE(outside.empty());
  std::ofstream(outside + "/kept.txt") << "kept";
  const std::filesystem::path link = m_device.Host(InProgram("a.txt"));
  std::filesystem::create_symlink(outside + "/kept.txt", link);
  WritePackage(MakeUpdatePackage("4.1.8.228", {{"a.txt", "new a"}, {"b.txt", "new b"}}));
  AddEntry(kEntryInstall | kEntryBackup, "a.txt");
  AddEntry(kEntryInstall | kEntryBackup, "b.txt");  // no b.txt to back up: the commit fails here
  EXPECT_EQ(Install(), kTextNotUsable);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), outside + "/kept.txt");
  EXPECT_EQ(ReadFileText(outside + "/kept.txt"), "kept");
  EXPECT_EQ(Read(InProgram("BACKUP\\a.txt")), "<none>");
  RemoveTree(outside);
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

// The installer (mx-install) writes only below the folder it is given: a
// symbolic link on the way there, to a folder or a file elsewhere, or the
// folder itself a link, is never followed, and the installation fails; a
// link in place of a file it writes is replaced as a file there is, never
// written through.
struct LinkCase {
  const char* name;
  const char* link;         // below the program folder
  const char* target;       // below the outside folder
  const char* packagePath;  // the file the package carries
  bool replaced;            // the file takes the link's place and the installer succeeds
};

const LinkCase kLinkCases[] = {
    {"FolderInTheUpdateFolder", "UPDATE\\sub", "", "sub\\x.txt", false},
    {"FileInTheUpdateFolder", "UPDATE\\x.txt", "kept.txt", "x.txt", true},
    {"DanglingInTheUpdateFolder", "UPDATE\\x.txt", "missing.txt", "x.txt", true},
    {"TheUpdateFolderItself", "UPDATE", "", "x.txt", false},
};

class InstallerLinkTest : public UpdateInstallTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(InstallerLinkTest, IsNeverFollowed) {
  const LinkCase& c = GetParam();
  const std::string outside = MakeTempDir();
  ASSERT_FALSE(outside.empty());
  std::ofstream(outside + "/kept.txt") << "kept";
  const std::filesystem::path link = m_device.Host(InProgram(c.link));
  std::filesystem::remove_all(link);
  std::filesystem::create_symlink(outside + "/" + c.target, link);
  m_device.WriteHost("\\pkg.cab", MakeUpdatePackage("4.1.8.228", {{c.packagePath, "written"}}));
  HANDLE installer = StartPackageInstaller(u"\\pkg.cab", platform::ToWide(kPublisher), GetUpdateFolder());
  ASSERT_NE(installer, nullptr);
  ASSERT_EQ(WaitForSingleObject(installer, 20000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(installer, &code));
  CloseHandle(installer);
  EXPECT_EQ(code, c.replaced ? DWORD{kInstallerDone} : DWORD{kInstallerWriteFailed});
  if (c.replaced) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(link)));
    EXPECT_EQ(ReadFileText(link.string()), "written");
  }
  EXPECT_EQ(ReadFileText(outside + "/kept.txt"), "kept");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(outside)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "the installer wrote outside its folder";
  RemoveTree(outside);
}

INSTANTIATE_TEST_SUITE_P(Links, InstallerLinkTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// mx-install run by hand writes what it unpacks for its user alone, files
// 0600 and folders 0700, whatever the umask it runs under.
class InstallerUmaskTest : public UpdateInstallTest, public ::testing::WithParamInterface<UmaskCase> {};

TEST_P(InstallerUmaskTest, UnpackedFilesAreTheUsersAlone) {
  m_device.WriteHost("\\pkg.cab", MakeUpdatePackage("4.1.8.228", {{"a.txt", "a"}, {"dir\\deeper\\b.txt", "b"}}));
  const std::string program = std::filesystem::path(MARLIX_PROGRAM).parent_path() / "mx-install";
  std::string output;
  std::string errors;
  int code = -1;
  {
    ScopedUmask mask(GetParam().mask);
    code = RunCommand({program, "--root=" + m_device.Root(), std::string("--publisher=") + kPublisher, "\\pkg.cab",
                       platform::ToUtf8(GetUpdateFolder())},
                      "", &output, &errors);
  }
  ASSERT_EQ(code, 0) << errors;
  for (const auto& [path, mode] : std::vector<std::pair<std::string, mode_t>>{
           {"UPDATE\\a.txt", 0600}, {"UPDATE\\dir", 0700}, {"UPDATE\\dir\\deeper", 0700},
           {"UPDATE\\dir\\deeper\\b.txt", 0600}}) {
    struct stat info {};
    ASSERT_EQ(lstat(m_device.Host(InProgram(path)).c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mode & 07777, mode) << path << " has mode " << std::oct << (info.st_mode & 07777);
  }
}

INSTANTIATE_TEST_SUITE_P(Umasks, InstallerUmaskTest, ::testing::ValuesIn(kUmaskCases), NameField());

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
