// The TLS tests' certificates, made once per test program by
// peers/make_certs.sh in a temporary folder that goes when the program ends:
// root.pem, an intermediate (chain.pem holds both), leaf.pem for localhost and
// 127.0.0.1, wrong.pem for another name, expired.pem, and a client
// certificate; each with its .key, the root and client also in DER form.
#pragma once

#include <string>

class TestCertificates {
 public:
  // The program's certificates, made on the first call.
  static const TestCertificates& Get();

  bool Made() const { return m_made; }
  const std::string& Error() const { return m_error; }
  const std::string& Folder() const { return m_folder; }
  std::string Path(const std::string& name) const { return m_folder + "/" + name; }

  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

 private:
  TestCertificates();

  std::string m_folder;
  bool m_made = false;
  std::string m_error;
};
