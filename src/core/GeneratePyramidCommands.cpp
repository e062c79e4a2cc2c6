/*
 * Builds a pyramid from a layer file and saves it, or loads a saved one, and keeps the result in
 * shared global state. Both paths free the previous pyramid before anything else, then allocate
 * zeroed memory and transfer the file. Refused input and failed allocations end in Report_Error,
 * which empties the state, while I/O errors leave as exceptions with the state as filled so far.
 * The reset hides the view, and only a run that reaches its end shows it again.
 */
#include "GeneratePyramidCommands.h"

#include <cstdint>
#include <exception>
#include <limits>

#include "DefinePyramidUnit.h"
#include "FileLayer.h"
#include "FileNames.h"
#include "Heap.h"
#include "LogValue.h"
#include "PyramidBuild.h"
#include "SaveFile.h"

namespace {

std::string Str(std::int64_t Value) { return std::to_string(Value); }

// Runs Transfer, then always Finish (the close and its log line); an error of
// Transfer goes on once Finish is done, an error of Finish replaces it.
template <typename Transfer, typename Finish>
void Transfer_Then_Finish(Transfer transfer, Finish finish) {
  std::exception_ptr pending;
  try {
    transfer();
  } catch (...) {
    pending = std::current_exception();
  }
  // The flag tells Finish whether the transfer failed, so that the save can choose between Abandon
  // and Commit.
  finish(pending != nullptr);
  if (pending) std::rethrow_exception(pending);
}

}  // namespace

// Only forgets the two buffers without releasing them, so Free_Pyramid has to free them first.
void TPyramid_Commands::Reset_Pyramid() {
  Layer_Number = -1;
  Layer_Side = 0;
  Layer_Cells = 0;
  Pyramid_Cells = 0;
  Layer_Data = nullptr;
  Pyramid_Data = nullptr;
  Pyramid_FileName.clear();
  Clear_Log();
  Set_View_Visible(false);
  Set_Status_Text("");
}

void TPyramid_Commands::Free_Pyramid() {
  Free_Mem(Layer_Data);
  Free_Mem(Pyramid_Data);
  Reset_Pyramid();
}

void TPyramid_Commands::Report_Error(const std::string& Message) {
  // Freeing also clears the log, so it has to come before the two lines are added; the error then
  // stands alone in the log.
  Free_Pyramid();
  Add_Log_Line("ERROR");
  Add_Log_Line(Message);
}

void TPyramid_Commands::Generate_Pyramid(const std::string& FileName) {
  Free_Pyramid();
  const std::string extension = Extract_File_Ext(FileName);
  Pyramid_FileName = Change_File_Ext(FileName, ".PYR");
  Layer_Number = Layer_From_Extension(extension);
  if (Layer_Number < 0) return Report_Error("Invalid File Extension: " + extension);

  const std::int32_t L = Layer_Number;
  const TLayer_Geometry finest = Layer_Geometry(L);
  Layer_Side = finest.Side;
  Layer_Cells = finest.Cells;
  Pyramid_Cells = finest.Pyramid_Cells;

  Add_Log_Line(Log_Value("Input  Filename", FileName));
  Add_Log_Line(Log_Value("Output Filename", Pyramid_FileName));
  Add_Log_Line(Log_Value("Layer Number", Layer_Number));
  Add_Log_Line(Log_Value("Cells on Side", Layer_Side));
  Add_Log_Line(Log_Value("Cells in Layer", Layer_Cells));
  Add_Log_Line(Log_Value("Cells In Pyramid", Pyramid_Cells));
  Add_Log_Line(Log_Value("Layer_Start", finest.Start));
  Add_Log_Line(Log_Value("Layer_End", finest.End));

  try {
    Layer_Data = Get_Zeroed_Mem(Layer_Cells);
    Add_Log_Line("Layer Memory Allocated (" + Str(Layer_Cells) + " bytes).");
  } catch (const std::exception&) {
    Layer_Data = nullptr;
    return Report_Error("Could Not Allocate Layer #" + Str(L) + " (" + Str(Layer_Cells) + " bytes");
  }
  try {
    // The finest layer starts a cache line, so its blocks can be streamed in.
    Pyramid_Data = Get_Zeroed_Mem(Pyramid_Cells, finest.Start);
    Add_Log_Line("Pyramid Memory Allocated (" + Str(Pyramid_Cells) + " bytes).");
  } catch (const std::exception&) {
    Pyramid_Data = nullptr;
    return Report_Error("Could Not Allocate Pyramid (" + Str(Pyramid_Cells) + " bytes)");
  }

  {
    // An error in opening, reading or closing is thrown past this method without Report_Error, and
    // both buffers stay allocated until the next Free_Pyramid.
    TRead_File layer_file(FileName);
    Transfer_Then_Finish(
        [&] {
          const std::int64_t size = layer_file.Size();
          // A longer file is not read at all: the layer stays zero.
          if (size <= Layer_Cells) layer_file.Read(Layer_Data, size);
        },
        [&](bool) {
          layer_file.Close();
          Add_Log_Line("File Loaded (" + FileName + ")");
        });
  }

  Add_Log_Line("Inserting Layer into Pyramid via ZOrder");
  // The two layers above the finest are averaged during the insertion, while
  // each block is still at hand; the rest follow.
  const std::int32_t computed = Insert_Layer_With_Means(Layer_Data, Pyramid_Data, L);
  Add_Log_Line("Computing Intermediate Layers of Pyramid");
  Compute_Coarser_Layers(Pyramid_Data, computed);

  {
    TSave_File pyramid_file(Pyramid_FileName);
    Transfer_Then_Finish([&] { pyramid_file.Write(Pyramid_Data, Pyramid_Cells); },
                         [&](bool failed) {
                           // A failed write never reaches the target: the old file stays.
                           if (failed)
                             pyramid_file.Abandon();
                           else
                             pyramid_file.Commit();
                           Add_Log_Line("File Saved (" + Pyramid_FileName + ")");
                         });
  }

  Add_Log_Line("Conversion Complete");
  Set_View_Visible(true);
  Set_Status_Text(Pyramid_FileName);
}

