#include "PyramidCopy.h"

#include <cpl_string.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "DefinePyramidUnit.h"
#include "Heap.h"
#include "IoErrors.h"
#include "PyramidBuild.h"
#include "PyramidDataset.h"
#include "SaveFile.h"

namespace {

struct TFree_Mem {
  void operator()(TCell* Block) const { Free_Mem(Block); }
};
using TBuffer = std::unique_ptr<TCell, TFree_Mem>;

constexpr const char* Fit_Hint =
    "orvane-cli import --fit makes a layer of any picture, or gdal_translate can cut or scale "
    "this one to such a side";

// The finest layer of a pyramid of Source's first band, or -1 with the
// reason reported.
std::int32_t Layer_Of_Source(GDALDataset* Source) {
  if (Source->GetRasterCount() < 1) {
    CPLError(CE_Failure, CPLE_NotSupported, "The raster has no band to make a pyramid of");
    return -1;
  }
  const int width = Source->GetRasterXSize(), height = Source->GetRasterYSize();
  for (std::int32_t k = 0; k <= Max_Layer_Number; ++k)
    if (width == height && width == Layer_Geometry(k).Side) {
      const GDALDataType type = Source->GetRasterBand(1)->GetRasterDataType();
      if (type == GDT_Byte) return k;
      CPLError(CE_Failure, CPLE_NotSupported,
               "The raster's first band holds %s samples, but a pyramid's cells are 8-bit gray "
               "(Byte): gdal_translate -ot Byte -scale makes them so, or orvane-cli import --fit "
               "reads 16-bit and colour pictures",
               GDALGetDataTypeName(type));
      return -1;
    }
  CPLError(CE_Failure, CPLE_NotSupported,
           "The raster is %d x %d, but a pyramid's finest layer is square with a power-of-two "
           "side from 1 to 32768: %s",
           width, height, Fit_Hint);
  return -1;
}

TBuffer Allocate(std::int64_t Size, std::int64_t Line_Offset = 0) {
  try {
    return TBuffer(Get_Zeroed_Mem(Size, Line_Offset));
  } catch (const EOutOfMemory&) {
    CPLError(CE_Failure, CPLE_OutOfMemory, "Could Not Allocate %lld bytes for the pyramid",
             static_cast<long long>(Size));
    return nullptr;
  }
}

bool Stopped() {
  CPLError(CE_Failure, CPLE_UserInterrupt, "User terminated CreateCopy()");
  return false;
}

// Reads the first band's rows into Layer, in bands of rows, telling Progress.
bool Read_Layer(GDALRasterBand* Band, std::int32_t Side, TCell* Layer, GDALProgressFunc Progress,
                void* Progress_Data) {
  // Bands of a mebibyte, and of whole rows of 256 x 256 source tiles at least.
  const std::int32_t band_rows = std::max<std::int32_t>(256, (std::int32_t{1} << 20) / Side);
  for (std::int32_t row = 0; row < Side; row += band_rows) {
    const std::int32_t rows = std::min(band_rows, Side - row);
    if (Band->RasterIO(GF_Read, 0, row, Side, rows, Layer + std::int64_t{row} * Side, Side, rows,
                       GDT_Byte, 0, 0, nullptr) != CE_None)
      return false;
    // The source's blocks are read once: GDAL's cache need not keep them
    // beside the layer and the pyramid.
    Band->FlushCache(false);
    if (!Progress(double(row + rows) / Side, nullptr, Progress_Data)) return Stopped();
  }
  return true;
}

// Writes the pyramid in one piece, as the conversion does, so that the file
// save takes its fastest road; a stop told at the end still leaves the old
// file, as only Commit replaces it.
template <typename TFile>
bool Write_Pyramid(TFile& File, const TCell* Pyramid, std::int64_t Size, GDALProgressFunc Progress,
                   void* Progress_Data) {
  File.Write(Pyramid, Size);
  return Progress(1, nullptr, Progress_Data) ? true : Stopped();
}

bool Save_Local(const char* Name, const TCell* Pyramid, std::int64_t Size,
                GDALProgressFunc Progress, void* Progress_Data) {
  try {
    // Left without its Commit, on a stop or a failure, the save is abandoned.
    TSave_File file(Name);
    if (!Write_Pyramid(file, Pyramid, Size, Progress, Progress_Data)) return false;
    file.Commit();
    return true;
  } catch (const EInOutError& Error) {
    CPLError(CE_Failure, CPLE_FileIO, "%s: %s", Name, Io_Error_Report(Error).c_str());
  } catch (const std::exception& Error) {
    CPLError(CE_Failure, CPLE_AppDefined, "%s: %s", Name, Error.what());
  }
  return false;
}

// A file of GDAL's virtual file systems (/vsimem/, /vsis3/, ...), which have
// no rename to replace an old file by: written through them directly.
class TVirtual_File {
public:
  explicit TVirtual_File(const char* Name) : File(VSIFOpenL(Name, "wb")) {}
  ~TVirtual_File() {
    if (File != nullptr) VSIFCloseL(File);
  }
  TVirtual_File(const TVirtual_File&) = delete;
  TVirtual_File& operator=(const TVirtual_File&) = delete;
  bool Opened() const { return File != nullptr; }
  void Write(const TCell* Bytes, std::int64_t Count) {
    Failed = Failed || VSIFWriteL(Bytes, 1, std::size_t(Count), File) != std::size_t(Count);
  }
  bool Close() {
    const bool closed = VSIFCloseL(File) == 0;
    File = nullptr;
    return closed && !Failed;
  }

private:
  VSILFILE* File;
  bool Failed = false;
};

bool Save_Virtual(const char* Name, const TCell* Pyramid, std::int64_t Size,
                  GDALProgressFunc Progress, void* Progress_Data) {
  TVirtual_File file(Name);
  if (!file.Opened()) {
    CPLError(CE_Failure, CPLE_OpenFailed, "%s: cannot be created", Name);
    return false;
  }
  if (!Write_Pyramid(file, Pyramid, Size, Progress, Progress_Data)) return false;
  if (file.Close()) return true;
  CPLError(CE_Failure, CPLE_FileIO, "%s: the pyramid could not be written whole", Name);
  return false;
}

// The pyramid file Name through this driver, whatever its name ends in, or
// nullptr with the reason reported.
GDALDataset* Open_Pyramid(const char* Name) {
  GDALOpenInfo info(Name, GA_ReadOnly);
  const char* const this_driver[] = {"Orvane", nullptr};
  info.papszAllowedDrivers = this_driver;
  return TLayer_Dataset::Open(&info);
}

// The side files (.aux.xml, .ovr, .msk) of a pyramid that is at Name now,
// kept with it until the new one is whole, as they tell of the old cells.
std::vector<std::string> Side_Files_Of_Old(const char* Name) {
  std::vector<std::string> files;
  // Whatever is at Name now (nothing, or a file of no pyramid's size) is no
  // error of the copy's.
  CPLPushErrorHandler(CPLQuietErrorHandler);
  const std::unique_ptr<GDALDataset> old(Open_Pyramid(Name));
  CPLPopErrorHandler();
  CPLErrorReset();
  if (old == nullptr) return files;
  const CPLStringList listed(old->GetFileList());
  for (int i = 0; i < listed.size(); ++i)
    if (std::string(listed[i]) != Name) files.emplace_back(listed[i]);
  return files;
}

}  // namespace

