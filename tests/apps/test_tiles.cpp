// orvane-cli tiles run for real: the tiles against the layers that export
// writes, the Deep Zoom image's shape, and what a failure leaves behind.
#include <signal.h>
#include <stdio.h>  // jpeglib.h needs FILE first
#include <sys/mount.h>
#include <sys/stat.h>

#include <jpeglib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CliRun.h"
#include "FolderContents.h"
#include "SmallDisk.h"
#include "StalledCalls.h"
#include "StrictPng.h"

namespace {

namespace fs = std::filesystem;

// A JPEG read back through libjpeg as 8-bit gray cells.
Picture Decode_Jpeg(const std::string& File) {
  const std::string bytes = Read_Text(File);
  jpeg_decompress_struct jpeg{};
  jpeg_error_mgr errors{};
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&jpeg);
  jpeg_mem_src(&jpeg, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&jpeg, TRUE);
  EXPECT_EQ(jpeg.num_components, 1) << "not stored as gray";
  jpeg.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&jpeg);
  Picture picture{jpeg.output_width, jpeg.output_height,
                  std::string(std::size_t{jpeg.output_width} * jpeg.output_height, '\0')};
  while (jpeg.output_scanline < jpeg.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(picture.Cells.data()) +
                   std::size_t{jpeg.output_scanline} * jpeg.output_width;
    jpeg_read_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_decompress(&jpeg);
  jpeg_destroy_decompress(&jpeg);
  return picture;
}

// The square of Side cells at column X, row Y of a raster layer of side Width.
std::string Square_Of(const std::string& Raster, std::int32_t Width, std::int32_t X, std::int32_t Y,
                      std::int32_t Side) {
  std::string cells;
  for (std::int32_t y = Y; y < Y + Side; ++y)
    cells += Raster.substr(std::size_t(y) * Width + X, Side);
  return cells;
}

class Cli_Tiles : public Cli {
protected:
  // A 1024 x 1024 layer of noise, converted: layers 9 and 10 have several
  // tiles, 0 to 8 one each.
  void SetUp() override {
    Cli::SetUp();
    ASSERT_EQ(Run({"convert", Write_File("noise.1K", Noise(1024 * 1024, 18))}).Status, 0);
    Pyramid = Path("noise.PYR");
  }

  // Layer k as export writes it, in raster order.
  std::string Exported(std::int32_t k) {
    const std::string pgm = Path("layer.pgm");
    EXPECT_EQ(Run({"export", Pyramid, std::to_string(k), pgm}).Status, 0);
    const std::string text = Read_Text(pgm);
    return text.substr(text.size() - (std::size_t{1} << (2 * k)));
  }

  // The lines of a successful tiles run into Output (a .dzi in Folder).
  std::string Saved(const std::string& Output) const {
    const std::string base = Output.substr(0, Output.size() - 4);
    const std::string folder = fs::path(Output).parent_path().string() + "/";
    return "File Saved (" + base + "_files)\nFile Saved (" + Output + ")\nFile Saved (" + folder +
           "openseadragon)\nFile Saved (" + base + ".html)\n";
  }

  // Whether, within 20 s, a tiles run of a 4096 x 4096 pyramid into Folder
  // is writing its finest level: once the temporary folder holds it, tiles
  // are being written into it.
  static bool Writing_Tiles_In(const std::string& Folder) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
      for (const std::string& name : Names_In(Folder))
        if (name.rfind(".orvane-", 0) == 0 && fs::exists(Folder + "/" + name + "/noise_files/12"))
          return true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }

  std::string Pyramid;
};

