#pragma once

namespace ywx {

// The screen's logical pixels per inch, horizontal and vertical.
struct SScreenDpi {
    double x = 96.0;
    double y = 96.0;
};

// Read once from the primary screen (96 by 96 without one) and answered from a cache for the rest
// of the run, so every measurement of one session uses the same resolution.
SScreenDpi GetScreenDpi();

// Five screen pixels in inches (5 / the horizontal resolution): 0 until GetScreenDpi has been
// called once.
double GetFivePixelsInInches();

}  // namespace ywx
