#pragma once
// The mark a save writes inside its temporary folder when it makes it: the
// run that made it (host, boot, process numbering, process and its start),
// so that a later save removes only a folder whose run is gone, never one
// that merely looks alike.

#include <string>

// The marker's name inside the temporary folder.
inline constexpr const char* Run_Marker_Name = ".orvane-run";

// What the marker of this run holds.
std::string This_Run_Marker();

enum class TRun_State {
  Unmarked,  // no marker of this user's: not a save's folder
  Running,   // the run is there, or it cannot be told (another host or container, no /proc)
  Gone,      // the run has ended: it was killed, or the machine restarted
};

// What the marker inside the open folder Folder tells.
TRun_State Run_State_Of(int Folder);
