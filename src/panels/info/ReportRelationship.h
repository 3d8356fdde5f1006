#pragma once

#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/XPtr.h"

namespace ywx {
class XObj;
}

namespace Report {

class CReportRowAccess;

// The Relationship column of one fill: how each row stands to the reference positions ("Self",
// "Level 2 Manager", "Peers", "Top", "Selection", "No manager"). Depths and the references'
// ancestors are worked out once per fill, so a row's text costs its own depth, not a walk per
// reference.
class CReportRelationship {
public:
    CReportRelationship(CReportRowAccess& access, int32_t displayMode, bool includePeers,
                        std::vector<ywx::XObj*> references, std::vector<ywx::XObj*> tops);

    // The row's text; computed once per row and kept.
    const QString& TextOf(ywx::XObj* row);

    // The order of two texts: "Top" < managers (larger level first) < "Self" < "Peers" <
    // subordinates (smaller level first) < "No manager"; texts of no kind equal anything.
    static int Compare(const QString& a, const QString& b);

    // The box's depth: 1 for a box without manager; 0 for none.
    int32_t DepthOf(ywx::XObj* position);

private:
    struct SRefMark {
        int32_t index = -1;  // the first reference in the order given
        int32_t depth = 0;   // its depth
    };

    QString Compute(ywx::XObj* row);
    void MarkReferences();
    // The first reference (by order) among the row's managers, walked once per chain.
    SRefMark FirstReferenceAbove(ywx::XObj* position);

    CReportRowAccess& m_access;
    int32_t m_mode;
    bool m_includePeers;
    std::vector<ywx::XObj*> m_references;
    std::vector<ywx::XObj*> m_tops;
    std::unordered_map<ywx::XObj*, int32_t> m_referenceIndex;
    std::unordered_map<ywx::XObj*, int32_t> m_depth;
    // For each box above a reference: the first reference below it.
    std::unordered_map<ywx::XObj*, SRefMark> m_belowMark;
    // For each manager of a reference: the first reference it manages directly.
    std::unordered_map<ywx::XObj*, int32_t> m_peerMark;
    std::unordered_map<ywx::XObj*, SRefMark> m_aboveMark;
    std::unordered_map<ywx::XObj*, QString> m_texts;
    bool m_marked = false;
};

}  // namespace Report
