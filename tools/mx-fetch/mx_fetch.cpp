// mx-fetch: fetches URLs through the stack and prints each response, or
// measures requests per second with --repeat and --parallel.
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <string>

#include "stack/core/error_text.h"
#include "stack/whttp/request_text.h"
#include "stack/wps.h"
#include "tools/common/help_option.h"
#include "tools/common/host_file.h"
#include "tools/common/standard_output.h"
#include "tools/common/tool_main.h"
#include "tools/mx-fetch/fetch_options.h"

namespace {

// The largest body it posts: as large as the largest the stack takes in.
constexpr std::size_t kMaxPostBytes = 20u << 20;

struct Response {
  std::uint32_t status = 0;
  std::string contentType;
  std::string headers;
  std::string body;
  bool transportFailure = false;
  std::uint32_t error = 0;  // the stack's name for the failure, when it has one
};

// What became of a request or a session that a gateway's failure ended,
// with the gateway's address; "" for a failure that is not the gateway's.
std::string GatewayFailure(std::uint32_t error, const std::string& gateway) {
  switch (error) {
    case kWpsErrorGatewayTimeout: return "the WAP gateway " + gateway + " did not answer in time";
    case kWpsErrorGatewayRefused: return "the WAP gateway " + gateway + " refused the session";
    case kWpsErrorGatewayGarbled: return "the WAP gateway " + gateway + " sent an answer that could not be read";
    default: return "";
  }
}

// The HTTP number of a WSP status byte.
unsigned HttpStatus(std::uint32_t wsp) {
  if (wsp == 0x50) return 416;
  if (wsp == 0x51) return 417;
  if (wsp >= 0x60) wsp -= 16;
  return (wsp >> 4) * 100 + (wsp & 15);
}

class Fetcher {
 public:
  ~Fetcher() {
    for (hses s : {m_httpSession, m_httpsSession, m_wspSession}) {
      if (s != nullptr) wps_disconnect(s);
    }
    for (hwps h : {m_http, m_https, m_wsp}) {
      if (h != nullptr) wps_close(h);
    }
  }

  bool Open(const FetchOptions& options, std::string* error) {
    s_self = this;
    if (options.mode == "wsp" || options.mode == "wsp-cl") return OpenGateway(options, error);
    const bool viaProxy = options.mode == "proxy";
    const char* proxy = viaProxy ? options.proxyHost.c_str() : nullptr;
    const std::uint16_t port = viaProxy ? options.proxyPort : 0;
    if (options.mode != "https" && !OpenHandle(kWpsModeHttp, proxy, port, &m_http, &m_httpSession, error)) return false;
    if (options.mode != "http" && !OpenHandle(kWpsModeHttps, proxy, port, &m_https, &m_httpsSession, error)) {
      return false;
    }
    if (m_https != nullptr) TrustSystemCertificates();
    return true;
  }

  // Starts one request; null with a message when the stack refuses it.
  hreq Start(const std::string& url, const FetchOptions& options, const std::string& body, std::string* error) {
    const bool secure = url.rfind("https://", 0) == 0;
    // Through a gateway every URL goes over the one WSP session.
    hses session = m_wspSession != nullptr ? m_wspSession : secure ? m_httpsSession : m_httpSession;
    if (session == nullptr) {
      *error = std::string("mode ") + options.mode + " cannot fetch " + (secure ? "https" : "http") + " URLs";
      return nullptr;
    }
    std::string headers;
    for (const std::string& h : options.headers) headers += h + "\r\n";
    // As curl does: any type is welcome unless the command line names its own.
    if (!HasHeaderLine(headers.c_str(), "accept")) headers = "Accept: */*\r\n" + headers;
    hreq request = nullptr;
    unsigned rc;
    if (!options.postFile.empty()) {
      rc = wps_post(&request, session, url.c_str(), body.data(), static_cast<std::uint32_t>(body.size()),
                    options.contentType.empty() ? nullptr : options.contentType.c_str(),
                    headers.empty() ? nullptr : headers.c_str());
    } else {
      rc = wps_get(&request, session, url.c_str(), headers.empty() ? nullptr : headers.c_str());
    }
    if (rc != 0) {
      *error = "the stack refused " + url + " (code " + std::to_string(rc) + ")";
      return nullptr;
    }
    return request;
  }

  Response Wait(hreq request) {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_changed.wait(hold, [&] { return m_done.count(request) != 0; });
    Response r = std::move(m_done[request]);
    m_done.erase(request);
    return r;
  }

