// orvane-cli: the window's conversion and loading without a window, for batch
// work and for measuring, and the commands that take pyramids and layer files
// further (the list below). Standard output holds exactly the lines the main
// window's log would hold, followed by a command's own lines (each file saved,
// a check's verdict); each failed file also gets one line on standard error.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CliCommand.h"
#include "ExportCommand.h"
#include "FailureText.h"
#include "FileNames.h"
#include "Hint.h"
#include "ImportCommand.h"
#include "InfoCommand.h"
#include "LayerFileSize.h"
#include "LoggedCommands.h"
#include "PageCommand.h"
#include "PyramidsWritten.h"
#include "ShellWord.h"
#include "StandardOutput.h"
#include "TilesCommand.h"
#include "VerifyCommand.h"

namespace {

// The statuses Run_Command can return. They are kept in step with the "Exit status" part of the
// help: one failed file among many gives 1, words that cannot be read give 2.
constexpr int Exit_All_Done = 0;
constexpr int Exit_Some_Failed = 1;
constexpr int Exit_Usage = 2;

// The rest of --help, laid out as a manual page's sections.
constexpr const char* Details =
    "\n"
    "Each command prints on standard output the log that the window would show\n"
    "for its conversion or loading; a file that fails is also named on standard\n"
    "error, and the next file is taken. A long export, import or tiles shows its\n"
    "progress on standard error when that is a terminal. A name that holds a\n"
    "control character is shown in the shell's $'...' form.\n"
    "\n"
    "Commands:\n"
    "  convert   turn each layer file into its .PYR pyramid file beside it; a\n"
    "            later file whose pyramid an earlier one of the run wrote fails\n"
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
    "  import    write the picture PICTURE (PNG, JPEG, binary PGM/PPM, TIFF in\n"
    "            strips or tiles, WebP, or uncompressed BMP; gray, RGB or CMYK, 8\n"
    "            or 16 bits a sample; - for standard input), turned upright as\n"
    "            its EXIF or TIFF orientation says, as the layer file LAYER_FILE,\n"
    "            whose extension tells the layer's side. --fit exact (the\n"
    "            default): the picture must be that square; pad: unscaled and\n"
    "            centred, and no larger than the layer; contain: scaled with its\n"
    "            aspect kept so that the whole picture fits, centred; cover:\n"
    "            scaled with its aspect kept so that it covers the layer, its\n"
    "            centre kept. The cells the picture leaves, and its transparent\n"
    "            parts, are laid on --background GRAY, 0 (black) to 255 (white),\n"
    "            0 unless given; the odd cell of a margin goes to the right and\n"
    "            the bottom. Shrinking takes each cell's mean over the part of\n"
    "            the picture it covers, enlarging a cubic through the cells\n"
    "            around. Colour becomes gray by the Rec. 601 luma weights, 0.299\n"
    "            R + 0.587 G + 0.114 B of the stored values (a colour JPEG's own\n"
    "            luma is taken), after the orientation and before any scaling,\n"
    "            and a value v becomes 8 bits as v * 255 / MAX rounded, MAX being\n"
    "            the most its samples hold: 255 for 8 bits and 65535 for 16 bits\n"
    "            a sample, a PGM/PPM's own maxval (a value above it taken as it).\n"
    "            The picture is read whole before LAYER_FILE is touched, and\n"
    "            LAYER_FILE is replaced only once it is whole\n"
    "  verify    load each pyramid, then check that every coarser cell is the\n"
    "            rounded mean of its four children; print its name and OK, or\n"
    "            the first cell that is not: its layer, x, y, stored and\n"
    "            expected values\n"
    "  tiles     load the pyramid, then write every layer as a Deep Zoom image\n"
    "            (OUTPUT's folder made with its missing parents, as the umask\n"
    "            allows):\n"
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
    "            openseadragon. FOLDER is made with its missing parents, as the\n"
    "            umask allows\n"
    "  info      tell what each pyramid file holds, by its size alone (nothing\n"
    "            else is read): its size in bytes, its finest layer and side,\n"
    "            and each layer's number, side, first byte and byte count. With\n"
    "            --json: one JSON array holding an object for each file that is\n"
    "            a whole pyramid, {\"file\", \"bytes\", \"finest_layer\",\n"
    "            \"finest_side\", \"layers\": [{\"layer\", \"side\",\n"
    "            \"first_byte\", \"bytes\"}, ...]}; each byte of a name that is\n"
    "            no UTF-8 becomes U+FFFD there\n"
    "\n"
    "File formats:\n"
    "  layer file    raw bytes, no header: the 4^L cells (one byte each, 0 black\n"
    "                to 255 white) of a square picture of side 2^L, row by row\n"
    "                from the top, each row from the left; its extension alone\n"
    "                tells L, matched exactly: .001 .002 .004 .008 .016 .032 .064\n"
    "                .128 .256 for L = 0 to 8, .512 .1K .2K .4K .8K .16K .32K for\n"
    "                L = 9 to 15\n"
    "  pyramid file  raw bytes, no header: layers 0 to L, coarsest first,\n"
    "                (4^(L+1) - 1) / 3 cells in all, so its size alone tells L;\n"
    "                layer k starts at byte (4^k - 1) / 3 and holds cell (x, y)\n"
    "                at its Z-order number, whose bit 2i is bit i of x and bit\n"
    "                2i+1 bit i of y; the children of the cell at byte n are the\n"
    "                bytes 4n+1 to 4n+4, and each cell above layer L is their\n"
    "                rounded mean, (a+b+c+d+2) div 4\n"
    "\n"
    "Options:\n"
    "  -q, --quiet    print no log, no File Saved line and no verdict on standard\n"
    "                 output (info still prints what it tells), and no progress;\n"
    "                 errors still go to standard error and the exit status is\n"
    "                 the same. Like the two below, it may come before the\n"
    "                 command or among its words\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "      --         end the options: the words that follow are taken as\n"
    "                 file names (and layers) even when they begin with '-'\n"
    "\n"
    "Exit status:\n"
    "  0  every file done (and, for verify, every pyramid whole)\n"
    "  1  any file failed: it could not be read or written, or it does not fit\n"
    "     what was asked (a picture of another side than the layer file's, a\n"
    "     layer the pyramid lacks, no whole pyramid), said in one line on\n"
    "     standard error, with a hint line where one helps\n"
    "  2  usage error: words that cannot be read (an unknown command or\n"
    "     option, a missing or extra file, a value out of range)\n";

// The log of the running command is kept until the command ends: a report of
// an expected failure clears it, and only what remains is printed.
class TCli_Commands : public TLogged_Commands {
public:
  // The two jobs Run does itself. Other commands reach Load through Loader, so a pyramid loaded
  // for export or verify leaves the same log as the load command.
  enum class TCommand { Convert, Load };

