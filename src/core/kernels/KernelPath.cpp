// Which kernels the passes and the rows take. ORVANE_X86_KERNELS is defined
// where the SSE2 and SSSE3 kernels are built in (src/core/CMakeLists.txt).
#include "KernelPath.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "KernelPathForTests.h"
#include "Kernels.h"

namespace {

TKernels Kernels_Of(TKernel_Path path) {
  switch (path) {
#ifdef ORVANE_X86_KERNELS
    case TKernel_Path::Ssse3:
      return Ssse3_Kernels();
    case TKernel_Path::Sse2:
      return Sse2_Kernels();
#endif
    default:
      return Portable_Kernels();
  }
}

struct TSelection {
  TKernel_Path Path;
  TKernels Kernels;
};

TSelection& Selection() {
  // Chosen on first use, when the processor's features can be asked.
  static TSelection selection = [] {
    const TKernel_Path path = Available_Kernel_Paths().back();
    return TSelection{path, Kernels_Of(path)};
  }();
  return selection;
}

}  // namespace

std::vector<TKernel_Path> Available_Kernel_Paths() {
  std::vector<TKernel_Path> paths = {TKernel_Path::Portable};
#ifdef ORVANE_X86_KERNELS
  // Every x86-64 processor has SSE2; SSSE3 is asked for.
  paths.push_back(TKernel_Path::Sse2);
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) paths.push_back(TKernel_Path::Ssse3);
#endif
  return paths;
}

TKernel_Path Kernel_Path() { return Selection().Path; }

const TKernels& Selected_Kernels() { return Selection().Kernels; }

void Select_Kernel_Path_For_Tests(TKernel_Path Path) {
  const std::vector<TKernel_Path> available = Available_Kernel_Paths();
  if (std::find(available.begin(), available.end(), Path) == available.end())
    throw std::invalid_argument("the " + std::string(Kernel_Path_Name(Path)) +
                                " kernels are not available here");
  Selection() = {Path, Kernels_Of(Path)};
}

std::string_view Kernel_Path_Name(TKernel_Path Path) {
  switch (Path) {
    case TKernel_Path::Portable:
      return "portable";
    case TKernel_Path::Sse2:
      return "sse2";
    case TKernel_Path::Ssse3:
      return "ssse3";
  }
  return "unknown";
}
