#pragma once
// The program's start-up once the application object exists and the gray
// palette is filled: the title, then the main window, created first, then the
// viewer, created second and left hidden.

void Start_Up_Application();
