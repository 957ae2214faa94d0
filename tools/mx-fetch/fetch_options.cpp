#include "tools/mx-fetch/fetch_options.h"

#include <cstdlib>
#include <cstring>

namespace {

bool ParseHostPort(const std::string& text, std::string* host, std::uint16_t* port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  char* end = nullptr;
  const long value = std::strtol(text.c_str() + colon + 1, &end, 10);
  if (*end != '\0' || value < 1 || value > 65535) return false;
  *host = text.substr(0, colon);
  *port = static_cast<std::uint16_t>(value);
  return true;
}

bool ParseCount(const std::string& text, int* value) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || n < 1 || n > 10000000) return false;
  *value = static_cast<int>(n);
  return true;
}

}  // namespace

bool ParseFetchOptions(int argc, char** argv, FetchOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      options->urls.push_back(arg);
      continue;
    }
    if (i + 1 >= argc) {
      *error = "option " + arg + " needs a value";
      return false;
    }
    const std::string value = argv[++i];
    if (arg == "--mode") {
      if (value != "http" && value != "https" && value != "proxy" && value != "wsp" && value != "wsp-cl") {
        *error = "unknown mode " + value;
        return false;
      }
      options->mode = value;
    } else if (arg == "--proxy") {
      if (!ParseHostPort(value, &options->proxyHost, &options->proxyPort)) {
        *error = "--proxy wants HOST:PORT";
        return false;
      }
    } else if (arg == "--gateway") {
      if (!ParseHostPort(value, &options->gatewayHost, &options->gatewayPort)) {
        *error = "--gateway wants HOST:PORT";
        return false;
      }
    } else if (arg == "--post") {
      options->postFile = value;
    } else if (arg == "--content-type") {
      options->contentType = value;
    } else if (arg == "--header") {
      if (value.find_first_of("\r\n") != std::string::npos || value.find(':') == std::string::npos) {
        *error = "--header wants one 'Name: value' line";
        return false;
      }
      options->headers.push_back(value);
    } else if (arg == "--output") {
      options->output = value;
    } else if (arg == "--repeat" || arg == "--parallel") {
      if (!ParseCount(value, arg == "--repeat" ? &options->repeat : &options->parallel)) {
        *error = arg + " wants a positive number";
        return false;
      }
    } else if (arg == "--log") {
      options->log = value;
    } else {
      *error = "unknown option " + arg;
      return false;
    }
  }
  if (options->urls.empty()) {
    *error = "no URL given";
    return false;
  }
  if (options->mode == "proxy" && options->proxyHost.empty()) {
    *error = "--mode proxy needs --proxy HOST:PORT";
    return false;
  }
  if (!options->contentType.empty() && options->postFile.empty()) {
    *error = "--content-type goes with --post";
    return false;
  }
  return true;
}
