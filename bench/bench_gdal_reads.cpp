// Reads through the GDAL driver against what they cannot cost less than, in
// one process, interleaved round by round after a warm-up round, into one
// destination buffer made once (so that no side pays for first touches):
//  - the whole finest layer of a ".16K" through the driver against GDAL
//    reading the same cells from the layer file as a raw ENVI image;
//  - each overview of layer 8 and up through the driver against its block
//    count times one 64 KiB pread of its run into the destination, and
//    against those reads each followed by the core's reorder of the run
//    into rows (what no reader of rows can leave out).
// Each round opens the datasets again; the driver's reads of cells as they are
// pass GDAL's block cache by, so no block comes from there. The whole layer's
// reads are timed with their opens, the overviews' without.
// Prints medians in milliseconds and the ratios.
//
//   gdal_benchmarks [ROUNDS]   (default 7; the plugin is the build's)
#include <fcntl.h>
#include <gdal_priv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchTiming.h"
#include "DefinePyramidUnit.h"
#include "LayerRows.h"

namespace {

constexpr std::int32_t L = 14;

struct TDataset_Closer {
  void operator()(GDALDataset* Dataset) const { GDALClose(Dataset); }
};
using TDataset = std::unique_ptr<GDALDataset, TDataset_Closer>;

TDataset Open(const std::string& Name) {
  return TDataset(GDALDataset::Open(Name.c_str(), GDAL_OF_RASTER | GDAL_OF_VERBOSE_ERROR));
}

void Read_Image(GDALRasterBand* Band, TCell* Destination) {
  const int side = Band->GetXSize();
  if (Band->RasterIO(GF_Read, 0, 0, side, side, Destination, side, side, GDT_Byte, 0, 0, nullptr) !=
      CE_None)
    std::exit(1);
}

// The layer file as GDAL reads a raw image: an ENVI header beside it.
std::string Envi_Image(const std::string& Layer_File) {
  const std::string header = Layer_File.substr(0, Layer_File.rfind('.')) + ".hdr";
  std::ofstream(header) << "ENVI\nsamples = 16384\nlines = 16384\nbands = 1\nheader offset = 0\n"
                           "file type = ENVI Standard\ndata type = 1\ninterleave = bsq\n"
                           "byte order = 0\n";
  return Layer_File;
}

// The pyramid of the layer file, made by the driver's CreateCopy.
std::string Pyramid_Of(const std::string& Raw) {
  const std::string name = Bench_Folder() + "synthetic.PYR";
  const TDataset raw = Open(Raw);
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("Orvane");
  if (raw == nullptr || driver == nullptr) std::exit(1);
  GDALClose(driver->CreateCopy(name.c_str(), raw.get(), FALSE, nullptr, nullptr, nullptr));
  return name;
}

// Every 64 KiB run of layer k read where its cells go, in Z-order; or read
// into a scratch buffer and put there in rows, Reordered.
void Runs_Floor(int File, std::int32_t k, TCell* Destination, bool Reordered) {
  const std::int64_t start = Layer_Geometry(k).Start;
  std::vector<TCell> run_cells(65536);
  for (std::int64_t run = 0; run < std::int64_t{1} << (2 * (k - 8)); ++run) {
    TCell* to = Reordered ? run_cells.data() : Destination + run * 65536;
    if (pread(File, to, 65536, start + run * 65536) != 65536) std::exit(1);
    if (Reordered) Extract_Layer_Rows(to, 8, 0, 256, Destination + run * 65536);
  }
}

struct TPair {
  const char* Label;
  std::vector<double> Driver, Floor, Reordered;
};

void Print(const TPair& Pair, const char* Floor_Label) {
  const double driver = Median(Pair.Driver) * 1000, floor = Median(Pair.Floor) * 1000;
  std::printf("| %-34s | %9.3f | %-36s | %9.3f | %5.2f |", Pair.Label, driver, Floor_Label, floor,
              driver / floor);
  if (Pair.Reordered.empty()) {
    std::printf("%27s |\n", "");
    return;
  }
  const double reordered = Median(Pair.Reordered) * 1000;
  std::printf(" %9.3f | %5.2f |\n", reordered, driver / reordered);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  setenv("GDAL_DRIVER_PATH", ORVANE_GDAL_PLUGIN_DIR, 1);
  GDALAllRegister();
  if (const std::string missing = Missing_Room_For(L); !missing.empty()) {
    std::printf("%s\n", missing.c_str());
    return 0;
  }
  const std::string raw = Envi_Image(Synthetic_Layer_File(L));
  const std::string pyramid = Pyramid_Of(raw);
  std::vector<TCell> destination(std::size_t{1} << (2 * L), 1);

  TPair whole{"finest layer, 16384 x 16384", {}, {}, {}};
  std::vector<TPair> overviews;
  for (std::int32_t k = L - 1; k >= 8; --k) overviews.push_back({"", {}, {}, {}});
  std::vector<std::string> labels;
  for (std::int32_t k = L - 1; k >= 8; --k)
    labels.push_back("layer " + std::to_string(k) + " overview, " +
                     std::to_string(1 << (2 * (k - 8))) + " blocks");
  for (std::size_t i = 0; i < overviews.size(); ++i) overviews[i].Label = labels[i].c_str();

  for (int round = 0; round <= rounds; ++round) {
    const bool counted = round > 0;
    auto time = [&](std::vector<double>& Samples, auto Work) {
      const double seconds = Seconds_Of(Work);
      if (counted) Samples.push_back(seconds);
    };
    // Which goes first alternates from round to round.
    auto driver_whole = [&] {
      time(whole.Driver, [&] { Read_Image(Open(pyramid)->GetRasterBand(1), destination.data()); });
    };
    auto envi_whole = [&] {
      time(whole.Floor, [&] { Read_Image(Open(raw)->GetRasterBand(1), destination.data()); });
    };
    if (round % 2) {
      driver_whole();
      envi_whole();
    } else {
      envi_whole();
      driver_whole();
    }
    for (std::int32_t k = L - 1; k >= 8; --k) {
      TPair& pair = overviews[std::size_t(L - 1 - k)];
      // Opened before the clock starts: the reads alone are timed.
      const TDataset dataset = Open(pyramid);
      const int file = open(pyramid.c_str(), O_RDONLY);
      auto driver = [&] {
        time(pair.Driver, [&] {
          Read_Image(dataset->GetRasterBand(1)->GetOverview(L - 1 - k), destination.data());
        });
      };
      auto floor = [&] {
        time(pair.Floor, [&] { Runs_Floor(file, k, destination.data(), false); });
      };
      auto reordered = [&] {
        time(pair.Reordered, [&] { Runs_Floor(file, k, destination.data(), true); });
      };
      if (round % 2) {
        driver();
        floor();
        reordered();
      } else {
        reordered();
        floor();
        driver();
      }
      close(file);
    }
  }
  std::printf("%d interleaved rounds after a warm-up round; medians in ms\n", rounds);
  std::printf("| %-34s | %9s | %-36s | %9s | %5s | %9s | %5s |\n", "through the driver", "ms",
              "against", "ms", "ratio", "+ reorder", "ratio");
  Print(whole, "GDAL reading the raw layer (ENVI)");
  for (const TPair& pair : overviews) Print(pair, "its blocks x one 64 KiB pread");
  GDALDestroyDriverManager();
  return 0;
}
