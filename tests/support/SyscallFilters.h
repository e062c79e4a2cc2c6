#pragma once
// Makes this process see a kernel that refuses one kind of call, as some file
// systems and disks do. For a forked child only: a filter cannot be undone.

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <vector>

// A filter whose Checks see the call's number loaded and end in a return;
// calls on another architecture pass.
inline std::vector<sock_filter> Call_Filter(const std::vector<sock_filter>& Checks) {
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  filter.insert(filter.end(), Checks.begin(), Checks.end());
  return filter;
}

// Checks that let every call pass but those with one of these numbers, which
// go on to the checks after them.
inline std::vector<sock_filter> Only_Calls(const std::vector<unsigned>& Numbers) {
  const auto n = static_cast<unsigned char>(Numbers.size());
  std::vector<sock_filter> checks;
  for (unsigned char i = 0; i < n; ++i)
    checks.push_back(
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Numbers[i], static_cast<unsigned char>(n - i), 0));
  checks.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return checks;
}

// Installs a Call_Filter of these Checks.
inline bool Install_Call_Filter(const std::vector<sock_filter>& Checks) {
  std::vector<sock_filter> filter = Call_Filter(Checks);
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// File systems without unnamed files (NFS, FAT, ...): open with O_TMPFILE
// fails with EOPNOTSUPP. Every file system on a test machine may have them.
inline bool Refuse_Unnamed_Files() {
  // O_TMPFILE is this bit with O_DIRECTORY; the bit alone marks it.
  constexpr unsigned Unnamed_Bit = 020000000;
  return Install_Call_Filter({
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, Unnamed_Bit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  });
}

// Every pwrite fails with Errno, as a disk that fills or breaks under it.
inline bool Fail_Positioned_Writes(int Errno) {
  return Install_Call_Filter({
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(Errno)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  });
}

// File systems whose rename takes no flags (no RENAME_NOREPLACE or
// RENAME_EXCHANGE): renameat2 with any flag fails with EINVAL.
inline bool Refuse_Rename_Flags() {
  return Install_Call_Filter({
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
  });
}

// Every call with one of these numbers fails with Errno.
inline bool Fail_Calls(const std::vector<unsigned>& Numbers, int Errno) {
  std::vector<sock_filter> checks = Only_Calls(Numbers);
  checks.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(Errno)));
  return Install_Call_Filter(checks);
}

// A close of descriptor Fd fails with Errno, as NFS and FUSE report there a
// write that failed; the descriptor stays open.
inline bool Fail_Close_Of(int Fd, int Errno) {
  return Install_Call_Filter({
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(Fd), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(Errno)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  });
}
