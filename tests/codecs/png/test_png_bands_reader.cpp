// The PNG writer's own PNG in bands read with its bands inflated side by
// side, and the PNGs that only look like one left to libpng.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PictureRead.h"
#include "PictureReaders.h"
#include "PictureWriter.h"
#include "TempFolder.h"
#include "WorkerCountForTests.h"
#include "png/PngBandsReader.h"

namespace {

constexpr std::int32_t Side = 1024;
// Side must be a multiple of this, as Banded_Png gives each band the full count and finds the last
// one by an exact match.
constexpr std::int32_t Band_Rows = 256;

// Keeps all that the writer puts out in memory, so that the chunks can be taken apart before a
// file is made.
class TString_Sink final : public TPicture_Sink {
public:
  void Write(const void* Bytes, std::int64_t Count) override {
    Bytes_Written.append(static_cast<const char*>(Bytes), std::size_t(Count));
  }
  std::string Bytes_Written;
};

// Rows of a slope with a little noise, in bands of Band_Rows as the layer
// export gives them to the writer.
std::vector<TCell> Cells() {
  std::vector<TCell> cells(std::size_t(Side) * Side);
  // A fixed seed gives the same cells in each run. The arithmetic wraps at 32 bits, and the top
  // two bits add noise of 0 to 3 to the slope.
  std::uint32_t seed = 3;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    cells[i] = TCell((i % Side) / 5 + (i / Side) / 7 + (seed >> 30));
  }
  return cells;
}

// Gives the bands to the writer one after another, each encoded and then written, and finishes
// only after the last.
std::string Banded_Png(const std::vector<TCell>& Cells) {
  TString_Sink sink;
  const auto writer = Png_Writer(sink, Side);
  for (std::int32_t first = 0; first < Side; first += Band_Rows) {
    TBand band;
    band.Rows = Cells.data() + std::size_t(first) * Side;
    // The rows lie on end in Cells, so the row above a band is the one just before it. The first
    // band has none.
    band.Above = first > 0 ? band.Rows - Side : nullptr;
    band.First = first;
    band.Count = Band_Rows;
    band.Last = first + Band_Rows == Side;
    writer->Encode(band);
    writer->Write(&band, 1);
  }
  writer->Finish();
  return sink.Bytes_Written;
}

// A chunk without its length and CRC, which Png_Of works out again from these two.
struct TChunk {
  std::string Type;
  std::string Data;
};

// Starts after the 8 bytes of the signature. Each step passes the data and 12 bytes more: length,
// type and CRC. The CRC is dropped unchecked.
std::vector<TChunk> Chunks(const std::string& Png) {
  std::vector<TChunk> chunks;
  for (std::size_t at = 8; at + 12 <= Png.size();) {
    const auto byte = [&](std::size_t i) { return std::uint32_t(std::uint8_t(Png[at + i])); };
    const std::size_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    chunks.push_back({Png.substr(at + 4, 4), Png.substr(at + 8, length)});
    at += length + 12;
  }
  return chunks;
}

