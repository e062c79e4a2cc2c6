/*
 * Builds a quoted JSON string one UTF-8 sequence at a time, escaping what JSON does not allow
 * bare.
 */
#include "JsonString.h"

#include "Utf8.h"

std::string Json_String(const std::string& Text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string json = "\"";
  for (std::size_t i = 0; i < Text.size();) {
    const std::size_t length = Utf8_Sequence_Length(Text, i);
    const auto byte = static_cast<unsigned char>(Text[i]);
    // A byte that starts no valid sequence is replaced alone, and reading resumes at the next
    // byte.
    if (length == 0) {
      json += "\\ufffd";
      ++i;
      continue;
    }
    if (byte == '"' || byte == '\\') {
      json += {'\\', static_cast<char>(byte)};
    } else if (byte == '\n') {
      json += "\\n";
    } else if (byte == '\t') {
      json += "\\t";
    } else if (byte < 0x20) {
      json += {'\\', 'u', '0', '0', Hex[byte >> 4], Hex[byte & 0xF]};
    } else {
      json.append(Text, i, length);
    }
    i += length;
  }
  return json + "\"";
}
