#pragma once
// Runs a check in a forked child, so that it can drop privileges, lower its
// memory limit or become another program without touching the test process.
// The check returns the child's exit status: 0 for success, a distinct number
// for each failure. A child ended by a signal gives 128 + the signal.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// Starts the check in a child and returns at once, for a test that signals it.
inline pid_t Start_Child(const std::function<int()>& Check) {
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
  return pid;
}

inline int Wait_For_Child(pid_t Pid) {
  int status = 0;
  waitpid(Pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True once the child has ended, leaving it to be reaped.
inline bool Child_Ended(pid_t Pid) {
  siginfo_t info{};
  return waitid(P_PID, id_t(Pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == Pid;
}

inline int Run_In_Child(const std::function<int()>& Check) {
  return Wait_For_Child(Start_Child(Check));
}
