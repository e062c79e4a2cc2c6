#include "RunMarker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

namespace {

std::string First_Line_Of(const char* File) {
  std::ifstream in(File);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string Host_Name() {
  char name[HOST_NAME_MAX + 1] = {};
  return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

// When process Pid started, in clock ticks since the boot ("" when it is not
// there): field 22 of its stat, counted after the name in brackets, which may
// hold spaces.
std::string Start_Of(long Pid) {
  const std::string stat = First_Line_Of(("/proc/" + std::to_string(Pid) + "/stat").c_str());
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return {};
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) return field;
  return {};
}

// The process numbers' namespace ("pid:[4026531836]"): a number means
// the same process only within one.
std::string Pid_Space() {
  char link[64];
  const ssize_t n = readlink("/proc/self/ns/pid", link, sizeof link);
  return n > 0 && n < ssize_t(sizeof link) ? std::string(link, std::size_t(n)) : std::string();
}

struct TRun {
  std::string Host, Boot, Space, Start;
  long Pid = 0;
};

TRun This_Run() {
  return {Host_Name(), First_Line_Of("/proc/sys/kernel/random/boot_id"), Pid_Space(),
          Start_Of(getpid()), long(getpid())};
}

std::string Text_Of(const TRun& Run) {
  return "orvane save\nhost " + Run.Host + "\nboot " + Run.Boot + "\nspace " + Run.Space +
         "\npid " + std::to_string(Run.Pid) + " " + Run.Start + "\n";
}

// The marker's run, read only from a plain file of this user's with one link.
bool Read_Marker(int Folder, TRun& Run) {
  const int fd = openat(Folder, Run_Marker_Name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  char text[1024];
  ssize_t n = -1;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 &&
      status.st_uid == geteuid())
    n = read(fd, text, sizeof text);
  close(fd);
  if (n <= 0 || n == ssize_t(sizeof text)) return false;
  std::istringstream lines(std::string(text, std::size_t(n)));
  std::string head, host, boot, space, pid;
  if (!std::getline(lines, head) || head != "orvane save" || !(lines >> host >> Run.Host) ||
      host != "host" || !(lines >> boot >> Run.Boot) || boot != "boot" ||
      !(lines >> space >> Run.Space) || space != "space" ||
      !(lines >> pid >> Run.Pid >> Run.Start) || pid != "pid")
    return false;
  return Text_Of(Run) == std::string(text, std::size_t(n));
}

}  // namespace

std::string This_Run_Marker() { return Text_Of(This_Run()); }

TRun_State Run_State_Of(int Folder) {
  TRun marked;
  if (!Read_Marker(Folder, marked)) return TRun_State::Unmarked;
  const TRun now = This_Run();
  // A run of another machine sharing the folder cannot be looked up here.
  if (now.Host.empty() || now.Boot.empty() || now.Start.empty() || marked.Host != now.Host)
    return TRun_State::Running;
  if (marked.Boot != now.Boot) return TRun_State::Gone;
  // Nor a process of another container's numbering on this machine.
  if (now.Space.empty() || marked.Space != now.Space) return TRun_State::Running;
  return Start_Of(marked.Pid) == marked.Start ? TRun_State::Running : TRun_State::Gone;
}
