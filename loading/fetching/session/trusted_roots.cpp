/*
 * Reads a PEM bundle one certificate at a time, hands each to the stack handle in DER form and
 * counts those it accepts; a bundle that cannot be opened gives 0.
 */
#include "loading/fetching/session/trusted_roots.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdlib>

int LoadSystemTrustedRoots(hwps handle) {
  // The library's own rule: the environment may name another bundle.
  const char* path = std::getenv(X509_get_default_cert_file_env());
  BIO* bundle = BIO_new_file(path != nullptr && *path != 0 ? path : X509_get_default_cert_file(), "r");
  if (bundle == nullptr) {
    ERR_clear_error();
    return 0;
  }
  int taken = 0;
  while (X509* cert = PEM_read_bio_X509(bundle, nullptr, nullptr, nullptr)) {
    unsigned char* der = nullptr;
    int length = i2d_X509(cert, &der);
    if (length > 0) {
      WpsCertPrm prm{0, der, length};
      if (wps_set_prm_ptr(handle, kWpsLayerTls, kWpsTlsTrustedCa, &prm, sizeof prm) == kWpsOk) ++taken;
      OPENSSL_free(der);
    }
    X509_free(cert);
  }
  // The read that ends the loop leaves an error in OpenSSL's queue, where a later call on this
  // thread would find it.
  ERR_clear_error();
  BIO_free(bundle);
  return taken;
}
