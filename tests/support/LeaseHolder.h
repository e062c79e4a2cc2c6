#pragma once
// Another process holding a lease on a file, as a file server does for a
// client (an oplock, a delegation): it lets go once an open elsewhere breaks
// the lease, after Delay, and the open that broke it waits until then.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "ChildProcess.h"

class TLease_Holder {
public:
  // A lease of Type (F_RDLCK, F_WRLCK) on Name in Folder.
  TLease_Holder(int Folder, const std::string& Name, int Type,
                std::chrono::milliseconds Delay = std::chrono::milliseconds(0)) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    Pid = Start_Child([&] {
      sigset_t io;
      sigemptyset(&io);
      sigaddset(&io, SIGIO);
      sigprocmask(SIG_BLOCK, &io, nullptr);
      const int fd =
          openat(Folder, Name.c_str(), (Type == F_WRLCK ? O_RDWR : O_RDONLY) | O_CLOEXEC);
      const char held = fd >= 0 && fcntl(fd, F_SETLEASE, Type) == 0;
      if (write(ready[1], &held, 1) != 1 || !held) return 1;
      const timespec patience{30, 0};
      const bool broken = sigtimedwait(&io, nullptr, &patience) == SIGIO;
      std::this_thread::sleep_for(Delay);
      fcntl(fd, F_SETLEASE, F_UNLCK);
      return broken ? 0 : 2;
    });
    close(ready[1]);
    char held = 0;
    Held = Pid > 0 && read(ready[0], &held, 1) == 1 && held;
    close(ready[0]);
  }
  TLease_Holder(const TLease_Holder&) = delete;
  TLease_Holder& operator=(const TLease_Holder&) = delete;

  // 0 once the lease was broken and let go.
  int Wait() { return Pid > 0 ? Wait_For_Child(Pid) : -1; }

  bool Held = false;

private:
  pid_t Pid = -1;
};
