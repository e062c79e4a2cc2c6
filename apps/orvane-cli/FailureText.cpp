/*
 * Sorts errors at run time into EInOutError, which has its own report and may name a file, and
 * others, which offer only their what() text.
 */
#include "FailureText.h"

#include "IoErrors.h"

std::string Failure_Text(const std::exception& Error) {
  const auto* io = dynamic_cast<const EInOutError*>(&Error);
  return io != nullptr ? Io_Error_Report(*io) : Error.what();
}

std::string Failed_File(const std::exception& Error, const std::string& Given) {
  const auto* io = dynamic_cast<const EInOutError*>(&Error);
  return io != nullptr && !io->File_Name.empty() ? io->File_Name : Given;
}
