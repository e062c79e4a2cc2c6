#pragma once
// The commands with their display recorded, and helpers for the files the
// tests convert and load.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DefinePyramidUnit.h"
#include "Errors.h"
#include "LoggedCommands.h"
#include "TempFolder.h"

// Reset and report reachable as well, for the tests of the state.
class Recording_Commands : public TLogged_Commands {
public:
  using TPyramid_Commands::Report_Error;
  using TPyramid_Commands::Reset_Pyramid;
};

// The I/O error that Command raises; raising none fails the test.
inline EInOutError Raised_Io_Error(const std::function<void()>& Command) {
  try {
    Command();
  } catch (const EInOutError& e) {
    return e;
  }
  ADD_FAILURE() << "no I/O error";
  return EInOutError(0, "none");
}

// A file of Size bytes that takes no room: zeros that read as a hole.
inline void Make_Sparse_File(const std::string& Path, std::int64_t Size) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc);
  std::filesystem::resize_file(Path, static_cast<std::uintmax_t>(Size));
}

// A fresh temporary folder per test, and a started state that is released after it.
class Commands_Test : public testing::Test {
protected:
  void SetUp() override { Commands.Reset_Pyramid(); }
  void TearDown() override { Commands.Free_Pyramid(); }

  std::string Path(const std::string& Name) const { return Folder + "/" + Name; }

  std::string Write_File(const std::string& Name, const std::vector<TCell>& Bytes) const {
    const std::string path = Path(Name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    return path;
  }

  static std::vector<TCell> Read_File(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Expects the empty state that Reset_Pyramid leaves, the log aside.
  void Expect_Empty_State() const {
    EXPECT_EQ(Layer_Number, -1);
    EXPECT_EQ(Layer_Side, 0);
    EXPECT_EQ(Layer_Cells, 0);
    EXPECT_EQ(Pyramid_Cells, 0);
    EXPECT_EQ(Layer_Data, nullptr);
    EXPECT_EQ(Pyramid_Data, nullptr);
    EXPECT_EQ(Pyramid_FileName, "");
    EXPECT_FALSE(Commands.View_Visible);
    EXPECT_EQ(Commands.Status, "");
  }

  const TTemp_Folder Temp{"orvane-test"};
  const std::string Folder = Temp.Path.string();
  Recording_Commands Commands;
};
