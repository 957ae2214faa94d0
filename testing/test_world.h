// The world every test runs in, the same on every machine, which the
// programs a test starts inherit. A test run gets a folder of its own and
// the environment points into it:
// - fonts: only the faces that scripts/install-deps installs, so pictures
//   of real text match those committed whatever else the machine has;
// - a runtime folder: no browser the user has open finds a test's windows
//   or its instance lock, and no test finds the user's;
// - a device root: a test that names none writes nowhere near the user's;
// - a home with its own configuration, data, cache and state folders: the
//   key that protects stored passwords, and whatever a tool or peer keeps
//   in a home, stay with the run and never reach the person's own.
// What the user's own environment says about these is set aside on purpose.
// The folder goes when the process that made it exits.
#pragma once

#include <filesystem>

// Makes the run's folder and points the environment at it; false (with a
// line on the error output) when the folder cannot be made.
bool EnterTestWorld();

// The run's folder, once EnterTestWorld has made it.
const std::filesystem::path& TestWorldFolder();
