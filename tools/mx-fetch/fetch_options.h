// The command line of mx-fetch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FetchOptions {
  std::string mode = "http";  // http, https, proxy, wsp, wsp-cl
  std::string proxyHost;
  std::uint16_t proxyPort = 0;
  std::string gatewayHost;
  std::uint16_t gatewayPort = 0;
  std::string postFile;
  std::string contentType;
  std::vector<std::string> headers;
  std::string output;
  int repeat = 0;
  int parallel = 1;
  std::string log;
  std::vector<std::string> urls;
};

// False with a one-line message in `error` for a command line that cannot be used.
bool ParseFetchOptions(int argc, char** argv, FetchOptions* options, std::string* error);

constexpr const char* kFetchUsage =
    "usage: mx-fetch [--mode http|https|proxy|wsp|wsp-cl] [--proxy HOST:PORT] [--gateway HOST:PORT] "
    "[--post FILE --content-type TYPE] [--header 'Name: value']... [--output FILE] [--repeat N] "
    "[--parallel N] [--log FILE] URL...\n";
