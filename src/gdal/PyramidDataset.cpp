#include "PyramidDataset.h"

#include <cpl_string.h>

#include <algorithm>
#include <string>
#include <utility>

#include "DefinePyramidUnit.h"
#include "FileNames.h"
#include "LayerRows.h"
#include "PyramidDriver.h"

namespace {

constexpr const char* Driver_Name = "Orvane";

// Ends in ".PYR", in any case.
bool Has_Pyramid_Name(const char* Name) { return Ends_With_Any_Case(Name, ".pyr"); }

// Whether the caller asked for this driver by name, as `gdalinfo -if` and
// gdal.OpenEx(allowed_drivers=...) do.
bool Driver_Named(const GDALOpenInfo* Info) {
  return Info->papszAllowedDrivers != nullptr &&
         CSLFindString(Info->papszAllowedDrivers, Driver_Name) >= 0;
}

// The finest layer of a pyramid file of Size bytes, or -1.
std::int32_t Layer_Of_Size(const GDALOpenInfo* Info, std::uint64_t& Size) {
  if (Info->fpL == nullptr || !File_Size(Info->fpL, Size)) return -1;
  // Left where the next driver expects it.
  VSIFSeekL(Info->fpL, 0, SEEK_SET);
  return Layer_Of_Cell_Count(static_cast<std::int64_t>(Size));
}

}  // namespace

TLayer_Dataset::TLayer_Dataset(std::shared_ptr<TPyramid_Source> Source, std::int32_t K, bool Finest)
    : Source(std::move(Source)) {
  nRasterXSize = nRasterYSize = Layer_Geometry(K).Side;
  eAccess = GA_ReadOnly;
  SetBand(1, new TLayer_Band(this, K));
  if (!Finest) {
    // An overview keeps nothing beside the file: the finest layer's side file does.
    nPamFlags |= GPF_DISABLED;
    return;
  }
  for (std::int32_t k = K - 1; k >= 0; --k)
    Overviews.push_back(std::make_unique<TLayer_Dataset>(this->Source, k, false));
}

TLayer_Dataset* TLayer_Dataset::Overview(std::int32_t Index) const {
  return Overviews[static_cast<std::size_t>(Index)].get();
}

std::int32_t TLayer_Dataset::Overview_Count() const {
  return static_cast<std::int32_t>(Overviews.size());
}

int TLayer_Dataset::Identify(GDALOpenInfo* Info) {
  // Asked for by name, the driver looks at any file, to say why it refuses one.
  if (Driver_Named(Info)) return Info->fpL != nullptr;
  // Pyramid files have no header: the name and the size alone tell one.
  std::uint64_t size = 0;
  return Has_Pyramid_Name(Info->pszFilename) && Layer_Of_Size(Info, size) >= 0;
}

GDALDataset* TLayer_Dataset::Open(GDALOpenInfo* Info) {
  const bool named = Driver_Named(Info);
  // Asked for by name, the driver takes a file of any name (a URL with a
  // query, say) whose size is a pyramid's.
  if (!named && !Has_Pyramid_Name(Info->pszFilename)) return nullptr;
  std::uint64_t size = 0;
  const std::int32_t L = Layer_Of_Size(Info, size);
  if (L < 0) {
    if (named && Info->fpL != nullptr)
      CPLError(CE_Failure, CPLE_OpenFailed, "Invalid Pyramid File Size (%llu bytes)",
               static_cast<unsigned long long>(size));
    return nullptr;
  }
  if (Info->eAccess == GA_Update) {
    CPLError(CE_Failure, CPLE_NotSupported,
             "The Orvane driver opens pyramid files for reading only: make a new one with "
             "gdal_translate -of Orvane");
    return nullptr;
  }
  auto source = std::make_shared<TPyramid_Source>(Info->fpL, Info->pszFilename, size);
  Info->fpL = nullptr;
  auto* dataset = new TLayer_Dataset(std::move(source), L, true);
  dataset->SetDescription(Info->pszFilename);
  // The side files (.aux.xml, .msk) are looked for among the folder's files
  // where GDAL listed them, so no request is made for one that is not there.
  dataset->TryLoadXML(Info->GetSiblingFiles());
  dataset->oOvManager.Initialize(dataset, Info->pszFilename, Info->GetSiblingFiles());
  return dataset;
}

TLayer_Band::TLayer_Band(TLayer_Dataset* Owner, std::int32_t K)
    : Reader(K, K < Tile_Layer ? Layer_Geometry(K).Side : Tile_Side) {
  poDS = Owner;
  nBand = 1;
  eDataType = GDT_Byte;
  nRasterXSize = nRasterYSize = Layer_Geometry(K).Side;
  nBlockXSize = nBlockYSize = K < Tile_Layer ? nRasterXSize : Tile_Side;
}

TPyramid_Source& TLayer_Band::Source() const { return *static_cast<TLayer_Dataset*>(poDS)->Source; }

CPLErr TLayer_Band::IReadBlock(int Block_X, int Block_Y, void* Image) {
  const bool read = Source().Unchanged() &&
                    Reader.Read_Block(Source(), Block_X, Block_Y, static_cast<TCell*>(Image));
  return read ? CE_None : CE_Failure;
}

CPLErr TLayer_Band::IRasterIO(GDALRWFlag Flag, int X, int Y, int Width, int Height, void* Data,
                              int Buffer_Width, int Buffer_Height, GDALDataType Type,
                              GSpacing Pixel_Space, GSpacing Line_Space,
                              GDALRasterIOExtraArg* Extra) {
  if (Flag != GF_Read || Type != GDT_Byte || Pixel_Space != 1 || Buffer_Width != Width ||
      Buffer_Height != Height)
    return GDALPamRasterBand::IRasterIO(Flag, X, Y, Width, Height, Data, Buffer_Width,
                                        Buffer_Height, Type, Pixel_Space, Line_Space, Extra);
  // The size is checked once for the whole window: a file cut short on the
  // way still fails its next read.
  if (!Source().Unchanged()) return CE_Failure;
  const TWindow window{X, Y, Width, Height, static_cast<TCell*>(Data), Line_Space};
  const int first_row = Y / nBlockYSize, last_row = (Y + Height - 1) / nBlockYSize;
  const bool told =
      Extra != nullptr && Extra->pfnProgress != nullptr && Extra->pfnProgress != GDALDummyProgress;
  if (!told)
    return Reader.Read_Window(Source(), window, first_row, last_row) ? CE_None : CE_Failure;
  // A caller who is told the progress may stop after any row of blocks.
  for (int row = first_row; row <= last_row; ++row) {
    if (!Reader.Read_Window(Source(), window, row, row)) return CE_Failure;
    const int bottom = std::min(Y + Height, (row + 1) * nBlockYSize);
    if (!Extra->pfnProgress(double(bottom - Y) / Height, "", Extra->pProgressData)) {
      CPLError(CE_Failure, CPLE_UserInterrupt, "User terminated RasterIO");
      return CE_Failure;
    }
  }
  return CE_None;
}

int TLayer_Band::GetOverviewCount() { return static_cast<TLayer_Dataset*>(poDS)->Overview_Count(); }

GDALRasterBand* TLayer_Band::GetOverview(int Index) {
  auto* owner = static_cast<TLayer_Dataset*>(poDS);
  if (Index < 0 || Index >= owner->Overview_Count()) return nullptr;
  return owner->Overview(Index)->GetRasterBand(1);
}

GDALColorInterp TLayer_Band::GetColorInterpretation() { return GCI_GrayIndex; }
