/*
 * Supplies the expected log text, line by line, for converting a layer file into a pyramid and for
 * loading a pyramid. A constant table holds one row of ready-made lines for each finest layer from
 * 0 to 15. Conversion_Log and Loading_Log pick the row for the layer they are given, put its lines
 * in the order of the log and add the lines that hold file names or fixed text. First_Lines then
 * cuts such a log short for a command that stopped early. Nothing here computes a number, so a
 * changed label or value must be edited in the table by hand.
 */
#pragma once
// The lines the conversion and the loading log, written out for every layer
// as the log shows them, labels padded by hand to their 27 characters: the
// tests compare the commands' logs with these, never with lines built the
// way the commands build them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using TLog = std::vector<std::string>;

// The lines of one layer L that carry a value.
struct TLogged_Layer {
  // The conversion's header after the two file names, and its allocations.
  const char* Layer_Number;
  // The side doubles from layer to layer, so it is 2 to the power of the layer number: 8 for layer
  // 3.
  const char* Cells_On_Side;
  // The square of the side: 8 x 8 = 64 for layer 3.
  const char* Cells_In_Layer;
  // The sum of the cells of layer 0 up to this one: 1 + 4 + 16 + 64 = 85 for layer 3.
  const char* Cells_In_Pyramid;  // the loading logs this one too
  // Index of the layer's first cell, counted from 0 with the coarser layers stored in front. It
  // therefore equals the Cells_In_Pyramid number of the row before: 21 for layer 3.
  const char* Layer_Start;
  // Index of the layer's last cell, itself included: 21 + 64 - 1 = 84 for layer 3, one less than
  // the cells in the pyramid.
  const char* Layer_End;
  // A cell takes one byte, so the number is that of Cells_In_Layer. This line is a sentence with a
  // full stop and has no padded label.
  const char* Layer_Memory;
  // The byte count equals the Cells_In_Pyramid number. The line comes tenth in a conversion's log
  // but first in a loading's.
  const char* Pyramid_Memory;  // the loading's allocation too
  // The loading's statistics.
  const char* Max_Layer_Number;
  // From here on the numbers repeat those of the conversion's fields, as the finest layer is the
  // layer of the row. Only the labels differ, so each line is stored whole a second time.
  const char* Max_Layer_Side;
  // Same number as Cells_In_Layer, 64 for layer 3.
  const char* Max_Layer_Cells;
  // Same number as Layer_Start, 21 for layer 3.
  const char* Max_Layer_Start;
  // Same number as Layer_End, 84 for layer 3.
  const char* Max_Layer_End;
};

