#include <string>

#include "PictureWriter.h"

namespace {

class TPgm_Writer : public TPicture_Writer {
public:
  TPgm_Writer(TPicture_File& File, std::int32_t Side) : File(File), Side(Side) {
    const std::string header =
        "P5\n" + std::to_string(Side) + " " + std::to_string(Side) + "\n255\n";
    File.Write(header.data(), static_cast<std::int64_t>(header.size()));
  }
  void Write_Rows(const TCell* Rows, std::int32_t Count) override {
    File.Write(Rows, std::int64_t{Count} * Side);
  }
  void Finish() override {}

private:
  TPicture_File& File;
  std::int32_t Side;
};

}  // namespace

std::unique_ptr<TPicture_Writer> Pgm_Writer(TPicture_File& File, std::int32_t Side) {
  return std::make_unique<TPgm_Writer>(File, Side);
}
