/*
 * Moves page set-up values between a page and a sub-chart style record, and keeps margins, scales
 * and page counts in range. Loading takes over the style's masked groups first and then lets a
 * page description or the printer settle paper, resolution and minimum margins. Saving writes all
 * groups and sets their mask bits, so a later load takes each of them up.
 */
#include "text/page/PageSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "styles/CSubChartStyle.h"
#include "text/page/CPrintDataCopy.h"
#include "text/page/PaperSizes.h"

namespace ywx {

// Raises each margin to its minimum, then cuts it to a third of the paper, so the cut wins when
// the two conflict. On paper 8.5 wide, a left margin of 4 becomes about 2.83. Opposite margins
// together take at most two thirds, which leaves room for content. The paper size must be set
// before the call.
void PageSettings::ClampMargins()
{
    constexpr double kLargestShare = 3.0;
    margins.left = std::max(margins.left, minimumMargins.left);
    margins.top = std::max(margins.top, minimumMargins.top);
    margins.right = std::max(margins.right, minimumMargins.right);
    margins.bottom = std::max(margins.bottom, minimumMargins.bottom);
    const double widest = paperSize.cx / kLargestShare;
    const double tallest = paperSize.cy / kLargestShare;
    margins.left = std::min(margins.left, widest);
    margins.right = std::min(margins.right, widest);
    margins.top = std::min(margins.top, tallest);
    margins.bottom = std::min(margins.bottom, tallest);
}

namespace {

using S = CSubChartStyle;

constexpr double kEps = 1e-6;
constexpr int16_t kFullScale = 100;
// Paper codes from this one on are the printer's own and mean nothing on another printer.
constexpr int32_t kFirstPrinterPaperCode = 256;

// The page-setup choices in the style's options word.
struct SFlag {
    uint32_t bit;
    bool PageSettings::*field;
    // False where the field means the opposite of its bit: fitToPages is true when
    // kPageScaleByPercent is clear.
    bool setWhenBitSet;
};
constexpr SFlag kFlags[] = {
    {S::kPageScaleByPercent, &PageSettings::fitToPages, false},
    {S::kPageDownThenOver, &PageSettings::overThenDown, false},
    {S::kPageCenterHorizontally, &PageSettings::centreHorizontally, true},
    {S::kPageCenterVertically, &PageSettings::centreVertically, true},
    {S::kPageMinimumMargins, &PageSettings::useMinimumMargins, true},
    {S::kPageUniformSubCharts, &PageSettings::uniformSubChartScaling, true},
    {S::kPageUniformMasterElements, &PageSettings::uniformMasterElementScaling, true},
    {S::kPagePrintComments, &PageSettings::printComments, true},
};

// A percentage below 1 means the full size; one beyond the record's range is cut.
int16_t ClampPercent(int32_t percent)
{
    if (percent < 1) {
        return kFullScale;
    }
    // The cut comes before the cast, so 40000 becomes 32767 instead of wrapping to a negative
    // scale.
    return static_cast<int16_t>(std::min<int32_t>(percent, std::numeric_limits<int16_t>::max()));
}

// A paper code the record cannot hold is a custom paper.
int16_t ToPaperCode(int32_t code)
{
    if (code < 0 || code > std::numeric_limits<int16_t>::max()) {
        return kPaperCustom;
    }
    return static_cast<int16_t>(code);
}

}  // namespace

// Groups missing from the mask keep the page's present values. The result is that of
// GetPrinterPageMetrics, so false can also mean that the style was loaded but no printer answered.
bool PageSettings::LoadFromPageStyle(const CSubChartStyle& style, bool applyToPrinter,
                                     const PageSettings* publishing)
{
    const uint32_t mask = style.mask;
    if (mask & S::kMaskPageOptions) {
        for (const SFlag& flag : kFlags) {
            const bool set = (style.options & flag.bit) != 0;
            this->*flag.field = set == flag.setWhenBitSet;
        }
    }
    if (mask & S::kMaskPageOverlap) {
        overlapPages = style.pageOverlap != 0.0;
    }
    // Orientation is settled before the paper, because the fallback size below is swapped by it.
    if (mask & S::kMaskOrientation) {
        landscape = style.orientation == S::kOrientationLandscape;
    }
    if (mask & S::kMaskPaper) {
        paperCode = ToPaperCode(style.paperSize);
        paperSize = {style.paperExtent.first, style.paperExtent.second};
        // A paper without a size takes the size of its code.
        if (!(paperSize.cx > kEps) || !(paperSize.cy > kEps)) {
            const CDSize standard = GetPaperSize(paperCode);
            paperSize = landscape ? CDSize{standard.cy, standard.cx} : standard;
        }
    }
    if (mask & S::kMaskPageMargins) {
        margins = {style.pageMargins.left, style.pageMargins.top, style.pageMargins.right,
                   style.pageMargins.bottom};
    }
    if (mask & S::kMaskPageAcross) {
        pagesWide = ClampPages(style.pageAcross);
    }
    if (mask & S::kMaskPageDown) {
        pagesTall = ClampPages(style.pageDown);
    }
    if (mask & S::kMaskScale1) {
        scalePercent = ClampPercent(style.scale1);
    }
    // Depends on the options loaded above: without uniform scaling of master elements the page
    // keeps its present scale for them.
    if ((mask & S::kMaskScale2) && uniformMasterElementScaling) {
        masterElementScalePercent = ClampPercent(style.scale2);
    }

    // Works on a private copy, so applying the page to it does not change the application's
    // printer. The page's paper and orientation go into the copy first; the metrics then read back
    // belong to that paper.
    std::optional<CPrinterSettings> printerSettings;
    CopyAppPrintData(printerSettings);
    CPrintDataCopy printer(std::move(printerSettings));
    if (applyToPrinter && publishing == nullptr) {
        printer.ApplyPageSetupToDevMode(*this);
    }
    return GetPrinterPageMetrics(printer, *this, publishing);
}

void PageSettings::SaveToPageStyle(CSubChartStyle& style) const
{
    // Only the page-setup bits are replaced: the sub-chart's own centring shares the word.
    uint32_t options = style.options & ~static_cast<uint32_t>(S::kPageOptionsMask);
    for (const SFlag& flag : kFlags) {
        // The reverse of the test in LoadFromPageStyle, so saved options load back to the same
        // fields.
        if ((this->*flag.field) == flag.setWhenBitSet) {
            options |= flag.bit;
        }
    }
    style.options = options;
    style.pageOverlap = overlapPages ? kPageOverlap : 0.0;
    style.orientation = landscape ? S::kOrientationLandscape : S::kOrientationPortrait;
    style.paperExtent = {paperSize.cx, paperSize.cy};
    style.pageMargins = {margins.left, margins.top, margins.right, margins.bottom};
    style.pageAcross = pagesWide;
    style.pageDown = pagesTall;
    style.scale1 = scalePercent;
    // A printer's own code is saved as a custom paper; its size survives in the extent written
    // above.
    style.paperSize = paperCode >= kFirstPrinterPaperCode ? int32_t{kPaperCustom} : paperCode;
    style.scale2 = masterElementScalePercent;
    style.mask |= S::kMaskPageOptions | S::kMaskOrientation | S::kMaskPaper | S::kMaskPageMargins |
                  S::kMaskPageOverlap | S::kMaskPageAcross | S::kMaskPageDown | S::kMaskScale1 |
                  S::kMaskScale2;
}

int32_t ClampPages(int32_t pages)
{
    return std::clamp<int32_t>(pages, 1, kMaxPages);
}

int32_t PageCountOf(double value)
{
    // The small allowance absorbs rounding noise: 2.0000001 gives 2 pages, while 2.1 gives 3.
    const double count = std::ceil(value - kEps);
    // Written as a negated comparison so that NaN also ends up as one page.
    if (!(count >= 1.0)) {
        return 1;
    }
    // Limited while still a double, since casting a value beyond the integer's range is undefined.
    return static_cast<int32_t>(std::min(count, static_cast<double>(kMaxPages)));
}

}  // namespace ywx
