#pragma once

#include <memory>
#include <optional>

#include "layout/IPublishingData.h"
#include "layout/LayoutOptions.h"
#include "scene/CQVElement.h"

namespace ywx {

// The holder of a publishing data source that printable pages read their texts, styles and
// page records from; it may hold none, and then every publishing branch stays inactive.
struct PublishingDataHolder {
    std::shared_ptr<IPublishingData> data;

    bool IsEmpty() const { return !data; }
    IPublishingData* Get() const { return data.get(); }
    // The output kind the source asks for; 0 without a source.
    int GetOutputKind() const { return data ? data->GetPageSourceKind() : 0; }
};

// A printable page: its page rectangle, its page count, the page layout of its paper and the
// bands that header and footer texts take. The chart is one; cover, index and contents pages
// are the others. Page coordinates are inches.
class CQVPrintElem : public CQVElement {
public:
    // Page types.
    enum EPageType : int {
        kPageCover = 0,
        kPageIndex = 1,
        kPageContents = 2,
        kPageChart = 3,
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
    // The fixed page rectangle when one was given; else the printable area of the page layout;
    // else the null rectangle.
    virtual void GetPageRect(CDRect& rect, int flag) const;
    // The cached page layout, built on demand; recompute drops the cache first. Null when no
    // layout can be made.
    virtual LayoutOptions* GetLayoutOptions(bool recompute);
    void ResetPageLayout() { m_pageLayout.reset(); }
    const LayoutOptions* GetCachedLayoutOptions() const { return m_pageLayout.get(); }
    const PublishingDataHolder& GetPublishing() const { return m_publishing; }
    // The publishing source of the page; null when it has none.
    IPublishingData* GetPublishingData() const { return m_publishing.Get(); }
    void SetPublishing(const PublishingDataHolder& holder) { m_publishing = holder; }

    // The page rectangle in output units: its corners through the graphics' world transform,
    // times its page scale (divided by the output zoom when that is set).
    CDRect MapRectToOutput(const qvplatform::CGraphics& g, const CDRect& pageRect) const;

    // The title band, the header band and the footer band.
    const SPageBand& GetTitleBand() const { return m_titleBand; }
    const SPageBand& GetHeaderBand() const { return m_headerBand; }
    const SPageBand& GetFooterBand() const { return m_footerBand; }
    void SetTitleBand(const SPageBand& band) { m_titleBand = band; }
    void SetHeaderBand(const SPageBand& band) { m_headerBand = band; }
    void SetFooterBand(const SPageBand& band) { m_footerBand = band; }
    double GetLeftInset() const { return m_leftInset; }
    double GetRightInset() const { return m_rightInset; }
    double GetOutputZoom() const { return m_outputZoom; }
    void SetOutputZoom(double zoom) { m_outputZoom = zoom; }

protected:
    void SetPageCountValue(int count) { m_pageCount = count; }
    // Keeps a page layout made by a subclass.
    LayoutOptions* CachePageLayout(std::unique_ptr<LayoutOptions> layout);

private:
    PublishingDataHolder m_publishing;
    std::unique_ptr<LayoutOptions> m_pageLayout;
    std::optional<CDRect> m_fixedPageRect;
    SPageBand m_titleBand;
    SPageBand m_headerBand;
    SPageBand m_footerBand;
    int m_pageCount = 1;
    double m_leftInset = 0.0;
    double m_rightInset = 0.0;
    double m_outputZoom = 1.0;
};

}  // namespace ywx
