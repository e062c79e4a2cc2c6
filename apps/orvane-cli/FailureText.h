#pragma once
// What the companion says of a failed file on standard error: the error's own
// text, as the window shows it, then the system's reason when there is one,
// "File access denied (Read-only file system)"; every name in it as a
// terminal shows it safely.

#include <exception>
#include <string>
#include <vector>

std::string Failure_Text(const std::exception& Error);

// The file a failure concerns: the one the file layer named in the error,
// which in a conversion may be the pyramid file rather than the layer file
// given, else Given.
std::string Failed_File(const std::exception& Error, const std::string& Given);

// "orvane-cli: FILE: TEXT" on standard error, File and any mention of it in
// Text shown as Shown_Line shows them.
void Report_Failure(const std::string& File, const std::string& Text);

// The failure of Error, for the file it names or else Given.
void Report_Failure(const std::exception& Error, const std::string& Given);

// "orvane-cli: LINE" on standard error, Line shown as Shown_Line shows it,
// with Names in it as names.
void Report_Line(const std::string& Line, const std::vector<std::string>& Names = {});
