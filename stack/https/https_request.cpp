#include "stack/https/https_request.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstring>

#include "stack/core/callbacks.h"
#include "stack/https/tls_callbacks.h"
#include "stack/https/whttps.h"

namespace {

constexpr std::uint32_t kTunnelReplyLimit = 15360;

bool IsAddressLiteral(const std::string& host) {
  in_addr probe{};
  return inet_pton(AF_INET, host.c_str(), &probe) == 1;
}

// The chain's questions, asked deepest certificate first.
class ChainQuestions : public CertificateQuestions {
 public:
  explicit ChainQuestions(CertChainRecord chain) : m_chain(std::move(chain)) {}

  bool Ask(const CallbackBlock* callbacks, hreq request) override {
    if (m_chain.broken || m_chain.elements.empty()) return false;
    const auto count = static_cast<std::int32_t>(m_chain.elements.size());
    for (std::int32_t depth = count - 1; depth >= 0; --depth) {
      const CertChainRecord::Element& element = m_chain.elements[static_cast<std::size_t>(depth)];
      for (const CertChainRecord::Report& report : element.reports) {
        WpsCertCheck check{0,
                           element.der.data(),
                           static_cast<std::uint32_t>(element.der.size()),
                           report.ok != 0 ? 1u : 0u,
                           report.error,
                           depth,
                           count};
        // With no client function the library's verdict stands.
        RaiseCertCheck(callbacks, request, &check);
        if (check.accept == 0) return false;
      }
    }
    return true;
  }
  void Resume(HTTPRequestBasic& request) override { request.CertificatesAccepted(); }

 private:
  CertChainRecord m_chain;
};

// Whether to present the client certificate the server asks for; preset to
// whether one is configured.
class ClientCertQuestion : public CertificateQuestions {
 public:
  explicit ClientCertQuestion(bool configured) : m_present(configured) {}

  bool Ask(const CallbackBlock* callbacks, hreq request) override {
    WpsClientCertQuery query{0, m_present ? 1u : 0u};
    RaiseClientCertQuery(callbacks, request, &query);
    m_present = query.use != 0;
    return true;
  }
  // Made by an HTTPSRequest for itself only.
  void Resume(HTTPRequestBasic& request) override {
    static_cast<HTTPSRequest&>(request).ClientCertificateAnswered(m_present);
  }

 private:
  bool m_present;
};

}  // namespace

HTTPSRequest::HTTPSRequest(IntSession* session, std::int32_t id, WHTTPS* owner)
    : HTTPRequestBasic(session, id, owner), m_tlsOwner(owner) {}

HTTPSRequest::~HTTPSRequest() {
  if (m_ssl != nullptr) {
    SSL_shutdown(m_ssl);
    SSL_free(m_ssl);
    ERR_clear_error();
  }
}

void HTTPSRequest::OnConnected() {
  // TLS offers the rest of the request whole; partial writes are enabled.
  m_chunkLimit = 0;
  m_phase = m_connection.viaProxy ? RequestPhase::kTunnel : RequestPhase::kHandshake;
  m_want = m_connection.viaProxy ? 0 : SSL_ERROR_WANT_WRITE;
}

bool HTTPSRequest::WantsRead() const {
  switch (m_phase) {
    case RequestPhase::kTunnel: return m_tunnelSent >= m_tunnelText.size();
    case RequestPhase::kHandshake:
    case RequestPhase::kSending: return m_want == SSL_ERROR_WANT_READ;
    case RequestPhase::kReceiving: return true;
    default: return false;
  }
}

bool HTTPSRequest::WantsWrite() const {
  switch (m_phase) {
    case RequestPhase::kConnecting: return true;
    case RequestPhase::kTunnel: return m_tunnelSent < m_tunnelText.size();
    case RequestPhase::kHandshake: return m_want != SSL_ERROR_WANT_READ;
    case RequestPhase::kSending: return m_want != SSL_ERROR_WANT_READ;
    case RequestPhase::kReceiving: return m_want == SSL_ERROR_WANT_WRITE;
    default: return false;
  }
}

