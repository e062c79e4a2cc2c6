#pragma once
// GDAL's delete of a pyramid file, which it asks for before every copy to an
// existing name (gdal_translate, CreateCopy, any driver's Create), whichever
// driver then writes: refused, so that a copy that fails leaves the old
// pyramid whole. This driver's CreateCopy replaces it once the new one is.

#include <cpl_error.h>

// Keeps the pyramid file Name, says so with a warning and tells GDAL that it
// was not deleted.
CPLErr Keep_Pyramid_File(const char* Name);
