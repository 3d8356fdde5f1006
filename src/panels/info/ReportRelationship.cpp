#include "panels/info/ReportRelationship.h"

#include <cstdlib>
#include <unordered_set>

#include "panels/info/ReportRowAccess.h"

namespace Report {

namespace {

constexpr int32_t kModeDynamic = 0;
constexpr int32_t kModeSelectionOnly = 1;
constexpr int32_t kModeEntireChart = 3;
constexpr int32_t kModeAllRecords = 4;
// Manager chains are checked for loops once they are this long.
constexpr size_t kLoopCheckLength = 64;

// The kinds of a Relationship text in their sort order; kNone compares equal to anything.
enum ECategory : int {
    kNone = -1,
    kTop = 0,
    kManager = 1,
    kSelf = 2,
    kPeers = 3,
    kSubordinate = 4,
    kNoManager = 5,
};

const QString& SelfText()
{
    static const QString text = QStringLiteral("Self");
    return text;
}

QString LevelText(int32_t level, bool manager)
{
    return QStringLiteral("Level %1 %2")
        .arg(std::abs(level))
        .arg(manager ? QStringLiteral("Manager") : QStringLiteral("Subordinate"));
}

ECategory CategoryOf(const QString& text)
{
    // Tested by substring in this order, so "No manager" is not read as a manager.
    if (text.contains(QLatin1String("Top"))) {
        return kTop;
    }
    if (text.contains(QLatin1String("No manager"))) {
        return kNoManager;
    }
    if (text.contains(QLatin1String("Manager"))) {
        return kManager;
    }
    if (text.contains(QLatin1String("Self"))) {
        return kSelf;
    }
    if (text.contains(QLatin1String("Peers"))) {
        return kPeers;
    }
    if (text.contains(QLatin1String("Subordinate"))) {
        return kSubordinate;
    }
    return kNone;
}

// The number that starts at the text's first digit, '-' or '+'; 0 for none.
int32_t LevelOf(const QString& text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('+')) {
            continue;
        }
        qsizetype end = at + 1;
        while (end < text.size() && text.at(end).isDigit()) {
            ++end;
        }
        bool ok = false;
        const int32_t value = text.mid(at, end - at).toInt(&ok);
        return ok ? value : 0;
    }
    return 0;
}

int Sign(int32_t value)
{
    return (value > 0) - (value < 0);
}

}  // namespace

CReportRelationship::CReportRelationship(CReportRowAccess& access, int32_t displayMode,
                                         bool includePeers, std::vector<ywx::XObj*> references,
                                         std::vector<ywx::XObj*> tops)
    : m_access(access),
      m_mode(displayMode),
      m_includePeers(includePeers),
      m_references(std::move(references)),
      m_tops(std::move(tops))
{
    if ((m_mode == kModeDynamic && m_references.empty()) || m_mode == kModeEntireChart ||
        m_mode == kModeAllRecords) {
        // Without a selection, and in the whole-chart modes, the rows are described against
        // the chart's top boxes.
        m_references = m_tops;
    }
    for (size_t i = 0; i < m_references.size(); ++i) {
        m_referenceIndex.emplace(m_references[i], static_cast<int32_t>(i));
    }
}

const QString& CReportRelationship::TextOf(ywx::XObj* row)
{
    const auto found = m_texts.find(row);
    if (found != m_texts.end()) {
        return found->second;
    }
    return m_texts.emplace(row, Compute(row)).first->second;
}

int32_t CReportRelationship::DepthOf(ywx::XObj* position)
{
    if (!position) {
        return 0;
    }
    // Walk up to the first box whose depth is known, then fill the chain on the way down:
    // no recursion, and every box is walked once per fill.
    std::vector<ywx::XObj*> chain;
    ywx::XObj* at = position;
    int32_t base = 0;
    std::unordered_set<ywx::XObj*> onChain;
    while (at) {
        const auto known = m_depth.find(at);
        if (known != m_depth.end()) {
            base = known->second;
            break;
        }
        // Short chains need no loop check; a long one is checked box by box.
        if (chain.size() >= kLoopCheckLength && !onChain.insert(at).second) {
            // A manager loop in a damaged chart: the loop counts as the top.
            break;
        }
        chain.push_back(at);
        at = m_access.GetManager(at);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        base += 1;
        m_depth[*it] = base;
    }
    return m_depth[position];
}

