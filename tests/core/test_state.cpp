// Emptying the pyramid state: reset, release and the report of an expected failure.
#include "Heap.h"
#include "RecordingCommands.h"

namespace {

using State = Commands_Test;
using Lines = std::vector<std::string>;

// The fields are filled by hand, not by a load, so the log starts empty and the reset must add no
// line to it.
TEST_F(State, ResetEmptiesEverythingTheWindowShows) {
  Layer_Number = 3;
  Pyramid_FileName = std::string(Folder + "/held.PYR");
  Commands.Status = "old";
  Commands.View_Visible = true;
  Commands.Reset_Pyramid();
  EXPECT_TRUE(Commands.Log.empty());
  Expect_Empty_State();
}

TEST_F(State, FreeReleasesAPartialStateWithOnlyThePyramidBuffer) {
  // Only the buffer and its count are set, as if a load had stopped before the name and layer were
  // known.
  Pyramid_Data = Get_Zeroed_Mem(4096);
  Pyramid_Cells = 4096;
  Commands.Free_Pyramid();
  Expect_Empty_State();
  Commands.Free_Pyramid();  // nothing held: nothing released twice
  Expect_Empty_State();
}

TEST_F(State, ReportLeavesExactlyTheTwoLines) {
  for (const std::string message : {"Invalid File Extension: .x", ""}) {
    Commands.Load_Pyramid(Write_File("p.PYR", {1}));
    // The load's ten lines must give way to the two of the report; an empty message still takes a
    // line.
    ASSERT_EQ(Commands.Log.size(), 10u);
    Commands.Report_Error(message);
    EXPECT_EQ(Commands.Log, (Lines{"ERROR", message}));
    Expect_Empty_State();
  }
}

}  // namespace
