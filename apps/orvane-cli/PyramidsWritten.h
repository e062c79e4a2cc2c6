#pragma once
// The pyramid files that one run of `convert` has written, so that a later
// layer file of the same run whose pyramid is the same file (a.256 and a.512
// both give a.PYR) cannot silently replace the earlier one's.

#include <map>
#include <optional>
#include <string>

class TPyramids_Written {
public:
  // The layer file whose pyramid this run wrote where LayerFile's would go.
  std::optional<std::string> Written_From(const std::string& LayerFile) const;
  // LayerFile's pyramid has been written.
  void Add(const std::string& LayerFile);

private:
  std::map<std::string, std::string> Layer_Of_Pyramid;  // by the pyramid's place
};