std::uint32_t HTTPSRequest::Progress(std::vector<HttpEventNote>* events) {
  if (m_phase == RequestPhase::kConnecting || m_phase == RequestPhase::kSending) {
    m_want = 0;
    const std::uint32_t status = HTTPRequestBasic::Progress(events);
    if (status != 0) return status;
  }
  if (m_phase == RequestPhase::kTunnel) {
    const std::uint32_t status = AdvanceTunnel();
    if (status != 0) return status;
  }
  if (m_phase == RequestPhase::kHandshake) return AdvanceHandshake();
  return 0;
}

std::uint32_t HTTPSRequest::AdvanceTunnel() {
  if (m_tunnelSent < m_tunnelText.size()) {
    int sent = 0;
    const int rc = SendOnce(m_connection.socket, m_tunnelText.data() + m_tunnelSent,
                            static_cast<int>(m_tunnelText.size() - m_tunnelSent), &sent);
    if (rc == WSAEWOULDBLOCK) return 0;
    if (rc != 0) return kWspStatusUnavailable;
    m_tunnelSent += static_cast<std::uint32_t>(sent);
    return 0;
  }
  char buffer[1024];
  const ssize_t got = recv(m_connection.socket, buffer, sizeof buffer, 0);
  if (got < 0) return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : kWspStatusUnavailable;
  if (got == 0) return kWspStatusUnavailable;
  m_tunnelReply.append(buffer, static_cast<std::size_t>(got));
  const std::size_t end = m_tunnelReply.find("\r\n\r\n");
  if (end == std::string::npos) return m_tunnelReply.size() > kTunnelReplyLimit ? kWspStatusUnavailable : 0;
  // The proxy must answer 200 and send nothing of the tunnel before the client speaks.
  if (ParseStatusLine(m_tunnelReply) != 200 || end + 4 != m_tunnelReply.size()) return kWspStatusUnavailable;
  m_tunnelReply.clear();
  return StartTls();
}

std::uint32_t HTTPSRequest::StartTls() {
  SSL_CTX* context = m_tlsOwner->Context();
  m_ssl = context != nullptr ? SSL_new(context) : nullptr;
  if (m_ssl == nullptr || SSL_set_ex_data(m_ssl, TlsRequestIndex(), this) != 1 ||
      SSL_set_fd(m_ssl, m_connection.socket) != 1) {
    ERR_clear_error();
    return kWspStatusUnavailable;
  }
  // The server's name goes out (SNI) and is checked against its certificate.
  if (IsAddressLiteral(m_host)) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), m_host.c_str());
  } else {
    SSL_set_tlsext_host_name(m_ssl, m_host.c_str());
    SSL_set1_host(m_ssl, m_host.c_str());
  }
  SSL_set_connect_state(m_ssl);
  m_phase = RequestPhase::kHandshake;
  m_want = SSL_ERROR_WANT_WRITE;
  return 0;
}

std::uint32_t HTTPSRequest::Judge(int result) {
  const int error = SSL_get_error(m_ssl, result);
  ERR_clear_error();
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
    m_want = error;
    return 0;
  }
  return kWspStatusUnavailable;
}

std::uint32_t HTTPSRequest::AdvanceHandshake() {
  if (m_ssl == nullptr) {
    const std::uint32_t status = StartTls();
    if (status != 0) return status;
  }
  const int result = SSL_connect(m_ssl);
  if (result == 1) {
    m_want = 0;
    m_phase = RequestPhase::kCertCheck;
    return 0;
  }
  if (SSL_get_error(m_ssl, result) == SSL_ERROR_WANT_X509_LOOKUP) {
    // Stopped for the client-certificate question; it resumes once answered.
    ERR_clear_error();
    m_want = 0;
    m_phase = RequestPhase::kCertCheck;
    return 0;
  }
  return Judge(result);
}

void HTTPSRequest::ClientCertificateAnswered(bool present) {
  m_clientCert = present ? ClientCertAnswer::kPresent : ClientCertAnswer::kDecline;
  m_phase = RequestPhase::kHandshake;
  m_want = SSL_ERROR_WANT_WRITE;
}

