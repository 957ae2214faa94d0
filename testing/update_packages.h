// Signed update packages for the online-update tests, made by
// peers/update_package.py with `openssl cms -sign`: two publishers (their
// certificates and keys made once per test program) and the packages
// they sign.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TestPublishers {
 public:
  static const TestPublishers& Get();

  bool Made() const { return m_made; }
  // "publisher" (the one the device trusts) or "other".
  std::string Certificate(const std::string& name) const { return m_folder + "/" + name + ".pem"; }
  std::string Key(const std::string& name) const { return m_folder + "/" + name + ".key"; }

  ~TestPublishers();
  TestPublishers(const TestPublishers&) = delete;
  TestPublishers& operator=(const TestPublishers&) = delete;

 private:
  TestPublishers();

  std::string m_folder;
  bool m_made = false;
};

using PackageFiles = std::vector<std::pair<std::string, std::string>>;

// The package's bytes, signed by the named publisher; empty on failure.
std::string MakeUpdatePackage(const std::string& version, const PackageFiles& files,
                              const std::string& signer = "publisher");

// The server's answer to the "load" query: flags 0, the installer's
// expected exit code, the entries (kind flags and path), a note and the
// package's bytes.
using LoadEntries = std::vector<std::pair<int, std::string>>;
std::string MakeLoadReply(std::uint32_t exitCode, const LoadEntries& entries, const std::string& package);
