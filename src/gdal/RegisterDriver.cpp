// The driver as GDAL lists it (gdalinfo --formats) and what it can do.
#include <gdal_priv.h>

#include "KeepOnDelete.h"
#include "PyramidCopy.h"
#include "PyramidDataset.h"
#include "PyramidDriver.h"

void GDALRegister_Orvane() {
  if (!GDAL_CHECK_VERSION("Orvane")) return;
  // A second call leaves the driver already registered in place.
  if (GDALGetDriverByName("Orvane") != nullptr) return;
  auto* driver = new GDALDriver();
  // The description is the name GDAL finds the driver by, the same one that Open_Pyramid puts in
  // its list of allowed drivers.
  driver->SetDescription("Orvane");
  driver->SetMetadataItem(GDAL_DCAP_RASTER, "YES");
  driver->SetMetadataItem(GDAL_DMD_LONGNAME, "Orvane averaging image pyramid (.PYR)");
  driver->SetMetadataItem(GDAL_DMD_HELPTOPIC, ORVANE_DRIVER_HELP);
  driver->SetMetadataItem(GDAL_DMD_EXTENSION, "PYR");
  driver->SetMetadataItem(GDAL_DMD_CREATIONDATATYPES, "Byte");
  // Holds because opening reads through GDAL's file handle and a copy to a /vsi name is written
  // through VSIFOpenL.
  driver->SetMetadataItem(GDAL_DCAP_VIRTUALIO, "YES");
  driver->SetMetadataItem(GDAL_DCAP_CREATECOPY, "YES");
  driver->pfnIdentify = TLayer_Dataset::Identify;
  driver->pfnOpen = TLayer_Dataset::Open;
  driver->pfnCreateCopy = Create_Pyramid_Copy;
  driver->pfnDelete = Keep_Pyramid_File;
  GetGDALDriverManager()->RegisterDriver(driver);
}
