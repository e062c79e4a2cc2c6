#pragma once
// One layer of a pyramid written out as a picture in raster order, in bands
// of rows that the workers (Workers.h) take out of Z-order and encode while
// the calling thread writes the ones before: the memory needed beside the
// pyramid is a few bands per worker and the file's buffer, whatever the
// layer's size.

#include <cstdint>
#include <string>

#include "DefinePyramidUnit.h"
#include "PictureFormat.h"
#include "PictureWriter.h"
#include "ProgressReport.h"

// Writes layer k, whose cells start at Layer in Z-order, to Output. Output is
// replaced only once the picture is whole; any failure raises and leaves it
// as it was. The progress is told of each band as it is written, in rows. The
// file's cells are the same whatever the count of workers.
void Export_Layer(const TCell* Layer, std::int32_t k, const std::string& Output,
                  TPicture_Format Format, const TProgress_Report& Progress = {});

// The same through a writer of the caller's, which it finishes.
void Write_Layer_Bands(const TCell* Layer, std::int32_t k, TPicture_Writer& Writer,
                       const TProgress_Report& Progress = {});
