// One run of the "Online update" dialog: its windows, its state, the
// download session and the installer process.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sys/win_types.h"
#include "platform/ui/ui_types.h"
#include "shell/update/update_session.h"

namespace Autoupdt {

// The error of an update step: a kind (UpdateErrorKind) and a text id.
struct Exception {
  std::uint8_t kind;
  UINT messageId;
};

}  // namespace Autoupdt

enum UpdateJobState : std::uint8_t {
  kJobUpdatePressed = 1,
  kJobCancelled = 2,
  kJobSessionOpen = 4,
  kJobInstallerRunning = 8,
};

struct UpdateJob {
  HWND dialog = nullptr;
  HWND bar = nullptr;
  std::uint8_t state = 0;
  HANDLE installer = nullptr;  // owned while kJobInstallerRunning is set
  UpdateSession session;       // the load's results are in session.load
  std::vector<WideString> packageFiles;  // what the verified package installs

  bool Has(std::uint8_t flag) const { return (state & flag) != 0; }
  void Set(std::uint8_t flag) { state = static_cast<std::uint8_t>(state | flag); }
  void Clear(std::uint8_t flag) { state = static_cast<std::uint8_t>(state & ~flag); }
};