void TPyramid_Commands::Load_Pyramid(const std::string& FileName) {
  // The reset clears Pyramid_FileName while FileName is still needed below, so FileName must not
  // refer to that same string.
  Free_Pyramid();
  Pyramid_FileName = FileName;
  TRead_File pyramid_file(FileName);
  auto close_and_log = [&](bool) {
    pyramid_file.Close();
    Add_Log_Line("File Loaded (" + FileName + ")");
  };

  std::int64_t size = 0;
  try {
    size = pyramid_file.Size();
  } catch (...) {
    close_and_log(true);
    throw;
  }
  // No whole pyramid reaches 2^31 bytes, and such a size does not fit the
  // state's cell count: it is refused by its size without being read.
  if (size > std::numeric_limits<std::int32_t>::max()) {
    // Closing comes first here, so Report_Error wipes the line it logs; after a failed allocation
    // below the order is reversed and that line follows the error.
    close_and_log(false);
    return Report_Error("Invalid Pyramid File Size (" + Str(size) + " bytes)");
  }
  Pyramid_Cells = static_cast<std::int32_t>(size);
  const std::string n = Str(Pyramid_Cells);

  try {
    Pyramid_Data = Get_Zeroed_Mem(Pyramid_Cells);
    Add_Log_Line("Pyramid Memory Allocated (" + n + " bytes).");
  } catch (const std::exception&) {
    Pyramid_Data = nullptr;
    Report_Error("Could Not Allocate Pyramid (" + n + " bytes)");
    close_and_log(false);
    return;
  }
  Transfer_Then_Finish([&] { pyramid_file.Read(Pyramid_Data, Pyramid_Cells); }, close_and_log);

  // Works from Pyramid_Cells, so the size has to be stored by now. Size is the only test of the
  // file: 21 bytes are taken as layers 0 to 2 whatever they hold, and an empty file is refused
  // because no layer count adds up to 0.
  Layer_Number = Layer_From_Size();
  if (Layer_Number < 0) return Report_Error("Invalid Pyramid File Size (" + n + " bytes)");
  const TLayer_Geometry finest = Layer_Geometry(Layer_Number);
  Layer_Side = finest.Side;
  Layer_Cells = finest.Cells;

  Add_Log_Line(Log_Value("Input  Filename", FileName));
  Add_Log_Line(Log_Value("Cells In Pyramid", n));
  Add_Log_Line(Log_Value("Max Layer Number", Layer_Number));
  Add_Log_Line(Log_Value("Cells on Max Layer Side", Layer_Side));
  Add_Log_Line(Log_Value("Cells in Max Layer", Layer_Cells));
  // The finest layer is stored last, so its range follows from the two counts: 21 cells with 16 in
  // the finest layer give 5 to 20.
  Add_Log_Line(Log_Value("Max Layer_Start", Pyramid_Cells - Layer_Cells));
  Add_Log_Line(Log_Value("Max Layer_End", Pyramid_Cells - 1));
  Add_Log_Line("Loading Complete");
  Set_View_Visible(true);
  Set_Status_Text(Pyramid_FileName);
}
