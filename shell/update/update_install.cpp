#include "shell/update/update_install.h"

#include "base/text/text_conversion.h"
#include "engine/settings/settings_store.h"
#include "platform/services/package_installer.h"
#include "platform/services/update_package.h"
#include "platform/sys/files.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/update/update_files.h"

namespace {

[[noreturn]] void Fail(UINT messageId) { throw Autoupdt::Exception{kUpdateFailed, messageId}; }

// Makes the folders above the file's path.
bool MakeParentFolder(const WideString& path) {
  const std::size_t separator = path.find_last_of(u"\\/");
  return separator == WideString::npos || separator == 0 || CreateDirectoryPath(path.substr(0, separator));
}

bool Move(const WideString& from, const WideString& to) {
  return MakeParentFolder(to) && MoveFileW(from.c_str(), to.c_str());
}

// Undoes the entries before `failed`, last first.
void RollBack(std::vector<UpdateEntry>& entries, std::size_t failed) {
  const WideString& program = GetProgramFolder();
  for (std::size_t i = failed; i-- > 0;) {
    const UpdateEntry& entry = entries[i];
    const WideString path = JoinPath(program, entry.path);
    if (entry.flags & kEntryInstall) DeleteFileW(path.c_str());
    if (entry.flags & kEntryBackup) MoveFileW(entry.backupPath.c_str(), path.c_str());
  }
}

}  // namespace

WideString GetUpdatePublisher() {
  return NarrowToWide(SettingsStore::Instance().GetString(kSettingUpdatePublisher), 0);
}

void InstallPackage(UpdateJob& job) {
  const WideString package = GetPackageFile();
  const WideString publisher = GetUpdatePublisher();
  // Nothing of the package is used, and nothing is copied, before it verifies.
  if (platform::VerifyPackage(package, publisher) != platform::PackageStatus::kOk) Fail(kTextNotUsable);
  const WideString& program = GetProgramFolder();
  const WideString staging = GetUpdateFolder();
  for (const UpdateEntry& entry : job.session.load.entries) {
    if (!(entry.flags & kEntryCopyFirst)) continue;
    const WideString target = JoinPath(staging, entry.path);
    if (!MakeParentFolder(target) || !CopyFileW(JoinPath(program, entry.path).c_str(), target.c_str(), TRUE)) {
      Fail(kTextNotUsable);
    }
  }
  HANDLE installer = StartPackageInstaller(package, publisher, staging);
  if (installer == nullptr) Fail(kTextNotUsable);
  job.installer = installer;
  job.Set(kJobInstallerRunning);
}

void CommitUpdate(UpdateJob& job) {
  job.Clear(kJobInstallerRunning);
  DWORD code = 0;
  const bool read = GetExitCodeProcess(job.installer, &code) && code != STILL_ACTIVE;
  CloseHandle(job.installer);
  job.installer = nullptr;
  if (!read || code != job.session.load.expectedExitCode) Fail(kTextNotUsable);

  const WideString backup = GetBackupFolder();
  if (!CreateDirectoryW(backup.c_str(), nullptr)) Fail(kTextNotUsable);
  const WideString& program = GetProgramFolder();
  const WideString staging = GetUpdateFolder();
  std::vector<UpdateEntry>& entries = job.session.load.entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    UpdateEntry& entry = entries[i];
    const WideString path = JoinPath(program, entry.path);
    entry.backupPath = JoinPath(backup, entry.path);
    bool moved = true;
    if (entry.flags & kEntryBackup) moved = Move(path, entry.backupPath);
    if (moved && (entry.flags & kEntryInstall)) {
      moved = Move(JoinPath(staging, entry.path), path);
      if (!moved && (entry.flags & kEntryBackup)) MoveFileW(entry.backupPath.c_str(), path.c_str());
    }
    if (!moved) {
      RollBack(entries, i);
      Fail(kTextNotUsable);
    }
  }
}
