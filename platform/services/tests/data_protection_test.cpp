// Data protection: round trips, and refusal of changed blobs, other keys,
// other entropy and key files that others could read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/services/data_protection.h"
#include "platform/services/tests/service_test_support.h"

using namespace services_test;

namespace {

using Bytes = std::vector<BYTE>;

// Seals bytes with CryptProtectData, opens them again with CryptUnprotectData, and checks that
// blobs or keys which do not fit are refused. SetUp points the library at a key folder inside the
// test's own temporary folder, and TearDown clears that setting, which is shared by the whole
// process. Protect and Unprotect turn the blob calls into vectors and free the returned buffers. A
// test usually seals first, then changes the blob, the entropy or the key, and reads GetLastError
// straight after the refusal.
class DataProtection : public ::testing::Test {
 protected:
  void SetUp() override { Use(folder_ / "keys"); }
  void TearDown() override { platform::SetDataProtectionKeyFolder(""); }
  void Use(const std::string& keys) { platform::SetDataProtectionKeyFolder(keys); }

  // The blob borrows the vector's storage, so the vector must outlive the call and must not grow
  // meanwhile. An empty vector gives length 0 and possibly a null pointer.
  static DATA_BLOB Blob(Bytes& bytes) { return DATA_BLOB{static_cast<DWORD>(bytes.size()), bytes.data()}; }

  static bool Protect(Bytes plain, Bytes& sealed, Bytes* entropy = nullptr) {
    DATA_BLOB in = Blob(plain);
    DATA_BLOB salt = entropy ? Blob(*entropy) : DATA_BLOB{};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, u"password", entropy ? &salt : nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
      return false;
    }
    // The bytes are copied out before LocalFree, because the output buffer belongs to the caller
    // after a successful call.
    sealed.assign(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return true;
  }

