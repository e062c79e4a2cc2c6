#pragma once
// The main window's commands without the window: conversion, loading and the
// operations that empty the pyramid state. They reach the screen only through
// the four display operations, which the main window (or a test, or the
// command-line companion) provides.

#include <string>

class TPyramid_Commands {
public:
  virtual ~TPyramid_Commands() = default;

protected:
  // Converts a layer file into its ".PYR" file and holds the new pyramid.
  void Generate_Pyramid(const std::string& FileName);
  // Reads a pyramid file back, accepted by its size alone.
  void Load_Pyramid(const std::string& FileName);

  // Empties the state without releasing anything.
  void Reset_Pyramid();
  // Releases what is held, then resets.
  void Free_Pyramid();
  // An expected failure: the log ends up as "ERROR" and Message.
  void Report_Error(const std::string& Message);

  virtual void Add_Log_Line(const std::string& Text) = 0;
  virtual void Clear_Log() = 0;
  virtual void Set_Status_Text(const std::string& Text) = 0;
  virtual void Set_View_Visible(bool Visible) = 0;
};
