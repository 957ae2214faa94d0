// The helper's modes that play the two instances of the window hand-over.
#pragma once

namespace services_helper {

// window <class> <title> [hang]
//   Creates a top-level window of the class with the title, and a second
//   window that is made active; prints "ready"; then runs its message loop
//   until its standard input ends. Prints "copydata <tag> <text>" for each
//   WM_COPYDATA (the payload read as UTF-16 of exactly cbData / 2
//   characters) and answers 1, or, with "hang", never answers until its
//   input ends; prints "active" when the first window becomes active.
int ServeWindow(int argc, char** argv);

// handover <class> <command line>
//   As a second start does: finds a window of the class and sends it the
//   command line (UTF-16, no terminator) with WM_COPYDATA, tag 32980; prints
//   "answer <result>" and exits with 1; prints "none" and exits with 0 when
//   there is no such window.
int HandOver(int argc, char** argv);

}  // namespace services_helper
