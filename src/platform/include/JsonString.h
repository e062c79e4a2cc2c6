#pragma once
// Text as a JSON string, for output that scripts read.

#include <string>

// Text in double quotes, with '"', '\' and the control characters escaped.
// A name need not be UTF-8, but a JSON text must be: each byte that is not
// part of a valid UTF-8 sequence becomes U+FFFD, the replacement character.
std::string Json_String(const std::string& Text);
