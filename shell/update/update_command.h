// The main frame's "Online update" command.
#pragma once

#include "platform/ui/ui_types.h"

class RegistryStore;

// Runs the update dialog owned by `owner`; after an installed update today
// becomes the last update date (saved with the settings). Without an update
// server it only says that none is set.
void RunOnlineUpdateCommand(HWND owner, RegistryStore& registry);
