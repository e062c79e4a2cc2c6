#pragma once
// A folder made with its missing parents, as `mkdir -p` makes it.

#include <string>

// Makes Path and each missing folder above it, with the mode the umask
// leaves of 0777. The part of Path that exists is followed as it stands,
// links included, as the user named it; each folder made is entered only as
// the folder just made, never through a link put in its place. A folder that
// cannot be made or entered raises the file layer's EInOutError naming it,
// as far as Path spells it ("web/site"), with the system's reason.
void Make_Folders(const std::string& Path);
