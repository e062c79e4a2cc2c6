#pragma once
// A pyramid file as a GDAL dataset: one Byte band of gray cells in pixel
// coordinates, the finest layer, whose coarser layers are its overviews down
// to 1 x 1. Each layer is a dataset of its own over the one file.
//
// Blocks: a layer of side 256 or more is read in tiles of 256 x 256 cells,
// each one aligned Z-order square and so one contiguous run of 65536 bytes of
// the file, fetched in one read; a smaller layer is one block, one run.
// Reads of cells as they are go from the runs straight to the caller, past
// GDAL's block cache; others (a lower resolution, another type) through it.

#include <gdal_pam.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "DefinePyramidUnit.h"
#include "PyramidSource.h"
#include "WindowReads.h"

class TLayer_Dataset final : public GDALPamDataset {
public:
  // Layer K of the pyramid in Source; Finest makes it the dataset, with the
  // coarser layers as its overviews.
  TLayer_Dataset(std::shared_ptr<TPyramid_Source> Source, std::int32_t K, bool Finest);

  static int Identify(GDALOpenInfo* Info);
  static GDALDataset* Open(GDALOpenInfo* Info);

  TLayer_Dataset* Overview(std::int32_t Index) const;
  std::int32_t Overview_Count() const;

private:
  friend class TLayer_Band;
  std::shared_ptr<TPyramid_Source> Source;
  std::vector<std::unique_ptr<TLayer_Dataset>> Overviews;  // finer first: layers K-1 .. 0
};

class TLayer_Band final : public GDALPamRasterBand {
public:
  TLayer_Band(TLayer_Dataset* Owner, std::int32_t K);

  CPLErr IReadBlock(int Block_X, int Block_Y, void* Image) override;
  CPLErr IRasterIO(GDALRWFlag Flag, int X, int Y, int Width, int Height, void* Data,
                   int Buffer_Width, int Buffer_Height, GDALDataType Type, GSpacing Pixel_Space,
                   GSpacing Line_Space, GDALRasterIOExtraArg* Extra) override;
  int GetOverviewCount() override;
  GDALRasterBand* GetOverview(int Index) override;
  GDALColorInterp GetColorInterpretation() override;

private:
  TPyramid_Source& Source() const;

  TWindow_Reader Reader;
};
