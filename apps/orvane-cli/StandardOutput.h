#pragma once
// Standard output as the companion writes it: flushed after each file's
// lines, and checked at the end of the run, when a failure to write any of
// it is named with the reason the system gave at the time.

#include <string>

// Prints Text as it is; the first failure's reason is kept.
void Print(const std::string& Text);

// Prints Text, a line of the log or of a command's report on its files,
// unless the log has been turned off.
void Print_Log(const std::string& Text);

// --quiet: from now on no log on standard output, and no progress.
void Turn_Log_Off();
bool Log_On();

// Sends what has been printed on; the first failure's reason is kept.
void Flush_Standard_Output();

// Closes standard output: whether everything printed reached it, else says
// why not in one line on standard error.
bool Standard_Output_Written();
