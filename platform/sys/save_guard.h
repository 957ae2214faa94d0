// Saves that an end forced on the program waits for. A file the program
// keeps is written whole or not at all (file_commit.h), but a save can be
// more than one file, or a file written in place (a download, an update
// moved into the program folder): an end that came in its middle would
// leave it half done.
#pragma once

namespace platform {

// One save, for the life of the scope, on any thread; a save may hold
// others inside it. A save that would begin once the end has been decided
// never begins: its thread waits there for the end.
class SaveGuard {
 public:
  SaveGuard();
  ~SaveGuard();
  SaveGuard(const SaveGuard&) = delete;
  SaveGuard& operator=(const SaveGuard&) = delete;
};

// Ends the process with `code` at once when no save is under way, else as
// soon as the last one under way ends; nothing else runs to its end (no
// exit handlers, no destructors).
[[noreturn]] void EndBetweenSaves(int code);

}  // namespace platform