std::unique_ptr<CertificateQuestions> HTTPSRequest::TakeQuestions() {
  if (m_clientCert == ClientCertAnswer::kAsking) {
    return std::make_unique<ClientCertQuestion>(m_tlsOwner->HasClientCertificate());
  }
  CertChainRecord chain = std::move(m_chain);
  m_chain = CertChainRecord();
  return std::make_unique<ChainQuestions>(std::move(chain));
}

int HTTPSRequest::OnVerify(int ok, X509_STORE_CTX* store) {
  X509* cert = X509_STORE_CTX_get_current_cert(store);
  const int error = X509_STORE_CTX_get_error(store);
  const int depth = X509_STORE_CTX_get_error_depth(store);
  STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(store);
  const int length = cert != nullptr ? i2d_X509(cert, nullptr) : 0;
  if (length < 1) {
    m_chain.broken = true;
    return 0;
  }
  if (!m_chain.sized) {
    const int count = chain != nullptr ? sk_X509_num(chain) : depth + 1;
    m_chain.elements.resize(static_cast<std::size_t>(count > 0 ? count : 1));
    m_chain.sized = true;
  }
  if (depth < 0 || static_cast<std::size_t>(depth) >= m_chain.elements.size()) return 1;
  CertChainRecord::Element& element = m_chain.elements[static_cast<std::size_t>(depth)];
  element.der.resize(static_cast<std::size_t>(length));
  unsigned char* out = element.der.data();
  if (i2d_X509(cert, &out) != length) {
    m_chain.broken = true;
    return 0;
  }
  // A report that passes carries no error, whatever an earlier one left behind.
  element.reports.push_back({ok != 0 ? 0 : error, ok});
  // The handshake goes on; the decision is taken with the client afterwards.
  return 1;
}

int HTTPSRequest::OnClientCertificate(X509** cert, EVP_PKEY** key) {
  // Runs inside the handshake, with the registry lock held: no client code
  // may run here, as it could end this very request beneath the handshake.
  // The handshake stops instead, and the worker asks the client.
  bool present = false;
  switch (m_clientCert) {
    case ClientCertAnswer::kNotAsked:
      if (m_phase == RequestPhase::kHandshake) {
        m_clientCert = ClientCertAnswer::kAsking;
        return -1;
      }
      // A server that asks again in the middle of the response, without a
      // handshake to stop, gets the configured certificate.
      present = m_tlsOwner->HasClientCertificate();
      break;
    case ClientCertAnswer::kPresent: present = true; break;
    default: break;
  }
  return present && m_tlsOwner->CopyClientCertificate(cert, key) ? 1 : 0;
}

int HTTPSRequest::SendSome(const std::uint8_t* data, std::uint32_t length, std::uint32_t* sent) {
  *sent = 0;
  const int result = SSL_write(m_ssl, data, static_cast<int>(length));
  if (result > 0) {
    *sent = static_cast<std::uint32_t>(result);
    return 0;
  }
  return Judge(result) == 0 ? 0 : WSAECONNRESET;
}

int HTTPSRequest::Receive(std::uint8_t* buffer, std::uint32_t room, std::int32_t* got) {
  const int result = SSL_read(m_ssl, buffer, static_cast<int>(room));
  if (result > 0) {
    *got = result;
    return 0;
  }
  const int error = SSL_get_error(m_ssl, result);
  ERR_clear_error();
  if (error == SSL_ERROR_ZERO_RETURN) {
    *got = 0;
    return 0;
  }
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
    m_want = error;
    return 11;
  }
  return WSAECONNRESET;
}

int HTTPSRequest::ReadStep() {
  if (m_ssl == nullptr) return WSAECONNRESET;
  m_want = 0;
  int rc;
  // Decrypted bytes that OpenSSL holds are invisible to select: take them now.
  do {
    rc = HTTPRequestBasic::ReadStep();
  } while (rc == 11 && m_want == 0 && SSL_pending(m_ssl) > 0);
  return rc;
}
