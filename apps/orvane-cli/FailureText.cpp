#include "FailureText.h"

#include <cstring>

#include "IoErrors.h"

std::string Failure_Text(const std::exception& Error) {
  std::string text = Error.what();
  if (const auto* io = dynamic_cast<const EInOutError*>(&Error); io != nullptr && io->System_Errno)
    text += std::string(" (") + std::strerror(io->System_Errno) + ")";
  return text;
}

std::string Failed_File(const std::exception& Error, const std::string& Given) {
  const auto* io = dynamic_cast<const EInOutError*>(&Error);
  return io != nullptr && !io->File_Name.empty() ? io->File_Name : Given;
}
