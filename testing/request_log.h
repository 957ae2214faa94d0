// The log the tasks peer (peers/tasks_peer.py) keeps: one request a line,
// method, path, authorization, the body in hexadecimal, the cookies and the
// Host header, tab-separated.
#pragma once

#include <string>
#include <vector>

#include "testing/tab_fields.h"

// One request as the server received it.
struct ServerRequest {
  std::string method;
  std::string path;
  std::string authorization;
  std::string body;
  std::string cookie;
  std::string host;
};

inline std::vector<ServerRequest> ReadRequestLog(const std::string& path) {
  std::vector<ServerRequest> requests;
  for (const std::vector<std::string>& fields : ReadTabLog(path, 6)) {
    std::string body;
    for (std::size_t i = 0; i + 1 < fields[3].size(); i += 2) {
      body += static_cast<char>(std::stoi(fields[3].substr(i, 2), nullptr, 16));
    }
    requests.push_back({fields[0], fields[1], fields[2], body, fields[4], fields[5]});
  }
  return requests;
}
