#pragma once

#include <QString>
#include <cstdint>

#include "scene/IHLinkFactory.h"
#include "util/CDRect.h"

namespace ywx {

struct ChartDrawContext;

// The link factory of the drawing code. Made over a context, it also adds the link areas of a
// printed page to that context: to a chart by its key, or to the contents, the index or the
// cover of the book. Areas are in output units.
class CXHLinkUtils final : public IHLinkFactory {
public:
    CXHLinkUtils() = default;
    explicit CXHLinkUtils(ChartDrawContext& context) : m_context(&context) {}

    std::unique_ptr<IXHLink> CreateFromData(QByteArrayView record) const override;
    void WriteExternalLink(ChartDrawContext& context, const CQVField& field,
                           const CDRect& area) const override;
    void WriteContentsLink(ChartDrawContext& context, const CDRect& area) const override;
    void WriteIndexLink(ChartDrawContext& context, const CDRect& area) const override;
    void WriteSubChartLink(ChartDrawContext& context, int64_t id,
                           const CDRect& area) const override;
    void WriteTitleLink(ChartDrawContext& context, const CDRect& area) const override;

    // On the context the factory was made over; nothing without one.
    void AddChartLink(const CDRect& area, int64_t chartKey);
    void AddContentsLink(const CDRect& area);
    void AddIndexLink(const CDRect& area);
    void AddCoverLink(const CDRect& area);

    // The link target of a chart.
    static QString ChartTarget(int64_t chartKey);
    static const QString& ContentsTarget();
    static const QString& IndexTarget();
    static const QString& CoverTarget();

private:
    ChartDrawContext* m_context = nullptr;
};

}  // namespace ywx
