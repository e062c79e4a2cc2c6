#include "StandardOutput.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The reason the first write failed; errno itself is long overwritten by the
// end of the run.
int First_Failure = 0;

bool Quiet = false;

void Note(bool Failed) {
  if (Failed && First_Failure == 0) First_Failure = errno;
}

}  // namespace

void Print(const std::string& Text) { Note(std::fputs(Text.c_str(), stdout) < 0); }

void Print_Log(const std::string& Text) {
  if (!Quiet) Print(Text);
}

void Turn_Log_Off() { Quiet = true; }

bool Log_On() { return !Quiet; }

void Flush_Standard_Output() { Note(std::fflush(stdout) != 0); }

bool Standard_Output_Written() {
  const bool pending = __fpending(stdout) != 0;
  const bool failed = std::ferror(stdout) != 0;
  errno = 0;
  // Closing a standard output that was closed already fails too (EBADF),
  // which matters only when there was something to write.
  const bool closed = std::fclose(stdout) == 0 || (!pending && errno == EBADF);
  if (closed && !failed) return true;
  const int reason = First_Failure != 0 ? First_Failure : errno;
  std::fprintf(stderr, "orvane-cli: standard output: %s\n",
               reason != 0 ? std::strerror(reason) : "write error");
  return false;
}
