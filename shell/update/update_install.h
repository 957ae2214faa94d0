// Installing a downloaded update: the package is verified, the installer
// stages its files in the update folder, and the reply's entries are moved
// into the program folder with the replaced files kept in the backup folder.
// A failed move undoes the moves made before it. Every step raises
// Autoupdt::Exception on failure.
#pragma once

#include "shell/update/update_job.h"

// Verifies the package, copies the entries marked for it into the update
// folder, and starts the installer (the job keeps its process handle).
void InstallPackage(UpdateJob& job);
// Checks the installer's exit code, then moves the entries into place.
void CommitUpdate(UpdateJob& job);

// The publisher certificate the package must be signed under (a setting).
WideString GetUpdatePublisher();
