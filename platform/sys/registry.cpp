// The current user's registry: one file under the device root, shared by
// every program of the device. Each program reads it into a tree, again
// whenever another program has replaced it, and makes each change under the
// file's lock to the tree as the file holds it then, writing it back at
// once: a change never carries an older reading of the other values over
// what another program wrote meanwhile.
#include "platform/sys/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>

#include "platform/sys/device_files.h"
#include "platform/sys/device_root.h"
#include "platform/sys/file_commit.h"
#include "platform/sys/host_files.h"
#include "platform/sys/kernel_object.h"
#include "platform/sys/registry_file.h"
#include "platform/sys/wide_string.h"

namespace platform {
namespace {

constexpr LONG ERROR_KEY_DELETED_ = 1018;
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxValueSize = 1 << 20;

// An open key names its path; every call looks the path up again, so a key
// deleted through another handle is noticed instead of used.
struct KeyObject : KernelObject {
  std::vector<std::u16string> path;  // lower-case names from the root
};

// Which file a tree was read from or written as: every write makes a new
// file, so another program's write shows as another inode or change time.
struct FileStamp {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t changed = 0;  // nanoseconds

  static FileStamp Of(const struct stat& info) {
    return {true, info.st_dev, info.st_ino, info.st_size,
            static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
  }
  bool operator==(const FileStamp&) const = default;
};

struct Registry {
  std::recursive_mutex lock;
  std::unique_ptr<RegistryKey> root;
  std::string loadedFrom;
  FileStamp read;  // the file the tree holds
  std::vector<std::string> losses;
  // Why the file in the registry's place cannot be read, as the error output
  // said it; empty while it reads or there is none. Meanwhile every call
  // fails, nothing is written over the file, and each call tries it again.
  std::string unreadable;
  // Why the last change that did not reach the file did not.
  std::string failure;
  // The file's lock, held by the outermost change (or RegistryUpdate) under way.
  StoreLock fileLock;
  int changes = 0;
  // What the outermost change saves, as the line that says it was not saved names it.
  std::string unsaved;
  LONG refusal = ERROR_SUCCESS;  // why the outermost change may change nothing
  bool dirty = false;            // changed, and written when the outermost change ends
};

Registry& TheRegistry() {
  static auto* registry = new Registry;
  return *registry;
}

// The registry file, as a device path and as the host path it maps to.
constexpr char16_t kRegistryFile[] = u"\\registry.dat";
const char kUnsaved[] = "a change to the settings, favourites or typed addresses";
std::string RegistryPath() { return DeviceRoot() + "/registry.dat"; }

std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = ToLower16(c);
  return out;
}

// Keeps the file beside the new one that replaces it; where it was kept.
std::string SetAside(const DeviceEntry& file) {
  std::string aside = file.name + ".damaged";
  for (int n = 1; renameat2(*file.folder, file.name.c_str(), *file.folder, aside.c_str(), RENAME_NOREPLACE) != 0 &&
                  errno == EEXIST;
       ++n) {
    aside = file.name + ".damaged." + std::to_string(n);
  }
  return file.Beside(aside).hostPath;
}

// Sets the damaged file aside and tells what could not be read.
void SetAsideDamaged(const DeviceEntry& file, const std::vector<std::string>& losses) {
  std::cerr << "marlix: the registry file " << file.hostPath << " was damaged; every value that still reads was kept, "
            << "the damaged file was kept as " << SetAside(file) << ". Lost:\n";
  for (const std::string& loss : losses) std::cerr << "  " << loss << "\n";
}

// Sets aside a file of which nothing was read, saying why after its path,
// and naming what was set aside.
void SetAsideUnread(const DeviceEntry& file, const std::string& why, const char* what) {
  std::cerr << "marlix: the registry file " << file.hostPath << " " << why << "; the " << what << " was set aside as "
            << SetAside(file) << ", and the settings start from their defaults\n";
}

// Far more than the settings, favourites and typed addresses ever take, as
// for the browser's other stores: a larger file was not written by the
// browser, and is not read into memory.
constexpr std::size_t kMaxRegistryBytes = 0x1400000;

enum class FileRead { kNone, kRead, kTooLarge, kUnreadable };

// The registry file's bytes, at most kMaxRegistryBytes of them, and which
// file they came from. Only a file that is not there is none: one that is
// there and cannot be opened or read (another account's, a folder, too
// many open files, an error of the disk) is kUnreadable, `why` the reason.
FileRead ReadWhole(const DeviceEntry& file, std::string& text, FileStamp& stamp, std::string& why) {
  Descriptor in = OpenEntryFile(file, O_RDONLY, Creation::kNever);
  if (!in) {
    if (errno == ENOENT) return FileRead::kNone;
    why = std::strerror(errno);
    return FileRead::kUnreadable;
  }
  struct stat info {};
  if (fstat(*in, &info) == 0) stamp = FileStamp::Of(info);
  switch (ReadHostDescriptor(*in, kMaxRegistryBytes, &text)) {
    case HostFileRead::kRead:
      return FileRead::kRead;
    case HostFileRead::kTooLarge:
      return FileRead::kTooLarge;
    case HostFileRead::kUnreadable:
      break;
  }
  why = std::strerror(errno);
  return FileRead::kUnreadable;
}

// Says on the error output that the outermost change was not saved, and why.
void SayUnsaved(const Registry& r) { ReportUnsavedStore(r.unsaved + ": not saved", r.failure); }

// The file in the registry's place cannot be read: it is kept as it is, and
// said once for as long as it stays so.
void KeepUnreadable(Registry& r, const std::string& hostPath, const std::string& why) {
  const std::string unreadable = "the registry file " + hostPath + " cannot be read (" + why + ")";
  if (unreadable != r.unreadable) {
    std::fprintf(stderr, "%s: %s: it is left as it is, and nothing is saved into it while it cannot be read\n",
                 program_invocation_short_name, unreadable.c_str());
  }
  r.unreadable = unreadable;
}

// The file now in the registry file's place: not present when there is none.
FileStamp CurrentStamp() {
  const auto file = LocateDevicePath(kRegistryFile);
  struct stat info {};
  if (!file || fstatat(*file->folder, file->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return FileStamp::Of(info);
}

// Written whole through a temporary file and a rename, so that a crash
// leaves the old content or the new. Only with the file's lock held.
LONG Commit(Registry& r) {
  const std::string text = SerializeRegistry(*r.root);
  if (!CommitFileContents(kRegistryFile, text.data(), static_cast<DWORD>(text.size()))) {
    const int error = errno;
    r.failure = "the registry file " + RegistryPath() + " cannot be written (" + std::strerror(error) + ")";
    SayUnsaved(r);
    return ERROR_WRITE_FAULT;
  }
  r.read = CurrentStamp();
  return ERROR_SUCCESS;
}

// Inside a change: the tree differs from the file, and is written when the change ends.
LONG MarkChanged(Registry& r) {
  r.dirty = true;
  return ERROR_SUCCESS;
}

// The tree of the file as it is now. A damaged file gives what still reads,
// written back at once (under the file's lock) so that the next start finds
// it whole.
void Read(Registry& r);

// Under the lock: the tree of the current device root, read on first use
// and again once another program has replaced the file.
RegistryKey& Root(Registry& r) {
  const std::string path = RegistryPath();
  if (r.root && r.loadedFrom == path && r.unreadable.empty() && (r.changes > 0 || CurrentStamp() == r.read)) {
    return *r.root;
  }
  if (r.loadedFrom != path) RemoveStaleCommitFiles(kRegistryFile);
  r.loadedFrom = path;
  Read(r);
  return *r.root;
}

// The outermost change takes the file's lock and reads what the file holds
// under it; the changes inside it find both. The outermost writes the tree
// back, once, when it ends. `unsaved` names what it saves (null: any change).
void BeginChange(Registry& r, const char* unsaved) {
  if (r.changes++ > 0) return;
  r.dirty = false;
  r.unsaved = unsaved != nullptr ? unsaved : kUnsaved;
  r.refusal = ERROR_SUCCESS;
  if (!r.fileLock.Acquire(kRegistryFile)) {
    r.failure = r.fileLock.Refusal();
    r.refusal = ERROR_SHARING_VIOLATION;
    SayUnsaved(r);
    return;
  }
  r.root.reset();
  Root(r);
  if (r.unreadable.empty()) return;
  // What the file holds is not known, and nothing may be written over it.
  r.failure = r.unreadable;
  r.refusal = ERROR_REGISTRY_IO_FAILED;
  SayUnsaved(r);
}

// Ends a change: whether what the outermost changed reached the file.
LONG EndChange(Registry& r) {
  if (--r.changes > 0) return ERROR_SUCCESS;
  LONG error = r.refusal;
  if (error == ERROR_SUCCESS && r.dirty) {
    error = Commit(r);
    // What is not on disk is not in the registry either.
    if (error != ERROR_SUCCESS) r.root.reset();
  }
  r.dirty = false;
  r.fileLock.Release();
  return error;
}

// A change for the length of a scope; Finish tells whether what it wrote
// reached the file (always so inside an outer change, which writes later).
class Change {
 public:
  explicit Change(Registry& r) : m_registry(r) { BeginChange(r, nullptr); }
  ~Change() {
    if (!m_finished) EndChange(m_registry);
  }
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;

  LONG Refusal() const { return m_registry.refusal; }
  LONG Finish(LONG result) {
    m_finished = true;
    const LONG written = EndChange(m_registry);
    return result == ERROR_SUCCESS ? written : result;
  }

 private:
  Registry& m_registry;
  bool m_finished = false;
};

void Read(Registry& r) {
  r.losses.clear();
  r.root = std::make_unique<RegistryKey>();
  // What is in the file's place, until the read finds which file it read.
  r.read = CurrentStamp();
  const auto file = LocateDevicePath(kRegistryFile);
  if (!file) {
    // A device root that is gone holds no file; one that cannot be opened
    // (too many open files) hides the file it holds.
    const int error = errno;
    if (GetLastError() == ERROR_PATH_NOT_FOUND) {
      r.unreadable.clear();
    } else {
      KeepUnreadable(r, RegistryPath(), std::strerror(error));
    }
    return;
  }
  std::string text;
  std::string why;
  const bool link = file->IsLink();
  // A link in the file's place is never read through: it is set aside as a damaged file is.
  const FileRead read = link ? FileRead::kNone : ReadWhole(*file, text, r.read, why);
  if (read == FileRead::kUnreadable) {
    KeepUnreadable(r, file->hostPath, why);
    return;
  }
  r.unreadable.clear();
  if (link) {
    r.losses = {"the whole file: it is a symbolic link, which is not followed"};
  } else if (read == FileRead::kTooLarge) {
    r.losses = {"the whole file: it is larger than " + std::to_string(kMaxRegistryBytes) + " bytes"};
  } else if (read == FileRead::kRead) {
    RegistryReading reading = ParseRegistry(text);
    r.root = std::move(reading.root);
    r.losses = std::move(reading.losses);
  }
  if (r.losses.empty()) return;
  if (r.changes == 0) {
    // One program sets the file aside and writes back what it kept: it reads
    // the file again under the lock, and finds it whole when another did.
    Change change(r);
    return;
  }
  // Without the lock, what still reads is used and the file left as it is.
  if (r.refusal != ERROR_SUCCESS) return;
  if (link) {
    SetAsideUnread(*file, "is a symbolic link: it was not followed and nothing was read through it", "link");
  } else if (read == FileRead::kTooLarge) {
    SetAsideUnread(*file, "is larger than " + std::to_string(kMaxRegistryBytes) + " bytes: nothing of it was read",
                   "file");
  } else {
    SetAsideDamaged(*file, r.losses);
  }
  Commit(r);
}

// Splits "A\B\C" into its names; empty parts are skipped, as the device does.
bool SplitPath(LPCWSTR subKey, std::vector<std::u16string>& names) {
  if (!subKey) return true;
  std::u16string part;
  for (const char16_t* p = subKey;; ++p) {
    if (*p == u'\\' || *p == 0) {
      if (!part.empty()) {
        if (part.size() > kMaxNameLength) return false;
        names.push_back(part);
      }
      part.clear();
      if (*p == 0) return true;
    } else {
      part += *p;
    }
  }
}

// Resolves a handle (predefined or opened) to its key; null when the handle
// is unknown or its key has been deleted. `error` tells which.
RegistryKey* Resolve(Registry& r, HKEY key, std::vector<std::u16string>* pathOut, LONG& error) {
  std::vector<std::u16string> path;
  if (key != HKEY_CURRENT_USER) {
    auto object = LookupHandleAs<KeyObject>(key);
    if (!object) {
      error = ERROR_INVALID_HANDLE;
      return nullptr;
    }
    path = object->path;
  }
  RegistryKey* node = &Root(r);
  if (!r.unreadable.empty()) {
    error = ERROR_REGISTRY_IO_FAILED;
    return nullptr;
  }
  for (const std::u16string& name : path) {
    auto found = node->children.find(name);
    if (found == node->children.end()) {
      error = ERROR_KEY_DELETED_;
      return nullptr;
    }
    node = found->second.get();
  }
  if (pathOut) *pathOut = std::move(path);
  return node;
}

// Under the lock, runs `body` on the key a handle names, or tells why there is none.
template <typename Body>
LONG WithKey(HKEY key, Body&& body) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  LONG error = ERROR_SUCCESS;
  RegistryKey* node = Resolve(r, key, nullptr, error);
  if (!node) return error;
  return body(r, node);
}

// The same for a change: under the file's lock too, on the key as the file
// holds it now. What `body` changed is written before the answer, unless a
// RegistryUpdate around it writes it later.
template <typename Body>
LONG ChangeKey(HKEY key, Body&& body) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  Change change(r);
  if (change.Refusal() != ERROR_SUCCESS) return change.Refusal();
  LONG error = ERROR_SUCCESS;
  RegistryKey* node = Resolve(r, key, nullptr, error);
  return change.Finish(node ? body(r, node) : error);
}

HKEY OpenHandle(std::vector<std::u16string> path) {
  auto object = std::make_shared<KeyObject>();
  object->path = std::move(path);
  return RegisterHandle(object);
}

RegistryValue* FindValue(RegistryKey& key, LPCWSTR name) {
  std::u16string_view wanted = name ? std::u16string_view(name) : std::u16string_view();
  for (RegistryValue& value : key.values)
    if (EqualsNoCase16(value.name, wanted)) return &value;
  return nullptr;
}

LONG CopyOut(const std::string& data, LPBYTE out, LPDWORD size) {
  if (!size) return out ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD available = *size;
  *size = static_cast<DWORD>(data.size());
  if (!out) return ERROR_SUCCESS;
  if (available < data.size()) return ERROR_MORE_DATA;
  std::memcpy(out, data.data(), data.size());
  return ERROR_SUCCESS;
}

LONG CopyName(const std::u16string& name, LPWSTR out, LPDWORD length) {
  if (!out || !length) return ERROR_INVALID_PARAMETER;
  if (*length <= name.size()) {
    *length = static_cast<DWORD>(name.size());
    return ERROR_MORE_DATA;
  }
  std::copy(name.begin(), name.end(), out);
  out[name.size()] = 0;
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

}  // namespace

std::vector<std::string> RegistryLosses() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  Root(r);
  return r.losses;
}

void ReloadRegistry() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  r.root.reset();
  r.loadedFrom.clear();
  r.unreadable.clear();
}

