#pragma once

#include "scene/CQVPrintElem.h"

namespace ywx {

// The first page of a chart book: the publishing source's picture over the page, its main text
// in the middle and optional texts in bands at the top and the bottom.
class CQVCover : public CQVPrintElem {
public:
    // Height of the top and bottom bands, inches.
    static constexpr double kBandHeight = 1.5;

    explicit CQVCover(const PublishingDataHolder& holder);

    int GetKind() const override { return ekCover; }
    // The page's name: its string-table text.
    QString GetName() const;
    // An element's name is its text.
    QString GetText() const override { return GetName(); }
    int GetPageType() const override { return kPageCover; }
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;
};

}  // namespace ywx
