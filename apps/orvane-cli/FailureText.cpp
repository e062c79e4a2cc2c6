#include "FailureText.h"

#include <cstring>

#include "IoErrors.h"

std::string Failure_Text(const std::exception& Error) {
  std::string text = Error.what();
  if (const auto* io = dynamic_cast<const EInOutError*>(&Error); io != nullptr && io->System_Errno)
    text += std::string(" (") + std::strerror(io->System_Errno) + ")";
  return text;
}