TEST_F(Cli_Tiles, SampledTilesHoldTheCellsOfTheLayersThatExportWrites) {
  const std::string output = Path("deep/noise.dzi");
  fs::create_directory(Path("deep"));
  const Cli_Result result = Run({"tiles", Pyramid, output});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, Lines(Loading_Log(Pyramid, 10)) + Saved(output));
  EXPECT_EQ(result.Err, "");
  const struct {
    std::int32_t layer, column, row, side;
  } cases[] = {{10, 0, 0, 256}, {10, 3, 1, 256}, {10, 2, 3, 256}, {10, 3, 3, 256},
               {9, 1, 0, 256},  {9, 0, 1, 256},  {8, 0, 0, 256},  {7, 0, 0, 128},
               {4, 0, 0, 16},   {3, 0, 0, 8},    {1, 0, 0, 2},    {0, 0, 0, 1}};
  std::map<std::int32_t, std::string> layers;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.layer) + "/" + std::to_string(c.column) + "_" +
                 std::to_string(c.row));
    if (!layers.count(c.layer)) layers[c.layer] = Exported(c.layer);
    const Picture tile =
        Decode_Png(Path("deep/noise_files/" + std::to_string(c.layer) + "/" +
                        std::to_string(c.column) + "_" + std::to_string(c.row) + ".png"));
    EXPECT_EQ(tile.Width, std::uint32_t(c.side));
    EXPECT_EQ(tile.Height, std::uint32_t(c.side));
    EXPECT_TRUE(tile.Cells == Square_Of(layers[c.layer], std::int32_t{1} << c.layer, c.column * 256,
                                        c.row * 256, c.side))
        << "the tile differs from the exported layer";
  }
}

TEST_F(Cli_Tiles, EveryLevelHasItsTilesAndTheDescriptorAndPageTellTheirShape) {
  for (const std::string format : {"png", "jpeg"}) {
    SCOPED_TRACE(format);
    const std::string extension = format == "png" ? "png" : "jpg";
    const Cli_Result result = Run({"tiles", Pyramid, Path("noise.dzi"), "--format", format});
    ASSERT_EQ(result.Status, 0) << result.Err;
    for (std::int32_t k = 0; k <= 10; ++k) {
      SCOPED_TRACE(k);
      const std::int32_t per_side = k <= 8 ? 1 : 1 << (k - 8);
      std::set<std::string> expected;
      for (std::int32_t row = 0; row < per_side; ++row)
        for (std::int32_t column = 0; column < per_side; ++column)
          expected.insert(std::to_string(column) + "_" + std::to_string(row) + "." + extension);
      EXPECT_EQ(Names_In(Path("noise_files/" + std::to_string(k))), expected);
      for (const std::string& tile : expected) {
        if (format != "png") continue;
        const std::string bytes = Read_Text(Path("noise_files/" + std::to_string(k) + "/" + tile));
        EXPECT_EQ(Strict_Png_Faults(bytes), "") << tile;
      }
    }
    std::set<std::string> levels;
    for (std::int32_t k = 0; k <= 10; ++k) levels.insert(std::to_string(k));
    EXPECT_EQ(Names_In(Path("noise_files")), levels);
    EXPECT_EQ(Read_Text(Path("noise.dzi")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Image xmlns=\"http://schemas.microsoft.com/deepzoom/2008\" Format=\"" +
                  extension +
                  "\" Overlap=\"0\" TileSize=\"256\">\n"
                  "  <Size Width=\"1024\" Height=\"1024\"/>\n</Image>\n");
    const std::string page = Read_Text(Path("noise.html"));
    for (const std::string& field : std::vector<std::string>{
             "Url: \"noise_files/\"", "Format: \"" + extension + "\"", "Overlap: \"0\"",
             "TileSize: \"256\"", "Size: { Width: \"1024\", Height: \"1024\" }"})
      EXPECT_NE(page.find(field), std::string::npos) << field;
    EXPECT_TRUE(fs::is_regular_file(Path("openseadragon/openseadragon.min.js")));
    EXPECT_TRUE(fs::is_regular_file(Path("openseadragon/LICENSE.txt")));
    EXPECT_TRUE(fs::is_regular_file(Path("openseadragon/images/zoomin_rest.png")));
  }
}

// JPEG loses detail, the more the lower its quality: a tile decodes to cells
// near the layer's, and a lower quality than the default gives smaller tiles.
TEST_F(Cli_Tiles, JpegTilesAreGrayAndCloseToTheLayer) {
  const std::string finest = Exported(10);
  std::map<std::string, std::uintmax_t> sizes;
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--format", "jpeg"},
        std::vector<std::string>{"--quality", "40", "--format", "jpeg"}}) {
    SCOPED_TRACE(testing::PrintToString(options));
    std::vector<std::string> arguments = {"tiles", Pyramid, Path("noise.dzi")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ASSERT_EQ(Run(arguments).Status, 0);
    const std::string tile_name = Path("noise_files/10/2_1.jpg");
    const Picture tile = Decode_Jpeg(tile_name);
    ASSERT_EQ(tile.Width, 256u);
    ASSERT_EQ(tile.Height, 256u);
    const std::string cells = Square_Of(finest, 1024, 512, 256, 256);
    double difference = 0;
    for (std::size_t i = 0; i < cells.size(); ++i)
      difference += std::abs(int(static_cast<unsigned char>(tile.Cells[i])) -
                             int(static_cast<unsigned char>(cells[i])));
    EXPECT_LT(difference / double(cells.size()), options.size() == 2 ? 12.0 : 30.0);
    sizes[options.size() == 2 ? "default" : "40"] = fs::file_size(tile_name);
  }
  EXPECT_LT(sizes["40"], sizes["default"]);
}

