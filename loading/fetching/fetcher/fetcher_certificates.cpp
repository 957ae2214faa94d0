// Server certificates of HTTPS requests. The host name of the server's own
// certificate is always checked; a problem anywhere in the chain asks the
// user for the main document and refuses a sub-resource. What the user
// accepts is remembered for that host only.
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "base/url/url.h"
#include "loading/fetching/fetcher/fetcher.h"

namespace {

bool IsAddressLiteral(const std::string& host) {
  return !host.empty() && (host.find(':') != std::string::npos ||
                           host.find_first_not_of("0123456789.") == std::string::npos);
}

bool CertificateNamesHost(const std::uint8_t* der, std::uint32_t length, const std::string& host) {
  const unsigned char* cursor = der;
  X509* cert = d2i_X509(nullptr, &cursor, static_cast<long>(length));
  if (cert == nullptr) {
    // OpenSSL queues errors per thread; one left here could be taken for the failure of a later
    // call on this thread.
    ERR_clear_error();
    return false;
  }
  std::string bare = host;
  // The IP check takes an address without URL brackets: "[::1]" becomes "::1".
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  const bool match = IsAddressLiteral(bare) ? X509_check_ip_asc(cert, bare.c_str(), 0) == 1
                                            : X509_check_host(cert, bare.c_str(), bare.size(), 0, nullptr) == 1;
  X509_free(cert);
  ERR_clear_error();
  return match;
}

}  // namespace

bool Fetcher::RememberedCertificate(const std::string& host, const std::uint8_t* der, std::uint32_t length) {
  ScopedLock lock(&certificateLock_);
  auto it = acceptedCertificates_.find(host);
  return it != acceptedCertificates_.end() &&
         it->second.count(std::string(reinterpret_cast<const char*>(der), length)) != 0;
}

void Fetcher::OnCertificate(std::int32_t tag, const char* url, const std::uint8_t* der, std::uint32_t length,
                            std::uint32_t& accept, std::int32_t error, std::int32_t depth, std::int32_t) {
  Url parsed;
  std::string host;
  if (url != nullptr && parsed.Set(url, false)) host = parsed.GetPart(UrlPart::Host);
  std::int32_t problem = error;
  // Depth 0 is the server's own certificate. A missing one counts as a mismatch, which replaces
  // the error passed in.
  if (depth == 0 && (der == nullptr || !CertificateNamesHost(der, length, host))) {
    problem = X509_V_ERR_HOSTNAME_MISMATCH;
  }
  if (problem == 0 && accept != 0) return;
  // Refused without an error code: a nonzero problem still has to reach CheckCertificate.
  if (problem == 0) problem = X509_V_ERR_UNSPECIFIED;
  // Comes before the tag test, so a sub-resource passes with a certificate already accepted for
  // its host.
  if (der != nullptr && RememberedCertificate(host, der, length)) {
    accept = 1;
    return;
  }
  if (tag != 0 || der == nullptr) {
    accept = 0;
    return;
  }
  // Called without certificateLock_, so lookups on other threads need not wait for the answer.
  if (!CheckCertificate(tag, url, der, length, problem, depth)) {
    accept = 0;
    return;
  }
  ScopedLock lock(&certificateLock_);
  acceptedCertificates_[host].insert(std::string(reinterpret_cast<const char*>(der), length));
  accept = 1;
}
