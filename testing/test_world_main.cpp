// Runs a test that is not a test program of ours (a shell or python script,
// a fuzz target) in the world a test program gets: marlix-test-world
// COMMAND [ARG...] makes the run's folder, runs the command in it, removes
// the folder and ends as the command ended.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "testing/test_world.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: marlix-test-world COMMAND [ARG...]\n");
    return 2;
  }
  if (!EnterTestWorld()) return 1;
  const pid_t child = fork();
  if (child < 0) {
    std::perror("marlix-test-world: fork");
    return 1;
  }
  if (child == 0) {
    // The command ends with this process, however it ends (a test runner's
    // time-out kills it), and can clean up after itself.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("marlix-test-world: waitpid");
      return 1;
    }
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
