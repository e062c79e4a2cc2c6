#pragma once
// The caption of the program's message boxes and main window. Set as a plain
// constant, not as Qt's display name, which X11 would append to every caption.
inline constexpr const char* Application_Title = "Orvane";