std::string RegistryFailure() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.failure;
}

RegistryUpdate::RegistryUpdate(const char* unsaved) {
  Registry& r = TheRegistry();
  r.lock.lock();
  BeginChange(r, unsaved);
}

bool RegistryUpdate::Held() const { return TheRegistry().refusal == ERROR_SUCCESS; }

LONG RegistryUpdate::Finish() {
  if (m_finished) return ERROR_SUCCESS;
  m_finished = true;
  Registry& r = TheRegistry();
  const LONG written = EndChange(r);
  r.lock.unlock();
  return written;
}

RegistryUpdate::~RegistryUpdate() { Finish(); }

}  // namespace platform

using namespace platform;

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, void*, PHKEY result,
                     LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::vector<std::u16string> names;
  if (!SplitPath(subKey, names)) return ERROR_INVALID_PARAMETER;
  std::vector<std::u16string> start;
  std::vector<std::u16string> path;
  bool created = false;
  // Finds the key below `node`, making what is missing when `make`; false
  // when it is not all there.
  auto walk = [&](RegistryKey* node, bool make) {
    path = start;
    for (const std::u16string& name : names) {
      const std::u16string lower = Lower(name);
      auto found = node->children.find(lower);
      if (found == node->children.end()) {
        if (!make) return false;
        auto child = std::make_unique<RegistryKey>();
        child->name = name;
        found = node->children.emplace(lower, std::move(child)).first;
        created = true;
      }
      node = found->second.get();
      path.push_back(lower);
    }
    return true;
  };
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  LONG error = ERROR_SUCCESS;
  RegistryKey* node = Resolve(r, key, &start, error);
  if (!node) return error;
  // Opening a key that is there changes nothing and needs no lock.
  if (!walk(node, false)) {
    error = ChangeKey(key, [&](Registry& registry, RegistryKey* fresh) -> LONG {
      walk(fresh, true);
      return created ? MarkChanged(registry) : ERROR_SUCCESS;
    });
    if (error != ERROR_SUCCESS) return error;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = OpenHandle(std::move(path));
  return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::vector<std::u16string> names;
  if (!SplitPath(subKey, names)) return ERROR_FILE_NOT_FOUND;
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  LONG error = ERROR_SUCCESS;
  std::vector<std::u16string> path;
  RegistryKey* node = Resolve(r, key, &path, error);
  if (!node) return error;
  for (const std::u16string& name : names) {
    auto found = node->children.find(Lower(name));
    if (found == node->children.end()) return ERROR_FILE_NOT_FOUND;
    node = found->second.get();
    path.push_back(Lower(name));
  }
  *result = OpenHandle(std::move(path));
  return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  if (!LookupHandleAs<KeyObject>(key)) return ERROR_INVALID_HANDLE;
  ReleaseHandle(key);
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
  // Every change is already on disk.
  return WithKey(key, [](Registry&, RegistryKey*) -> LONG { return ERROR_SUCCESS; });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  return WithKey(key, [&](Registry&, RegistryKey* node) -> LONG {
    RegistryValue* value = FindValue(*node, name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (type) *type = value->type;
    return CopyOut(value->data, data, dataSize);
  });
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  if ((!data && dataSize) || dataSize > kMaxValueSize) return ERROR_INVALID_PARAMETER;
  if (name && std::char_traits<char16_t>::length(name) > kMaxNameLength) return ERROR_INVALID_PARAMETER;
  return ChangeKey(key, [&](Registry& r, RegistryKey* node) -> LONG {
    std::string bytes(reinterpret_cast<const char*>(data), data ? dataSize : 0);
    RegistryValue* value = FindValue(*node, name);
    // Setting a value to what it holds changes nothing, and the file stays.
    if (value != nullptr && value->type == type && value->data == bytes) return ERROR_SUCCESS;
    if (value != nullptr) {
      value->type = type;
      value->data = std::move(bytes);
    } else {
      node->values.push_back({name ? std::u16string(name) : std::u16string(), type, std::move(bytes)});
    }
    return MarkChanged(r);
  });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  return ChangeKey(key, [&](Registry& r, RegistryKey* node) -> LONG {
    RegistryValue* value = FindValue(*node, name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    node->values.erase(node->values.begin() + (value - node->values.data()));
    return MarkChanged(r);
  });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  std::vector<std::u16string> names;
  if (!SplitPath(subKey, names) || names.empty()) return ERROR_INVALID_PARAMETER;
  return ChangeKey(key, [&](Registry& r, RegistryKey* node) -> LONG {
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
      auto found = node->children.find(Lower(names[i]));
      if (found == node->children.end()) return ERROR_FILE_NOT_FOUND;
      node = found->second.get();
    }
    auto found = node->children.find(Lower(names.back()));
    if (found == node->children.end()) return ERROR_FILE_NOT_FOUND;
    node->children.erase(found);
    return MarkChanged(r);
  });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize) {
  return WithKey(key, [&](Registry&, RegistryKey* node) -> LONG {
    if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
    const RegistryValue& value = node->values[index];
    if (LONG error = CopyName(value.name, name, nameLength); error != ERROR_SUCCESS) return error;
    if (type) *type = value.type;
    return CopyOut(value.data, data, dataSize);
  });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR className,
                   LPDWORD classLength, FILETIME* lastWrite) {
  return WithKey(key, [&](Registry&, RegistryKey* node) -> LONG {
    if (index >= node->children.size()) return ERROR_NO_MORE_ITEMS;
    auto it = node->children.begin();
    std::advance(it, index);
    if (LONG error = CopyName(it->second->name, name, nameLength); error != ERROR_SUCCESS) return error;
    if (className && classLength && *classLength) className[0] = 0;
    if (classLength) *classLength = 0;
    if (lastWrite) *lastWrite = FILETIME{0, 0};
    return ERROR_SUCCESS;
  });
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR className, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                      LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptor,
                      FILETIME* lastWrite) {
  return WithKey(key, [&](Registry&, RegistryKey* node) -> LONG {
    DWORD longestKey = 0, longestName = 0, longestValue = 0;
    for (const auto& [lower, child] : node->children) longestKey = std::max<DWORD>(longestKey, child->name.size());
    for (const RegistryValue& value : node->values) {
      longestName = std::max<DWORD>(longestName, value.name.size());
      longestValue = std::max<DWORD>(longestValue, value.data.size());
    }
    if (className && classLength && *classLength) className[0] = 0;
    if (classLength) *classLength = 0;
    if (subKeys) *subKeys = static_cast<DWORD>(node->children.size());
    if (maxSubKeyLength) *maxSubKeyLength = longestKey;
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = static_cast<DWORD>(node->values.size());
    if (maxValueNameLength) *maxValueNameLength = longestName;
    if (maxValueLength) *maxValueLength = longestValue;
    if (securityDescriptor) *securityDescriptor = 0;
    if (lastWrite) *lastWrite = FILETIME{0, 0};
    return ERROR_SUCCESS;
  });
}
