#include "LogValue.h"

std::string Log_Value(std::string_view Label, std::string_view Value) {
  std::string line(Label);
  line += ' ';
  // Dashes up to the last column but one, a blank in the last.
  if (line.size() < Log_Label_Width - 1) line.resize(Log_Label_Width - 1, '-');
  line += ' ';
  return line += Value;
}

std::string Log_Value(std::string_view Label, std::int64_t Value) {
  return Log_Value(Label, std::to_string(Value));
}
