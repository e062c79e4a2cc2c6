/*
 * Builds the descriptor and the page as strings and leaves writing them to the caller. The
 * descriptor is pasted together directly, while the page comes from a template whose fields are
 * filled in one pass. The image's name enters the page twice, each time encoded for its place: as
 * HTML text for the title and percent-encoded for the tiles' address.
 */
#include "DeepZoomPage.h"

#include <bit>
#include <functional>
#include <map>
#include <string_view>

#include "TilesPage.h"

namespace {

constexpr const char* Tile_Size = "256";

// A file name as a relative address: every byte but the unreserved ones
// percent-encoded, which also makes it safe inside a script's string.
std::string Address_Of(const std::string& Name) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string address;
  for (const char c : Name) {
    // A plain char from 128 up may be negative, and the shift below would then index before Hex. A
    // space, byte 32, becomes %20.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
      address += c;
    } else {
      address += '%';
      address += Hex[byte >> 4];
      address += Hex[byte & 15];
    }
  }
  return address;
}

// Reads each character of Text once, so the ampersands it adds are not escaped again.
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

// Template with each of its fields {{Name}} replaced by the field's text; the
// texts are not read again for fields.
std::string Filled(const std::string& Template,
                   const std::map<std::string, std::string, std::less<>>& Fields) {
  std::string filled;
  std::size_t from = 0;
  // In "a{{Side}}b" open is 1 and close is 7, so the name is the 4 characters from 3, and the
  // search goes on from 9, the "b".
  for (std::size_t open; (open = Template.find("{{", from)) != std::string::npos;) {
    const std::size_t close = Template.find("}}", open + 2);
    if (close == std::string::npos) break;
    const auto field = Fields.find(std::string_view(Template).substr(open + 2, close - open - 2));
    if (field == Fields.end()) {
      // For an unknown name only the two braces are copied, so a known field that starts before
      // the same closing braces is still found.
      filled.append(Template, from, open + 2 - from);
      from = open + 2;
      continue;
    }
    filled.append(Template, from, open - from).append(field->second);
    from = close + 2;
  }
  return filled.append(Template, from);
}

}  // namespace

std::string Deep_Zoom_Descriptor(std::int32_t Side, const std::string& Format) {
  const std::string side = std::to_string(Side);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Image xmlns=\"http://schemas.microsoft.com/deepzoom/2008\" Format=\"" +
         Format + "\" Overlap=\"0\" TileSize=\"" + Tile_Size + "\">\n  <Size Width=\"" + side +
         "\" Height=\"" + side + "\"/>\n</Image>\n";
}

// Finest is the exponent of Side: 1024 has ten trailing zero bits and gives 10. This holds only
// while Side is a power of two.
std::string Deep_Zoom_Page(const std::string& Base, std::int32_t Side, const std::string& Format) {
  const std::string side = std::to_string(Side);
  return Filled(Tiles_Page_Template,
                {{"Title", Html_Text(Base)},
                 {"Files", Address_Of(Base + "_files")},
                 {"Format", Format},
                 {"Tile_Size", Tile_Size},
                 {"Side", side},
                 {"Finest", std::to_string(std::countr_zero(static_cast<std::uint32_t>(Side)))}});
}
