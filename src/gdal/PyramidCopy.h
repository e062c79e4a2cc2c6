#pragma once
// gdal_translate -of Orvane: a raster GDAL reads, whose first band is a layer
// (square, a power-of-two side from 1 to 32768, 8-bit), as a pyramid file
// built by the core's passes, the same bytes as `orvane-cli convert` of its
// cells. A local file is saved through the platform's file save, so an old
// file is replaced only once the new one is whole.

#include <gdal_priv.h>

GDALDataset* Create_Pyramid_Copy(const char* Name, GDALDataset* Source, int Strict, char** Options,
                                 GDALProgressFunc Progress, void* Progress_Data);
