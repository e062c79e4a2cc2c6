#pragma once
// Standard output as the companion writes it: flushed after each file's
// lines, and checked at the end of the run, when a failure to write any of
// it is named with the reason the system gave at the time.

#include <string>

// Prints Text as it is; the first failure's reason is kept.
void Print(const std::string& Text);

// Sends what has been printed on; the first failure's reason is kept.
void Flush_Standard_Output();

// Closes standard output: whether everything printed reached it, else says
// why not in one line on standard error.
bool Standard_Output_Written();
