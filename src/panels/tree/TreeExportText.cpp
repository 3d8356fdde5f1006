/*
 * Turns the chart into outline text by walking the positions depth first with an explicit stack
 * instead of recursion, so the depth of a chart does not use up the call stack. The tabs before a
 * line do not come from the walk but from the position's record, whose depth is found by climbing
 * the records above it. The header's first level and the lines share one depth cache, so positions
 * with common superiors do not climb the same chain again.
 */
#include "panels/tree/TreeExportText.h"

#include <QStringList>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/XPtr.h"
#include "model/PositionCodes.h"
#include "model/PositionLevel.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"

namespace ywx {

namespace {

constexpr QChar kNoBreakSpace(0x00A0);
const QString kLineEnd = QStringLiteral("\r\n");

// Record depths, each counted once: a record's depth is one more than the record above it.
class CRecordDepths {
public:
    // Climbs to the top or to a record already counted, then numbers the collected chain from the
    // top down. With A under B under C and nothing counted yet, C gets 1, B 2 and A 3; a later D
    // under B stops at B and gets 3 at once.
    int32_t Depth(XChRecord* record)
    {
        if (!record) {
            return 0;
        }
        std::vector<XChRecord*> chain;
        int32_t base = 0;
        for (XChRecord* current = record; current;) {
            const auto it = m_depths.find(current);
            if (it != m_depths.end()) {
                base = it->second;
                break;
            }
            // Marks the record as being counted: a loop in a damaged hierarchy ends here.
            m_depths.emplace(current, 0);
            chain.push_back(current);
            XPtr<XChBackBone> up;
            current->GetUp(up);
            // Anything above that is not a record ends the climb, so the last record collected
            // gets depth 1.
            current = dynamic_cast<XChRecord*>(up.Get());
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            m_depths[*it] = ++base;
        }
        return base;
    }

private:
    std::unordered_map<XChRecord*, int32_t> m_depths;
};

int32_t PositionDepth(CRecordDepths& depths, XChPosition* position)
{
    XPtr<XChRecord> record;
    if (!position->GetRecord(&record) || !record) {
        return 0;
    }
    return depths.Depth(record.Get());
}

QString ExportValue(QString text)
{
    text.replace(QLatin1Char('\t'), kNoBreakSpace);
    // The pair goes before its single characters, so that a CR LF becomes one space and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

}  // namespace

QString BuildTreeExportText(XChPosition* top, const std::vector<int32_t>& fieldIds,
                            int32_t deepestLevel, const CTreeRows::TextReader& reader)
{
    QString text;
    CRecordDepths depths;
    int32_t firstLevel = 1;
    if (top) {
        XPtr<XChRecord> record;
        if (top->GetRecord(&record) && record) {
            firstLevel = depths.Depth(record.Get());
        }
    }
    QStringList header;
    for (int32_t n = firstLevel; n <= deepestLevel + 1; ++n) {
        header.push_back(QStringLiteral("LEVEL ") + QString::number(n));
    }
    text += header.join(QLatin1Char('\t')) + kLineEnd;
    if (!top) {
        return text;
    }
    // Positions to export, the next one on top.
    std::vector<XPtr<XChPosition>> stack{XPtr<XChPosition>(top)};
    // A position reached a second time is skipped, which also ends a loop in the links.
    std::unordered_set<XChPosition*> seen;
    std::vector<XPtr<XChPosition>> order;
    while (!stack.empty()) {
        XPtr<XChPosition> position = std::move(stack.back());
        stack.pop_back();
        if (!position || !seen.insert(position.Get()).second) {
            continue;
        }
        // A box of another kind gets no line, but its children are still walked.
        if (IsKindCode2To4(position.Get())) {
            const int32_t depth = PositionDepth(depths, position.Get());
            // Depth 3 gives two tabs; a position without a record has depth 0 and gets none, like
            // depth 1.
            text += QString(std::max(depth - 1, 0), QLatin1Char('\t'));
            for (size_t c = 0; c < fieldIds.size(); ++c) {
                if (c > 0) {
                    text += QStringLiteral(", ");
                }
                if (reader) {
                    text += ExportValue(reader(position.Get(), fieldIds[c]));
                }
            }
            text += kLineEnd;
        }
        // Assistants, then subordinates, then the boxes of the last co-box: pushed in reverse.
        order.clear();
        int32_t assistants = 0;
        const int32_t count = std::max(position->GetChildCount(assistants), 0);
        for (int32_t i = 0; i < assistants; ++i) {
            XPtr<XChPosition> assistant;
            position->GetAssistant(i, &assistant);
            if (assistant) {
                order.push_back(std::move(assistant));
            }
        }
        XPtr<XChPosition> lastCoBox;
        for (int32_t j = 0; j < count; ++j) {
            XPtr<XChPosition> child;
            const int32_t kind = position->GetChild(j, &child);
            if (!child) {
                continue;
            }
            if (kind == kLinkCoBox) {
                lastCoBox = std::move(child);
            } else {
                order.push_back(std::move(child));
            }
        }
        if (lastCoBox) {
            order.push_back(std::move(lastCoBox));
        }
        // The first entry must end up on top: A, B, C are pushed as C, B, A, and A's own children
        // then go above B, so A's whole branch is written before B.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            stack.push_back(std::move(*it));
        }
    }
    return text;
}

}  // namespace ywx
