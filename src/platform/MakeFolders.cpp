/*
 * Creates the missing folders of a path, going down from "/" or the current folder and opening
 * each part relative to the one above. An existing part may be a link to a folder.
 */
#include "MakeFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Descriptor.h"
#include "IoErrors.h"

namespace {

[[noreturn]] void Raise_For(const std::string& Name) {
  // Saved first, as the calls below may change errno.
  const int error = errno;
  const int code = Io_Code_From_Errno(error);
  EInOutError failure(code, Io_Error_Text(code), std::strerror(error));
  failure.File_Name = Name;
  throw failure;
}

}  // namespace

void Make_Folders(const std::string& Path) {
  // O_PATH: a folder the user may enter but not list is passed through, as
  // mkdir -p passes it.
  constexpr int Entering = O_PATH | O_DIRECTORY | O_CLOEXEC;
  const bool absolute = !Path.empty() && Path[0] == '/';
  TDescriptor folder(open(absolute ? "/" : ".", Entering));
  if (folder.Fd < 0) Raise_For(absolute ? "/" : ".");
  std::size_t start = 0;
  while (start < Path.size()) {
    std::size_t end = Path.find('/', start);
    if (end == std::string::npos) end = Path.size();
    const std::string part = Path.substr(start, end - start);
    // The path named in a failure: if "b" fails in "a/b/c", it is "a/b".
    const std::string so_far = Path.substr(0, end);
    start = end + 1;
    // Skips the empty parts of "/a", "a//b" and "a/".
    if (part.empty() || part == ".") continue;
    int next = openat(folder.Fd, part.c_str(), Entering);
    if (next < 0 && errno == ENOENT) {
      // A folder just made cannot be a link, so O_NOFOLLOW refuses one put in its place.
      if (mkdirat(folder.Fd, part.c_str(), 0777) == 0)
        next = openat(folder.Fd, part.c_str(), Entering | O_NOFOLLOW);
      else if (errno == EEXIST)  // made meanwhile: it exists as anyone's would
        next = openat(folder.Fd, part.c_str(), Entering);
    }
    if (next < 0) Raise_For(so_far);
    folder.Reset(next);
  }
}