  // Waits for any request to end; answers whether it got a response.
  bool WaitAny() {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_changed.wait(hold, [&] { return !m_done.empty(); });
    const bool ok = !m_done.begin()->second.transportFailure;
    m_done.erase(m_done.begin());
    return ok;
  }

  // "HOST:PORT" of the WAP gateway, "" in the other modes.
  const std::string& Gateway() const { return m_gateway; }

 private:
  // One WSP handle towards the gateway; a connection-oriented session waits for its Connect to be answered.
  bool OpenGateway(const FetchOptions& options, std::string* error) {
    const bool sessions = options.mode == "wsp";
    if (options.gatewayHost.empty()) {
      *error = "mode " + options.mode + " needs --gateway HOST:PORT";
      return false;
    }
    const std::uint16_t port = options.gatewayPort != 0 ? options.gatewayPort : sessions ? 9201 : 9200;
    m_gateway = options.gatewayHost + ":" + std::to_string(port);
    if (wps_open(&m_wsp, 0, sessions ? kWpsModeCO : kWpsModeCL) != 0 || wps_bind(m_wsp, nullptr, 0) != 0 ||
        wps_reg_callback_func(m_wsp, kWpsCbResult, &Fetcher::Callback, nullptr) != 0 ||
        (sessions && wps_reg_callback_func(m_wsp, kWpsCbSessionEvent, &Fetcher::Callback, nullptr) != 0) ||
        wps_connect(&m_wspSession, m_wsp, options.gatewayHost.c_str(), port, nullptr) != 0) {
      *error = "the stack could not open a session to the gateway " + options.gatewayHost + ":" + std::to_string(port);
      return false;
    }
    if (!sessions) return true;
    std::unique_lock<std::mutex> hold(m_mutex);
    if (!m_changed.wait_for(hold, std::chrono::seconds(60), [&] { return m_sessionEvent >= 0; }) ||
        m_sessionEvent != kWpsSessionConnected) {
      *error = GatewayFailure(WpsReasonError(m_sessionValue), m_gateway);
      if (error->empty()) *error = "the gateway " + m_gateway + " did not accept the session";
      return false;
    }
    return true;
  }

  bool OpenHandle(int mode, const char* proxy, std::uint16_t port, hwps* handle, hses* session, std::string* error) {
    if (wps_open(handle, 0, mode) != 0 || wps_bind(*handle, nullptr, 0) != 0 ||
        wps_reg_callback_func(*handle, kWpsCbResult, &Fetcher::Callback, nullptr) != 0 ||
        wps_connect(session, *handle, proxy, port, nullptr) != 0) {
      *error = "the stack could not open a session";
      return false;
    }
    return true;
  }

  // The system's trusted certificates (or those of $SSL_CERT_FILE) become the handle's.
  void TrustSystemCertificates() {
    const char* file = std::getenv("SSL_CERT_FILE");
    FILE* in = std::fopen(file != nullptr ? file : "/etc/ssl/certs/ca-certificates.crt", "r");
    if (in == nullptr) return;
    while (X509* cert = PEM_read_X509(in, nullptr, nullptr, nullptr)) {
      unsigned char* der = nullptr;
      const int length = i2d_X509(cert, &der);
      if (length > 0) {
        WpsCertPrm prm{0, der, length};
        wps_set_prm_ptr(m_https, kWpsLayerTls, kWpsTlsTrustedCa, &prm, sizeof prm);
      }
      OPENSSL_free(der);
      X509_free(cert);
    }
    std::fclose(in);
  }

  static void Callback(int id, void* object, std::uint32_t, void* record) {
    if (s_self == nullptr) return;
    if (id == kWpsCbSessionEvent) {
      std::lock_guard<std::mutex> hold(s_self->m_mutex);
      s_self->m_sessionEvent = static_cast<const WpsSessionEvent*>(record)->event;
      s_self->m_sessionValue = static_cast<const WpsSessionEvent*>(record)->value;
      s_self->m_changed.notify_all();
      return;
    }
    if (id != kWpsCbResult) return;
    const auto* data = static_cast<const WpsResultData*>(record);
    Response r;
    r.status = data->status;
    r.contentType = data->ct != nullptr ? data->ct : "";
    r.headers = data->hdrs != nullptr ? data->hdrs : "";
    if (data->data != nullptr) r.body.assign(reinterpret_cast<const char*>(data->data), data->data_size);
    r.transportFailure = r.headers.empty() && data->data == nullptr;
    r.error = data->error;
    std::lock_guard<std::mutex> hold(s_self->m_mutex);
    s_self->m_done[static_cast<hreq>(object)] = std::move(r);
    s_self->m_changed.notify_all();
  }

