#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "util/CDRect.h"
#include "util/CDSize.h"

namespace ywx {

class CBackgroundValue;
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
        // The component fills the page records itself; page numbers count without the
        // page-count flag.
        kSourceComponent = 2,
        kSourcePagedA = 3,
        kSourcePagedB = 4,
        kSourceUnpagedA = 5,
        kSourceUnpagedB = 7,
        // Backgrounds and the cover picture start at the paper's corner, and link areas are
        // turned upside down on the paper.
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
    // The two sources of a header or footer position's text (1 to 6, and 0 for the title band of
    // chart pages) for the page with this page number and count, of the chart with this identity
    // (kNoChartKey for none).
    virtual QString GetPositionText(int /*position*/, int64_t /*chartKey*/, int /*pageNumber*/,
                                    int /*pageCount*/)
    {
        return {};
    }
    virtual QString GetChartPositionText(int64_t /*chartKey*/, int /*position*/, int /*pageNumber*/,
                                         int /*pageCount*/)
    {
        return {};
    }
    // The text style of the header and footer texts and of the index and contents headings;
    // false when the component has none.
    virtual bool GetHeaderFooterTextStyle(CTextStyle& /*style*/) { return false; }

    // ---- Printable pages ----
    // No chart: both halves of the key are -1.
    static constexpr int64_t kNoChartKey = -1;
    // Kinds of contents entries.
    enum EContentsEntryKind : int {
        kEntrySubChart = 1,
        kEntryUnnumberedA = 2,
        kEntryUnnumberedB = 3,
        kEntryCover = 4,
        kEntryContents = 5,
        kEntryIndex = 6,
    };
    // Cover text styles.
    enum ECoverText : int {
        kCoverMain = 0,
        kCoverTop = 1,
        kCoverBottom = 2,
    };
    // The contents indentation that asks for none by level.
    static constexpr int kNoIndentation = 1;

    // The page background: a fill record and its text; false when there is none.
    virtual bool GetPageBackground(CBackgroundValue& /*fill*/, QString& /*text*/) { return false; }
    // Whether recordings of a page leave its background out.
    virtual bool OmitsBackgroundInRecordings() { return false; }

    // The cover: a text style by ECoverText, the three texts and the path of its picture.
    virtual bool GetCoverTextStyle(CTextStyle& /*style*/, int /*which*/) { return false; }
    virtual void GetCoverTexts(QString& /*main*/, QString& /*top*/, QString& /*bottom*/) {}
    virtual QString GetCoverPicturePath() { return {}; }

    // The index: its entry style, heading, the largest number of columns, the entries (a name
    // and the keys of the charts that show it; with nameOnly the keys are left alone), and
    // whether entries run down the columns first.
    virtual bool GetIndexEntryStyle(CTextStyle& /*style*/) { return false; }
    virtual QString GetIndexHeading() { return {}; }
    virtual int GetIndexMaxColumns() { return 0; }
    virtual int GetIndexEntryCount() { return 0; }
    virtual bool GetIndexEntry(int /*entry*/, QString& /*name*/, std::vector<int64_t>& /*charts*/,
                               bool /*nameOnly*/)
    {
        return false;
    }
    virtual bool IndexRunsDownColumns() { return false; }

    // The contents: entry and sub-entry styles, heading, indentation (kNoIndentation for none)
    // and the entries: kind, text, level and the keys of the charts an entry refers to.
    virtual bool GetContentsEntryStyle(CTextStyle& /*style*/) { return false; }
    virtual bool GetContentsSubEntryStyle(CTextStyle& /*style*/) { return false; }
    virtual QString GetContentsHeading() { return {}; }
    virtual int GetContentsIndentation() { return 0; }
    virtual int GetContentsEntryCount() { return 0; }
    virtual int GetContentsEntryKind(int /*entry*/) { return 0; }
    virtual QString GetContentsEntryText(int /*entry*/) { return {}; }
    virtual int GetContentsEntryLevel(int /*entry*/) { return 0; }
    virtual std::vector<int64_t> GetContentsEntryCharts(int /*entry*/) { return {}; }
};

}  // namespace ywx
