/*
 * Describes pyramid files from their byte counts alone. Info_Command takes the operands in order;
 * Facts_Of sizes each one and derives its finest layer, or reports why it cannot, and
 * Layer_Geometry supplies the figures for each layer. Text goes out file by file, while JSON
 * objects are collected and printed as one array at the end.
 */
#include "InfoCommand.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "DefinePyramidUnit.h"
#include "FailureText.h"
#include "FileLayer.h"
#include "Hint.h"
#include "JsonString.h"
#include "ShellWord.h"
#include "StandardOutput.h"

namespace {

// The value is the option's place in Info_Table, by which Given is indexed, so the two must keep
// the same order.
enum { Json_Option };

// The figures of one whole pyramid file.
struct TPyramid_Facts {
  std::string File;
  std::int64_t Bytes;
  std::int32_t Finest;
};

// Number right-aligned in Width characters.
std::string Column(std::int64_t Number, std::size_t Width) {
  const std::string text = std::to_string(Number);
  // Column(4, 7) gives six spaces and "4". A number wider than Width is left whole, and the
  // comparison keeps the unsigned subtraction from wrapping round.
  return std::string(text.size() < Width ? Width - text.size() : 0, ' ') + text;
}

std::string As_Text(const TPyramid_Facts& Facts) {
  const TLayer_Geometry finest = Layer_Geometry(Facts.Finest);
  std::string text = Shown_Name(Facts.File) + ": " + std::to_string(Facts.Bytes) +
                     " bytes, finest layer " + std::to_string(Facts.Finest) + ", side " +
                     std::to_string(finest.Side) + "\n  layer   side  first byte       bytes\n";
  for (std::int32_t k = 0; k <= Facts.Finest; ++k) {
    const TLayer_Geometry layer = Layer_Geometry(k);
    // The indent of two and the widths 5, 7, 12 and 12 line the figures up under the header's
    // words, so a change to either needs the other changed too.
    text += "  " + Column(k, 5) + Column(layer.Side, 7) + Column(layer.Start, 12) +
            Column(layer.Cells, 12) + "\n";
  }
  return text;
}

std::string As_Json(const TPyramid_Facts& Facts) {
  std::string json =
      "{\"file\": " + Json_String(Facts.File) + ", \"bytes\": " + std::to_string(Facts.Bytes) +
      ", \"finest_layer\": " + std::to_string(Facts.Finest) +
      ", \"finest_side\": " + std::to_string(Layer_Geometry(Facts.Finest).Side) + ", \"layers\": [";
  for (std::int32_t k = 0; k <= Facts.Finest; ++k) {
    const TLayer_Geometry layer = Layer_Geometry(k);
    json += std::string(k == 0 ? "" : ", ") + "{\"layer\": " + std::to_string(k) +
            ", \"side\": " + std::to_string(layer.Side) +
            ", \"first_byte\": " + std::to_string(layer.Start) +
            ", \"bytes\": " + std::to_string(layer.Cells) + "}";
  }
  return json + "]}";
}

// The facts of File, or nothing when it is no whole pyramid or cannot be
// sized, which is then said on standard error as the load command says it.
std::optional<TPyramid_Facts> Facts_Of(const std::string& File) {
  std::int64_t bytes = 0;
  try {
    // An exception here is reported for this file alone, so the caller can go on to the next.
    bytes = TRead_File(File).Size();
  } catch (const std::exception& error) {
    Report_Failure(error, File);
    return std::nullopt;
  }
  const std::int32_t finest = Layer_Of_Cell_Count(bytes);
  // A negative layer means that the size matches no whole pyramid; the report and any hint then
  // follow.
  if (finest >= 0) return TPyramid_Facts{File, bytes, finest};
  Report_Failure(File, "Invalid Pyramid File Size (" + std::to_string(bytes) + " bytes)");
  if (const std::string hint = Hint_For("info", File); !hint.empty()) Report_Line(hint);
  return std::nullopt;
}

}  // namespace

const TCommand_Table Info_Table = {
    "info", "PYRAMID_FILE...", {{"json", '\0', TCommand_Option::TValue::None}}};

TResult Info_Command(const TCommand_Words& Words) {
  const bool json = Words.Given[Json_Option].has_value();
  bool failed = false;
  std::vector<std::string> objects;
  for (const std::string& file : Words.Operands) {
    const std::optional<TPyramid_Facts> facts = Facts_Of(file);
    // One bad file does not stop the others, but it makes the whole command end as Failed.
    failed |= !facts;
    if (!facts) continue;
    if (json) {
      objects.push_back(As_Json(*facts));
    } else {
      Print(As_Text(*facts));
      Flush_Standard_Output();
    }
  }
  // One array, whole even when a file failed: a script parses it at once.
  if (json) {
    std::string array = "[";
    for (std::size_t i = 0; i < objects.size(); ++i)
      array += std::string(i == 0 ? "\n  " : ",\n  ") + objects[i];
    // With no objects this prints "[]" on one line; otherwise the closing bracket gets a line of
    // its own.
    Print(array + (objects.empty() ? "]\n" : "\n]\n"));
    Flush_Standard_Output();
  }
  return {failed ? TOutcome::Failed : TOutcome::Done, {}};
}
