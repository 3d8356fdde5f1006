#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "layout/IPublishingData.h"
#include "layout/LayoutOptions.h"
#include "scene/CQVElement.h"

class QPaintDevice;

namespace ywx {

class CTextStyle;
class ChartPrintJob;
struct SLinkRegion;

// The holder of a publishing data source that printable pages read their texts, styles and
// page records from; it may hold none, and then every publishing branch stays inactive. Copies
// share the source, which lives as long as any holder keeps it.
struct PublishingDataHolder {
    std::shared_ptr<IPublishingData> data;

    bool IsEmpty() const { return !data; }
    IPublishingData* Get() const { return data.get(); }
    // The output kind the source asks for; 0 without a source.
    int GetOutputKind() const { return data ? data->GetPageSourceKind() : 0; }
};

// A printable page: its page rectangle, its page count, the page layout of its paper, its
// background and the bands that header and footer texts take. The chart is one; cover, index
// and contents pages are the others. Page coordinates are inches.
class CQVPrintElem : public CQVElement {
public:
    // Page types.
    enum EPageType : int {
        kPageCover = 0,
        kPageIndex = 1,
        kPageContents = 2,
        kPageChart = 3,
    };
    // Text positions of the page: the title band of chart pages, then the headers and footers.
    enum ETextPosition : int {
        kTextTitleBand = 0,
        kTextHeaderLeft = 1,
        kTextHeaderCentre = 2,
        kTextHeaderRight = 3,
        kTextFooterLeft = 4,
        kTextFooterCentre = 5,
        kTextFooterRight = 6,
    };

    // A band of the page: its height and the gap of half a line before it, inches.
    struct SPageBand {
        double height = 0.0;
        double gap = 0.0;
    };

    explicit CQVPrintElem(CQVChart* chart = nullptr, const PublishingDataHolder& holder = {},
                          const CDRect* fixedPageRect = nullptr);
    ~CQVPrintElem() override;

    // A printable page adds nothing to a chart's bounds.
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = CDRect();
        return rect;
    }
    int GetPageCount(bool /*single*/) const override { return m_pageCount; }

    virtual int GetPageType() const { return kPageChart; }
    // The fixed page rectangle when one was given; else the printable area of the page layout,
    // from the paper's printable corner; else the null rectangle.
    virtual void GetPageRect(CDRect& rect, int flag) const;
    // Puts a surface into page units (inches, smoothed); makes sure the page layout exists
    // unless the context's page brings its own.
    virtual void PrepareGraphics(qvplatform::CGraphics& g, const QPaintDevice* device,
                                 ChartDrawContext* context);
    // Paints the publishing source's page background over the page rectangle (over the whole
    // paper for output kind 8); nothing without a page layout.
    virtual void DrawBackground(qvplatform::CGraphics& g, ChartDrawContext* context);
    const PublishingDataHolder& GetPublishing() const { return m_publishing; }
    // The publishing source of the page; null when it has none.
    IPublishingData* GetPublishingData() const { return m_publishing.Get(); }
    void SetPublishing(const PublishingDataHolder& holder) { m_publishing = holder; }
    // The cached page layout, built from the publishing source on demand; recompute drops the
    // cache first. Null when no layout can be made.
    virtual LayoutOptions* GetLayoutOptions(bool recompute);
    void ResetPageLayout() { m_pageLayout.reset(); }
    const LayoutOptions* GetCachedLayoutOptions() const { return m_pageLayout.get(); }
    // The page layout to draw with: the context's page's when it brings one, else the page's
    // own.
    const LayoutOptions* GetDrawingLayout(const ChartDrawContext* context);
    // Measures the header and footer texts of the publishing source into the header and footer
    // bands (run before the page is drawn).
    virtual void MeasureHeaderFooter();
    // Records the page into a picture file, SVG or PDF by the path's extension, with links;
    // false when the file cannot be written. The link areas the page collected on the way (in
    // the recording's output units) replace the contents of `links` when it is given, and are
    // left empty when the file cannot be written.
    virtual bool RenderToMetafile(const QString& path, uint8_t option1, uint8_t option2,
                                  ChartPrintJob* job, std::vector<SLinkRegion>* links = nullptr);

    // Draws the publishing source's header and footer texts (and, for chart pages, the title
    // band) into the page rectangle; a chart page passes its chart key.
    void DrawHeaderFooter(qvplatform::CGraphics& g, ChartDrawContext* context,
                          const CDRect& pageRect, const int64_t* chartKey);
    // Whether link areas are wanted: a context that records links.
    static bool SupportsLinks(const ChartDrawContext* context);
    // The page rectangle in output units: its corners through the graphics' world transform,
    // times its page scale (divided by the output zoom when that is set); for output kind 8
    // measured up from the paper's bottom.
    CDRect MapRectToOutput(const qvplatform::CGraphics& g, const CDRect& pageRect) const;

    // The title band, the header band and the footer band.
    const SPageBand& GetTitleBand() const { return m_titleBand; }
    const SPageBand& GetHeaderBand() const { return m_headerBand; }
    const SPageBand& GetFooterBand() const { return m_footerBand; }
    void SetTitleBand(const SPageBand& band) { m_titleBand = band; }
    void SetHeaderBand(const SPageBand& band) { m_headerBand = band; }
    void SetFooterBand(const SPageBand& band) { m_footerBand = band; }
    // Whether the centre text is the only text of its row, and takes the whole width.
    bool IsHeaderCentreAlone() const { return m_headerCentreAlone; }
    bool IsFooterCentreAlone() const { return m_footerCentreAlone; }
    double GetLeftInset() const { return m_leftInset; }
    double GetRightInset() const { return m_rightInset; }
    void SetInsets(double left, double right)
    {
        m_leftInset = left;
        m_rightInset = right;
    }
    double GetOutputZoom() const { return m_outputZoom; }
    void SetOutputZoom(double zoom) { m_outputZoom = zoom; }

protected:
    void SetPageCountValue(int count) { m_pageCount = count; }
    // Keeps a page layout made by a subclass.
    LayoutOptions* CachePageLayout(std::unique_ptr<LayoutOptions> layout);
    // The cached page layout, never built here; null when there is none.
    LayoutOptions* GetCachedPageLayout() { return m_pageLayout.get(); }

private:
    PublishingDataHolder m_publishing;
    std::unique_ptr<LayoutOptions> m_pageLayout;
    std::optional<CDRect> m_fixedPageRect;
    SPageBand m_titleBand;
    SPageBand m_headerBand;
    SPageBand m_footerBand;
    bool m_headerCentreAlone = false;
    bool m_footerCentreAlone = false;
    int m_pageCount = 1;
    double m_leftInset = 0.0;
    double m_rightInset = 0.0;
    double m_outputZoom = 1.0;
};

// Appends as many dots to the text as fit with it in the width, measured as plain text in the
// style; nothing when not even one dot fits, when a dot measures nothing or when the width is
// not finite.
void AppendDotLeader(const qvplatform::CGraphics* g, QString& text, double width,
                     const CTextStyle& style);

}  // namespace ywx
