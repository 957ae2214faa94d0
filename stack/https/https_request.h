// One request of the HTTPS transport: TCP connect, the tunnel through the
// proxy, a non-blocking TLS handshake, then the request and response as
// over plain HTTP, through TLS.
#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "stack/whttp/http_request.h"

class WHTTPS;

// The server's chain as the handshake reported it: per depth the DER form,
// the verification codes reported and the library's last verdict.
struct CertChainRecord {
  struct Report {
    std::int32_t error;  // 0 when the report found no error
    int ok;              // the library's verdict at this report
  };
  struct Element {
    std::vector<std::uint8_t> der;
    std::vector<Report> reports;
  };
  std::vector<Element> elements;
  bool sized = false;
  bool broken = false;  // a certificate could not be encoded
};

class HTTPSRequest : public HTTPRequestBasic {
 public:
  HTTPSRequest(IntSession* session, std::int32_t id, WHTTPS* owner);
  ~HTTPSRequest() override;

  std::uint32_t Progress(std::vector<HttpEventNote>* events) override;
  int ReadStep() override;
  bool WantsRead() const override;
  bool WantsWrite() const override;
  std::unique_ptr<CertificateQuestions> TakeQuestions() override;

  // From the OpenSSL callbacks during the handshake.
  int OnVerify(int ok, X509_STORE_CTX* store);
  int OnClientCertificate(X509** cert, EVP_PKEY** key);
  // The client's answer to the client-certificate question: the handshake goes on.
  void ClientCertificateAnswered(bool present);

 protected:
  void OnConnected() override;
  int SendSome(const std::uint8_t* data, std::uint32_t length, std::uint32_t* sent) override;
  int Receive(std::uint8_t* buffer, std::uint32_t room, std::int32_t* got) override;

 private:
  std::uint32_t AdvanceTunnel();
  std::uint32_t StartTls();
  std::uint32_t AdvanceHandshake();
  // Records what OpenSSL waits for; answers 0 to wait, else the failure status.
  std::uint32_t Judge(int result);

  // Whether to present the client certificate when the server asks for one.
  enum class ClientCertAnswer { kNotAsked, kAsking, kPresent, kDecline };

  WHTTPS* m_tlsOwner;
  SSL* m_ssl = nullptr;
  ClientCertAnswer m_clientCert = ClientCertAnswer::kNotAsked;
  int m_want = 0;  // SSL_ERROR_WANT_READ or SSL_ERROR_WANT_WRITE while waiting
  std::uint32_t m_tunnelSent = 0;
  std::string m_tunnelReply;
  CertChainRecord m_chain;
};
