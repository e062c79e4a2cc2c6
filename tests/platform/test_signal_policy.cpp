// The one signal policy of every save (TSave_File, TSave_Folder, a stop asked
// through TStop_Signals): past the file-size limit a write is "Disk full",
// never the end of the program; a signal the program ignores (nohup's SIGHUP)
// stays ignored. Each case runs in a child, whose signals it changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <string>

#include "CheckedNames.h"
#include "ChildProcess.h"
#include "PrivateRuntime.h"
#include "SaveFile.h"
#include "SaveFolder.h"
#include "StopSignals.h"
#include "SyscallFilters.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string Bytes(4096, 'x');

// Exit statuses of a case's child besides 0.
constexpr int Wrong_Error = 2, No_Error = 3, Stop_Asked = 4, Setup_Failed = 5;

int Limit_File_Size(rlim_t Bytes_Allowed) {
  const rlimit limit{Bytes_Allowed, Bytes_Allowed};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? 0 : Setup_Failed;
}

// Runs Save, which must fail as "Disk full" because the file grew too large.
int Is_Disk_Full(const std::function<void()>& Save) {
  try {
    Save();
  } catch (const EInOutError& error) {
    return Io_Error_Report(error) == "Disk full (File too large)" ? 0 : Wrong_Error;
  }
  return No_Error;
}

void Save_File(const fs::path& Name) {
  TSave_File save(Name);
  save.Write(Bytes.data(), std::int64_t(Bytes.size()));
  save.Commit();
}

void Save_Folder(const fs::path& Folder) {
  TSave_Folder save(Folder);
  save.Make_Folder("image_files");
  save.Write_File("image_files/tile", Bytes.data(), std::int64_t(Bytes.size()));
  save.Write_File("image.dzi", Bytes.data(), std::int64_t(Bytes.size()));
  save.Commit(Checked_Now(Folder, {"image_files", "image.dzi"}));
}

struct TSignal_Case {
  const char* Name;
  std::function<int(const fs::path& Folder)> Check;  // in the child: 0 when it held
};

void PrintTo(const TSignal_Case& Case, std::ostream* Out) { *Out << Case.Name; }

class Signal_Policy : public testing::TestWithParam<TSignal_Case> {
protected:
  const TPrivate_Runtime Runtime;
  const TTemp_Folder Temp{"orvane-signals"};
};

TEST_P(Signal_Policy, HoldsInTheChild) {
  const TSignal_Case& c = GetParam();
  EXPECT_EQ(Run_In_Child([&] { return c.Check(Temp.Path); }), 0);
  for (const auto& entry : fs::directory_iterator(Temp.Path))
    EXPECT_NE(entry.path().filename().string().rfind(".orvane-", 0), 0u)
        << "left behind: " << entry.path();
}

const TSignal_Case Cases[] = {
    {"FileSaveUnderFileSizeLimitIsDiskFull",
     [](const fs::path& Folder) {
       if (const int failed = Limit_File_Size(1024)) return failed;
       return Is_Disk_Full([&] { Save_File(Folder / "p.PYR"); });
     }},
    {"FolderSaveUnderFileSizeLimitIsDiskFull",
     [](const fs::path& Folder) {
       if (const int failed = Limit_File_Size(1024)) return failed;
       return Is_Disk_Full([&] { Save_Folder(Folder); });
     }},
    // tiles: the stop request is set up before the folder save.
    {"FolderSaveUnderFileSizeLimitWithStopSignalsIsDiskFull",
     [](const fs::path& Folder) {
       if (const int failed = Limit_File_Size(1024)) return failed;
       const TStop_Signals stop;
       const int status = Is_Disk_Full([&] { Save_Folder(Folder); });
       return status != 0 ? status : TStop_Signals::Stop_Asked() ? Stop_Asked : 0;
     }},
    {"IgnoredHangUpAsksNoStop",
     [](const fs::path& Folder) {
       signal(SIGHUP, SIG_IGN);
       {
         const TStop_Signals stop;
         raise(SIGHUP);
         if (TStop_Signals::Stop_Asked()) return Stop_Asked;
         Save_Folder(Folder);
       }
       raise(SIGHUP);  // still ignored once the stop request is gone
       return 0;
     }},
    {"IgnoredHangUpLeavesTheNamedTemporaryFile",
     [](const fs::path& Folder) {
       if (!Refuse_Unnamed_Files()) return Setup_Failed;
       signal(SIGHUP, SIG_IGN);
       TSave_File save(Folder / "p.PYR");
       raise(SIGHUP);
       save.Write(Bytes.data(), std::int64_t(Bytes.size()));
       save.Commit();
       return fs::file_size(Folder / "p.PYR") == Bytes.size() ? 0 : Wrong_Error;
     }},
};

INSTANTIATE_TEST_SUITE_P(Saves, Signal_Policy, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TSignal_Case>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
