// Update packages: reading, the CMS signature check with OpenSSL, unpacking.
#include "platform/services/update_package.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "platform/sys/device_files.h"
#include "platform/sys/file_commit.h"
#include "platform/sys/files.h"

namespace platform {
namespace {

constexpr unsigned char kMagic[4] = {'M', 'X', 'U', 'P'};
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kMaxPackage = kHeaderSize + kPackageMaxContent + 4 + kPackageMaxSignature;
constexpr std::size_t kMaxCertificateFile = 256u << 10;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenPackageFile(WideStringView devicePath) {
  Descriptor file = OpenDeviceFile(devicePath, O_RDONLY);
  std::FILE* stream = file ? fdopen(*file, "rb") : nullptr;
  if (stream != nullptr) file.Release();
  return FilePtr(stream);
}

// At most `limit` bytes; nothing when the file is longer or cannot be read.
std::optional<std::vector<unsigned char>> ReadBounded(WideStringView devicePath, std::size_t limit) {
  FilePtr file = OpenPackageFile(devicePath);
  if (!file) return std::nullopt;
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  while (std::size_t got = std::fread(block, 1, sizeof block, file.get())) {
    if (bytes.size() + got > limit) return std::nullopt;
    bytes.insert(bytes.end(), block, block + got);
  }
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

std::uint32_t Read16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }
std::uint32_t Read32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

struct PackedFile {
  WideString path;
  const unsigned char* data;
  std::uint32_t size;
};

struct Package {
  std::vector<unsigned char> bytes;
  std::size_t signedLength = 0;
  const unsigned char* signature = nullptr;
  std::uint32_t signatureLength = 0;
  std::vector<PackedFile> files;
};

// Splits the bytes into the signed part, the files and the signature.
PackageStatus Parse(Package& package) {
  const std::vector<unsigned char>& bytes = package.bytes;
  if (bytes.size() < kHeaderSize + 4 || !std::equal(kMagic, kMagic + 4, bytes.begin())) {
    return PackageStatus::kMalformed;
  }
  const std::uint32_t contentLength = Read32(&bytes[12]);
  if (contentLength > kPackageMaxContent || contentLength < 2 || bytes.size() - kHeaderSize - 4 < contentLength) {
    return PackageStatus::kMalformed;
  }
  package.signedLength = kHeaderSize + contentLength;
  const unsigned char* at = &bytes[kHeaderSize];
  const unsigned char* const end = at + contentLength;
  package.signatureLength = Read32(end);
  if (package.signatureLength == 0 || package.signatureLength > kPackageMaxSignature ||
      bytes.size() - package.signedLength - 4 != package.signatureLength) {
    return PackageStatus::kMalformed;
  }
  package.signature = end + 4;

  const std::uint32_t count = Read16(at);
  at += 2;
  if (count > kPackageMaxFiles) return PackageStatus::kMalformed;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (end - at < 2) return PackageStatus::kMalformed;
    const std::uint32_t pathLength = Read16(at);
    at += 2;
    if (pathLength == 0 || pathLength > kPackageMaxPath || static_cast<std::size_t>(end - at) < pathLength + 4u) {
      return PackageStatus::kMalformed;
    }
    WideString path = ToWide(std::string_view(reinterpret_cast<const char*>(at), pathLength));
    at += pathLength;
    const std::uint32_t size = Read32(at);
    at += 4;
    if (static_cast<std::size_t>(end - at) < size || !IsContainedRelativePath(path)) return PackageStatus::kMalformed;
    package.files.push_back(PackedFile{std::move(path), at, size});
    at += size;
  }
  return at == end ? PackageStatus::kOk : PackageStatus::kMalformed;
}

PackageStatus Load(WideStringView devicePath, Package& package) {
  std::optional<std::vector<unsigned char>> bytes = ReadBounded(devicePath, kMaxPackage);
  if (!bytes) return PackageStatus::kUnreadable;
  package.bytes = std::move(*bytes);
  return Parse(package);
}

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct StoreFree {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct CmsFree {
  void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};

// Every certificate of the PEM file becomes a trust anchor, the publisher's
// own included (a partial chain ends there).
std::unique_ptr<X509_STORE, StoreFree> PublisherStore(WideStringView certificatePath) {
  std::optional<std::vector<unsigned char>> pem = ReadBounded(certificatePath, kMaxCertificateFile);
  if (!pem || pem->empty()) return nullptr;
  std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())));
  if (!store || !bio) return nullptr;
  int added = 0;
  while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store.get(), certificate) == 1) ++added;
    X509_free(certificate);
  }
  if (added == 0) return nullptr;
  X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
  return store;
}