TEST_F(Cli_Tiles, UsageErrorsNameTheProblem) {
  const std::string out = Path("out.dzi");
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } cases[] = {
      {{"tiles", Pyramid}, "tiles takes PYRAMID_FILE OUTPUT.dzi [--format png|jpeg] [--quality N]"},
      {{"tiles", Pyramid, out, "extra"},
       "tiles takes PYRAMID_FILE OUTPUT.dzi [--format png|jpeg] [--quality N]"},
      {{"tiles", Pyramid, Path("out.png")}, "OUTPUT must end in .dzi: '" + Path("out.png") + "'"},
      {{"tiles", Pyramid, Path(".dzi")}, "OUTPUT must end in .dzi: '" + Path(".dzi") + "'"},
      {{"tiles", Pyramid, out, "--format", "gif"}, "--format must be png or jpeg, not 'gif'"},
      {{"tiles", Pyramid, out, "--format"}, "--format needs a value"},
      {{"tiles", Pyramid, out, "--format", "jpeg", "--quality", "0"},
       "--quality must be a number from 1 to 100, not '0'"},
      {{"tiles", Pyramid, out, "--format", "jpeg", "--quality", "101"},
       "--quality must be a number from 1 to 100, not '101'"},
      {{"tiles", Pyramid, out, "--quality", "80"}, "--quality is for --format jpeg"},
      // "--" ends the options: what follows is a file name, however it is spelt.
      {{"tiles", "--format", "gif", "--", Pyramid, out}, "--format must be png or jpeg, not 'gif'"},
      {{"tiles", Pyramid, "--", "--format"}, "OUTPUT must end in .dzi: '--format'"},
      {{"tiles", Pyramid, out, "--format", "--", "png"}, "--format needs a value"},
      {{"tiles", Pyramid, out, "--quality", "--"}, "--quality needs a value"},
      // Only the exact spellings are options: an abbreviation or a value after
      // "=" is named as no option of the command.
      {{"tiles", Pyramid, out, "--form", "jpeg"}, "unrecognized option '--form'"},
      {{"tiles", Pyramid, out, "--format=jpeg"}, "unrecognized option '--format=jpeg'"},
      {{"tiles", Pyramid, out, "--compression", "none"}, "unrecognized option '--compression'"},
      // A value is the next word, whatever it looks like.
      {{"tiles", Pyramid, out, "--format", "--quality", "9"},
       "--format must be png or jpeg, not '--quality'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Expect_Usage_Error(Run(c.arguments), c.problem);
  }
  EXPECT_EQ(Names_In(Temp.Path),
            (std::set<std::string>{"noise.1K", "noise.PYR", "stderr.txt", "stdout.txt"}));
}

