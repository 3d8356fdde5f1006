#include "scene/CXHLinkUtils.h"

#include "scene/ChartDrawContext.h"

namespace ywx {

void CXHLinkUtils::Add(const CDRect& area, const QString& target)
{
    const QRectF rect = QRectF(QPointF(area.left, area.top), QPointF(area.right, area.bottom));
    m_context.linkRegions.push_back({rect.normalized(), target, -1});
}

void CXHLinkUtils::AddChartLink(const CDRect& area, int64_t chartKey)
{
    Add(area, ChartTarget(chartKey));
}

void CXHLinkUtils::AddContentsLink(const CDRect& area)
{
    Add(area, ContentsTarget());
}

void CXHLinkUtils::AddIndexLink(const CDRect& area)
{
    Add(area, IndexTarget());
}

void CXHLinkUtils::AddCoverLink(const CDRect& area)
{
    Add(area, CoverTarget());
}

QString CXHLinkUtils::ChartTarget(int64_t chartKey)
{
    return QStringLiteral("sbi::") + QString::number(chartKey);
}

const QString& CXHLinkUtils::ContentsTarget()
{
    static const QString target = QStringLiteral("cnt::");
    return target;
}

const QString& CXHLinkUtils::IndexTarget()
{
    static const QString target = QStringLiteral("idx::");
    return target;
}

const QString& CXHLinkUtils::CoverTarget()
{
    static const QString target = QStringLiteral("tit::");
    return target;
}

}  // namespace ywx
