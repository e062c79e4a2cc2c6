#pragma once
// The user's folders of a test process: configuration, runtime, cache, data
// and home all in one fresh folder, removed again when this ends. Set before
// the application object exists, they keep Qt (the file dialogs' shared
// history in QtProject.conf, say) and any program the test starts away from
// the user's own files, and give Qt the runtime folder it asks for.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <utility>

#include "TempFolder.h"

class TPrivate_User_Folders {
public:
  TPrivate_User_Folders() {
    // mkdtemp made the folder 0700, as a runtime folder must be.
    for (const auto& [variable, name] :
         std::initializer_list<std::pair<const char*, const char*>>{{"XDG_RUNTIME_DIR", "runtime"},
                                                                    {"XDG_CONFIG_HOME", "config"},
                                                                    {"XDG_CACHE_HOME", "cache"},
                                                                    {"XDG_DATA_HOME", "data"},
                                                                    {"XDG_STATE_HOME", "state"},
                                                                    {"HOME", "home"}}) {
      const std::filesystem::path path = Folder / name;
      std::filesystem::create_directory(path);
      chmod(path.c_str(), 0700);
      setenv(variable, path.c_str(), 1);
    }
  }

private:
  const TTemp_Folder Folder{"orvane-user"};
};
