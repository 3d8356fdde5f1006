#pragma once

#include <cstdint>
#include <vector>

namespace ywx {

// What the print dialog hands the print loop: the pages, the copies and what to print.
struct PrintRange {
    // What to print.
    enum EPrintWhat : int32_t {
        kEntireProject = 0,
        kCurrentChart = 1,
        kActiveSubChart = 2,
        kSelection = 3,
    };
    // In the page list, a range marker between two page numbers, or at the end for a range
    // that runs to the last page.
    static constexpr int32_t kRangeMarker = -1;

    bool printToFile = false;
    bool allPages = true;
    bool printLinkedDocuments = false;
    bool linkedDocumentsAvailable = false;
    int32_t collate = 0;  // 1 for collated copies of more than one copy
    int32_t copies = 1;   // made by the print loop; the printer is told one copy
    int32_t printWhat = kActiveSubChart;
    // The typed pages: "1,3,5-12" is 1, 3, 5, -1, 12.
    std::vector<int32_t> pageList;

    // How many pages the selection prints among the pages 1 to lastPage.
    int CountPages(int lastPage) const;
    // The page printed at the 1-based position; -1 when the selection has none there.
    int GetPageAt(int lastPage, int position) const;
};

}  // namespace ywx
