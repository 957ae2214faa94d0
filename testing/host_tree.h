// What a host folder holds, to compare before and after a run: every entry
// below it by its relative path, with a file's bytes, a link's target or
// "folder". Links met are listed, never followed.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "testing/peer_process.h"

inline std::map<std::string, std::string> HostTree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  std::error_code failed;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, failed);
       !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed)) {
    const std::string relative = std::filesystem::relative(it->path(), folder).string();
    if (it->is_symlink()) {
      tree[relative] = "link " + std::filesystem::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[relative] = "folder";
    } else {
      tree[relative] = "file " + ReadFileText(it->path().string());
    }
  }
  return tree;
}
