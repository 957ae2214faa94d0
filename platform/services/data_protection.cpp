// Data protection with OpenSSL's AES-256-GCM.
//
// Blob layout: "MXP1", a 12-byte random nonce, the cipher text, the 16-byte
// tag. The magic and the caller's entropy are authenticated with the text.
#include "platform/services/data_protection.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/private_folder.h"

namespace platform {
namespace {

constexpr std::array<BYTE, 4> kMagic = {'M', 'X', 'P', '1'};
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kOverhead = kMagic.size() + kNonceBytes + kTagBytes;
constexpr char kKeyFileName[] = "data-protection.key";

using Key = std::array<BYTE, kKeyBytes>;

std::mutex g_keyLock;          // one key file created per process at a time
std::string g_folderOverride;  // under g_keyLock

struct Fd {
  int fd = -1;
  explicit Fd(int value) : fd(value) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

void Wipe(void* data, std::size_t bytes) { OPENSSL_cleanse(data, bytes); }

std::string DefaultFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : "/") + "/.config";
  }
  return base + "/marlix/keys";
}

// Creates the missing folders of `path`; the last one must be private.
bool MakeFolders(const std::string& path, std::string* problem) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      *problem = folder + " cannot be made: " + std::strerror(errno);
      return false;
    }
  }
  return MakePrivateFolder(path, problem);
}

// What a key file is when it is not one.
std::string KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link, which is not followed";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Why a key file of this kind and owner is no secret key, or "".
std::string KeyFileProblem(const std::string& path, const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return path + " is " + KindOf(info.st_mode);
  if (std::string reason = NotPrivateReason(path, info); !reason.empty()) return reason;
  if (info.st_size != static_cast<off_t>(kKeyBytes)) {
    return path + " is not a key: it holds " + std::to_string(info.st_size) + " bytes, not " +
           std::to_string(kKeyBytes);
  }
  return "";
}

// The key in the file `placed` describes (as lstat found it). Only a regular
// file is opened, and without waiting: nothing that stands in its place (a
// FIFO with no writer, a device, one swapped in after the look) holds the
// caller up.
std::optional<Key> ReadKeyFile(const std::string& path, const struct stat& placed, std::string* problem) {
  if (*problem = KeyFileProblem(path, placed); !problem->empty()) return std::nullopt;
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (file.fd < 0) {
    *problem = path + " cannot be opened: " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat info;
  if (::fstat(file.fd, &info) != 0) {
    *problem = path + " cannot be read: " + std::strerror(errno);
    return std::nullopt;
  }
  if (*problem = KeyFileProblem(path, info); !problem->empty()) return std::nullopt;
  if (info.st_dev != placed.st_dev || info.st_ino != placed.st_ino) {
    *problem = path + " was replaced while it was read";
    return std::nullopt;
  }
  Key key;
  if (::read(file.fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) {
    Wipe(key.data(), key.size());
    *problem = path + " cannot be read";
    return std::nullopt;
  }
  return key;
}

// Written whole under a temporary name and linked into place, so a reader
// never sees half a key and two processes never end with two keys. False
// with the errno of the step that failed.
bool CreateKeyFile(const std::string& folder, const std::string& path) {
  Key key;
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
    errno = EIO;
    return false;
  }
  std::string temporary = folder + "/.key-XXXXXX";
  Fd file(::mkostemp(temporary.data(), O_CLOEXEC));
  bool written = file.fd >= 0 && ::fchmod(file.fd, 0600) == 0 &&
                 ::write(file.fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                 ::fsync(file.fd) == 0;
  Wipe(key.data(), key.size());
  if (file.fd < 0) return false;
  bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  const int cause = errno;
  ::unlink(temporary.c_str());
  errno = cause;
  return linked;
}

// The key, made when there is none; else why it cannot be used, naming the
// file or folder, with ERROR_ACCESS_DENIED.
std::optional<Key> LoadKey(std::string* problem) {
  std::lock_guard guard(g_keyLock);
  const std::string folder = g_folderOverride.empty() ? DefaultFolder() : g_folderOverride;
  const std::string path = folder + "/" + kKeyFileName;
  std::optional<Key> key;
  if (MakeFolders(folder, problem)) {
    struct stat placed;
    bool present = ::lstat(path.c_str(), &placed) == 0;
    if (!present && errno == ENOENT) {
      present = CreateKeyFile(folder, path) && ::lstat(path.c_str(), &placed) == 0;
      if (!present) *problem = "the key " + path + " cannot be made: " + std::strerror(errno);
    } else if (!present) {
      *problem = path + " cannot be read: " + std::strerror(errno);
    }
    if (present) key = ReadKeyFile(path, placed, problem);
  }
  if (!key) SetLastError(ERROR_ACCESS_DENIED);
  return key;
}

std::optional<Key> LoadKey() {
  std::string problem;
  return LoadKey(&problem);
}

bool ValidBlob(const DATA_BLOB* blob) { return blob && (blob->cbData == 0 || blob->pbData); }

// The magic and the entropy, authenticated but not encrypted.
bool AddAssociatedData(EVP_CIPHER_CTX* ctx, const DATA_BLOB* entropy) {
  int unused = 0;
  if (EVP_CipherUpdate(ctx, nullptr, &unused, kMagic.data(), static_cast<int>(kMagic.size())) != 1) return false;
  if (entropy && entropy->cbData > 0 &&
      EVP_CipherUpdate(ctx, nullptr, &unused, entropy->pbData, static_cast<int>(entropy->cbData)) != 1) {
    return false;
  }
  return true;
}

// Runs AES-256-GCM one way over `in` into `out` (sized as `in`).
bool RunCipher(bool encrypt, const Key& key, const BYTE* nonce, const DATA_BLOB* entropy, const BYTE* in,
               std::size_t length, BYTE* out, BYTE* tag) {
  CipherContext cipher;
  EVP_CIPHER_CTX* ctx = cipher.ctx;
  if (!ctx || EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) != 1 ||
      EVP_CipherInit_ex(ctx, nullptr, nullptr, key.data(), nonce, encrypt ? 1 : 0) != 1 ||
      !AddAssociatedData(ctx, entropy)) {
    return false;
  }
  int produced = 0;
  if (length > 0 && EVP_CipherUpdate(ctx, out, &produced, in, static_cast<int>(length)) != 1) return false;
  if (!encrypt && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag) != 1) {
    return false;
  }
  BYTE rest[16];  // GCM finishes without output bytes
  int last = 0;
  if (EVP_CipherFinal_ex(ctx, rest, &last) != 1 || last != 0) return false;  // a wrong tag fails here
  return !encrypt || EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) == 1;
}

