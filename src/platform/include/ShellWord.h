#pragma once
// Names as a shell user reads and types them back.

#include <string>
#include <vector>

// Name as one word the shell takes back as Name: as it is when it holds only
// characters that need no quoting; in single quotes when it holds nothing
// that a terminal acts on; else in the $'...' form, where control
// characters, bytes that are no UTF-8 and the C1 controls are escapes.
std::string Shell_Word(const std::string& Name);

// Name for a line on a terminal: as it is unless it holds a character that
// would split the line or act on the terminal (a control character, a byte
// that is no UTF-8), else as Shell_Word gives it.
std::string Shown_Name(const std::string& Name);

// Line for a terminal: each of Names in it (the longest first, where one
// begins another) as Shown_Name gives it, and any other character that a
// terminal would act on as the escape that $'...' gives it.
std::string Shown_Line(const std::string& Line, const std::vector<std::string>& Names);
