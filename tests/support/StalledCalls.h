#pragma once
// A stall point for a forked child (seccomp user notification): every call
// of the child of the given kinds on a descriptor past standard error (a
// write or pwrite to a file, a rename or removal in a folder) waits until the
// test lets it go. So a test can signal a save in the middle of writing a
// small file, or change a folder between two of its steps, at the same point
// on every run. The stall outlives an exec.

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "SyscallFilters.h"

class TStalled_Calls {
public:
  explicit TStalled_Calls(std::vector<unsigned> Calls = {__NR_write, __NR_pwrite64})
      : Calls(std::move(Calls)) {
    Ready = socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Sockets) == 0;
  }
  ~TStalled_Calls() {
    for (const int fd : {Sockets[0], Sockets[1], Listener})
      if (fd >= 0) close(fd);
  }
  TStalled_Calls(const TStalled_Calls&) = delete;
  TStalled_Calls& operator=(const TStalled_Calls&) = delete;

  // In the child: installs the stall and hands its listener to the test.
  bool Install_In_Child() const {
    std::vector<sock_filter> checks = Only_Calls(Calls);
    checks.insert(checks.end(),
                  {
                      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
                      BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, 2, 0, 1),
                      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
                      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                  });
    std::vector<sock_filter> filter = Call_Filter(checks);
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    const int listener = static_cast<int>(
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
    if (listener < 0) return false;
    TDescriptor_Message message;
    cmsghdr* rights = CMSG_FIRSTHDR(&message.Header);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &listener, sizeof(int));
    const bool sent = sendmsg(Sockets[1], &message.Header, 0) == 1;
    close(listener);
    return sent;
  }

  // In the test: waits until the child Pid stalls in its Nth such call,
  // letting those before it go on (true), or ends before (false), leaving it
  // to be reaped.
  bool Wait_For(pid_t Pid, int Nth = 1) {
    if (!Take_Listener(Pid)) return false;
    while (!Child_Ended(Pid)) {
      if (!Next(Stalled)) continue;
      if (++Seen == Nth) return true;
      Continue(Stalled);
    }
    return false;
  }

  // Lets the stalled call and every later one go on until the child Pid ends.
  void Let_Go_Until_End(pid_t Pid) {
    if (Listener < 0) return;
    if (Stalled.id != 0) Continue(Stalled);
    while (!Child_Ended(Pid)) {
      seccomp_notif next{};
      if (Next(next)) Continue(next);
    }
  }

  bool Ready = false;

private:
  // A one-byte message on the socket pair with room for one descriptor.
  struct TDescriptor_Message {
    TDescriptor_Message() {
      Header.msg_iov = &Data;
      Header.msg_iovlen = 1;
      Header.msg_control = Control;
      Header.msg_controllen = sizeof Control;
    }
    TDescriptor_Message(const TDescriptor_Message&) = delete;
    TDescriptor_Message& operator=(const TDescriptor_Message&) = delete;

    char Byte = 'l';
    iovec Data{&Byte, 1};
    alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(int))] = {};
    msghdr Header{};
  };

  bool Take_Listener(pid_t Pid) {
    pollfd wait{Sockets[0], POLLIN, 0};
    while (Listener < 0 && !Child_Ended(Pid)) {
      if (poll(&wait, 1, 10) <= 0) continue;
      TDescriptor_Message message;
      if (recvmsg(Sockets[0], &message.Header, MSG_CMSG_CLOEXEC) != 1) return false;
      const cmsghdr* rights = CMSG_FIRSTHDR(&message.Header);
      if (rights == nullptr || rights->cmsg_type != SCM_RIGHTS) return false;
      std::memcpy(&Listener, CMSG_DATA(rights), sizeof(int));
    }
    return Listener >= 0;
  }

  // A notification within 10 ms.
  bool Next(seccomp_notif& Notification) const {
    pollfd wait{Listener, POLLIN, 0};
    if (poll(&wait, 1, 10) <= 0 || !(wait.revents & POLLIN)) return false;
    std::memset(&Notification, 0, sizeof Notification);
    return ioctl(Listener, SECCOMP_IOCTL_NOTIF_RECV, &Notification) == 0;
  }

  void Continue(const seccomp_notif& Notification) const {
    seccomp_notif_resp answer{};
    answer.id = Notification.id;
    answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    ioctl(Listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);  // ENOENT: the call was ended
  }

  std::vector<unsigned> Calls;
  int Seen = 0;
  int Sockets[2] = {-1, -1};
  int Listener = -1;
  seccomp_notif Stalled{};
};

// Why this machine cannot stall a process's calls (seccomp user notification
// needs Linux 5.0, and a container's own filter may refuse it), or "" when it can.
inline std::string Stall_Points_Missing() {
  const pid_t child = fork();
  if (child == 0) {
    sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    const sock_fprog program{1, &allow};
    _exit(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                  syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER,
                          &program) >= 0
              ? 0
              : 1);
  }
  int status = 1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0
             ? ""
             : "no seccomp user notification here, which stalls a call (Linux 5.0 on)";
}