PackageStatus CheckSignature(const Package& package, WideStringView certificatePath) {
  std::unique_ptr<X509_STORE, StoreFree> store = PublisherStore(certificatePath);
  if (!store) return PackageStatus::kNoPublisher;
  std::unique_ptr<BIO, BioFree> signatureBio(
      BIO_new_mem_buf(package.signature, static_cast<int>(package.signatureLength)));
  std::unique_ptr<BIO, BioFree> content(
      BIO_new_mem_buf(package.bytes.data(), static_cast<int>(package.signedLength)));
  if (!signatureBio || !content) return PackageStatus::kBadSignature;
  std::unique_ptr<CMS_ContentInfo, CmsFree> cms(d2i_CMS_bio(signatureBio.get(), nullptr));
  if (!cms || CMS_is_detached(cms.get()) != 1) return PackageStatus::kBadSignature;
  const int verified = CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY);
  return verified == 1 ? PackageStatus::kOk : PackageStatus::kBadSignature;
}

PackageStatus LoadVerified(WideStringView devicePath, WideStringView certificatePath, Package& package) {
  const PackageStatus status = Load(devicePath, package);
  return status == PackageStatus::kOk ? CheckSignature(package, certificatePath) : status;
}

// Writes the file at `path` (below `folder`, its parts separated by
// backslashes), making the folders between. A file there is replaced, and
// so is a link, which is never written through.
bool WriteBelow(const WideString& folder, const WideString& path, const unsigned char* data, std::uint32_t size) {
  WideString target = folder;
  for (std::size_t start = 0;;) {
    const std::size_t separator = path.find_first_of(u"\\/", start);
    target += u'\\';
    target += path.substr(start, separator == WideString::npos ? WideString::npos : separator - start);
    if (separator == WideString::npos) break;
    if (!CreateDirectoryW(target.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    start = separator + 1;
  }
  return CommitFileContents(target.c_str(), data, size, LinkInPlace::kReplaced) != FALSE;
}

}  // namespace

bool IsContainedRelativePath(WideStringView path) {
  if (path.empty()) return false;
  std::size_t partStart = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    const bool end = i == path.size();
    const char16_t c = end ? u'\\' : path[i];
    if (c < 0x20 || c == u':') return false;
    if (c != u'\\' && c != u'/') continue;
    const WideStringView part = path.substr(partStart, i - partStart);
    if (part.empty() || part == u"." || part == u"..") return false;
    partStart = i + 1;
  }
  return true;
}

PackageStatus ReadPackageVersion(WideStringView devicePath, DWORD& versionMS, DWORD& versionLS) {
  FilePtr file = OpenPackageFile(devicePath);
  if (!file) return PackageStatus::kUnreadable;
  unsigned char header[kHeaderSize];
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return PackageStatus::kMalformed;
  if (!std::equal(kMagic, kMagic + 4, header)) return PackageStatus::kMalformed;
  versionMS = Read32(&header[4]);
  versionLS = Read32(&header[8]);
  return PackageStatus::kOk;
}

PackageStatus VerifyPackage(WideStringView devicePath, WideStringView publisherCertificate,
                            PackageContents* contents) {
  Package package;
  const PackageStatus status = LoadVerified(devicePath, publisherCertificate, package);
  if (status != PackageStatus::kOk || contents == nullptr) return status;
  contents->versionMS = Read32(&package.bytes[4]);
  contents->versionLS = Read32(&package.bytes[8]);
  contents->paths.clear();
  for (const PackedFile& file : package.files) contents->paths.push_back(file.path);
  return status;
}

PackageStatus UnpackPackage(WideStringView devicePath, WideStringView publisherCertificate,
                            WideStringView targetFolder) {
  Package package;
  const PackageStatus status = LoadVerified(devicePath, publisherCertificate, package);
  if (status != PackageStatus::kOk) return status;
  WideString folder(targetFolder);
  while (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  for (const PackedFile& file : package.files) {
    if (!WriteBelow(folder, file.path, file.data, file.size)) return PackageStatus::kWriteFailed;
  }
  return PackageStatus::kOk;
}

}  // namespace platform
