#pragma once

#include <array>
#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "model/XChartUpdate.h"

class QWidget;

namespace ywx {
class XChPosition;
class XProject;
}  // namespace ywx

// The chart's own sort: up to three keys by field id, each with its direction.
class CAdvSortInfo {
public:
    static constexpr int kKeyCount = 3;
    static constexpr int32_t kNoKey = -1;
    // Kinds of chart sort, as the dialog's title and help follow them.
    enum ESortKind : int32_t { kSortNew = 0, kSortRefresh = 1 };

    CAdvSortInfo(ywx::XProject* project, int32_t sortKind);
    CAdvSortInfo(const CAdvSortInfo&) = default;
    CAdvSortInfo& operator=(const CAdvSortInfo&) = default;
    virtual ~CAdvSortInfo() = default;

    void Assign(const CAdvSortInfo& other) { *this = other; }
    bool IsSameAs(const CAdvSortInfo& other) const;

    // The key's field id, or -1 and ascending outside 0..2.
    int32_t GetKey(int index, bool* ascending = nullptr) const;
    // Ignored outside 0..2 or after an empty key; an id the project does not have empties the
    // key and every later one.
    void SetKey(int index, int32_t fieldId, bool ascending);
    // Keeps the keys whose field the project still has, moved to the front in their order.
    void DropMissingKeys();
    // Negative, 0 or positive; a position without a value comes first when ascending.
    int ComparePositions(ywx::XChPosition* first, ywx::XChPosition* second) const;

    int32_t SortKind() const { return m_sortKind; }
    ywx::XProject* GetProject() const { return m_project.Get(); }

private:
    bool HasField(int32_t fieldId) const;

    int32_t m_sortKind;
    std::array<int32_t, kKeyCount> m_ids{kNoKey, kNoKey, kNoKey};
    std::array<bool, kKeyCount> m_ascending{true, true, true};
    ywx::XPtr<ywx::XProject> m_project;
};

// The comparer the project's sort command orders subordinate boxes with.
class CAdvPositionCompare final : public ywx::CObj, public ywx::XCompare {
public:
    // Keys whose field is gone are dropped from the copy.
    explicit CAdvPositionCompare(const CAdvSortInfo& settings);

    int32_t GetComparedType() override;
    int32_t Compare(ywx::XObj* first, ywx::XObj* second) override;

private:
    CAdvSortInfo m_settings;
};

// One comparer and the project it sorts.
class CSortInfoHelper {
public:
    explicit CSortInfoHelper(const CAdvSortInfo& settings);
    virtual ~CSortInfoHelper() = default;

    CAdvPositionCompare* Comparer() const { return m_compare.Get(); }
    ywx::XProject* GetProject() const { return m_project.Get(); }

private:
    ywx::XPtr<CAdvPositionCompare> m_compare;
    ywx::XPtr<ywx::XProject> m_project;
};

// Shows the chart "Sort" dialog; true on OK with a change.
bool RunChartSortDialog(CAdvSortInfo& settings, QWidget* parent, int titleId);
// Orders the subordinates of every box of the project's main chart that has some, one sort
// command per box. Answers the number of commands given.
int ApplyChartSort(const CAdvSortInfo& settings);
