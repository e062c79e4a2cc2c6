// Painting layer 8 in the shown viewer: 65536 cell fills and 256 forced
// refreshes, then the ordinary repaint that follows. Runs on the offscreen
// platform unless QT_QPA_PLATFORM names another (xcb under xvfb-run).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <vector>

#include "DefinePyramidUnit.h"
#include "ViewPyramidUnit.h"

namespace {

void Paint_Layer_Eight(benchmark::State& state) {
  std::vector<TCell> pyramid(Layer_Geometry(8).Pyramid_Cells);
  // The cast keeps bits 24 to 31 of the product: i = 1 gives 158.
  for (std::size_t i = 0; i < pyramid.size(); ++i)
    pyramid[i] = static_cast<TCell>(i * 2654435761u >> 24);
  Fill_Gray_Palette();
  Layer_Number = 8;
  Pyramid_Cells = static_cast<std::int32_t>(pyramid.size());
  Pyramid_Data = pyramid.data();

  TForm_View_Pyramid viewer;
  viewer.RadioGroup_Repaint->Set_Item_Index(static_cast<int>(state.range(0)));
  viewer.show();
  // Without a return, the skip makes the timed loop run no rounds and the globals are still reset
  // below.
  if (!QTest::qWaitForWindowExposed(&viewer)) state.SkipWithError("viewer not exposed");
  viewer.SpinEdit_Layer->Set_Value(8);
  // Handles the events of showing and of the layer change before the timing starts.
  QApplication::processEvents();

  for (auto _ : state) {
    viewer.Update_View();
    QApplication::processEvents();
  }
  state.SetLabel(state.range(0) == 0 ? "raster" : "z-order");

  // The globals borrow the local vector's buffer, so they are cleared before it goes.
  Pyramid_Data = nullptr;
  Layer_Number = -1;
  Pyramid_Cells = 0;
}

BENCHMARK(Paint_Layer_Eight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // Must come before QApplication, which picks its platform when constructed; an empty variable
  // counts as unset.
  if (platform == nullptr || *platform == '\0') setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