// The inverse of Chunks. As lengths and CRCs are made anew, a changed chunk is still well formed,
// and a reader can tell the change only by its contents.
std::string Png_Of(const std::vector<TChunk>& Chunks) {
  std::string png = "\x89PNG\r\n\x1a\n";
  const auto put = [&](std::uint32_t v) {
    for (int b = 3; b >= 0; --b) png += char(v >> 8 * b);
  };
  for (const TChunk& chunk : Chunks) {
    put(std::uint32_t(chunk.Data.size()));
    const std::string typed = chunk.Type + chunk.Data;
    png += typed;
    put(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
  }
  return png;
}

// Nth counts from 0 among chunks of this type, and goes down only on a match, since && stops at
// another type. Without a match the result is Chunks.size(), which must not be used as an index.
std::size_t Index_Of(const std::vector<TChunk>& Chunks, const std::string& Type, int Nth = 0) {
  for (std::size_t i = 0; i < Chunks.size(); ++i)
    if (Chunks[i].Type == Type && Nth-- == 0) return i;
  return Chunks.size();
}

// Whether the file was read in bands, and its cells so read.
bool Read_In_Bands(const std::filesystem::path& File, std::vector<TCell>& Cells) {
  std::FILE* file = std::fopen(File.c_str(), "rb");
  const bool read = Read_Png_In_Bands(file, {.Background = 0,
                                             .Sized =
                                                 [&](std::int64_t Width, std::int64_t Height) {
                                                   // The filler makes cells that the reader leaves
                                                   // unwritten show up in the comparison.
                                                   Cells.assign(std::size_t(Width * Height), 0x5A);
                                                   return Cells.data();
                                                 },
                                             .Progress = {}});
  std::fclose(file);
  return read;
}

struct TCase {
  const char* Name;
  // Edits the writer's chunks in place before they are put together again.
  std::function<void(std::vector<TChunk>&)> Change;
  bool In_Bands;  // read side by side
  bool Readable;  // by libpng then
};
// GoogleTest finds this through the namespace of TCase and prints the name in place of the raw
// bytes.
void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TCase Cases[] = {
    {"As_Written", [](std::vector<TChunk>&) {}, true, true},
    {"Bands_Chunk_Of_Other_Rows",
     [](std::vector<TChunk>& c) { c[Index_Of(c, "bnDS")].Data = std::string("\0\0\0\x80", 4); },
     false, true},
    // As a tool that joins the data chunks but keeps the chunks it does not know.
    {"Two_Bands_In_One_Chunk",
     [](std::vector<TChunk>& c) {
       // A PNG's data chunks are one stream cut at arbitrary places, so joining two neighbours
       // leaves the picture the same for libpng, while a chunk no longer stands for one band.
       const std::size_t first = Index_Of(c, "IDAT");
       c[first].Data += c[first + 1].Data;
       c.erase(c.begin() + std::ptrdiff_t(first + 1));
     },
     false, true},
    {"A_Band_Damaged_Its_Crc_Made_Again",
     [](std::vector<TChunk>& c) {
       // Flips 16 bytes in the middle of the third data chunk. Png_Of gives it a matching CRC, so
       // the damage has to be noticed in the compressed data itself.
       std::string& data = c[Index_Of(c, "IDAT", 2)].Data;
       for (std::size_t i = data.size() / 2; i < data.size() / 2 + 16; ++i)
         data[i] = char(~data[i]);
     },
     false, false},
};

class Png_Bands_Read : public testing::TestWithParam<TCase> {
protected:
  // Runs even when an ASSERT leaves the test early, so the count set in the loop does not stay for
  // the next case.
  void TearDown() override { Set_Worker_Count_For_Tests(0); }
};

TEST_P(Png_Bands_Read, InBandsOnlyWhatTheChunkSays) {
  const TCase& c = GetParam();
  const std::vector<TCell> cells = Cells();
  std::vector<TChunk> chunks = Chunks(Banded_Png(cells));
  // Has to stop the test here, because a change may index the chunk without looking whether it was
  // found.
  ASSERT_EQ(Index_Of(chunks, "bnDS"), 1u);  // right after the header
  c.Change(chunks);
  const TTemp_Folder folder("orvane-png-bands");
  // The unnamed stream closes at the end of this statement, so the whole file is on disk before it
  // is read.
  std::ofstream(folder / "in.png", std::ios::binary) << Png_Of(chunks);
  // One worker and four must agree on both the answer and the cells.
  for (const int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    Set_Worker_Count_For_Tests(workers);
    std::vector<TCell> in_bands;
    EXPECT_EQ(Read_In_Bands(folder / "in.png", in_bands), c.In_Bands);
    if (c.In_Bands) {
      EXPECT_TRUE(in_bands == cells);
    }
    // The ordinary reading is checked for each case, also where the reading in bands declined the
    // file.
    if (c.Readable) {
      EXPECT_TRUE(Read(folder / "in.png").Cells == cells);
    } else {
      EXPECT_THROW(Read(folder / "in.png"), EPicture_Unreadable);
    }
  }
}

// These become parts of test names, so each must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, Png_Bands_Read, testing::ValuesIn(Cases),
                         [](const auto& c) { return std::string(c.param.Name); });

}  // namespace
