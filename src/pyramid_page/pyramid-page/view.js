// The OpenSeadragon view of a pyramid in the element "view", as this page and
// the page of `tiles` (which carries this script inline) both open it, with
// OpenSeadragon beside the page; Options adds to those both share.
"use strict";

function Open_View(Options) {
  return OpenSeadragon(Object.assign({
    id: "view",
    prefixUrl: "openseadragon/images/",
    // The canvas drawer honours imageSmoothingEnabled, so that past the
    // finest layer cells stay sharp squares, and draws tiles loaded from the
    // disk, which a WebGL drawer may not read back.
    drawer: "canvas",
    imageSmoothingEnabled: false,
    maxZoomPixelRatio: 64,
    visibilityRatio: 0.5,
    showNavigator: true,
  }, Options));
}
