// orvane-cli: the conversion and the loading without a window, for batch work
// and for measuring, and the export and check of stored pyramids. Standard
// output holds exactly the lines the main window's log would hold, followed by
// the export's or the check's one line; each failed file also gets one line on
// standard error.

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "CliCommand.h"
#include "ExportCommand.h"
#include "FailureText.h"
#include "ImportCommand.h"
#include "LoggedCommands.h"
#include "OptionWords.h"
#include "PageCommand.h"
#include "TilesCommand.h"
#include "VerifyCommand.h"

namespace {

constexpr int Exit_All_Done = 0;
constexpr int Exit_Some_Failed = 1;
constexpr int Exit_Usage = 2;

// The first lines, also shown with a usage error.
constexpr const char* Synopsis =
    "Usage: orvane-cli convert LAYER_FILE...\n"
    "  or:  orvane-cli load PYRAMID_FILE...\n"
    "  or:  orvane-cli export PYRAMID_FILE LAYER OUTPUT\n"
    "               [--compression deflate|none|jpeg] [--quality N]\n"
    "  or:  orvane-cli import PICTURE LAYER_FILE\n"
    "  or:  orvane-cli verify PYRAMID_FILE...\n"
    "  or:  orvane-cli tiles PYRAMID_FILE OUTPUT.dzi [--format png|jpeg] [--quality N]\n"
    "  or:  orvane-cli page FOLDER\n";

// The rest of --help, laid out as a manual page's sections.
constexpr const char* Details =
    "\n"
    "Build averaging image pyramids of square 8-bit gray pictures, and read them back.\n"
    "\n"
    "A layer file holds the raw gray levels of a square picture, one byte a cell,\n"
    "rows from the top; its extension tells the side: .001, .002, .004, ... .256,\n"
    ".512, .1K, .2K, .4K, .8K, .16K, .32K. A pyramid file holds every layer from\n"
    "one cell up to that side, coarsest first, each in Z-order, each coarser cell\n"
    "the rounded mean of the four beneath it; the exact layout is stated at the\n"
    "top of src/core/include/DefinePyramidUnit.h in Orvane's sources.\n"
    "\n"
    "Each command prints on standard output the log that the window would show\n"
    "for its conversion or loading; a file that fails is also named on standard\n"
    "error, and the next file is taken. A long export shows its progress on\n"
    "standard error when that is a terminal.\n"
    "\n"
    "Commands:\n"
    "  convert   turn each layer file into its .PYR pyramid file beside it\n"
    "  load      read each pyramid file back and check its size\n"
    "  export    load the pyramid, then write its layer LAYER (0 up to its finest)\n"
    "            as an 8-bit gray picture of side 2^LAYER in raster order: PNG\n"
    "            when OUTPUT ends in .png, binary PGM when it ends in .pgm; OUTPUT\n"
    "            is replaced only once it is whole. When OUTPUT ends in .tif or\n"
    "            .tiff: a tiled pyramidal TIFF holding that layer and every\n"
    "            coarser one as its reduced-resolution images, 8-bit gray in\n"
    "            256 x 256 tiles, in the cloud-optimised layout that GDAL,\n"
    "            QGIS and libvips read; --compression deflate (the default,\n"
    "            with the horizontal predictor where it makes a layer\n"
    "            smaller), none, or jpeg of --quality N (90 unless given)\n"
    "  import    write the picture PICTURE (PNG, JPEG, binary PGM/PPM, or TIFF\n"
    "            in strips or tiles; gray or RGB, 8 or 16 bits a sample) as\n"
    "            the layer file LAYER_FILE, whose extension must tell the\n"
    "            picture's side; the picture must be square with a\n"
    "            power-of-two side from 1 to 32768, nothing is scaled or\n"
    "            padded. Colour becomes gray by the Rec. 601 luma weights,\n"
    "            0.299 R + 0.587 G + 0.114 B of the stored values, rounded (a\n"
    "            colour JPEG's own luma is taken); 16-bit samples are scaled to\n"
    "            8 bits, v * 255 / 65535 rounded. LAYER_FILE is replaced only\n"
    "            once it is whole\n"
    "  verify    load each pyramid, then check that every coarser cell is the\n"
    "            rounded mean of its four children; print OK, or the first cell\n"
    "            that is not: its layer, x, y, stored and expected values\n"
    "  tiles     load the pyramid, then write every layer as a Deep Zoom image:\n"
    "            OUTPUT.dzi, the tiles in OUTPUT_files (256 x 256, PNG, or JPEG\n"
    "            of --quality N, 90 unless given), and OUTPUT.html, a page that\n"
    "            shows them from the disk with OpenSeadragon, which goes beside\n"
    "            it in the folder openseadragon; all are replaced only once\n"
    "            every tile is whole. It replaces only what it made: an\n"
    "            existing OUTPUT_files only when it holds nothing but a Deep\n"
    "            Zoom image's numbered level folders of COLUMN_ROW.png or .jpg\n"
    "            tiles, and openseadragon file by file, leaving files in it that\n"
    "            are not OpenSeadragon's alone. It refuses, changing nothing, an\n"
    "            OUTPUT.dzi or OUTPUT.html that is a folder or the pyramid file\n"
    "            itself, a pyramid file inside OUTPUT_files, and anything else in\n"
    "            the way, which it names\n"
    "  page      write pyramid.html, the pyramid viewer page, with its scripts in\n"
    "            pyramid-page and OpenSeadragon in openseadragon, into FOLDER: it\n"
    "            shows a pyramid file chosen or dropped on it, or, from a web\n"
    "            server that answers byte ranges, the one named after its address\n"
    "            (pyramid.html#NAME.PYR), reading only what is on screen. The\n"
    "            page is replaced only once all it loads is there; existing\n"
    "            pyramid-page and openseadragon folders are brought up to date\n"
    "            file by file, leaving files in them that are not their own, and\n"
    "            nothing else in FOLDER is touched. It refuses, changing nothing,\n"
    "            a folder named pyramid.html and a file named pyramid-page or\n"
    "            openseadragon\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "      --         end the options: the words that follow are taken as\n"
    "                 file names (and layers) even when they begin with '-'\n"
    "\n"
    "Exit status:\n"
    "  0  every file done (and, for verify, every pyramid whole)\n"
    "  1  any file failed\n"
    "  2  usage error\n";

// The log of the running command is kept until the command ends: a report of
// an expected failure clears it, and only what remains is printed.
class TCli_Commands : public TLogged_Commands {
public:
  enum class TCommand { Convert, Load };

