#pragma once

#include "scene/CXHLink.h"

namespace ywx {

// A link to a place inside the chart book: "tit::" the title page, "cnt::" the contents,
// "idx::" the index, "sbi::<id>" a sub-chart by its 64-bit id in decimal.
class CXInnerLink final : public CXHLink {
public:
    using CXHLink::CXHLink;

    int32_t GetKind() const override { return kKindInner; }
    int GetTargetKind(QString& out) const override;
    std::unique_ptr<IXHLink> Clone() const override;

    static QString SubChartTarget(int64_t id);
    static const QString& TitleTarget();
    static const QString& ContentsTarget();
    static const QString& IndexTarget();
};

}  // namespace ywx
