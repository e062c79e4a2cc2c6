#pragma once
// The log's lines that report a value: a label padded with dashes and a final
// blank to 27 characters, so that the values line up in the log's
// fixed-pitch font ("Cells In Pyramid --------- 87381").

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::size_t Log_Label_Width = 27;

std::string Log_Value(std::string_view Label, std::string_view Value);
std::string Log_Value(std::string_view Label, std::int64_t Value);
