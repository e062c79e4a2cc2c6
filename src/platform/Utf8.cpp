#include "Utf8.h"

namespace {

bool Continuation(unsigned char Byte) { return (Byte & 0xC0) == 0x80; }

}  // namespace

std::size_t Utf8_Sequence_Length(std::string_view Text, std::size_t At) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Text[At + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // The lead byte tells the length and the range its second byte must be in,
  // which rules out overlong forms, surrogates and code points past U+10FFFF.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (Text.size() - At < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!Continuation(byte(i))) return 0;
  return length;
}

char32_t Utf8_Code_Point(std::string_view Text, std::size_t At, std::size_t Length) {
  static constexpr unsigned char Lead_Bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t point = static_cast<unsigned char>(Text[At]) & Lead_Bits[Length];
  for (std::size_t i = 1; i < Length; ++i)
    point = (point << 6) | (static_cast<unsigned char>(Text[At + i]) & 0x3F);
  return point;
}
