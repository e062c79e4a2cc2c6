#pragma once
// The file layer's errors: one code for each kind of failure, one text for
// each code, and the exception that carries both to the general error handler.

#include <stdexcept>
#include <string>
#include <utility>

// The codes with a text of their own. Any other system error number N is
// reported as 1000 + N, so it never passes for one of these.
enum TIo_Code : int {
  File_Not_Found = 2,
  Invalid_Filename = 3,
  Too_Many_Open_Files = 4,
  Access_Denied = 5,
  Read_Beyond_End = 100,
  Disk_Full = 101,
};
constexpr int Unnamed_Errno_Base = 1000;

// A failed open, size, read, write or close, carrying the file layer's code.
// Its text is the code's alone; the cause, when one is known, rides beside it
// for a report that may say more (Io_Error_Report).
class EInOutError : public std::runtime_error {
public:
  EInOutError(int Code, const std::string& Text, std::string Why = {})
      : std::runtime_error(Text), ErrorCode(Code), Reason(std::move(Why)) {}
  int ErrorCode;
  std::string Reason;     // the cause in words, the system's or the file layer's; may be empty
  std::string File_Name;  // the file it concerns, once the file layer has named it
};

// Runs Step; an EInOutError that it raises leaves naming File, unless an inner
// step named a file already.
template <typename TStep>
decltype(auto) Naming_File(const std::string& File, TStep&& Step) {
  try {
    return Step();
  } catch (EInOutError& Error) {
    if (Error.File_Name.empty()) Error.File_Name = File;
    throw;
  }
}

// The code for a system error number.
int Io_Code_From_Errno(int Errno);
// "File not found" for 2 and so on; "I/O error " and the code for the others.
std::string Io_Error_Text(int Code);
// Raises the error of Code; Errno, when given, is the system's reason for it.
[[noreturn]] void Raise_Io_Error(int Code, int Errno = 0);
// Raises the error of Code for a cause that no error number names.
[[noreturn]] void Raise_Io_Error_Because(int Code, const std::string& Reason);
// The error's text with its cause said once: "File access denied (not a
// regular file)", but "Too many open files" where the system's words for the
// cause are the text itself.
std::string Io_Error_Report(const EInOutError& Error);
// Raises the I/O error of the current errno.
[[noreturn]] void Raise_Errno();
