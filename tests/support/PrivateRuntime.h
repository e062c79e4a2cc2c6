#pragma once
// A runtime folder of the test's own (XDG_RUNTIME_DIR) while this lives, so
// that the folder saves' locks go there and nowhere else; Owner, when given,
// is the user it is made over to, for a child that runs as that user.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "TempFolder.h"

class TPrivate_Runtime {
public:
  explicit TPrivate_Runtime(std::optional<uid_t> Owner = std::nullopt) {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) Previous = old;
    if (Owner && chown(Folder.Path.c_str(), *Owner, gid_t(-1)) != 0) Owner.reset();
    setenv("XDG_RUNTIME_DIR", Folder.Path.c_str(), 1);
  }
  ~TPrivate_Runtime() {
    if (Previous)
      setenv("XDG_RUNTIME_DIR", Previous->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  TPrivate_Runtime(const TPrivate_Runtime&) = delete;
  TPrivate_Runtime& operator=(const TPrivate_Runtime&) = delete;

  const TTemp_Folder Folder{"orvane-runtime"};

private:
  std::optional<std::string> Previous;
};