  // Nothing when refused; checks that nothing was handed out then.
  static std::optional<Bytes> Unprotect(Bytes sealed, Bytes* entropy = nullptr) {
    DATA_BLOB in = Blob(sealed);
    DATA_BLOB salt = entropy ? Blob(*entropy) : DATA_BLOB{};
    // The starting values are markers. A refused call must leave the 7 and the null pointer as
    // they were, and a successful one must overwrite the bogus description pointer with null, even
    // though Protect passed a description. The bogus pointer is never followed.
    DATA_BLOB out{7, nullptr};
    LPWSTR description = reinterpret_cast<LPWSTR>(1);
    if (!CryptUnprotectData(&in, &description, entropy ? &salt : nullptr, nullptr, nullptr, 0, &out)) {
      EXPECT_EQ(out.cbData, 7u);
      EXPECT_EQ(out.pbData, nullptr);
      return std::nullopt;
    }
    EXPECT_EQ(description, nullptr);
    Bytes plain(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return plain;
  }

  std::string KeyFile() const { return folder_ / "keys/data-protection.key"; }

  TempFolder folder_;
};

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST_F(DataProtection, RoundTripsAnyContent) {
  Bytes large(65536);
  // The cast keeps the low eight bits, so index 9 gives 279 - 256 = 23. As 31 is odd, every byte
  // value turns up once in each run of 256.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<BYTE>(i * 31);
  const std::vector<Bytes> contents = {Bytes{}, Text("s3cret"), Bytes{0, 0, 0xFF, 0}, Text("p\xc3\xa4ss w\xc3\xb6rd"),
                                       large};
  for (const Bytes& plain : contents) {
    Bytes sealed;
    ASSERT_TRUE(Protect(plain, sealed)) << plain.size();
    // An optional that holds an empty vector differs from std::nullopt, so empty content has to
    // open successfully too.
    EXPECT_EQ(Unprotect(sealed), plain) << plain.size();
    // std::search finds an empty pattern at once, and a very short one could occur in the sealed
    // bytes by chance, so shorter contents are not searched for.
    if (plain.size() >= 4) {
      // The text is not in the blob.
      EXPECT_EQ(std::search(sealed.begin(), sealed.end(), plain.begin(), plain.end()), sealed.end());
    }
  }
}

TEST_F(DataProtection, TheSameTextSealsDifferentlyEachTime) {
  Bytes first, second;
  ASSERT_TRUE(Protect(Text("same"), first));
  ASSERT_TRUE(Protect(Text("same"), second));
  EXPECT_NE(first, second);
}

TEST_F(DataProtection, EveryChangedByteIsRefused) {
  Bytes sealed;
  ASSERT_TRUE(Protect(Text("gateway password"), sealed));
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    Bytes changed = sealed;
    // Flipping the lowest bit changes any value, 0x00 to 0x01 as well as 0xFF to 0xFE, so no byte
    // of the blob may go unchecked.
    changed[i] ^= 0x01;
    EXPECT_EQ(Unprotect(changed), std::nullopt) << "byte " << i;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  }
  // Cut short, grown, or not a protected blob at all.
  EXPECT_EQ(Unprotect(Bytes(sealed.begin(), sealed.end() - 1)), std::nullopt);
  Bytes longer = sealed;
  longer.push_back(0);
  EXPECT_EQ(Unprotect(longer), std::nullopt);
  EXPECT_EQ(Unprotect(Bytes{}), std::nullopt);
  EXPECT_EQ(Unprotect(Text("plain text stored by an earlier version")), std::nullopt);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST_F(DataProtection, AnotherKeyIsRefused) {
  Bytes sealed;
  ASSERT_TRUE(Protect(Text("proxy password"), sealed));
  // Nothing was sealed with this folder before, so it has no matching key. The refusal reads like
  // that of a changed blob, not like the ERROR_ACCESS_DENIED of a refused key file.
  Use(folder_ / "other-user-keys");
  EXPECT_EQ(Unprotect(sealed), std::nullopt);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  Use(folder_ / "keys");
  EXPECT_EQ(Unprotect(sealed), Text("proxy password"));  // the key stays in its file
}

TEST_F(DataProtection, OtherEntropyIsRefused) {
  Bytes salt = Text("net/gw-pwd"), other = Text("net/proxy-pwd");
  Bytes sealed;
  ASSERT_TRUE(Protect(Text("x"), sealed, &salt));
  EXPECT_EQ(Unprotect(sealed, &salt), Text("x"));
  EXPECT_EQ(Unprotect(sealed, &other), std::nullopt);
  // Leaving the entropy out counts as a mismatch as well.
  EXPECT_EQ(Unprotect(sealed), std::nullopt);
}

TEST_F(DataProtection, KeyIsCreatedForItsOwnerOnly) {
  Bytes sealed;
  // Sealing once makes sure that the key file exists before its mode, size and owner are checked.
  ASSERT_TRUE(Protect(Text("x"), sealed));
  EXPECT_EQ(Mode(folder_ / "keys"), 0700u);
  EXPECT_EQ(Mode(KeyFile()), 0600u);
  struct stat info;
  ASSERT_EQ(stat(KeyFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 32);
  EXPECT_EQ(info.st_uid, geteuid());
}

// A key that others could read or swap is no secret: it is refused, and
// nothing is sealed or opened with it.
TEST_F(DataProtection, KeyFilesOthersCanReachAreRefused) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder, const std::string& key)> spoil;
  };
  const std::vector<Case> cases = {
      {"key readable by the group", [](auto&, auto& key) { chmod(key.c_str(), 0640); }},
      {"key readable by all", [](auto&, auto& key) { chmod(key.c_str(), 0644); }},
      {"folder open to others", [](auto& folder, auto&) { chmod(folder.c_str(), 0755); }},
      {"key is a link", [](auto& folder, auto& key) {
         // The rename keeps the key's contents and mode, so the link itself is what must cause the
         // refusal.
         rename(key.c_str(), (folder + "/real").c_str());
         symlink((folder + "/real").c_str(), key.c_str());
       }},
      {"key of the wrong size", [](auto&, auto& key) { truncate(key.c_str(), 16); }},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case keeps the damage of one from reaching the next.
    TempFolder folder;
    const std::string keys = folder / "keys";
    Use(keys);
    Bytes sealed;
    ASSERT_TRUE(Protect(Text("x"), sealed)) << c.what;
    c.spoil(keys, keys + "/data-protection.key");
    EXPECT_EQ(Unprotect(sealed), std::nullopt) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << c.what;
    Bytes again;
    // Sealing must fail too: a new key put quietly in place of the refused one could not open
    // blobs sealed earlier.
    EXPECT_FALSE(Protect(Text("y"), again)) << c.what;
  }
}

TEST_F(DataProtection, BadArgumentsAreRefused) {
  DATA_BLOB out{};
  EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  Bytes plain = Text("x");
  DATA_BLOB in{1, plain.data()};
  EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
  EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE, &out));
  // Four bytes are announced but no pointer is given. Length zero is different:
  // RoundTripsAnyContent seals empty content successfully.
  DATA_BLOB missing{4, nullptr};
  EXPECT_FALSE(CryptUnprotectData(&missing, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
