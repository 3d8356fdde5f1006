#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/XPtr.h"
#include "storage/XSubChartKeeper.h"
#include "styles/XProperty.h"

namespace ywx {

class CDataUnknown;
class CPosition;
class CProject;

// Keeps a project's sub-charts in step with the split marks of its positions. While an edit
// runs it only notes which positions had their mark set or cleared; when the outermost doing
// ends it compares every split group of the first scenario with the sub-charts that exist,
// deletes those that no longer fit and makes new ones that carry over the old name, looks and
// anchored drawings. Everything it changes goes through the project's commands inside the
// ending doing, so that the edit and its sub-charts are one undo step.
class CSubChartKeeper final : public XSubChartKeeper {
public:
    // What a drawing on an old sub-chart carries to its successor.
    struct SDrawingSettings {
        int32_t type = 0;
        std::vector<XPtr<XProperty>> properties;
    };
    // What an old sub-chart carries to its successor. filled is set by the first capture, so
    // that a group offered several old sub-charts keeps the first one's settings.
    struct SSubChartSettings {
        bool filled = false;
        QString name;
        std::vector<XPtr<XProperty>> properties;
        std::vector<SDrawingSettings> drawings;
    };
    // One recorded event: mode 1 the mark was set, 0 it was cleared.
    struct SSplitChange {
        int32_t mode = 0;
        bool hadTwin = false;
        SSubChartSettings settings;
    };

    static constexpr int32_t kModeCleared = 0;
    static constexpr int32_t kModeSet = 1;

    explicit CSubChartKeeper(CProject* project) : m_project(project) {}
    ~CSubChartKeeper() override = default;
    CSubChartKeeper(const CSubChartKeeper&) = delete;
    CSubChartKeeper& operator=(const CSubChartKeeper&) = delete;

    // The maker installed at start-up.
    static std::unique_ptr<XSubChartKeeper> Make(CDataFactory* project);

    // XSubChartKeeper
    void Reconcile() override { RunCommitPass(); }
    void OnSplitSet(XChPosition* position) override { Record(position, kModeSet); }
    void OnSplitCleared(XChPosition* position) override { Record(position, kModeCleared); }

    void RunCommitPass();

    // The positions with recorded events, for tests.
    size_t PendingCount() const { return m_pending.size(); }

    // The project's skip-commit-steps flag, which the keeper holds for the project's life.
    uint8_t GetSkipCommitSteps() const { return m_skipCommitSteps; }
    uint8_t SetSkipCommitSteps(uint8_t value)
    {
        const uint8_t previous = m_skipCommitSteps;
        m_skipCommitSteps = value;
        return previous;
    }

    // Reads the sub-chart's name, looks and carried drawings into the record, appending to its
    // lists; false only for a null sub-chart.
    static bool CaptureSubChart(CDataUnknown* subChart, SSubChartSettings& record);
    // The name a new sub-chart of the position takes when it carries none: the split field's
    // value of the position, else "Sub-chart%d" with the chart's count of sub-charts.
    static QString DefaultSubChartName(CPosition* position);
    // Whether the position's chart names its sub-charts by a field.
    static bool IsNamedByField(CPosition* position);

private:
    struct SPending {
        XPtr<CPosition> hold;
        std::vector<SSplitChange> changes;
    };
    struct SRecreate {
        XPtr<CPosition> hold;
        SSubChartSettings settings;
    };

    void Record(XChPosition* position, int32_t mode);
    void AddPendingChange(CPosition* position, SSplitChange change);
    const std::vector<SSplitChange>* FindPendingChanges(CPosition* position) const;
    void IndexGroups(const std::vector<XPtr<CPosition>>& marked);
    void ReconcileGroup(CPosition* position);
    void ApplyDecisions();
    bool RecreateSubChart(CPosition* position, bool flag, const SSubChartSettings& settings);
    void AddToDelete(CDataUnknown* subChart);
    void AddToRecreate(CPosition* position, SSubChartSettings settings);

    CProject* m_project;
    // Every project starts with 1.
    uint8_t m_skipCommitSteps = 1;
    std::unordered_map<CPosition*, SPending> m_pending;
    std::unordered_set<CPosition*> m_processed;
    std::vector<XPtr<CDataUnknown>> m_toDelete;
    std::unordered_map<CPosition*, SRecreate> m_toRecreate;
    // The split groups of the hierarchy that the pass walks, by owner and group number.
    struct SGroupKeyHash {
        size_t operator()(const std::pair<CPosition*, int32_t>& key) const
        {
            return std::hash<CPosition*>()(key.first) ^
                   (std::hash<int32_t>()(key.second) * 0x9E3779B97F4A7C15ULL);
        }
    };
    std::unordered_map<std::pair<CPosition*, int32_t>, std::vector<CPosition*>, SGroupKeyHash>
        m_groups;
};

}  // namespace ywx
