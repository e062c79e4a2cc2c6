#pragma once
// Files saved below a folder through descriptors only, for folders that
// several pages share: each level is opened without following a link, so
// that a link put below the folder is never followed, and a file is replaced
// by a new one taking its name, so that neither a link nor another hard link
// of it is ever written through. Every failure raises EInOutError with the
// file layer's code and text (IoErrors.h).

#include <sys/stat.h>

#include <string>

// Opens the folder Relative below the open folder Top, no level of it a
// link; -1 with errno set when it cannot.
int Open_Folder_Beneath(int Top, const std::string& Relative);

// The status of the entry Relative below Top, not followed if it is a link;
// false where it is not there.
bool Status_Beneath(int Top, const std::string& Relative, struct stat& Status);

// Makes the folder Relative below Top, unless it is there.
void Make_Folder_Beneath(int Top, const std::string& Relative);

// Saves Bytes as the file Relative below Top unless it holds them already.
// An old file must be a plain file with one link, as it was when the caller
// checked it; the new file keeps its mode and group where the user owns it
// (FileIdentity.h), else it has the user's umask. Another entry found at the
// name is left as it is: "replaced meanwhile".
void Save_File_Beneath(int Top, const std::string& Relative, const std::string& Bytes);
