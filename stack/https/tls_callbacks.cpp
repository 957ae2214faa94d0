#include "stack/https/tls_callbacks.h"

#include "stack/https/https_request.h"

namespace {

HTTPSRequest* RequestOf(SSL* ssl) {
  return ssl != nullptr ? static_cast<HTTPSRequest*>(SSL_get_ex_data(ssl, TlsRequestIndex())) : nullptr;
}

}  // namespace

int TlsRequestIndex() {
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

int TlsVerifyCallback(int ok, X509_STORE_CTX* store) {
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  HTTPSRequest* request = RequestOf(ssl);
  return request != nullptr ? request->OnVerify(ok, store) : 0;
}

int TlsClientCertCallback(SSL* ssl, X509** cert, EVP_PKEY** key) {
  HTTPSRequest* request = RequestOf(ssl);
  return request != nullptr ? request->OnClientCertificate(cert, key) : 0;
}
