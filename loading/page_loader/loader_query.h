// The questions a loading thread asks the UI thread synchronously through
// PageLoaderListener::Ask: a code, an answer preset by the asker and
// overwritten by the UI, and the facts of the matching class.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "stack/wps.h"

class StackSessionListener;

enum LoaderQueryCode : std::int32_t {
  kQueryDownload = 13,
  kQueryCertificate = 15,
  kQueryRedirect = 23,
  kQueryConnect = 25,
  kQueryContentCheck = 31,
};

class LoaderQuery {
 public:
  LoaderQuery(std::int32_t code, std::uint8_t preset) : code(code), answer(preset) {}
  virtual ~LoaderQuery() = default;
  LoaderQuery(const LoaderQuery&) = delete;
  LoaderQuery& operator=(const LoaderQuery&) = delete;

  std::int32_t code;
  std::uint8_t answer;
};

// 1 = show the response, 0 = the UI took it as a download.
class DownloadQuery : public LoaderQuery {
 public:
  explicit DownloadQuery(std::uint8_t preset) : LoaderQuery(kQueryDownload, preset) {}
  std::string url;
  std::string mimeType;
  std::optional<std::string> fileName;  // from Content-Disposition
  const std::uint8_t* body = nullptr;   // valid while the question is open
  std::uint32_t length = 0;
};

// 1 = accept the server certificate despite the problem.
class CertificateQuery : public LoaderQuery {
 public:
  CertificateQuery() : LoaderQuery(kQueryCertificate, 0) {}
  std::int32_t error = 0;  // verification error of the TLS layer
  std::uint8_t hostMismatch = 0;
  std::uint8_t datesInvalid = 0;
};

// 1 = follow.
class RedirectQuery : public LoaderQuery {
 public:
  RedirectQuery() : LoaderQuery(kQueryRedirect, 1) {}
  std::string target;       // Location URL or gateway address
  std::uint16_t value = 0;  // 0 for HTTP, the new port for a gateway redirect
  // The plain http address a POST body holding a password typed on a
  // secure page would go to; empty for any other redirect. The answer is
  // then preset to 0: the body goes only with the user's yes.
  std::string passwordInClearTo;
};

// 1 = go on.
class ConnectQuery : public LoaderQuery {
 public:
  ConnectQuery() : LoaderQuery(kQueryConnect, 1) {}
  std::string url;
};

// 1 = go on with `claim` and `requester` as the UI left them; 0 = stop the load.
class ContentCheckQuery : public LoaderQuery {
 public:
  ContentCheckQuery() : LoaderQuery(kQueryContentCheck, 1) {}
  std::string url;
  std::string headers;
  std::uint32_t received = 0;
  hreq request = nullptr;
  bool claim = false;
  StackSessionListener* requester = nullptr;
};
