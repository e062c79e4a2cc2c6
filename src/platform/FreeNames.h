#pragma once
// A save's renames that must never replace an entry it did not check.

// Ends the save as "replaced meanwhile": a target's name holds another entry
// than the save checked there.
[[noreturn]] void Raise_Replaced();

// Gives the entry From in the folder From_Fd the name To in the folder To_Fd,
// a name that was free when checked; "replaced meanwhile" where it has been
// taken since. Where rename takes no flags the name is found free just
// before a plain rename.
void Rename_To_Free_Name(int From_Fd, const char* From, int To_Fd, const char* To);
