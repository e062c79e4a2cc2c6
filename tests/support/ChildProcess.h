#pragma once
// Runs a check in a forked child, so that it can drop privileges, lower its
// memory limit or become another program without touching the test process.
// The check returns the child's exit status: 0 for success, a distinct number
// for each failure. A child ended by a signal gives 128 + the signal.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

inline int Run_In_Child(const std::function<int()>& Check) {
  const pid_t pid = fork();
  if (pid == 0) {
    int status = 99;
    try {
      status = Check();
    } catch (...) {
      status = 98;
    }
    _exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