GDALDataset* Create_Pyramid_Copy(const char* Name, GDALDataset* Source, int, char**,
                                 GDALProgressFunc Progress, void* Progress_Data) {
  const std::int32_t L = Layer_Of_Source(Source);
  if (L < 0) return nullptr;
  if (Progress == nullptr) Progress = GDALDummyProgress;
  const TLayer_Geometry finest = Layer_Geometry(L);

  // Reading takes most of the time, the passes little, the save the rest.
  TBuffer pyramid;
  {
    TBuffer layer = Allocate(finest.Cells);
    if (!layer) return nullptr;
    void* reading = GDALCreateScaledProgress(0, 0.7, Progress, Progress_Data);
    const bool read =
        Read_Layer(Source->GetRasterBand(1), finest.Side, layer.get(), GDALScaledProgress, reading);
    GDALDestroyScaledProgress(reading);
    if (!read) return nullptr;
    // The finest layer starts a cache line, so its blocks can be streamed in.
    pyramid = Allocate(finest.Pyramid_Cells, finest.Start);
    if (!pyramid) return nullptr;
    Compute_Coarser_Layers(pyramid.get(), Insert_Layer_With_Means(layer.get(), pyramid.get(), L));
  }
  const std::vector<std::string> old_side_files = Side_Files_Of_Old(Name);
  void* saving = GDALCreateScaledProgress(0.7, 1, Progress, Progress_Data);
  const bool virtual_file = STARTS_WITH(Name, "/vsi");
  const bool saved = (virtual_file ? Save_Virtual : Save_Local)(
      Name, pyramid.get(), finest.Pyramid_Cells, GDALScaledProgress, saving);
  GDALDestroyScaledProgress(saving);
  if (!saved) return nullptr;
  pyramid.reset();
  for (const std::string& file : old_side_files) VSIUnlink(file.c_str());
  return Open_Pyramid(Name);
}
