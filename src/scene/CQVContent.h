#pragma once

#include "scene/CQVPrintElem.h"

namespace ywx {

// The contents of a chart book: the publishing source's entries one a row, indented by level,
// each with a dot leader and the page numbers where it starts. It may run over several pages.
class CQVContent : public CQVPrintElem {
public:
    // Without a fixed page rectangle the page layout of the publishing source gives it.
    explicit CQVContent(const PublishingDataHolder& holder, const CDRect* fixedPageRect = nullptr);

    int GetKind() const override { return ekContents; }
    // The page's name: its string-table text.
    QString GetName() const;
    // An element's name is its text.
    QString GetText() const override { return GetName(); }
    int GetPageType() const override { return kPageContents; }
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;

    double GetEntryRowHeight() const { return entryRowHeight; }
    double GetSubEntryRowHeight() const { return subEntryRowHeight; }
    // The larger of the two row heights.
    double GetRowHeight() const;
    int GetRowsPerPage() const { return rowsPerPage; }

private:
    void Prepare();
    // Rows of the row height that fit into a page's height, at least 1.
    int RowsFor(double height) const;

    double entryRowHeight = 0.0;
    double subEntryRowHeight = 0.0;
    int rowsPerPage = 1;
};

}  // namespace ywx
