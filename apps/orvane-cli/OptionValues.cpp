#include "OptionValues.h"

#include <sys/stat.h>

#include <charconv>

std::optional<int> Quality_From_Text(const std::string& Text) {
  int quality = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), quality);
  if (error != std::errc() || end != Text.data() + Text.size() || quality < 1 || quality > 100)
    return std::nullopt;
  return quality;
}

bool Same_File(const std::string& A, const std::string& B) {
  struct stat a {};
  struct stat b {};
  return stat(A.c_str(), &a) == 0 && stat(B.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}
