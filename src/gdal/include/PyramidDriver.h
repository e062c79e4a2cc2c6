#pragma once
// The GDAL raster driver for pyramid files, as GDAL's plugin loader finds it
// in gdal_Orvane.so: the one symbol the plugin exports.

extern "C" __attribute__((visibility("default"))) void GDALRegister_Orvane();
