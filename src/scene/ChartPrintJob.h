#pragma once

#include <cstdint>

namespace ywx {

// The page counting of a print job, as the printing view answers it: which page is being
// printed and where the elements of the job (chart pages, cover, contents and index) start.
// Page numbers count from 1; the flag passed on is the page-count flag of the elements.
class ChartPrintJob {
public:
    // Kinds of the special elements a job may hold.
    enum ESpecialPage : int {
        kSpecialCover = 4,
        kSpecialContents = 5,
        kSpecialIndex = 6,
    };

    virtual ~ChartPrintJob() = default;

    // The 0-based index of the page being printed.
    virtual int GetCurrentPageIndex() const = 0;
    // The sum of the page counts of all elements.
    virtual int GetTotalPageCount() const = 0;
    // The number of elements of the job.
    virtual int GetElementCount() const = 0;
    // The current page's index inside the element that holds it; 0 when none holds it.
    virtual int GetPageInElement() const = 0;
    // 1 plus the page counts of the elements before the chart page whose sub-chart has the key;
    // 1 plus all page counts when the job has no such chart.
    virtual int GetChartStartPage(int64_t chartKey, bool pageCountFlag) const = 0;
    // 1 plus the page counts of the elements before the first element of the kind.
    virtual int GetFirstPageOfKind(int kind, bool pageCountFlag) const = 0;

protected:
    ChartPrintJob() = default;
    ChartPrintJob(const ChartPrintJob&) = default;
    ChartPrintJob& operator=(const ChartPrintJob&) = default;
};

}  // namespace ywx
