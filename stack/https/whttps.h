// The HTTPS transport: the W-HTTP transport with TLS under every request.
// The stack keeps the trusted CA certificates and an optional client
// certificate; the client judges each server certificate through callback 6.
#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "stack/whttp/whttp.h"

class WHTTPS : public WHTTPBasic {
 public:
  WHTTPS(std::uint32_t client, WpsHandle* handle);
  ~WHTTPS() override;

  unsigned SetPrmPtr(int layer, int prmId, const void* pointer, std::uint32_t size) override;
  IntSession* CreateSession() override;

  // The TLS context, made by the first request or trusted certificate that
  // needs it: starting the TLS library and making a context cost more than
  // the rest of the browser's start, and most sessions never use https.
  // Null when it cannot be made.
  SSL_CTX* Context();
  // Under the registry lock: a copy of the client certificate and its key,
  // or false when none is configured or the key cannot be read.
  bool HasClientCertificate() const { return m_clientCert != nullptr && !m_clientKey.empty(); }
  bool CopyClientCertificate(X509** cert, EVP_PKEY** key) const;

 private:
  unsigned SetClientCertificate(const void* pointer, std::uint32_t size);
  unsigned AddTrustedCertificate(const void* pointer, std::uint32_t size);

  std::once_flag m_contextMade;
  SSL_CTX* m_context = nullptr;
  X509* m_clientCert = nullptr;
  std::vector<std::uint8_t> m_clientKey;
  std::int32_t m_keyType = 0;
};