// An output that would take what is not the image's own is refused before
// anything is made: exit 1, one line naming what is in the way, every file as
// it was and nothing hidden left.
TEST_F(Cli_Tiles, RefusesAnOutputThatWouldTakeWhatIsNotItsOwn) {
  namespace fs = std::filesystem;
  const auto copy_of_pyramid = [&](const std::string& Name) {
    fs::create_directories(fs::path(Name).parent_path());
    fs::copy_file(Pyramid, Name);
    return Name;
  };
  const auto folder_holding = [](const std::string& Name) {
    fs::create_directories(fs::path(Name).parent_path());
    std::ofstream(Name) << "a user's own file";
  };
  const std::string r = Path("r/"), dzi = r + "out.dzi";
  const struct {
    std::string what;
    std::function<std::string()> make;  // the pyramid to take
    std::string problem;
  } cases[] = {
      {"a pyramid named as the descriptor", [&] { return copy_of_pyramid(dzi); },
       "'" + dzi + "' and '" + dzi + "' are the same file"},
      {"a pyramid named as the page", [&] { return copy_of_pyramid(r + "out.html"); },
       "'" + r + "out.html' and '" + r + "out.html' are the same file"},
      {"a page that is a symbolic link to the pyramid",
       [&] {
         fs::create_directory(r);
         fs::create_symlink(Pyramid, r + "out.html");
         return Pyramid;
       },
       "'" + Pyramid + "' and '" + r + "out.html' are the same file"},
      {"a descriptor that is a hard link to the pyramid",
       [&] {
         fs::create_directory(r);
         fs::create_hard_link(Pyramid, dzi);
         return Pyramid;
       },
       "'" + Pyramid + "' and '" + dzi + "' are the same file"},
      {"a pyramid inside the tiles' folder",
       [&] { return copy_of_pyramid(r + "out_files/9/noise.PYR"); },
       "'" + r + "out_files/9/noise.PYR' is inside " + r + "out_files, which would be replaced"},
      {"a pyramid named as a viewer file",
       [&] { return copy_of_pyramid(r + "openseadragon/openseadragon.min.js"); },
       "'" + r + "openseadragon/openseadragon.min.js' and '" + r +
           "openseadragon/openseadragon.min.js' are the same file"},
      {"a descriptor that is a folder",
       [&] {
         folder_holding(dzi + "/kept.txt");
         return Pyramid;
       },
       dzi + ": Is a directory"},
      {"a page that is a folder",
       [&] {
         folder_holding(r + "out.html/kept.txt");
         return Pyramid;
       },
       r + "out.html: Is a directory"},
      {"a user's note in the tiles' folder",
       [&] {
         folder_holding(r + "out_files/0/0_0.png");
         folder_holding(r + "out_files/notes.txt");
         return Pyramid;
       },
       r + "out_files holds notes.txt, which is no level or tile of a Deep Zoom image: not "
           "replaced"},
      {"a user's file in a level",
       [&] {
         folder_holding(r + "out_files/3/0_0.png");
         folder_holding(r + "out_files/3/0_0.png.txt");
         return Pyramid;
       },
       r + "out_files holds 3/0_0.png.txt, which is no level or tile of a Deep Zoom image: "
           "not replaced"},
      {"a tile with another hard link",
       [&] {
         folder_holding(r + "out_files/3/0_0.png");
         fs::create_hard_link(r + "out_files/3/0_0.png", r + "kept.png");
         return Pyramid;
       },
       r + "out_files holds 3/0_0.png, which is a file with another hard link: not replaced"},
      {"a folder of another name among the levels",
       [&] {
         folder_holding(r + "out_files/3/0_0.png");
         folder_holding(r + "out_files/backup/0_0.png");
         return Pyramid;
       },
       r + "out_files holds backup, which is no level or tile of a Deep Zoom image: not "
           "replaced"},
      {"a file of another ending in a level",
       [&] {
         folder_holding(r + "out_files/3/0_0.txt");
         return Pyramid;
       },
       r + "out_files holds 3/0_0.txt, which is no level or tile of a Deep Zoom image: not "
           "replaced"},
      {"a viewer file that is a link to a file of the user's",
       [&] {
         folder_holding(r + "notes.txt");
         fs::create_directory(r + "openseadragon");
         fs::create_symlink("../notes.txt", r + "openseadragon/openseadragon.min.js");
         return Pyramid;
       },
       r + "openseadragon/openseadragon.min.js is a symbolic link: not replaced"},
      {"a tiles' folder that is a file",
       [&] {
         folder_holding(r + "out_files");
         return Pyramid;
       },
       r + "out_files is no folder of a Deep Zoom image's levels: not replaced"},
      {"a tiles' folder that is a symbolic link",
       [&] {
         folder_holding(r + "elsewhere/0/0_0.png");
         fs::create_directory_symlink("elsewhere", r + "out_files");
         return Pyramid;
       },
       r + "out_files is no folder of a Deep Zoom image's levels: not replaced"},
      {"a viewer folder that is a file",
       [&] {
         folder_holding(r + "openseadragon");
         return Pyramid;
       },
       r + "openseadragon is no folder: not replaced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(r);
    const std::string input = c.make();
    const std::string input_bytes = Read_Text(input);
    const auto before = Files_Under(r);
    const Cli_Result result = Run({"tiles", input, dzi});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, Lines(Loading_Log(input, 10)));
    EXPECT_EQ(result.Err, "orvane-cli: " + c.problem + "\n");
    EXPECT_TRUE(Files_Under(r) == before) << "a file changed, or something was left";
    EXPECT_TRUE(Read_Text(input) == input_bytes);
  }
}

