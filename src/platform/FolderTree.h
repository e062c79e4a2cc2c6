#pragma once
// Removing a folder with all it holds, through descriptors only.

// Removes everything inside the open folder Folder (a descriptor this takes
// and closes), never following a link, holding one descriptor at a time
// besides it: even a program out of descriptors (which may be why a save
// failed) can remove what it made once it has let go of its own. A folder
// below that is moved away meanwhile (its ".." no longer the folder it was
// entered from) is left. Best effort: what cannot be removed stays.
void Empty_Folder(int Folder) noexcept;

// Removes Name in Parent, a file or a folder with all it holds, as Empty_Folder does.
void Remove_Entry(int Parent, const char* Name) noexcept;