void CReportRelationship::MarkReferences()
{
    if (m_marked) {
        return;
    }
    m_marked = true;
    for (size_t i = 0; i < m_references.size(); ++i) {
        ywx::XObj* reference = m_references[i];
        const SRefMark mark{static_cast<int32_t>(i), DepthOf(reference)};
        ywx::XObj* manager = m_access.GetManager(reference);
        if (manager) {
            m_peerMark.emplace(manager, mark.index);
        }
        // Every box above the reference learns of it; a box already marked was marked by an
        // earlier reference, and so were all boxes above it.
        int32_t guard = mark.depth;
        for (ywx::XObj* above = manager; above && guard-- > 0; above = m_access.GetManager(above)) {
            if (!m_belowMark.emplace(above, mark).second) {
                break;
            }
        }
    }
}

CReportRelationship::SRefMark CReportRelationship::FirstReferenceAbove(ywx::XObj* position)
{
    // The first reference on the chain above the box: the better of its manager's own mark and
    // the manager itself when it is a reference. Filled top down without recursion.
    std::vector<ywx::XObj*> chain;
    SRefMark best;
    ywx::XObj* at = m_access.GetManager(position);
    int32_t guard = DepthOf(position);
    while (at && guard-- > 0) {
        const auto known = m_aboveMark.find(at);
        if (known != m_aboveMark.end()) {
            best = known->second;
            break;
        }
        chain.push_back(at);
        at = m_access.GetManager(at);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const auto reference = m_referenceIndex.find(*it);
        if (reference != m_referenceIndex.end() &&
            (best.index < 0 || reference->second < best.index)) {
            best = SRefMark{reference->second, DepthOf(*it)};
        }
        m_aboveMark[*it] = best;
    }
    return best;
}

QString CReportRelationship::Compute(ywx::XObj* row)
{
    if (!row) {
        return {};
    }
    if (!m_access.IsPosition(row)) {
        return m_access.IsPersonWithoutManager(row) ? QStringLiteral("No manager") : QString();
    }
    switch (m_mode) {
        case kModeDynamic: {
            if (m_referenceIndex.count(row) != 0) {
                return SelfText();
            }
            MarkReferences();
            const int32_t depth = DepthOf(row);
            // The first reference in order that the row relates to wins.
            int32_t bestIndex = -1;
            QString best;
            const auto below = m_belowMark.find(row);
            if (below != m_belowMark.end()) {
                bestIndex = below->second.index;
                best = LevelText(below->second.depth - depth, true);
            }
            const SRefMark above = FirstReferenceAbove(row);
            if (above.index >= 0 && (bestIndex < 0 || above.index < bestIndex)) {
                bestIndex = above.index;
                best = LevelText(above.depth - depth, false);
            }
            if (m_includePeers) {
                ywx::XObj* manager = m_access.GetManager(row);
                const auto peer = manager ? m_peerMark.find(manager) : m_peerMark.end();
                if (peer != m_peerMark.end() && (bestIndex < 0 || peer->second < bestIndex)) {
                    best = QStringLiteral("Peers");
                }
            }
            return best;
        }
        case kModeSelectionOnly:
            return m_referenceIndex.count(row) != 0 ? QStringLiteral("Selection") : QString();
        case kModeEntireChart:
        case kModeAllRecords: {
            if (m_referenceIndex.count(row) != 0) {
                return QStringLiteral("Top");
            }
            // Top boxes do not nest: the one above the row is the nearest.
            const SRefMark above = FirstReferenceAbove(row);
            if (above.index < 0) {
                return {};
            }
            return LevelText(above.depth - DepthOf(row), false);
        }
        default:
            return {};
    }
}

int CReportRelationship::Compare(const QString& a, const QString& b)
{
    const ECategory ca = CategoryOf(a);
    const ECategory cb = CategoryOf(b);
    if (ca == kNone || cb == kNone) {
        return 0;
    }
    if (ca != cb) {
        return ca < cb ? -1 : 1;
    }
    switch (ca) {
        case kManager:
            // The manager further up comes first.
            return Sign(LevelOf(b) - LevelOf(a));
        case kSubordinate:
            return Sign(LevelOf(a) - LevelOf(b));
        case kNoManager:
            // Two such rows are equal: "always greater" would let each sort before the other.
            return 0;
        default:
            return 0;
    }
}

}  // namespace Report
