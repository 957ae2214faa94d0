#include "testing/test_certificates.h"

#include "testing/peer_process.h"

const TestCertificates& TestCertificates::Get() {
  static const TestCertificates certificates;
  return certificates;
}

TestCertificates::TestCertificates() : m_folder(MakeTempDir()) {
  if (m_folder.empty()) {
    m_error = "cannot make a folder for the test certificates";
    return;
  }
  m_made = RunCommand({"sh", PeerScript("make_certs.sh"), m_folder}) == 0;
  if (!m_made) m_error = "openssl could not make the test certificates";
}

TestCertificates::~TestCertificates() { RemoveTree(m_folder); }