// The viewer a folder's pages share is brought up to date file by file: a
// plugin beside it, and a pyramid kept there, stay as they were.
TEST_F(Cli_Tiles, AViewerFolderIsBroughtUpToDateAndWhatIsNotItsOwnKept) {
  namespace fs = std::filesystem;
  ASSERT_EQ(Run({"tiles", Pyramid, Path("first.dzi")}).Status, 0);
  const auto viewer = Files_Under(Path("openseadragon"));
  fs::create_directory(Path("openseadragon/plugins"));
  Write_File("openseadragon/plugins/scalebar.js", "a plugin");
  Write_File("openseadragon/openseadragon.min.js", "an old version");
  fs::remove(Path("openseadragon/images/zoomin_rest.png"));
  fs::copy_file(Pyramid, Path("openseadragon/kept.PYR"));
  const Cli_Result result = Run({"tiles", Path("openseadragon/kept.PYR"), Path("second.dzi")});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out,
            Lines(Loading_Log(Path("openseadragon/kept.PYR"), 10)) + Saved(Path("second.dzi")));
  auto expected = viewer;
  expected["plugins"] = "<folder>";
  expected["plugins/scalebar.js"] = "a plugin";
  expected["kept.PYR"] = Read_Text(Pyramid);
  EXPECT_TRUE(Files_Under(Path("openseadragon")) == expected);
  EXPECT_TRUE(fs::exists(Path("first.html")));
  EXPECT_TRUE(fs::exists(Path("second_files/10/3_3.png")));
}

