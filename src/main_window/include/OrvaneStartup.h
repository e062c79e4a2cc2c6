#pragma once
// The program's start-up once the application object exists and the gray
// palette is filled: the title, then the main window, created first, then the
// viewer, created second and left hidden.

#include <string>

void Start_Up_Application();

// Opens FileName in the main window as soon as the message loop runs, as File >
// Open Layer... or Open Pyramid... would open it (Form_Main::Open_File).
void Open_Once_Running(const std::string& FileName);
