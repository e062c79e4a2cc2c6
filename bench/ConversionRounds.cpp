/*
 * Times a real conversion and the bare floor for the same layer file, removing the old output
 * first and setting the worker count back to 0 afterwards.
 */
#include "ConversionRounds.h"

#include <cstdio>

#include "BenchFiles.h"
#include "BenchTiming.h"
#include "FileNames.h"
#include "IoFloor.h"
#include "WorkerCountForTests.h"

TConversion_Rounds::TConversion_Rounds(std::int32_t L)
    : L(L),
      Layer(Synthetic_Layer_File(L)),
      Pyramid(Change_File_Ext(Layer, ".PYR")),
      Floor_File(Bench_Folder() + "floor.PYR") {}

double TConversion_Rounds::Floor_Seconds(int Workers) {
  std::remove(Floor_File.c_str());
  Set_Worker_Count_For_Tests(Workers);
  double seconds = 0;
  {
    // Declared outside the timed call, so freeing the buffers is not measured.
    TFloor_Buffers held;
    seconds = Seconds_Of([&] { Conversion_Floor(Layer, L, Floor_File, held); });
  }
  Set_Worker_Count_For_Tests(0);
  return seconds;
}

std::optional<double> TConversion_Rounds::Run_Seconds(int Workers) {
  std::remove(Pyramid.c_str());
  Set_Worker_Count_For_Tests(Workers);
  const double seconds = Seconds_Of([&] { Commands.Generate_Pyramid(Layer); });
  // Asked before Free_Pyramid, which gives up the pyramid this looks for.
  const bool done = Commands.Holds_Pyramid();
  Commands.Free_Pyramid();
  Set_Worker_Count_For_Tests(0);
  if (!done) return std::nullopt;
  return seconds;
}
