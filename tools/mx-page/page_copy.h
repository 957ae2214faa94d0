// A page file of the host shown through the device: the loader reads files
// of the device only, so the page is copied below the device root for the
// run. The copy goes into a folder of the run's own below "\mx-page", under
// the last part of the file's name made safe as a download's name is: a
// name such as "..\registry.dat" can neither write over a file of the device
// nor remove one. When the copy ends it removes what it made, and only that.
#pragma once

#include <optional>
#include <string>

#include "platform/sys/wide_string.h"

class PageCopy {
 public:
  PageCopy() = default;
  ~PageCopy();
  PageCopy(const PageCopy&) = delete;
  PageCopy& operator=(const PageCopy&) = delete;

  // Copies the host file; the device path of the copy ("/mx-page/..."), or
  // nothing with *error.
  std::optional<std::string> Make(const std::string& hostPath, std::string* error);

 private:
  // Makes a folder of the run's own, one that was not there before.
  bool MakeOwnFolder();

  bool m_madeToolFolder = false;  // "\mx-page" was made by this copy
  WideString m_folder;            // the run's own folder, once made
  WideString m_file;              // the copy, once written
};
