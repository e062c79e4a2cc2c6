#include "PyramidsWritten.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "FileNames.h"

namespace {

// Where the pyramid of LayerFile goes, one spelling for every way of naming
// its folder ("a.256", "./a.512", "sub/../a.1K", a link to the folder).
// errno is kept: a failed write of standard output is reported by its errno
// at the end of the run.
std::string Place_Of_Pyramid(const std::string& LayerFile) {
  const int saved_errno = errno;
  const std::filesystem::path pyramid =
      std::filesystem::absolute(Change_File_Ext(LayerFile, ".PYR"));
  std::error_code error;
  std::filesystem::path folder = std::filesystem::weakly_canonical(pyramid.parent_path(), error);
  if (error) folder = pyramid.parent_path().lexically_normal();
  errno = saved_errno;
  return (folder / pyramid.filename()).string();
}

}  // namespace

std::optional<std::string> TPyramids_Written::Written_From(const std::string& LayerFile) const {
  const auto found = Layer_Of_Pyramid.find(Place_Of_Pyramid(LayerFile));
  if (found == Layer_Of_Pyramid.end()) return std::nullopt;
  return found->second;
}

void TPyramids_Written::Add(const std::string& LayerFile) {
  Layer_Of_Pyramid.emplace(Place_Of_Pyramid(LayerFile), LayerFile);
}