  // The user's command word, which the hint after a report names.
  explicit TCli_Commands(std::string_view Word) : Word(Word) {}

  // Runs one command on one file and prints its log; false when it failed.
  bool Run(TCommand Command, const std::string& FileName) {
    // The blame starts on the file given; only an exception can move it to another name, through
    // Failed_File.
    std::string failure, failed_file = FileName;
    // Tells the two ways of failing apart: a normal return that leaves no pyramid held, or an
    // exception. Only the first has its message in the log and may get a hint.
    bool reported = false;
    try {
      // Neither call's return value is looked at; the test of Holds_Pyramid below decides how it
      // went.
      if (Command == TCommand::Convert)
        Generate_Pyramid(FileName);
      else
        Load_Pyramid(FileName);
      // Must stay inside the try, after the call: when an exception is thrown this line is skipped
      // and reported stays false.
      reported = !Holds_Pyramid();
      if (reported) failure = Reported_Message();
    } catch (const std::exception& error) {
      // The text comes from the exception here, not from the log, which may hold lines of the work
      // done before it was thrown.
      failure = Failure_Text(error);
      failed_file = Failed_File(error, FileName);
    }
    // The names in the log are the ones the lines were made of.
    const std::vector<std::string> names = {FileName, Change_File_Ext(FileName, ".PYR"),
                                            Extract_File_Ext(FileName)};
    // The log is printed for a failed file too. The names go along so that Shown_Line can find
    // them inside a line and show their control characters in the shell's form.
    for (const std::string& line : Log) Print_Log(Shown_Line(line, names) + "\n");
    // Flushed before anything goes to standard error, so that when both streams end in one place
    // the log of a file stands ahead of its failure line.
    Flush_Standard_Output();
    if (Holds_Pyramid()) return true;
    Report_Line(failed_file + ": " + failure, {failed_file, FileName, names[1], names[2]});
    // After an exception the hint is the empty string without Hint_For being asked, and an empty
    // hint prints no line.
    if (const std::string hint = reported ? Hint_For(Word, FileName) : ""; !hint.empty())
      Report_Line(hint);
    // The failure has been told in full by now; callers only count it and go on to their next
    // file.
    return false;
  }

private:
  // A report leaves "ERROR" and its message at the head of the log.
  std::string Reported_Message() const {
    // The size is tested before the two lines are read, so an empty or one-line log gives an empty
    // message instead of a read past its end.
    return Log.size() >= 2 && Log[0] == "ERROR" ? Log[1] : std::string();
  }

