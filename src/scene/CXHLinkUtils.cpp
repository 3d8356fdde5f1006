/*
 * Creates link objects from stored records and writes links onto drawing contexts. The Write
 * methods build a short-lived link and let its WriteTo add the area to the context they are given.
 * The Add methods do the same through the Write methods, but on the context held since
 * construction.
 */
#include "scene/CXHLinkUtils.h"

#include "boxes/content/CQVField.h"
#include "scene/CXInnerLink.h"
#include "scene/ChartDrawContext.h"

namespace ywx {

std::unique_ptr<IHLinkFactory> CreateLinkFactory()
{
    // Made without a context, so only the methods that are handed one can write links.
    return std::make_unique<CXHLinkUtils>();
}

std::unique_ptr<IXHLink> CXHLinkUtils::CreateFromData(QByteArrayView record) const
{
    std::unique_ptr<IXHLink> link;
    // The kind selects the class first, because Load itself skips the kind and would not notice a
    // mismatch.
    switch (CXHLink::ReadRecordKind(record)) {
        case IXHLink::kKindOutside:
            link = std::make_unique<CXHLink>();
            break;
        case IXHLink::kKindInner:
            link = std::make_unique<CXInnerLink>();
            break;
        default:
            return nullptr;
    }
    // The conditional expression does not move a local by itself, and a unique_ptr cannot be
    // copied. A record that has a known kind but is cut short ends here as null.
    return link->Load(record) ? std::move(link) : nullptr;
}

void CXHLinkUtils::WriteExternalLink(ChartDrawContext& context, const CQVField& field,
                                     const CDRect& area) const
{
    const QString target = field.GetLinkText();
    // A field without link text leaves no area on the page.
    if (!target.isEmpty()) {
        CXHLink(target, area).WriteTo(context);
    }
}

void CXHLinkUtils::WriteContentsLink(ChartDrawContext& context, const CDRect& area) const
{
    CXInnerLink(ContentsTarget(), area).WriteTo(context);
}

void CXHLinkUtils::WriteIndexLink(ChartDrawContext& context, const CDRect& area) const
{
    CXInnerLink(IndexTarget(), area).WriteTo(context);
}

void CXHLinkUtils::WriteSubChartLink(ChartDrawContext& context, int64_t id,
                                     const CDRect& area) const
{
    // Id 42 becomes the target "sbi::42".
    CXInnerLink(ChartTarget(id), area).WriteTo(context);
}

void CXHLinkUtils::WriteTitleLink(ChartDrawContext& context, const CDRect& area) const
{
    CXInnerLink(CoverTarget(), area).WriteTo(context);
}

void CXHLinkUtils::AddChartLink(const CDRect& area, int64_t chartKey)
{
    // The context is held by plain pointer, so it must outlive this object.
    if (m_context != nullptr) {
        WriteSubChartLink(*m_context, chartKey, area);
    }
}

void CXHLinkUtils::AddContentsLink(const CDRect& area)
{
    if (m_context != nullptr) {
        WriteContentsLink(*m_context, area);
    }
}

void CXHLinkUtils::AddIndexLink(const CDRect& area)
{
    if (m_context != nullptr) {
        WriteIndexLink(*m_context, area);
    }
}

void CXHLinkUtils::AddCoverLink(const CDRect& area)
{
    if (m_context != nullptr) {
        WriteTitleLink(*m_context, area);
    }
}

QString CXHLinkUtils::ChartTarget(int64_t chartKey)
{
    return CXInnerLink::SubChartTarget(chartKey);
}

const QString& CXHLinkUtils::ContentsTarget()
{
    return CXInnerLink::ContentsTarget();
}

const QString& CXHLinkUtils::IndexTarget()
{
    return CXInnerLink::IndexTarget();
}

const QString& CXHLinkUtils::CoverTarget()
{
    return CXInnerLink::TitleTarget();
}

}  // namespace ywx
