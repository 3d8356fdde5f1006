#pragma once

#include <cstdint>

#include "util/CDRect.h"
#include "util/CDSize.h"

namespace ywx {

class CSubChartStyle;

// A4 in inches, the size of a new chart's paper (210 mm x 297 mm).
constexpr double kA4WidthInches = 8.26771653543307;
constexpr double kA4HeightInches = 11.69291338582677;
// The Windows paper code of A4.
constexpr int16_t kPaperCodeA4 = 9;

// The page set-up of one chart as the user chose it, and what the printer says of the page.
// All lengths are inches.
struct PageSettings {
    bool landscape = false;
    bool fitToPages = false;  // false: adjust to scalePercent
    bool overThenDown = true;
    bool centreHorizontally = true;
    bool centreVertically = true;
    bool useMinimumMargins = false;  // the printer's minimum margins are the margins
    bool overlapPages = false;
    bool uniformSubChartScaling = true;
    bool uniformMasterElementScaling = true;
    bool printComments = false;
    CDSize paperSize{kA4WidthInches, kA4HeightInches};
    CDRect margins;
    int32_t pagesWide = 1;
    int32_t pagesTall = 1;
    int16_t paperCode = kPaperCodeA4;  // Windows paper code, 0 for a custom size
    int16_t scalePercent = 100;
    int16_t masterElementScalePercent = 100;
    CDRect minimumMargins;  // what the printer cannot print on
    // The printer's dots per inch, known once the printer was asked.
    int32_t resolutionX = 0;
    int32_t resolutionY = 0;

    void CopyFrom(const PageSettings& other) { *this = other; }

    // Keeps every margin at least as wide as the printer's unprintable margin and at most a
    // third of the paper in its direction.
    void ClampMargins();

    // Reads the page fields of a page style (a field the style's mask lacks keeps its value),
    // then the printer's metrics: those of publishing, when given, else of the application's
    // printer (told this record's orientation and paper first when applyToPrinter), else the
    // paper code's size. Answers whether printer metrics were obtained.
    bool LoadFromPageStyle(const CSubChartStyle& style, bool applyToPrinter,
                           const PageSettings* publishing);
    // Writes the record into the page fields of the style and marks them in its mask.
    void SaveToPageStyle(CSubChartStyle& style) const;
};

// Consecutive sheets overlap by a sixth of an inch when the settings ask for it.
inline constexpr double kPageOverlap = 1.0 / 6.0;
// The most pages a page count holds.
inline constexpr int32_t kMaxPages = 32767;
// A page count brought into 1..kMaxPages.
int32_t ClampPages(int32_t pages);
// ceil(value - 1e-6) as a page count in 1..kMaxPages; 1 for what is not a number.
int32_t PageCountOf(double value);

}  // namespace ywx