// A viewer folder that is up to date is left as it is, file by file (so a
// second user may write an image beside the first's viewer that they may not
// change), and a file changed in place without changing its size is restored.
TEST_F(Cli_Tiles, AnUpToDateViewerIsLeftAsItIsAndAChangedByteRestored) {
  ASSERT_EQ(Run({"tiles", Pyramid, Path("first.dzi")}).Status, 0);
  const auto viewer = Files_Under(Path("openseadragon"));
  std::map<std::string, ino_t> inodes;
  for (const auto& [name, bytes] : viewer) {
    struct stat st {};
    ASSERT_EQ(lstat(Path("openseadragon/" + name).c_str(), &st), 0);
    inodes[name] = st.st_ino;
  }
  std::string script = viewer.at("openseadragon.min.js");
  script[script.size() / 2] ^= 1;
  {
    std::fstream file(Path("openseadragon/openseadragon.min.js"),
                      std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(std::streamoff(script.size() / 2));
    file.put(script[script.size() / 2]);
  }
  ASSERT_EQ(Run({"tiles", Pyramid, Path("second.dzi")}).Status, 0);
  EXPECT_TRUE(Files_Under(Path("openseadragon")) == viewer) << "the viewer was not restored";
  for (const auto& [name, inode] : inodes) {
    struct stat st {};
    ASSERT_EQ(lstat(Path("openseadragon/" + name).c_str(), &st), 0);
    if (name != "openseadragon.min.js") {
      EXPECT_EQ(st.st_ino, inode) << name << " was written again";
    }
  }
}

// A viewer folder that appears while the tiles are written (another page's)
// is brought up to date, never replaced: what was put in it stays.
TEST_F(Cli_Tiles, AViewerFolderThatAppearsMeanwhileKeepsWhatItHolds) {
  ASSERT_EQ(Run({"convert", Write_File("large.4K", Noise(4096 * 4096, 5))}).Status, 0);
  const std::string folder = Path("meanwhile");
  fs::create_directory(folder);
  const pid_t child = Start({"tiles", Path("large.PYR"), folder + "/noise.dzi"});
  ASSERT_TRUE(Writing_Tiles_In(folder)) << "the tiles were never written";
  fs::create_directory(folder + "/openseadragon");
  std::ofstream(folder + "/openseadragon/mine.txt") << "a note of the user's";
  const Cli_Result result = Result_Of(child);
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(Read_Text(folder + "/openseadragon/mine.txt"), "a note of the user's");
  EXPECT_TRUE(fs::is_regular_file(folder + "/openseadragon/openseadragon.min.js"));
}

// Killed between any two names of the commit, the program never leaves a
// page without the tiles it shows: the page takes its name last.
TEST_F(Cli_Tiles, AKillDuringTheCommitNeverLeavesAPageWithoutItsTiles) {
  if (const std::string missing = Stall_Points_Missing(); !missing.empty()) GTEST_SKIP() << missing;
  for (int rename = 2; rename <= 4; ++rename) {
    SCOPED_TRACE("killed at rename " + std::to_string(rename));
    const std::string folder = Path("kill" + std::to_string(rename));
    fs::create_directory(folder);
    TStalled_Calls stall({__NR_rename, __NR_renameat, __NR_renameat2});
    const pid_t child = Start({"tiles", Pyramid, folder + "/noise.dzi"}, RLIM_INFINITY,
                              [&] { return stall.Install_In_Child(); });
    ASSERT_TRUE(stall.Wait_For(child, rename));
    kill(child, SIGKILL);
    stall.Let_Go_Until_End(child);
    EXPECT_EQ(Result_Of(child).Status, 128 + SIGKILL);
    EXPECT_TRUE(fs::exists(folder + "/noise_files")) << "the tiles are not in place";
    EXPECT_FALSE(fs::exists(folder + "/noise.html")) << "the page is there before the end";
  }
}

// As other tilers do, tiles and page make the output folder and its missing
// parents, with the user's umask; a parent that cannot be made is named with
// the system's reason, and nothing of the output is made.
TEST_F(Cli_Tiles, TheOutputFolderIsMadeWithItsMissingParents) {
  Write_File("file", "a user's file");
  fs::create_directory(Path("real"));
  fs::create_directory_symlink("real", Path("link"));
  fs::create_directory(Path("ro"));
  const TSmall_Disk disk(Path("ro"), "64k");
  if (!disk.Mounted) GTEST_SKIP() << disk.Error;
  ASSERT_EQ(mount("", Path("ro").c_str(), "", MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  const struct {
    std::vector<std::string> arguments;
    std::string made, first_new, err;  // made: a file that must be there after
  } cases[] = {
      {{"tiles", Pyramid, "web/x.dzi"}, Path("web/x.dzi"), Path("web"), ""},
      {{"tiles", Pyramid, Path("deep/a/b/x.dzi")},
       Path("deep/a/b/x_files/0/0_0.png"),
       Path("deep"),
       ""},
      {{"page", Path("site/a/b")}, Path("site/a/b/pyramid.html"), Path("site"), ""},
      // The part of the path that is there is taken as the user named it.
      {{"page", Path("link/new")}, Path("real/new/pyramid.html"), Path("real/new"), ""},
      {{"page", "file/sub"}, "", "", "file: Invalid filename (Not a directory)"},
      {{"tiles", Pyramid, Path("ro/new/x.dzi")},
       "",
       "",
       Path("ro/new") + ": File access denied (Read-only file system)"},
      {{"page", Path("ro/new/deeper")},
       "",
       "",
       Path("ro/new") + ": File access denied (Read-only file system)"},
  };
  const mode_t user_umask = umask(027);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Cli_Result result = Run(c.arguments);
    if (c.err.empty()) {
      EXPECT_EQ(result.Status, 0) << result.Err;
      EXPECT_EQ(result.Err, "");
      EXPECT_TRUE(fs::exists(c.made));
      EXPECT_EQ(fs::status(c.first_new).permissions(),
                fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    } else {
      EXPECT_EQ(result.Status, 1);
      EXPECT_EQ(result.Out.find("File Saved"), std::string::npos) << result.Out;
      EXPECT_EQ(result.Err, "orvane-cli: " + c.err + "\n");
    }
  }
  umask(user_umask);
  EXPECT_EQ(Names_In(Path("ro")), std::set<std::string>{});
  EXPECT_EQ(Read_Text(Path("file")), "a user's file");
}

// The old Deep Zoom image of the same name, written first from a smaller
// pyramid, stays as it was when the new one cannot be finished, and the
// temporary folder is gone.
class Cli_Tiles_Failure : public Cli_Tiles {
protected:
  void Write_Old(const std::string& Output) {
    ASSERT_EQ(Run({"convert", Write_File("old.256", Noise(256 * 256, 4))}).Status, 0);
    ASSERT_EQ(Run({"tiles", Path("old.PYR"), Output}).Status, 0);
    Before = Files_Under(fs::path(Output).parent_path());
    ASSERT_GT(Before.size(), 10u);
  }
  void Expect_Old_Left(const std::string& Output) {
    EXPECT_TRUE(Files_Under(fs::path(Output).parent_path()) == Before)
        << "the old Deep Zoom image changed, or something was left beside it";
  }
  std::map<std::string, std::string> Before;
};

// The new image replaces the old one whole: no tile of a level that the new
// pyramid lacks is left, and nothing else beside it.
TEST_F(Cli_Tiles_Failure, ASuccessReplacesTheWholeOldImage) {
  fs::create_directory(Path("again"));
  const std::string output = Path("again/noise.dzi");
  ASSERT_EQ(Run({"tiles", Pyramid, output}).Status, 0);
  ASSERT_TRUE(fs::exists(Path("again/noise_files/10/3_3.png")));
  Write_Old(output);
  std::set<std::string> levels;
  for (std::int32_t k = 0; k <= 8; ++k) levels.insert(std::to_string(k));
  EXPECT_EQ(Names_In(Path("again/noise_files")), levels);
  EXPECT_EQ(Names_In(Path("again")),
            (std::set<std::string>{"noise.dzi", "noise.html", "noise_files", "openseadragon"}));
  EXPECT_NE(Read_Text(output).find("Width=\"256\""), std::string::npos);
}

TEST_F(Cli_Tiles_Failure, AFullDiskKeepsTheOldImage) {
  const std::string disk = Path("disk");
  fs::create_directory(disk);
  // Room for the old image (its viewer and tiles: about 0.6 MiB), not for
  // the new one's tiles besides (about 1.4 MiB of noise).
  const TSmall_Disk small_disk(disk, "1200k");
  if (!small_disk.Mounted) GTEST_SKIP() << small_disk.Error;
  const std::string output = Path("disk/noise.dzi");
  Write_Old(output);
  const Cli_Result result = Run({"tiles", Pyramid, output});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Out, Lines(Loading_Log(Pyramid, 10)));
  EXPECT_EQ(result.Err, "orvane-cli: " + output + ": Disk full (No space left on device)\n");
  Expect_Old_Left(output);
}

// A signal that ends the program stops the work; the program still ends by
// that signal, once it has removed what it wrote.
TEST_F(Cli_Tiles_Failure, ASignalDuringTheTilesKeepsTheOldImage) {
  // A pyramid whose tiles take a while: 4096 x 4096 cells.
  ASSERT_EQ(Run({"convert", Write_File("large.4K", Noise(4096 * 4096, 5))}).Status, 0);
  const std::string folder = Path("signal");
  fs::create_directory(folder);
  const std::string output = folder + "/noise.dzi";
  Write_Old(output);
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t child = Start({"tiles", Path("large.PYR"), output});
    ASSERT_TRUE(Writing_Tiles_In(folder)) << "the tiles were never written";
    kill(child, signal);
    const Cli_Result result = Result_Of(child);
    EXPECT_EQ(result.Status, 128 + signal) << result.Err;
    EXPECT_EQ(result.Out, Lines(Loading_Log(Path("large.PYR"), 12)));
    Expect_Old_Left(output);
  }
}

}  // namespace
