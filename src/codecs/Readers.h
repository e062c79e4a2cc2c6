#pragma once
// One reader per format, each given the open file positioned at its start.

#include <cstdio>
#include <string>

#include "PictureReaders.h"

void Read_Png(std::FILE* File, const TPicture_Reading& Reading);
void Read_Jpeg(std::FILE* File, const TPicture_Reading& Reading);
void Read_Pnm(std::FILE* File, const TPicture_Reading& Reading);
void Read_Tiff(std::FILE* File, const TPicture_Reading& Reading);
void Read_Webp(std::FILE* File, const TPicture_Reading& Reading);
void Read_Bmp(std::FILE* File, const TPicture_Reading& Reading);

[[noreturn]] inline void Unreadable(const std::string& Why) { throw EPicture_Unreadable(Why); }
