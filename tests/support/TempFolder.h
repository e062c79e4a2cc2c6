#pragma once
// A fresh folder under $TMPDIR (or /tmp) for as long as this lives, removed
// with all it holds afterwards. When none can be made, std::system_error.

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class TTemp_Folder {
public:
  explicit TTemp_Folder(const std::string& Prefix) : Path(Made(Prefix)) {}
  ~TTemp_Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TTemp_Folder(const TTemp_Folder&) = delete;
  TTemp_Folder& operator=(const TTemp_Folder&) = delete;

  std::filesystem::path operator/(const std::string& Name) const { return Path / Name; }

  const std::filesystem::path Path;

private:
  static std::filesystem::path Made(const std::string& Prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + Prefix + "-XXXXXX";
    if (mkdtemp(name.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
    return name;
  }
};
