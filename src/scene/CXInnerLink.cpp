/*
 * Builds the targets of links inside the book and sorts a target back into its kind by its first
 * five characters. The same target functions serve both directions, so a changed prefix stays
 * consistent within the code but no longer matches records already stored.
 */
#include "scene/CXInnerLink.h"

namespace ywx {

namespace {

// Every inner target starts with a prefix of this many characters.
constexpr qsizetype kPrefixLength = 5;
// A sub-chart's target is this prefix and the sub-chart's id.
constexpr QLatin1StringView kSubChartPrefix("sbi::");

}  // namespace

int CXInnerLink::GetTargetKind(QString& out) const
{
    out.clear();
    const QString& target = GetTarget();
    if (target.size() < kPrefixLength) {
        return kTargetNone;
    }
    const QStringView prefix = QStringView(target).left(kPrefixLength);
    // Text after the prefix is ignored for the title, contents and index.
    if (prefix == TitleTarget()) {
        return kTargetTitle;
    }
    if (prefix == ContentsTarget()) {
        return kTargetContents;
    }
    if (prefix == IndexTarget()) {
        return kTargetIndex;
    }
    if (prefix == kSubChartPrefix) {
        // "sbi::42" gives "42"; the id is not checked to be a number.
        out = target.mid(kPrefixLength);
        return kTargetSubChart;
    }
    return kTargetNone;
}

std::unique_ptr<IXHLink> CXInnerLink::Clone() const
{
    // The inherited Clone would return a plain outside link and lose the inner kind.
    return std::make_unique<CXInnerLink>(GetTarget(), GetRect());
}

QString CXInnerLink::SubChartTarget(int64_t id)
{
    return kSubChartPrefix + QString::number(id);
}

const QString& CXInnerLink::TitleTarget()
{
    static const QString target = QStringLiteral("tit::");
    return target;
}

const QString& CXInnerLink::ContentsTarget()
{
    static const QString target = QStringLiteral("cnt::");
    return target;
}

const QString& CXInnerLink::IndexTarget()
{
    static const QString target = QStringLiteral("idx::");
    return target;
}

}  // namespace ywx
