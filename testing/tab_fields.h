// The lines of a peer's log: tab-separated fields, one record a line.
#pragma once

#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> TabFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// The fields of every line of the log that has `count` of them.
inline std::vector<std::vector<std::string>> ReadTabLog(const std::string& path, std::size_t count) {
  std::vector<std::vector<std::string>> records;
  std::ifstream log(path);
  std::string line;
  while (std::getline(log, line)) {
    std::vector<std::string> fields = TabFields(line);
    if (fields.size() == count) records.push_back(std::move(fields));
  }
  return records;
}
