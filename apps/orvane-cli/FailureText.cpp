/*
 * Turns a caught exception into one line on standard error. Its dynamic type picks the text and
 * may supply the file name, and both forms of Report_Failure end in Report_Line, which does the
 * printing.
 */
#include "FailureText.h"

#include <cstdio>
#include <new>

#include "Heap.h"
#include "IoErrors.h"
#include "ShellWord.h"

std::string Failure_Text(const std::exception& Error) {
  if (const auto* io = dynamic_cast<const EInOutError*>(&Error)) return Io_Error_Report(*io);
  // The library's own name for it says nothing to a user.
  if (dynamic_cast<const std::bad_alloc*>(&Error) != nullptr ||
      dynamic_cast<const EOutOfMemory*>(&Error) != nullptr)
    return "Not enough memory";
  return Error.what();
}

std::string Failed_File(const std::exception& Error, const std::string& Given) {
  const auto* io = dynamic_cast<const EInOutError*>(&Error);
  // The null test must come first, as other exceptions carry no File_Name; an empty one falls back
  // to Given.
  return io != nullptr && !io->File_Name.empty() ? io->File_Name : Given;
}

void Report_Failure(const std::string& File, const std::string& Text) {
  Report_Line(File + ": " + Text, {File});
}

void Report_Failure(const std::exception& Error, const std::string& Given) {
  Report_Failure(Failed_File(Error, Given), Failure_Text(Error));
}

void Report_Line(const std::string& Line, const std::vector<std::string>& Names) {
  std::fprintf(stderr, "orvane-cli: %s\n", Shown_Line(Line, Names).c_str());
}
