/*
 * Holds up to three sort keys by field id and applies them to the chart. The keys are kept packed
 * at the front, an invariant that SetKey and DropMissingKeys maintain together. ApplyChartSort
 * wraps a copy of the settings in a comparer, collects the boxes to sort from the main sub-chart,
 * and gives the project one command for each.
 */
#include "print/export/CAdvSortInfo.h"

#include <vector>

#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "panels/common/ModelAccess.h"
#include "view/FieldValueCompare.h"

CAdvSortInfo::CAdvSortInfo(ywx::XProject* project, int32_t sortKind)
    : m_sortKind(sortKind), m_project(project)
{
}

// The sort kind is left out: two objects with the same project, keys and directions are equal even
// if one is a new sort and the other a refresh.
bool CAdvSortInfo::IsSameAs(const CAdvSortInfo& other) const
{
    return m_project.Get() == other.m_project.Get() && m_ids == other.m_ids &&
           m_ascending == other.m_ascending;
}

int32_t CAdvSortInfo::GetKey(int index, bool* ascending) const
{
    const bool inRange = index >= 0 && index < kKeyCount;
    if (ascending) {
        *ascending = inRange ? m_ascending[static_cast<size_t>(index)] : true;
    }
    return inRange ? m_ids[static_cast<size_t>(index)] : kNoKey;
}

// Without a project no field exists, so SetKey then clears keys instead of storing them.
bool CAdvSortInfo::HasField(int32_t fieldId) const
{
    return m_project && m_project->FindFieldDef(fieldId, nullptr);
}

void CAdvSortInfo::SetKey(int index, int32_t fieldId, bool ascending)
{
    // Refusing a key behind an empty one prevents gaps: with only key 0 set, key 1 may be set but
    // key 2 is ignored.
    if (index < 0 || index >= kKeyCount ||
        (index > 0 && m_ids[static_cast<size_t>(index - 1)] == kNoKey)) {
        return;
    }
    if (fieldId != kNoKey && HasField(fieldId)) {
        m_ids[static_cast<size_t>(index)] = fieldId;
        m_ascending[static_cast<size_t>(index)] = ascending;
        return;
    }
    // Clearing runs on to the last key, because a later key left in place would stand behind a
    // gap.
    for (int i = index; i < kKeyCount; ++i) {
        m_ids[static_cast<size_t>(i)] = kNoKey;
        m_ascending[static_cast<size_t>(i)] = true;
    }
}

void CAdvSortInfo::DropMissingKeys()
{
    size_t kept = 0;
    for (size_t i = 0; i < kKeyCount && m_ids[i] != kNoKey; ++i) {
        if (HasField(m_ids[i])) {
            // The write position never passes the read position, so no unread key is overwritten.
            // With ids 7, 9, 4 and field 9 gone, the result is 7, 4, -1, and each direction moves
            // with its id.
            m_ids[kept] = m_ids[i];
            m_ascending[kept] = m_ascending[i];
            ++kept;
        }
    }
    for (size_t i = kept; i < kKeyCount; ++i) {
        m_ids[i] = kNoKey;
        m_ascending[i] = true;
    }
}

// The first key that tells the two positions apart decides. Equal values, or a value missing on
// both sides, pass on to the next key; a null position compares as equal.
int CAdvSortInfo::ComparePositions(ywx::XChPosition* first, ywx::XChPosition* second) const
{
    if (!first || !second) {
        return 0;
    }
    for (size_t i = 0; i < kKeyCount; ++i) {
        if (m_ids[i] == kNoKey) {
            continue;
        }
        ywx::XPtr<ywx::XChField> a;
        ywx::XPtr<ywx::XChField> b;
        first->FindFieldFormat(m_ids[i], &a);
        second->FindFieldFormat(m_ids[i], &b);
        const bool ascending = m_ascending[i];
        if (a && b) {
            const int result = ywx::CompareFieldValues(a.Get(), b.Get(), nullptr);
            if (result != 0) {
                return ascending ? result : -result;
            }
        } else if (a) {
            // Only the first position has a value, so it sorts after the other when ascending and
            // before it when descending.
            return ascending ? 1 : -1;
        } else if (b) {
            return ascending ? -1 : 1;
        }
    }
    return 0;
}

CAdvPositionCompare::CAdvPositionCompare(const CAdvSortInfo& settings) : m_settings(settings)
{
    // Done once here, so that comparisons do not spend time on fields the project no longer has.
    // The caller's settings stay as they were.
    m_settings.DropMissingKeys();
}

int32_t CAdvPositionCompare::GetComparedType()
{
    return ywx::kTypePosition;
}

int32_t CAdvPositionCompare::Compare(ywx::XObj* first, ywx::XObj* second)
{
    auto a = first ? ywx::XPtr<ywx::XChPosition>::Cast(first) : ywx::XPtr<ywx::XChPosition>();
    auto b = second ? ywx::XPtr<ywx::XChPosition>::Cast(second) : ywx::XPtr<ywx::XChPosition>();
    return m_settings.ComparePositions(a.Get(), b.Get());
}

CSortInfoHelper::CSortInfoHelper(const CAdvSortInfo& settings)
    : m_compare(new CAdvPositionCompare(settings)), m_project(settings.GetProject())
{
}

namespace {

// The boxes whose subordinates the sort orders: those with more than one.
void CollectChartSortTarget(ywx::XChPosition* position, void* context)
{
    // A position that cannot list subordinates is passed over.
    auto* update = dynamic_cast<ywx::XPositionUpdate*>(position);
    if (!update) {
        return;
    }
    std::vector<ywx::XPtr<ywx::CDataUnknown>> subordinates;
    update->GetSubordinates(subordinates);
    if (subordinates.size() > 1) {
        // The context is the target vector that ApplyChartSort passes to the visit; its element
        // type must match this cast exactly, as nothing checks it.
        static_cast<std::vector<ywx::XPtr<ywx::XObj>>*>(context)->emplace_back(position);
    }
}

}  // namespace

int ApplyChartSort(const CAdvSortInfo& settings)
{
    CSortInfoHelper helper(settings);
    // The cast also gives null when the settings have no project, so the test below covers both
    // cases.
    auto* project = dynamic_cast<ywx::CProject*>(helper.GetProject());
    ywx::XPtr<ywx::XChSubChart> main;
    if (!project || !project->GetMainSubChart(&main) || !main) {
        return 0;
    }
    std::vector<ywx::XPtr<ywx::XObj>> targets;
    // All targets are gathered before the first command runs, so that sorting does not reorder
    // boxes while they are still being visited.
    ywx::VisitIfMember(main.Get(), &CollectChartSortTarget, &targets);
    for (const auto& target : targets) {
        project->ExecuteCommand(ywx::XCommand::InitKind10Sort(helper.Comparer(), target.Get()));
    }
    return static_cast<int>(targets.size());
}
