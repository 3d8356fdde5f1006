/*
 * Answers the page tests' questions about paging and publishing from public fields that a test
 * sets directly. The print job keeps one ordered list of elements and works out each total, offset
 * and start page by adding up page counts on every call, so a test can change the list or the
 * current page at any time. The publishing source hands back its fields, logs the requests made
 * through GetPositionText, and is wrapped by Holding for code that takes a holder.
 */
#pragma once

// Fakes of the print job and of the publishing source for the printable pages' tests.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "layout/IPublishingData.h"
#include "layout/LayoutOptions.h"
#include "scene/CQVPrintElem.h"
#include "scene/ChartPrintJob.h"
#include "styles/CBackgroundValue.h"
#include "styles/CTextStyle.h"

namespace printtest {

// A print job over a list of element page counts: element i has pageCounts[i] pages; kinds
// and chart keys name the special and chart elements.
class CFakePrintJob final : public ywx::ChartPrintJob {
public:
    struct SElement {
        int pages = 1;
        int kind = 0;           // ChartPrintJob::ESpecialPage, 0 for a chart page
        int64_t chartKey = -1;  // chart pages only
    };

    int GetCurrentPageIndex() const override { return currentPage; }
    int GetTotalPageCount() const override
    {
        int total = 0;
        for (const SElement& e : elements) {
            total += e.pages;
        }
        return total;
    }
    int GetElementCount() const override { return static_cast<int>(elements.size()); }
    // Counts from 0, as currentPage does. With page counts {2, 3} and currentPage 3, the second
    // element starts at 2 and the result is 1. A page outside the list gives 0, the same answer as
    // an element's first page.
    int GetPageInElement() const override
    {
        int start = 0;
        for (const SElement& e : elements) {
            if (currentPage >= start && currentPage < start + e.pages) {
                return currentPage - start;
            }
            start += e.pages;
        }
        return 0;
    }
    // Counts from 1, unlike currentPage. With page counts {2, 3}, the key of the second element
    // gives 3. The first match wins when a key is repeated, and an unknown key gives the total
    // plus 1.
    int GetChartStartPage(int64_t chartKey, bool /*pageCountFlag*/) const override
    {
        int page = 1;
        for (const SElement& e : elements) {
            if (e.kind == 0 && e.chartKey == chartKey) {
                return page;
            }
            page += e.pages;
        }
        return page;
    }
    // Kind 0 finds the first chart page. A kind that is not in the list gives one page past the
    // end, here too.
    int GetFirstPageOfKind(int kind, bool /*pageCountFlag*/) const override
    {
        int page = 1;
        for (const SElement& e : elements) {
            if (e.kind == kind) {
                break;
            }
            page += e.pages;
        }
        return page;
    }

    int currentPage = 0;
    std::vector<SElement> elements;
};

// A publishing source with settable texts, styles, background and paper.
class CFakePublishing : public ywx::IPublishingData {
public:
    int GetPageSourceKind() override { return outputKind; }
    bool GetPaperSize(ywx::CDSize& size) override
    {
        size = paper;
        return true;
    }
    bool GetMargins(ywx::CDRect& out) override
    {
        out = margins;
        return true;
    }
    QString GetPositionText(int position, int64_t chartKey, int pageNumber, int pageCount) override
    {
        // Logged before the lookup, so a test can check which page number and count the caller
        // passed. GetChartPositionText keeps no such log.
        asked.push_back({position, chartKey, pageNumber, pageCount});
        // The array does not check its index: position must lie from 0 to kTextPositionCount - 1.
        return texts[static_cast<size_t>(position)];
    }
    QString GetChartPositionText(int64_t /*chartKey*/, int position, int /*pageNumber*/,
                                 int /*pageCount*/) override
    {
        return chartTexts[static_cast<size_t>(position)];
    }
    bool GetHeaderFooterTextStyle(ywx::CTextStyle& style) override
    {
        style = headerStyle;
        return true;
    }
    bool GetPageBackground(ywx::CBackgroundValue& fill, QString& /*text*/) override
    {
        fill = background;
        return true;
    }
    bool OmitsBackgroundInRecordings() override { return omitBackground; }

    struct SAsk {
        int position;
        int64_t key;
        int page;
        int pages;
    };

    int outputKind = kSourcePrinter;
    ywx::CDSize paper{8.5, 11};
    ywx::CDRect margins{1, 1, 1, 1};
    std::array<QString, kTextPositionCount> texts;
    std::array<QString, kTextPositionCount> chartTexts;
    ywx::CTextStyle headerStyle{0};
    ywx::CBackgroundValue background;
    bool omitBackground = false;
    std::vector<SAsk> asked;
};

// The caller keeps its own pointer, through which it can go on changing the fields or read the
// log.
inline ywx::PublishingDataHolder Holding(const std::shared_ptr<ywx::IPublishingData>& data)
{
    ywx::PublishingDataHolder holder;
    holder.data = data;
    return holder;
}

}  // namespace printtest
