#include "shell/update/update_install.h"

#include <vector>

#include "base/text/text_conversion.h"
#include "loading/settings/settings_store.h"
#include "platform/services/package_installer.h"
#include "platform/services/update_package.h"
#include "platform/sys/files.h"
#include "platform/sys/save_guard.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/update/update_files.h"

namespace {

[[noreturn]] void Fail(UINT messageId) { throw Autoupdt::Exception{kUpdateFailed, messageId}; }

// Makes the folders above the file's path.
bool MakeParentFolder(const WideString& path) {
  const std::size_t separator = path.find_last_of(u"\\/");
  return separator == WideString::npos || separator == 0 || CreateDirectoryPath(path.substr(0, separator));
}

// The staged file goes into its place.
bool Install(const WideString& staged, const WideString& path) {
  return MakeParentFolder(path) && MoveFileW(staged.c_str(), path.c_str());
}

// What is in a replaced file's place - a file, or a link left there, which
// is moved as it is and never followed - goes to the backup and back.
bool BackUp(const WideString& path, const WideString& backup) {
  return MakeParentFolder(backup) && MoveEntryW(path.c_str(), backup.c_str());
}
void PutBack(const WideString& backup, const WideString& path) { MoveEntryW(backup.c_str(), path.c_str()); }

// A device path as compared on the device: letters without regard to case,
// either slash a separator, and "." and ".." parts taken as they lead.
WideString PathKey(WideStringView path) {
  std::vector<WideString> parts;
  WideString part;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    const char16_t c = i < path.size() ? path[i] : u'\\';
    if (c != u'\\' && c != u'/') {
      part += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
      continue;
    }
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    part.clear();
  }
  WideString key;
  for (const WideString& name : parts) key += u'\\' + name;
  return key;
}

// The reply's entries are not signed: an entry may move only what the
// signed package installs (or what it copied aside itself before the
// installer ran), and never the publisher's certificate or a folder that
// holds it, which would leave every later package unverifiable.
bool MayMove(const UpdateEntry& entry, const std::vector<WideString>& packageFiles, const WideString& publisher) {
  if ((entry.flags & (kEntryInstall | kEntryBackup)) == 0) return true;
  const WideString target = PathKey(JoinPath(GetProgramFolder(), entry.path));
  const WideString certificate = PathKey(publisher);
  if (certificate == target || certificate.starts_with(target + u'\\')) return false;
  if ((entry.flags & kEntryCopyFirst) && (entry.flags & kEntryInstall)) return true;
  for (const WideString& file : packageFiles) {
    if (PathKey(JoinPath(GetProgramFolder(), file)) == target) return true;
  }
  return false;
}

// Undoes the entries before `failed`, last first.
void RollBack(std::vector<UpdateEntry>& entries, std::size_t failed) {
  const WideString& program = GetProgramFolder();
  for (std::size_t i = failed; i-- > 0;) {
    const UpdateEntry& entry = entries[i];
    const WideString path = JoinPath(program, entry.path);
    if (entry.flags & kEntryInstall) DeleteFileW(path.c_str());
    if (entry.flags & kEntryBackup) PutBack(entry.backupPath, path);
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
  platform::PackageContents contents;
  if (platform::VerifyPackage(package, publisher, &contents) != platform::PackageStatus::kOk) Fail(kTextNotUsable);
  // A signed package of this version or an older one would take back what
  // later versions mended.
  if (!IsNewerThanProgram(FileVersion{contents.versionMS, contents.versionLS})) Fail(kTextNotUsable);
  job.packageFiles = std::move(contents.paths);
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
  // An end forced on the program waits until every entry is in place or
  // rolled back: a program folder half of one version and half of the
  // other would not start.
  const platform::SaveGuard saving;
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
  const WideString publisher = GetUpdatePublisher();
  std::vector<UpdateEntry>& entries = job.session.load.entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    UpdateEntry& entry = entries[i];
    if (!MayMove(entry, job.packageFiles, publisher)) {
      RollBack(entries, i);
      Fail(kTextNotUsable);
    }
    const WideString path = JoinPath(program, entry.path);
    entry.backupPath = JoinPath(backup, entry.path);
    bool moved = true;
    if (entry.flags & kEntryBackup) moved = BackUp(path, entry.backupPath);
    if (moved && (entry.flags & kEntryInstall)) {
      moved = Install(JoinPath(staging, entry.path), path);
      if (!moved && (entry.flags & kEntryBackup)) PutBack(entry.backupPath, path);
    }
    if (!moved) {
      RollBack(entries, i);
      Fail(kTextNotUsable);
    }
  }
}
