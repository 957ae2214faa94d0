#include "stack/https/whttps.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <new>

#include "stack/core/handle_registry.h"
#include "stack/core/startup.h"
#include "stack/https/https_request.h"
#include "stack/https/tls_callbacks.h"

namespace {

IntSession* MakeHttpsSession(const SessionKey& key) {
  return new (std::nothrow) HTTPSSession(key, static_cast<WHTTPBasic*>(key.transport));
}

X509* DecodeCertificate(const std::uint8_t* der, std::int32_t length) {
  if (der == nullptr || length <= 0) return nullptr;
  const unsigned char* at = der;
  return d2i_X509(nullptr, &at, length);
}

EVP_PKEY* DecodeKey(const std::uint8_t* der, std::size_t length) {
  if (der == nullptr || length == 0) return nullptr;
  const unsigned char* at = der;
  return d2i_AutoPrivateKey(nullptr, &at, static_cast<long>(length));
}

bool StoreHolds(X509_STORE* store, X509* cert) {
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
    X509* held = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
    if (held != nullptr && X509_cmp(held, cert) == 0) return true;
  }
  return false;
}

}  // namespace

IntRequest* HTTPSSession::MakeRequest(std::int32_t id) {
  return new (std::nothrow) HTTPSRequest(this, id, static_cast<WHTTPS*>(m_owner));
}

WHTTPS::WHTTPS(std::uint32_t client, WpsHandle* handle) : WHTTPBasic(client, handle, true) {}

WHTTPS::~WHTTPS() {
  // The requests (and their TLS connections) end with the base's session first.
  ShutDown();
  SSL_CTX_free(m_context);
  X509_free(m_clientCert);
}

SSL_CTX* WHTTPS::Context() {
  std::call_once(m_contextMade, [this] {
    StartTlsLibrary();
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) {
      ERR_clear_error();
      return;
    }
    // A body ended by the server's close must still arrive.
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, &TlsVerifyCallback);
    SSL_CTX_set_client_cert_cb(context, &TlsClientCertCallback);
    m_context = context;
  });
  return m_context;
}

IntSession* WHTTPS::CreateSession() { return OpenSessionWith(&MakeHttpsSession); }

unsigned WHTTPS::SetPrmPtr(int layer, int prmId, const void* pointer, std::uint32_t size) {
  if (layer == kWpsLayerHttp) return WHTTPBasic::SetPrmPtr(layer, prmId, pointer, size);
  if (layer != kWpsLayerTls) return 1;
  switch (prmId) {
    case kWpsTlsClientCert: return SetClientCertificate(pointer, size);
    case kWpsTlsTrustedCa: return AddTrustedCertificate(pointer, size);
    default: return 2;
  }
}

unsigned WHTTPS::SetClientCertificate(const void* pointer, std::uint32_t size) {
  if (pointer == nullptr) return 3;
  if (size != sizeof(WpsCertKeyPrm)) return 4;
  const auto* prm = static_cast<const WpsCertKeyPrm*>(pointer);
  if (prm->format != 0) return 3;
  X509* cert = DecodeCertificate(prm->cert, prm->cert_length);
  if (cert == nullptr) {
    ERR_clear_error();
    return 3;
  }
  EVP_PKEY* key = prm->key_length > 0 ? DecodeKey(prm->key, static_cast<std::size_t>(prm->key_length)) : nullptr;
  if (key == nullptr) {
    ERR_clear_error();
    X509_free(cert);
    return 5;
  }
  EVP_PKEY_free(key);
  HandleRegistry* registry = GetHandleRegistry();
  ScopedLock hold(registry != nullptr ? registry->Lock() : nullptr);
  try {
    m_clientKey.assign(prm->key, prm->key + prm->key_length);
  } catch (const std::bad_alloc&) {
    X509_free(cert);
    return kWpsNoObject;
  }
  m_keyType = prm->key_type;
  X509_free(m_clientCert);
  m_clientCert = cert;
  return 0;
}

unsigned WHTTPS::AddTrustedCertificate(const void* pointer, std::uint32_t size) {
  if (pointer == nullptr) return 3;
  if (size != sizeof(WpsCertPrm)) return 4;
  const auto* prm = static_cast<const WpsCertPrm*>(pointer);
  if (prm->format != 0) return 3;
  X509* cert = DecodeCertificate(prm->cert, prm->cert_length);
  if (cert == nullptr) {
    ERR_clear_error();
    return 3;
  }
  SSL_CTX* context = Context();
  HandleRegistry* registry = GetHandleRegistry();
  ScopedLock hold(registry != nullptr ? registry->Lock() : nullptr);
  X509_STORE* store = context != nullptr ? SSL_CTX_get_cert_store(context) : nullptr;
  const bool added = store != nullptr && !StoreHolds(store, cert) && X509_STORE_add_cert(store, cert) == 1;
  ERR_clear_error();
  X509_free(cert);
  return added ? 0 : kWpsTlsRefused;
}

bool WHTTPS::CopyClientCertificate(X509** cert, EVP_PKEY** key) const {
  if (!HasClientCertificate()) return false;
  EVP_PKEY* decoded = DecodeKey(m_clientKey.data(), m_clientKey.size());
  if (decoded == nullptr) {
    ERR_clear_error();
    return false;
  }
  X509* copy = X509_dup(m_clientCert);
  if (copy == nullptr) {
    EVP_PKEY_free(decoded);
    return false;
  }
  *cert = copy;
  *key = decoded;
  return true;
}