// The row's position is its layer number, so rows must stay in ascending order without gaps.
// Strings are matched to the fields of TLogged_Layer by position alone: as all are const char*,
// two swapped strings still compile and show up only as a wrong log. The array size must follow
// the number of rows too, since a row left out at the end would be filled with null pointers, from
// which no std::string can be made. The largest number, 1431655765 cells for layer 15, still fits
// a signed 32-bit integer.
inline constexpr std::array<TLogged_Layer, 16> Logged_Layers = {{
    {"Layer Number ------------- 0", "Cells on Side ------------ 1", "Cells in Layer ----------- 1",
     "Cells In Pyramid --------- 1", "Layer_Start -------------- 0", "Layer_End ---------------- 0",
     "Layer Memory Allocated (1 bytes).", "Pyramid Memory Allocated (1 bytes).",
     "Max Layer Number --------- 0", "Cells on Max Layer Side -- 1", "Cells in Max Layer ------- 1",
     "Max Layer_Start ---------- 0", "Max Layer_End ------------ 0"},
    {"Layer Number ------------- 1", "Cells on Side ------------ 2", "Cells in Layer ----------- 4",
     "Cells In Pyramid --------- 5", "Layer_Start -------------- 1", "Layer_End ---------------- 4",
     "Layer Memory Allocated (4 bytes).", "Pyramid Memory Allocated (5 bytes).",
     "Max Layer Number --------- 1", "Cells on Max Layer Side -- 2", "Cells in Max Layer ------- 4",
     "Max Layer_Start ---------- 1", "Max Layer_End ------------ 4"},
    {"Layer Number ------------- 2", "Cells on Side ------------ 4",
     "Cells in Layer ----------- 16", "Cells In Pyramid --------- 21",
     "Layer_Start -------------- 5", "Layer_End ---------------- 20",
     "Layer Memory Allocated (16 bytes).", "Pyramid Memory Allocated (21 bytes).",
     "Max Layer Number --------- 2", "Cells on Max Layer Side -- 4",
     "Cells in Max Layer ------- 16", "Max Layer_Start ---------- 5",
     "Max Layer_End ------------ 20"},
    {"Layer Number ------------- 3", "Cells on Side ------------ 8",
     "Cells in Layer ----------- 64", "Cells In Pyramid --------- 85",
     "Layer_Start -------------- 21", "Layer_End ---------------- 84",
     "Layer Memory Allocated (64 bytes).", "Pyramid Memory Allocated (85 bytes).",
     "Max Layer Number --------- 3", "Cells on Max Layer Side -- 8",
     "Cells in Max Layer ------- 64", "Max Layer_Start ---------- 21",
     "Max Layer_End ------------ 84"},
    {"Layer Number ------------- 4", "Cells on Side ------------ 16",
     "Cells in Layer ----------- 256", "Cells In Pyramid --------- 341",
     "Layer_Start -------------- 85", "Layer_End ---------------- 340",
     "Layer Memory Allocated (256 bytes).", "Pyramid Memory Allocated (341 bytes).",
     "Max Layer Number --------- 4", "Cells on Max Layer Side -- 16",
     "Cells in Max Layer ------- 256", "Max Layer_Start ---------- 85",
     "Max Layer_End ------------ 340"},
    {"Layer Number ------------- 5", "Cells on Side ------------ 32",
     "Cells in Layer ----------- 1024", "Cells In Pyramid --------- 1365",
     "Layer_Start -------------- 341", "Layer_End ---------------- 1364",
     "Layer Memory Allocated (1024 bytes).", "Pyramid Memory Allocated (1365 bytes).",
     "Max Layer Number --------- 5", "Cells on Max Layer Side -- 32",
     "Cells in Max Layer ------- 1024", "Max Layer_Start ---------- 341",
     "Max Layer_End ------------ 1364"},
    {"Layer Number ------------- 6", "Cells on Side ------------ 64",
     "Cells in Layer ----------- 4096", "Cells In Pyramid --------- 5461",
     "Layer_Start -------------- 1365", "Layer_End ---------------- 5460",
     "Layer Memory Allocated (4096 bytes).", "Pyramid Memory Allocated (5461 bytes).",
     "Max Layer Number --------- 6", "Cells on Max Layer Side -- 64",
     "Cells in Max Layer ------- 4096", "Max Layer_Start ---------- 1365",
     "Max Layer_End ------------ 5460"},
    {"Layer Number ------------- 7", "Cells on Side ------------ 128",
     "Cells in Layer ----------- 16384", "Cells In Pyramid --------- 21845",
     "Layer_Start -------------- 5461", "Layer_End ---------------- 21844",
     "Layer Memory Allocated (16384 bytes).", "Pyramid Memory Allocated (21845 bytes).",
     "Max Layer Number --------- 7", "Cells on Max Layer Side -- 128",
     "Cells in Max Layer ------- 16384", "Max Layer_Start ---------- 5461",
     "Max Layer_End ------------ 21844"},
    {"Layer Number ------------- 8", "Cells on Side ------------ 256",
     "Cells in Layer ----------- 65536", "Cells In Pyramid --------- 87381",
     "Layer_Start -------------- 21845", "Layer_End ---------------- 87380",
     "Layer Memory Allocated (65536 bytes).", "Pyramid Memory Allocated (87381 bytes).",
     "Max Layer Number --------- 8", "Cells on Max Layer Side -- 256",
     "Cells in Max Layer ------- 65536", "Max Layer_Start ---------- 21845",
     "Max Layer_End ------------ 87380"},
    {"Layer Number ------------- 9", "Cells on Side ------------ 512",
     "Cells in Layer ----------- 262144", "Cells In Pyramid --------- 349525",
     "Layer_Start -------------- 87381", "Layer_End ---------------- 349524",
     "Layer Memory Allocated (262144 bytes).", "Pyramid Memory Allocated (349525 bytes).",
     "Max Layer Number --------- 9", "Cells on Max Layer Side -- 512",
     "Cells in Max Layer ------- 262144", "Max Layer_Start ---------- 87381",
     "Max Layer_End ------------ 349524"},
    {"Layer Number ------------- 10", "Cells on Side ------------ 1024",
     "Cells in Layer ----------- 1048576", "Cells In Pyramid --------- 1398101",
     "Layer_Start -------------- 349525", "Layer_End ---------------- 1398100",
     "Layer Memory Allocated (1048576 bytes).", "Pyramid Memory Allocated (1398101 bytes).",
     "Max Layer Number --------- 10", "Cells on Max Layer Side -- 1024",
     "Cells in Max Layer ------- 1048576", "Max Layer_Start ---------- 349525",
     "Max Layer_End ------------ 1398100"},
    {"Layer Number ------------- 11", "Cells on Side ------------ 2048",
     "Cells in Layer ----------- 4194304", "Cells In Pyramid --------- 5592405",
     "Layer_Start -------------- 1398101", "Layer_End ---------------- 5592404",
     "Layer Memory Allocated (4194304 bytes).", "Pyramid Memory Allocated (5592405 bytes).",
     "Max Layer Number --------- 11", "Cells on Max Layer Side -- 2048",
     "Cells in Max Layer ------- 4194304", "Max Layer_Start ---------- 1398101",
     "Max Layer_End ------------ 5592404"},
    {"Layer Number ------------- 12", "Cells on Side ------------ 4096",
     "Cells in Layer ----------- 16777216", "Cells In Pyramid --------- 22369621",
     "Layer_Start -------------- 5592405", "Layer_End ---------------- 22369620",
     "Layer Memory Allocated (16777216 bytes).", "Pyramid Memory Allocated (22369621 bytes).",
     "Max Layer Number --------- 12", "Cells on Max Layer Side -- 4096",
     "Cells in Max Layer ------- 16777216", "Max Layer_Start ---------- 5592405",
     "Max Layer_End ------------ 22369620"},
    {"Layer Number ------------- 13", "Cells on Side ------------ 8192",
     "Cells in Layer ----------- 67108864", "Cells In Pyramid --------- 89478485",
     "Layer_Start -------------- 22369621", "Layer_End ---------------- 89478484",
     "Layer Memory Allocated (67108864 bytes).", "Pyramid Memory Allocated (89478485 bytes).",
     "Max Layer Number --------- 13", "Cells on Max Layer Side -- 8192",
     "Cells in Max Layer ------- 67108864", "Max Layer_Start ---------- 22369621",
     "Max Layer_End ------------ 89478484"},
    {"Layer Number ------------- 14", "Cells on Side ------------ 16384",
     "Cells in Layer ----------- 268435456", "Cells In Pyramid --------- 357913941",
     "Layer_Start -------------- 89478485", "Layer_End ---------------- 357913940",
     "Layer Memory Allocated (268435456 bytes).", "Pyramid Memory Allocated (357913941 bytes).",
     "Max Layer Number --------- 14", "Cells on Max Layer Side -- 16384",
     "Cells in Max Layer ------- 268435456", "Max Layer_Start ---------- 89478485",
     "Max Layer_End ------------ 357913940"},
    {"Layer Number ------------- 15", "Cells on Side ------------ 32768",
     "Cells in Layer ----------- 1073741824", "Cells In Pyramid --------- 1431655765",
     "Layer_Start -------------- 357913941", "Layer_End ---------------- 1431655764",
     "Layer Memory Allocated (1073741824 bytes).", "Pyramid Memory Allocated (1431655765 bytes).",
     "Max Layer Number --------- 15", "Cells on Max Layer Side -- 32768",
     "Cells in Max Layer ------- 1073741824", "Max Layer_Start ---------- 357913941",
     "Max Layer_End ------------ 1431655764"},
}};

