#pragma once

#include <cstdint>
#include <vector>

#include "scene/CQVPrintElem.h"
#include "util/CDSize.h"

namespace ywx {

// The index of a chart book: the publishing source's names in columns, each with a dot leader
// and the numbers of the chart pages that show it. It may run over several pages; the layout
// is computed once, when the page is made.
class CQVIndex : public CQVPrintElem {
public:
    // Without a fixed page rectangle the page layout of the publishing source gives it.
    explicit CQVIndex(const PublishingDataHolder& holder, const CDRect* fixedPageRect = nullptr);

    int GetKind() const override { return ekIndex; }
    // The page's name: its string-table text.
    QString GetName() const;
    // An element's name is its text.
    QString GetText() const override { return GetName(); }
    int GetPageType() const override { return kPageIndex; }
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;

    // The column width and the row height, inches.
    const CDSize& GetCellSize() const { return cellSize; }
    double GetColumnPitch() const { return columnPitch; }
    int GetColumnCount() const { return columnCount; }
    int GetRowsPerPage() const { return rowsPerPage; }
    int GetEntriesPerPage() const { return entriesPerPage; }
    int GetEntryCount() const { return static_cast<int>(keyCounts.size()); }

private:
    void Prepare();

    CDSize cellSize;
    double columnPitch = 0.0;
    int columnCount = 1;
    int rowsPerPage = 1;
    int columnsUsed = 1;
    int entriesPerPage = 1;
    // Per entry: the first and second chart it refers to (0 for none) and how many it refers
    // to, so that drawing asks the source again only for entries of three or more.
    std::vector<int64_t> firstKeys;
    std::vector<int64_t> secondKeys;
    std::vector<int32_t> keyCounts;
};

}  // namespace ywx
