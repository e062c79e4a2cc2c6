#pragma once
// The script both pages share that tells the layer on screen and the cell
// under the pointer with its gray (src/pyramid_page/pyramid-page/readout.js).

extern const char* const Pointer_Readout_Script;