// The whole log of a conversion of the layer file Input, of layer L, into Output.
inline TLog Conversion_Log(const std::string& Input, const std::string& Output, std::int32_t L) {
  // The accepted layers are 0 to 15. A negative L turns into a huge index in the cast, so at()
  // throws std::out_of_range for it just as it does for 16.
  const TLogged_Layer& l = Logged_Layers.at(static_cast<std::size_t>(L));
  // Fifteen lines in the order of the log: eight header lines, two allocations, then the progress.
  // The place of a line matters to First_Lines: a count of 10 ends after the pyramid's allocation,
  // and 11 takes in the loaded input file. The two spaces after "Input" keep its label as wide as
  // the "Output" one.
  return {"Input  Filename ---------- " + Input,
          "Output Filename ---------- " + Output,
          l.Layer_Number,
          l.Cells_On_Side,
          l.Cells_In_Layer,
          l.Cells_In_Pyramid,
          l.Layer_Start,
          l.Layer_End,
          l.Layer_Memory,
          l.Pyramid_Memory,
          "File Loaded (" + Input + ")",
          "Inserting Layer into Pyramid via ZOrder",
          "Computing Intermediate Layers of Pyramid",
          "File Saved (" + Output + ")",
          "Conversion Complete"};
}

// The whole log of a loading of File, a pyramid of finest layer L.
inline TLog Loading_Log(const std::string& File, std::int32_t L) {
  // Same bounds as in Conversion_Log: a layer outside 0 to 15 throws instead of reading past the
  // table.
  const TLogged_Layer& l = Logged_Layers.at(static_cast<std::size_t>(L));
  // Ten lines, in another order than a conversion's: the allocation and the loaded file come
  // before the file name and the statistics. A count of 1 in First_Lines thus leaves just the
  // allocation, as when the file could not be read after it.
  return {l.Pyramid_Memory,
          "File Loaded (" + File + ")",
          "Input  Filename ---------- " + File,
          l.Cells_In_Pyramid,
          l.Max_Layer_Number,
          l.Max_Layer_Side,
          l.Max_Layer_Cells,
          l.Max_Layer_Start,
          l.Max_Layer_End,
          "Loading Complete"};
}

// The first Count lines of Log: what a command that failed on the way leaves.
inline TLog First_Lines(const TLog& Log, std::size_t Count) {
  // The count is capped at the log's size, because moving an iterator past the end is undefined
  // behaviour. A count of 0 gives an empty log, and one of 20 on a ten-line loading log gives all
  // ten lines. The cast is there because iterator offsets are signed.
  return TLog(Log.begin(), Log.begin() + static_cast<std::ptrdiff_t>(std::min(Count, Log.size())));
}
