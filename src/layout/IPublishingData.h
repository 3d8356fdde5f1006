#pragma once

#include <QString>
#include <cstdint>

#include "util/CDRect.h"
#include "util/CDSize.h"

namespace ywx {

class CTextStyle;
struct LayoutOptions;
struct PageSettings;

// An outside publishing component that a printable page may be attached to: it decides where the
// page's paper, margins and page counts come from and supplies the texts of the header and footer
// positions. A chart without one prints from its own page settings. Every query answers "nothing
// known" (false, 0, an empty text) unless the component implements it.
class IPublishingData {
public:
    // Where the page records come from.
    enum EPageSource : int {
        kSourceChart = 0,
        // The component fills the page records itself.
        kSourceComponent = 2,
        kSourcePagedA = 3,
        kSourcePagedB = 4,
        kSourceUnpagedA = 5,
        kSourceUnpagedB = 7,
        kSourcePrinter = 8,
        kSourceUnpagedC = 9,
    };
    // Header and footer positions: 0 the full band, 1 to 3 the headers (left, centre, right),
    // 4 to 6 the footers.
    static constexpr int kTextPositionCount = 7;

    virtual ~IPublishingData() = default;

    virtual bool IsLandscape() { return false; }
    virtual int GetPageSourceKind() { return kSourceChart; }
    virtual bool GetPaperSize(CDSize& /*size*/) { return false; }
    virtual bool GetMargins(CDRect& /*margins*/) { return false; }
    // Fills a page layout in its default state; false when the component leaves it alone.
    virtual bool FillLayoutOptions(LayoutOptions& /*options*/) { return false; }
    virtual bool IsScalingAllowed() { return false; }
    // The page settings the component keeps for the chart, and taking the chart's over.
    virtual bool ExportPageSettings(PageSettings& /*settings*/) { return false; }
    virtual bool ImportPageSettings(const PageSettings& /*settings*/) { return false; }
    // The printer metrics of the page (resolution, paper, minimum margins); false when unknown.
    virtual bool GetPageMetrics(PageSettings& /*settings*/) { return false; }
    // The two sources of a header or footer position's text for the chart with this identity.
    virtual QString GetPositionText(int /*position*/, int64_t /*chartKey*/) { return {}; }
    virtual QString GetChartPositionText(int64_t /*chartKey*/, int /*position*/) { return {}; }
    // The text style of the header and footer texts; false when the component has none.
    virtual bool GetHeaderFooterTextStyle(CTextStyle& /*style*/) { return false; }
};

}  // namespace ywx
