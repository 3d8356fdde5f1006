#pragma once

#include <QString>
#include <cstdint>

#include "util/CDRect.h"

namespace ywx {

struct ChartDrawContext;

// Adds the link areas of a printed page to a drawing context's link list: to a chart by its
// key, or to the contents, the index or the cover of the book. Areas are in output units.
class CXHLinkUtils {
public:
    explicit CXHLinkUtils(ChartDrawContext& context) : m_context(context) {}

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
    void Add(const CDRect& area, const QString& target);

    ChartDrawContext& m_context;
};

}  // namespace ywx
