// The OpenSSL callbacks of the HTTPS transport; they find their request
// through the SSL object's application data.
#pragma once

#include <openssl/ssl.h>

class HTTPSRequest;

int TlsRequestIndex();
int TlsVerifyCallback(int ok, X509_STORE_CTX* store);
int TlsClientCertCallback(SSL* ssl, X509** cert, EVP_PKEY** key);
