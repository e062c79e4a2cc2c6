#pragma once
// What a save asks of the folder it writes in, before it makes anything there.

// Running out of descriptors or memory says nothing about the folder or the
// file: it ends the save with the old file kept, rather than changing how
// the file is written.
bool Resource_Error(int Errno);

// Whether a name in the folder may be removed or replaced: not in an
// append-only or immutable folder, where a temporary file could be named but
// never renamed or removed. Running out of descriptors or memory raises.
bool Names_May_Go(int Folder_Fd);
