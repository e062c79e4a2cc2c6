#pragma once
// The page of `tiles` as a template (src/deep_zoom/tiles-page.html, made into
// a source at build): its fields are written {{Name}}, for the page to fill
// in for each image.

extern const char* const Tiles_Page_Template;
