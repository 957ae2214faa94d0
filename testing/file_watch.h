// Whether a program replaced a file since the test looked at it. A hard
// link kept beside the file holds on to the file the test saw, so a file
// written anew (a temporary file renamed over it) never comes back with the
// same inode, however many times it is written.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

class FileWatch {
 public:
  // Watches the file at `path` (none there: watches for one to appear)
  // through a link at `keep`, on the same file system.
  FileWatch(std::string path, std::string keep) : m_path(std::move(path)), m_keep(std::move(keep)) {
    unlink(m_keep.c_str());
    m_watched = link(m_path.c_str(), m_keep.c_str()) == 0;
  }
  ~FileWatch() { unlink(m_keep.c_str()); }
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // The path names another file than the one watched, or no file any more,
  // or a file where there was none.
  bool Replaced() const {
    struct stat now {}, kept {};
    const bool exists = stat(m_path.c_str(), &now) == 0;
    if (!m_watched) return exists;
    return !exists || stat(m_keep.c_str(), &kept) != 0 || now.st_ino != kept.st_ino || now.st_dev != kept.st_dev;
  }

 private:
  std::string m_path;
  std::string m_keep;
  bool m_watched = false;
};
