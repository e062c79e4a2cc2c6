/*
 * Makes the pyramid commands callable from a benchmark, with their log and status output dropped
 * and only the view's visibility remembered.
 */
#pragma once
// The commands with a silent log, for timing conversions and loads.

#include <string>

#include "GeneratePyramidCommands.h"

class TBench_Commands : public TPyramid_Commands {
public:
  using TPyramid_Commands::Free_Pyramid;
  using TPyramid_Commands::Generate_Pyramid;
  using TPyramid_Commands::Load_Pyramid;
  // The last value given to Set_View_Visible, and false before the first call.
  bool Succeeded() const { return View_Visible; }

protected:
  void Add_Log_Line(const std::string&) override {}
  void Clear_Log() override {}
  void Set_Status_Text(const std::string&) override {}
  void Set_View_Visible(bool Visible) override { View_Visible = Visible; }

private:
  bool View_Visible = false;
};
