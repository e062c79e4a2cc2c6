#pragma once
// The compression floors, each the least work of one of the companion's
// compression passes on every core, with the libraries and levels that the
// pass uses (bench/compression_floor.cpp runs them as whole processes).

#include <cstdint>
#include <string>
#include <vector>

namespace floors {

// The layer file of layer L averaged down, cut into 256 x 256 tiles from the
// coarsest layer on, each differenced and compressed by libdeflate at
// Levels[min(L - k, size - 1)] for layer k, in one ordered write to Output.
void Tiff_Deflate(const std::string& Layer, std::int32_t L, const std::vector<int>& Levels,
                  const std::string& Output);
// The same tiles as abbreviated JPEG streams of Quality (the quantisation
// table once, as a TIFF's JPEGTables holds it), with Huffman tables
// optimised per tile or the standard ones.
void Tiff_Jpeg(const std::string& Layer, std::int32_t L, int Quality, bool Optimised,
               const std::string& Output);
// The layer file averaged down, cut into Deep Zoom tiles (layers under 256
// as one tile of their side), each a PNG (rows filtered "up", zlib level 1
// with run-length matching, one stream per worker reset between tiles)
// written as a file k/COLUMN_ROW.png in Folder, which must not exist.
void Tiles_Png(const std::string& Layer, std::int32_t L, const std::string& Folder);
// One zlib inflate pass over a PNG's data on one thread, nothing kept:
// what a reader of one stream cannot go below.
void Png_Inflate(const std::string& Png);
// Orvane's own PNG (bands of independent deflate streams, one IDAT chunk
// each) inflated band by band on every core, the rows unfiltered, and the
// cells written as a layer file.
void Png_Import(const std::string& Png, const std::string& Output);
// A gray 8-bit TIFF in deflate strips decoded strip by strip on every core
// (libdeflate, TIFF's predictor undone where set) and written as a layer file.
void Tiff_Strip_Import(const std::string& Tiff, const std::string& Output);

}  // namespace floors
