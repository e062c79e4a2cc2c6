#pragma once
// The commands without a window: the four display operations keep what the
// main window would show, for the command-line companion, the benchmarks and
// the tests to read.

#include <string>
#include <vector>

#include "GeneratePyramidCommands.h"

class TLogged_Commands : public TPyramid_Commands {
public:
  using TPyramid_Commands::Free_Pyramid;
  using TPyramid_Commands::Generate_Pyramid;
  using TPyramid_Commands::Load_Pyramid;

  // The lines of the last command, the status text and the View button's state.
  std::vector<std::string> Log;
  std::string Status;
  bool View_Visible = false;

  // The View button is shown exactly while a whole pyramid is held, so a
  // command that ends with it shown has succeeded.
  bool Holds_Pyramid() const { return View_Visible; }

protected:
  void Add_Log_Line(const std::string& Text) override { Log.push_back(Text); }
  void Clear_Log() override { Log.clear(); }
  void Set_Status_Text(const std::string& Text) override { Status = Text; }
  void Set_View_Visible(bool Visible) override { View_Visible = Visible; }
};
