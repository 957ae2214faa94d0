// The command line of mx-load.
#pragma once

#include <optional>
#include <string>

struct LoadOptions {
  std::string url;
  std::optional<std::string> postBody;  // --post TEXT or --post-file FILE
  std::string contentType;              // --type, for a posted body
  std::string user;                     // --user and --password, sent after a 401
  std::string password;
  bool reload = false;      // --reload: past the cache
  int timeoutSeconds = 30;  // --timeout
};

// False with *error for an unknown option, a missing value or no URL.
bool ParseLoadOptions(int argc, char** argv, LoadOptions* options, std::string* error);