bool HandOut(std::vector<BYTE>& bytes, DATA_BLOB* out) {
  BYTE* memory = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes.size()));
  if (!memory) return false;
  if (!bytes.empty()) std::memcpy(memory, bytes.data(), bytes.size());
  out->cbData = static_cast<DWORD>(bytes.size());
  out->pbData = memory;
  return true;
}

}  // namespace

std::string DataProtectionKeyFolder() {
  std::lock_guard guard(g_keyLock);
  return g_folderOverride.empty() ? DefaultFolder() : g_folderOverride;
}

std::string DataProtectionKeyFile() { return DataProtectionKeyFolder() + "/" + kKeyFileName; }

std::string DataProtectionKeyProblem() {
  std::string problem;
  if (auto key = LoadKey(&problem)) Wipe(key->data(), key->size());
  return problem;
}

void SetDataProtectionKeyFolder(const std::string& folder) {
  std::lock_guard guard(g_keyLock);
  g_folderOverride = folder;
}

}  // namespace platform

using namespace platform;

BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR, DATA_BLOB* entropy, void*, void*, DWORD flags,
                      DATA_BLOB* dataOut) {
  if (!ValidBlob(dataIn) || !dataOut || (entropy && !ValidBlob(entropy)) ||
      (flags & CRYPTPROTECT_LOCAL_MACHINE) || dataIn->cbData > 0x7FFFFFFF - kOverhead) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto key = LoadKey();
  if (!key) return FALSE;
  std::vector<BYTE> blob(kOverhead + dataIn->cbData);
  std::memcpy(blob.data(), kMagic.data(), kMagic.size());
  BYTE* nonce = blob.data() + kMagic.size();
  BYTE* text = nonce + kNonceBytes;
  BYTE* tag = text + dataIn->cbData;
  bool sealed = RAND_bytes(nonce, static_cast<int>(kNonceBytes)) == 1 &&
                RunCipher(true, *key, nonce, entropy, dataIn->pbData, dataIn->cbData, text, tag);
  Wipe(key->data(), key->size());
  if (!sealed) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  if (!HandOut(blob, dataOut)) return FALSE;
  return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* entropy, void*, void*, DWORD,
                        DATA_BLOB* dataOut) {
  if (!ValidBlob(dataIn) || !dataOut || (entropy && !ValidBlob(entropy))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (description) *description = nullptr;
  if (dataIn->cbData < kOverhead || std::memcmp(dataIn->pbData, kMagic.data(), kMagic.size()) != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  auto key = LoadKey();
  if (!key) return FALSE;
  const BYTE* nonce = dataIn->pbData + kMagic.size();
  const BYTE* text = nonce + kNonceBytes;
  const std::size_t length = dataIn->cbData - kOverhead;
  std::array<BYTE, kTagBytes> tag;
  std::memcpy(tag.data(), text + length, tag.size());
  std::vector<BYTE> plain(length);
  bool opened = RunCipher(false, *key, nonce, entropy, text, length, plain.data(), tag.data());
  Wipe(key->data(), key->size());
  if (!opened) {
    Wipe(plain.data(), plain.size());
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  bool handed = HandOut(plain, dataOut);
  Wipe(plain.data(), plain.size());
  return handed ? TRUE : FALSE;
}