  static Fetcher* s_self;
  hwps m_http = nullptr;
  hwps m_https = nullptr;
  hses m_httpSession = nullptr;
  hses m_httpsSession = nullptr;
  hwps m_wsp = nullptr;
  hses m_wspSession = nullptr;
  int m_sessionEvent = -1;
  std::int32_t m_sessionValue = 0;
  std::string m_gateway;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<hreq, Response> m_done;
};

Fetcher* Fetcher::s_self = nullptr;

int Fail(const std::string& message) {
  std::cerr << "mx-fetch: " << message << "\n";
  return 1;
}

// The header lines of a response. A WSP reply carries its type in a field of
// its own, and among its headers only when the gateway put it there too (as
// text headers do): the type is a header line in every mode.
std::string HeaderLines(const Response& r, bool wsp) {
  if (!wsp || r.contentType.empty() || HasHeaderLine(r.headers.c_str(), "Content-Type")) return r.headers;
  return "Content-Type: " + r.contentType + "\r\n" + r.headers;
}

int FetchEach(Fetcher& fetcher, const FetchOptions& options, const std::string& body) {
  for (const std::string& url : options.urls) {
    std::string error;
    hreq request = fetcher.Start(url, options, body, &error);
    if (request == nullptr) return Fail(error);
    const Response r = fetcher.Wait(request);
    if (r.transportFailure) {
      const std::string gateway = GatewayFailure(r.error, fetcher.Gateway());
      if (!gateway.empty()) return Fail(gateway);
      const std::string named = r.error != 0 ? ", failure " + std::to_string(r.error) : "";
      const std::string meaning = *WpsErrorText(r.error) != '\0' ? std::string(": ") + WpsErrorText(r.error) : "";
      return Fail("no response from " + url + " (status " + std::to_string(HttpStatus(r.status)) + named + ")" +
                  meaning);
    }
    std::cout << "status " << HttpStatus(r.status) << "\n" << HeaderLines(r, !fetcher.Gateway().empty()) << "\n\n";
    std::string problem;
    if (options.output.empty()) {
      std::cout << r.body;
    } else if (!WriteOutputFile(options.output, r.body, &problem)) {
      return Fail(problem);
    }
    // What could not be printed ends the run (its line is the tool's last).
    if (!FlushStandardOutput()) return 1;
  }
  return 0;
}

int FetchRepeated(Fetcher& fetcher, const FetchOptions& options, const std::string& body) {
  const int total = options.repeat > 0 ? options.repeat : static_cast<int>(options.urls.size());
  const auto start = std::chrono::steady_clock::now();
  int started = 0;
  int finished = 0;
  int failed = 0;
  int inFlight = 0;
  while (finished < total) {
    while (inFlight < options.parallel && started < total) {
      std::string error;
      const std::string& url = options.urls[static_cast<std::size_t>(started) % options.urls.size()];
      if (fetcher.Start(url, options, body, &error) == nullptr) return Fail(error);
      ++started;
      ++inFlight;
    }
    if (!fetcher.WaitAny()) ++failed;
    --inFlight;
    ++finished;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("requests %d failed %d seconds %.3f requests/s %.1f\n", total, failed, seconds,
              seconds > 0 ? total / seconds : 0.0);
  return failed == total ? 1 : 0;
}

int Fetch(int argc, char** argv) {
  FetchOptions options;
  std::string error;
  if (PrintUsageWhenAsked(argc, argv, kFetchUsage)) return 0;
  if (!ParseFetchOptions(argc, argv, &options, &error)) {
    std::cerr << "mx-fetch: " << error << "\n" << kFetchUsage;
    return 2;
  }
  if (!options.log.empty()) {
    WpsLogPrm prm{options.log.c_str(), 4, 0};
    if (wps_init_log(&prm) != 0) return Fail("cannot log to " + options.log);
  }
  std::string body;
  if (!options.postFile.empty()) {
    const HostFileRead read = ReadInputFile(options.postFile, kMaxPostBytes, &body);
    if (read != HostFileRead::kRead) return Fail(HostFileProblem(options.postFile, read, kMaxPostBytes, "mx-fetch posts"));
  }
  Fetcher fetcher;
  if (!fetcher.Open(options, &error)) return Fail(error);
  if (options.repeat > 0 || options.parallel > 1) return FetchRepeated(fetcher, options, body);
  return FetchEach(fetcher, options, body);
}

}  // namespace

int main(int argc, char** argv) { return RunTool("mx-fetch", 1, Fetch, argc, argv); }