  // Runs one command on one file and prints its log; false when it failed.
  bool Run(TCommand Command, const std::string& FileName) {
    std::string failure, failed_file = FileName;
    try {
      if (Command == TCommand::Convert)
        Generate_Pyramid(FileName);
      else
        Load_Pyramid(FileName);
      if (!Holds_Pyramid()) failure = Reported_Message();
    } catch (const std::exception& error) {
      failure = Failure_Text(error);
      failed_file = Failed_File(error, FileName);
    }
    for (const std::string& line : Log) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (Holds_Pyramid()) return true;
    std::fprintf(stderr, "orvane-cli: %s: %s\n", failed_file.c_str(), failure.c_str());
    return false;
  }

private:
  // A report leaves "ERROR" and its message at the head of the log.
  std::string Reported_Message() const {
    return Log.size() >= 2 && Log[0] == "ERROR" ? Log[1] : std::string();
  }
};

// Whatever was printed must have reached standard output: a full disk or a
// closed stream is a failure of the run, named in one line on standard error.
bool Standard_Output_Written() {
  const bool pending = __fpending(stdout) != 0;
  const bool failed = std::ferror(stdout) != 0;
  // Closing a standard output that was closed already fails too (EBADF),
  // which matters only when there was something to write.
  const bool closed = std::fclose(stdout) == 0 || (!pending && errno == EBADF);
  if (closed && !failed) return true;
  std::fprintf(stderr, "orvane-cli: standard output: %s\n", std::strerror(errno));
  return false;
}

int Help() {
  std::printf("%s%s", Synopsis, Details);
  return Exit_All_Done;
}

int Version() {
  std::printf("orvane-cli %s\n", ORVANE_VERSION);
  return Exit_All_Done;
}

int Usage_Error(const char* Problem) {
  std::fprintf(stderr, "orvane-cli: %s\n%sTry 'orvane-cli --help' for more.\n", Problem, Synopsis);
  return Exit_Usage;
}

}  // namespace

int Run_Command(int argc, char** argv) {
  if (argc < 2) return Usage_Error("missing command");
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h") return Help();
  if (command == "--version") return Version();
  const bool converts_or_loads = command == "convert" || command == "load";
  if (!converts_or_loads && command != "export" && command != "import" && command != "verify" &&
      command != "tiles" && command != "page")
    return Usage_Error(("unknown command '" + std::string(command) + "'").c_str());
  // After the command as before it, --help and --version; "--" ends the
  // options, so that what follows is taken as it is, a leading dash and all.
  // Any other word goes to the command, which reads its own options.
  enum { Help_Option, Version_Option };
  static const std::vector<TOption_Name> names = {{"help", 'h', false}, {"version", 0, false}};
  TArguments arguments;
  for (const TOption_Word& word : Read_Option_Words({argv + 2, argv + argc}, names)) {
    if (word.Kind == TOption_Word::TKind::Option)
      return word.Option == Help_Option ? Help() : Version();
    if (word.After_End && arguments.Operands_From == SIZE_MAX)
      arguments.Operands_From = arguments.Words.size();
    arguments.Words.push_back(word.Text);
  }
  if (arguments.Words.empty()) return Usage_Error("no file given");

  TCli_Commands commands;
  TResult result{TOutcome::Done, {}};
  if (converts_or_loads) {
    const auto which =
        command == "convert" ? TCli_Commands::TCommand::Convert : TCli_Commands::TCommand::Load;
    for (const std::string& file : arguments.Words)
      if (!commands.Run(which, file)) result.Outcome = TOutcome::Failed;
  } else {
    const TLoad load = [&](const std::string& File) {
      return commands.Run(TCli_Commands::TCommand::Load, File);
    };
    result = command == "export"   ? Export_Command(arguments, load)
             : command == "import" ? Import_Command(arguments)
             : command == "tiles"  ? Tiles_Command(arguments, load)
             : command == "page"   ? Page_Command(arguments)
                                   : Verify_Command(arguments, load);
  }
  if (result.Outcome == TOutcome::Usage_Error) return Usage_Error(result.Problem.c_str());
  return result.Outcome == TOutcome::Done ? Exit_All_Done : Exit_Some_Failed;
}

int main(int argc, char** argv) {
  const int status = Run_Command(argc, argv);
  return Standard_Output_Written() ? status : Exit_Some_Failed;
}