  // A view, not a copy: its characters must outlive this object. Run_Command passes a view of an
  // argv word, which lasts as long as the program.
  std::string_view Word;
};

// Converts each layer file, but none whose pyramid an earlier one of the run
// wrote: that one is kept, and the later file fails.
bool Convert_All(TCli_Commands& Commands, const std::vector<std::string>& Files) {
  // Holds only files whose conversion succeeded. With a.004 and a.008, which share a.PYR, a.008 is
  // refused once a.004 is done, but is still converted when a.004 failed.
  TPyramids_Written written;
  bool all = true;
  for (const std::string& file : Files) {
    // Asked before the conversion starts, since converting would already replace the earlier
    // file's pyramid. What it gives back is the name of that earlier file, for the message.
    if (const auto first = written.Written_From(file)) {
      const std::string pyramid = Change_File_Ext(file, ".PYR");
      Report_Line(
          file + ": not converted: its pyramid " + pyramid + " is the one " + *first + " wrote",
          {file, pyramid, *first});
      // A refused file makes the whole run fail, yet the files after it are still taken.
      all = false;
      continue;
    }
    // Only a remark on standard error: it returns nothing, so the conversion below goes ahead
    // whatever the size.
    Tell_Layer_File_Size(file);
    if (Commands.Run(TCli_Commands::TCommand::Convert, file))
      written.Add(file);
    else
      all = false;
  }
  return all;
}

// The tables of the two commands that TCli_Commands carries out itself. The first string is the
// word Run_Command matches and Synopsis prints.
const TCommand_Table Convert_Table = {"convert", "LAYER_FILE..."};
const TCommand_Table Load_Table = {"load", "PYRAMID_FILE..."};

// A command: its table, and what runs it once its words are read.
struct TCommand {
  // A reference, because most tables are defined in other source files, whose initialisation has
  // no fixed order against this one. Binding to a table reads nothing of it, while a copy made at
  // start-up could be taken too early.
  const TCommand_Table& Table;
  // A plain function pointer, so the lambdas in the list below can capture nothing; all they need
  // comes in as the two parameters.
  TResult (*Run)(const TCommand_Words& Words, TCli_Commands& Commands);
};

// The function returned keeps a reference to Commands, so it must not be used after that object is
// gone. Each call prints the log and any failure line itself and hands back only whether the load
// worked.
TLoad Loader(TCli_Commands& Commands) {
  return [&Commands](const std::string& File) {
    return Commands.Run(TCli_Commands::TCommand::Load, File);
  };
}

// The problem text stays empty, as it is read only for the outcome Usage_Error, which this never
// gives.
TResult Done_Unless(bool Failed) { return {Failed ? TOutcome::Failed : TOutcome::Done, {}}; }

// The commands, in the order the usage lists them.
const TCommand Commands[] = {
    {Convert_Table,
     [](const TCommand_Words& Words, TCli_Commands& Commands) {
       // Convert_All tells whether all went well, Done_Unless asks whether something failed, hence
       // the negation.
       return Done_Unless(!Convert_All(Commands, Words.Operands));
     }},
    {Load_Table,
     [](const TCommand_Words& Words, TCli_Commands& Commands) {
       // One failure is enough to set this for good, while the loop still takes each file: |= does
       // not short-circuit, so with the second of three files failing the third is loaded all the
       // same.
       bool failed = false;
       for (const std::string& file : Words.Operands)
         failed |= !Commands.Run(TCli_Commands::TCommand::Load, file);
       return Done_Unless(failed);
     }},
    {Export_Table, [](const TCommand_Words& Words,
                      TCli_Commands& Commands) { return Export_Command(Words, Loader(Commands)); }},
    {Import_Table,
     [](const TCommand_Words& Words, TCli_Commands&) { return Import_Command(Words); }},
    {Verify_Table, [](const TCommand_Words& Words,
                      TCli_Commands& Commands) { return Verify_Command(Words, Loader(Commands)); }},
    {Tiles_Table, [](const TCommand_Words& Words,
                     TCli_Commands& Commands) { return Tiles_Command(Words, Loader(Commands)); }},
    {Page_Table, [](const TCommand_Words& Words, TCli_Commands&) { return Page_Command(Words); }},
    {Info_Table, [](const TCommand_Words& Words, TCli_Commands&) { return Info_Command(Words); }},
};

// The first lines, also shown with a usage error: one line a command.
std::string Synopsis() {
  // Being still empty marks the first command, which gets "Usage: "; later ones get "  or:  ".
  // Both are seven characters wide, so the command names line up.
  std::string synopsis;
  for (const TCommand& command : Commands)
    synopsis += std::string(synopsis.empty() ? "Usage: " : "  or:  ") + "orvane-cli " +
                command.Table.Word + " " + Arguments_Of(command.Table) + "\n";
  return synopsis;
}

// Prints even after -q, because Run_Command answers help and version before it reaches
// Turn_Log_Off.
int Help() {
  Print(Synopsis() + Details);
  return Exit_All_Done;
}

// ORVANE_VERSION has to be a string literal, since it is joined to its neighbours at compile time.
int Version() {
  Print("orvane-cli " ORVANE_VERSION "\n");
  return Exit_All_Done;
}

// Everything here goes to standard error, so a script reading standard output gets no usage text.
// The synopsis is passed as an argument to %s, not as the format, so a percent sign in it would be
// printed as it is.
int Usage_Error(const std::string& Problem) {
  Report_Line(Problem);
  std::fprintf(stderr, "%sTry 'orvane-cli --help' for more.\n", Synopsis().c_str());
  return Exit_Usage;
}

// Help or version, as Option asks.
int Answer(TCommon_Option Option) { return Option == TCommon_Option::Help ? Help() : Version(); }

}  // namespace

