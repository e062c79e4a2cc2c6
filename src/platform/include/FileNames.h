#pragma once
// File-name helpers of the commands. Only '/' separates folders here.

#include <string>

// From the last dot of the last path component to the end, dot included;
// empty when that component has no dot.
std::string Extract_File_Ext(const std::string& FileName);

// FileName with its extension replaced by Extension, or Extension appended
// when it has none.
std::string Change_File_Ext(const std::string& FileName, const std::string& Extension);

// Whether FileName ends in Ending (given in lower case), in any case: the
// pictures' endings, ".png" or ".TIF".
bool Ends_With_Any_Case(const std::string& FileName, const std::string& Ending);

// The name by which this process reaches its open file Fd ("/proc/self/fd/"
// and the number): opening it opens that file again, whatever its name now.
std::string Descriptor_Path(int Fd);
