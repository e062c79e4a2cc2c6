/*
 * Builds the two texts of an image as strings and leaves the writing to the caller. The descriptor
 * and the page take the same side and extension, and the page repeats the descriptor's fields in
 * its script, so a change to one has to be made in the other. The base name enters the page twice,
 * escaped differently for each place: as HTML text in the title and percent-encoded in the tiles'
 * address.
 */
#include "DeepZoomPage.h"

#include <bit>

#include "PointerReadout.h"

namespace {

// Kept as text because it is only pasted into the two outputs. It must equal the side of the tiles
// that Write_Tiles cuts, or viewers would ask for the wrong columns and rows.
constexpr const char* Tile_Size = "256";

// A file name as a relative address: every byte but the unreserved ones
// percent-encoded, which also makes it safe inside a script's string.
std::string Address_Of(const std::string& Name) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string address;
  for (const char c : Name) {
    // Unsigned, because a plain char may be negative from 128 up and the shift below would then
    // index before Hex.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
      address += c;
    } else {
      // The high half of the byte comes first: a space, byte 0x20, becomes %20, and a two-byte
      // UTF-8 letter such as C3 A9 becomes %C3%A9.
      address += '%';
      address += Hex[byte >> 4];
      address += Hex[byte & 15];
    }
  }
  return address;
}

// Works character by character, so the ampersands it adds are not escaped again. A single quote
// passes unchanged: the result fits element text or a double-quoted attribute, not a single-quoted
// one.
std::string Html_Text(const std::string& Text) {
  std::string html;
  for (const char c : Text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      default:
        html += c;
    }
  }
  return html;
}

}  // namespace

// Format goes in unescaped, so it has to be a plain extension such as Tile_Extension returns.
std::string Deep_Zoom_Descriptor(std::int32_t Side, const std::string& Format) {
  const std::string side = std::to_string(Side);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Image xmlns=\"http://schemas.microsoft.com/deepzoom/2008\" Format=\"" +
         Format + "\" Overlap=\"0\" TileSize=\"" + Tile_Size + "\">\n  <Size Width=\"" + side +
         "\" Height=\"" + side + "\"/>\n</Image>\n";
}

// Side must be a power of two: its count of trailing zero bits is handed to the readout as the
// finest layer's number, 10 for a side of 1024. The readout script stands in an element of its own
// ahead of the viewer's, which calls Pointer_Readout.
std::string Deep_Zoom_Page(const std::string& Base, std::int32_t Side, const std::string& Format) {
  const std::string side = std::to_string(Side);
  return R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)" +
         Html_Text(Base) +
         R"(</title>
<style>
  html, body { margin: 0; height: 100%; background: #202020; }
  #view { position: absolute; inset: 0; }
  /* Scaled up by the browser too, the cells stay squares. */
  #view canvas { image-rendering: pixelated; }
  #status { position: absolute; left: 0; right: 0; bottom: 0; z-index: 5; display: flex; gap: 18px;
            padding: 2px 10px; background: rgba(32, 32, 32, 0.8); color: #e0e0e0; font: 14px/1.4 sans-serif;
            white-space: nowrap; overflow: hidden; pointer-events: none; font-variant-numeric: tabular-nums; }
</style>
<script src="openseadragon/openseadragon.min.js"></script>
</head>
<body>
<div id="view"></div>
<div id="status"><span id="layer"></span><span id="cell"></span></div>
<script>
)" + std::string(Pointer_Readout_Script) +
         R"(</script>
<script>
  // The canvas drawer honours imageSmoothingEnabled and draws tiles loaded
  // from the disk, which a WebGL drawer may not read back.
  var viewer = OpenSeadragon({
    id: "view",
    prefixUrl: "openseadragon/images/",
    drawer: "canvas",
    imageSmoothingEnabled: false,
    maxZoomPixelRatio: 64,
    visibilityRatio: 0.5,
    showNavigator: true,
    tileSources: {
      Image: {
        xmlns: "http://schemas.microsoft.com/deepzoom/2008",
        Url: ")" +
         Address_Of(Base + "_files") +
         R"(/",
        Format: ")" +
         Format + R"(",
        Overlap: "0",
        TileSize: ")" +
         Tile_Size + R"(",
        Size: { Width: ")" +
         side + R"(", Height: ")" + side + R"(" }
      }
    }
  });
  Pointer_Readout.Follow(viewer, () => )" +
         std::to_string(std::countr_zero(static_cast<std::uint32_t>(Side))) +
         R"(, document.getElementById("layer"), document.getElementById("cell"));
</script>
</body>
</html>
)";
}
