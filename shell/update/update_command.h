// The main frame's "Online update" command.
#pragma once

#include "platform/ui/ui_types.h"

class RegistryStore;

// Runs the update dialog owned by `owner`; after an installed update today
// becomes the last update date (saved with the settings).
void RunOnlineUpdateCommand(HWND owner, RegistryStore& registry);
