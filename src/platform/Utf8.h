#pragma once
// UTF-8 as names hold it: a byte string that may or may not be valid text.

#include <cstddef>
#include <string_view>

// The length of the valid UTF-8 sequence that starts at Text[At], 1 to 4;
// 0 when the bytes there are none (a stray continuation byte, an overlong
// form, a surrogate, a code point above U+10FFFF, a sequence cut short).
std::size_t Utf8_Sequence_Length(std::string_view Text, std::size_t At);

// The code point of the valid sequence of Length bytes at Text[At].
char32_t Utf8_Code_Point(std::string_view Text, std::size_t At, std::size_t Length);
