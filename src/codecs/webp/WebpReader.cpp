/*
 * Reads a still WebP picture into rows of gray cells. The stream is taken into memory, its header
 * decides between three and four channels, and the decoded colours are then made gray row by row
 * into TGray_Rows. Both the file's bytes and the full colour picture are held until the end.
 */
#include <webp/decode.h>

#include <cstdio>
#include <vector>

#include "GrayRows.h"
#include "GraySamples.h"
#include "Readers.h"

namespace {

// The whole file: libwebp decodes from memory.
std::vector<std::uint8_t> File_Bytes(std::FILE* File) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[1 << 16];
  // A short read is no end by itself; only a count of 0 stops the loop. That happens at the end of
  // the file and on an error alike, so ferror tells them apart afterwards.
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, File)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + got);
  if (std::ferror(File)) Unreadable("WebP: the file could not be read");
  return bytes;
}

}  // namespace

void Read_Webp(std::FILE* File, const TPicture_Reading& Reading) {
  const std::vector<std::uint8_t> bytes = File_Bytes(File);
  WebPBitstreamFeatures features{};
  const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
  if (status == VP8_STATUS_NOT_ENOUGH_DATA) Unreadable("truncated WebP: the file ends early");
  if (status != VP8_STATUS_OK) Unreadable("WebP: damaged header");
  if (features.has_animation) Unreadable("animated WebP (a still picture is read)");
  const int channels = features.has_alpha ? 4 : 3;
  const std::int64_t width = features.width, height = features.height;
  const std::size_t stride = std::size_t(width) * channels;
  TGray_Rows rows(Reading, width, height);
  // The decoded colour, whole, and then its gray: libwebp decodes a frame at once.
  std::vector<std::uint8_t> colour(stride * std::size_t(height));
  // The result points into colour or is null on failure, so it is only tested and never freed. A
  // 100 x 50 picture with alpha has a stride of 400 and needs 20000 bytes.
  const std::uint8_t* decoded = channels == 4
                                    ? WebPDecodeRGBAInto(bytes.data(), bytes.size(), colour.data(),
                                                         colour.size(), int(stride))
                                    : WebPDecodeRGBInto(bytes.data(), bytes.size(), colour.data(),
                                                        colour.size(), int(stride));
  if (decoded == nullptr) Unreadable("WebP: damaged or truncated picture");
  // libwebp's RGBA output is not premultiplied, hence straight alpha.
  const TGray_Samples gray(3, 255, channels == 4 ? TAlpha::Straight : TAlpha::None,
                           Reading.Background);
  for (std::int64_t y = 0; y < height; ++y)
    gray.From_Bytes(colour.data() + std::size_t(y) * stride, width, rows.Next_Row());
  rows.Finish();
}