// Goes in stages: common options, the command word, the remaining words, then the run. No command
// starts before its words have been read, so a mistake found in reading them leaves the files
// untouched.
int Run_Command(int argc, char** argv) {
  // The common options may come before the command word too.
  int first = 1;
  // Set by -q before the command word; a -q among the command's own words arrives in words.Quiet,
  // and either one is enough.
  bool quiet = false;
  // Leaves first at the command word: for "-q verify a.PYR" it goes from 1 to 2. When there are
  // only options it ends at argc.
  for (; first < argc; ++first) {
    const std::optional<TCommon_Option> common = Common_Option_Of(argv[first]);
    // Whatever is no common option is taken for the command word, so a mistyped option here is
    // reported as an unknown command.
    if (!common) break;
    // Help or version wins at once, and the words after it are not even looked at.
    if (*common != TCommon_Option::Quiet) return Answer(*common);
    quiet = true;
  }
  // Reached with no words at all and also with -q alone; without this test argv[first] would be no
  // word of the user's.
  if (first >= argc) return Usage_Error("missing command");
  const std::string_view word = argv[first];
  const TCommand* command = nullptr;
  // The whole word must match, case included: "Convert" finds nothing and leaves the pointer null.
  for (const TCommand& each : Commands)
    if (word == each.Table.Word) command = &each;
  if (command == nullptr) return Usage_Error("unknown command '" + std::string(word) + "'");

  // Takes the words after the command, an empty list when it is the last one. The result is a
  // common option, a problem to report, or the words sorted out, and the next lines try these in
  // turn.
  const TWords_Read read = Read_Command_Words(command->Table, {argv + first + 1, argv + argc});
  if (const auto* common = std::get_if<TCommon_Option>(&read)) return Answer(*common);
  if (const auto* problem = std::get_if<std::string>(&read)) return Usage_Error(*problem);
  // Refers into read, which therefore has to live until the command has run.
  const TCommand_Words& words = std::get<TCommand_Words>(read);
  // Has to come before the run, as the log of each file is printed while the command is still at
  // work.
  if (quiet || words.Quiet) Turn_Log_Off();
  TCli_Commands commands(word);
  const TResult result = command->Run(words, commands);
  // A command can also find its words wrong once it runs; that ends like a mistake found in
  // reading them, with the synopsis and status 2.
  if (result.Outcome == TOutcome::Usage_Error) return Usage_Error(result.Problem);
  return result.Outcome == TOutcome::Done ? Exit_All_Done : Exit_Some_Failed;
}

// Standard output is checked only after the command has ended, when all its lines have been handed
// over. If they could not be written the status becomes 1, even where the command gave 0, so a
// cut-off log does not pass for success.
int main(int argc, char** argv) {
  const int status = Run_Command(argc, argv);
  return Standard_Output_Written() ? status : Exit_Some_Failed;
}
