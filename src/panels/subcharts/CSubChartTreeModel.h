#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/XPtr.h"

namespace ywx {

class XChSubChart;

// The sub-charts of one chart as a tree: the chart's root sub-chart at the top and every
// sub-chart under its parent. Each item carries a check state (state image 1 unchecked, 2
// checked) and may be the one drop-highlighted item, which marks the sub-chart the view shows
// without touching the selection. Items are kept depth first, so a walk over the items in
// order is the walk of the tree.
class CSubChartTreeModel final : public QAbstractItemModel {
public:
    enum ERole : int {
        kSubChartRole = Qt::UserRole + 1,  // the item's XChSubChart*
        kStateImageRole,                   // 1 unchecked, 2 checked
        kDropHighlightRole,                // true for the drop-highlighted item
    };
    enum EStateImage : int { kStateUnchecked = 1, kStateChecked = 2 };

    // One sub-chart and its parent, as the chart lists them.
    struct SEntry {
        XChSubChart* subChart = nullptr;
        XChSubChart* parent = nullptr;
    };

    explicit CSubChartTreeModel(QObject* parent = nullptr);

    // Replaces the tree: the root, then under each sub-chart the entries whose parent it is, in
    // the order given. textOf names a sub-chart; checkedOf tells its first state. A sub-chart
    // reached twice (a damaged chart) is shown once.
    void Fill(XChSubChart* root, const std::vector<SEntry>& entries,
              const std::function<QString(XChSubChart*)>& textOf,
              const std::function<bool(XChSubChart*)>& checkedOf);
    void Clear();
    // Without check boxes the items show no check state.
    void SetCheckBoxes(bool on) { m_checkBoxes = on; }

    int ItemCount() const { return static_cast<int>(m_nodes.size()); }
    int CheckedCount() const { return m_checked; }
    bool HasChecked() const { return m_checked > 0; }
    bool HasUnchecked() const { return m_checked < ItemCount(); }

    // Items in depth-first order (0 is the root item).
    QModelIndex IndexOfItem(int item) const;
    int ItemOf(const QModelIndex& index) const;
    XChSubChart* SubChartOf(int item) const;
    XChSubChart* SubChartOf(const QModelIndex& index) const { return SubChartOf(ItemOf(index)); }
    QString TextOf(int item) const;
    int DepthOf(int item) const;
    bool IsChecked(int item) const;
    // The first item showing the sub-chart; -1 when none does.
    int FindItem(const XChSubChart* subChart) const;

    // 1 becomes 2, anything else 1.
    void ToggleCheck(int item);
    void SetChecked(int item, bool checked);
    void SetAllChecked(bool checked);
    // The sub-charts of the checked items, in tree order.
    std::vector<XChSubChart*> CheckedSubCharts() const;

    // The drop-highlighted item; -1 for none.
    void SetDropHighlight(int item);
    int GetDropHighlight() const { return m_dropHighlight; }

    // The tree as text: per item with a text, a TAB per level, the text and CR LF; an item
    // without text writes nothing but its children stay one level deeper.
    QString BuildTreeText() const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct SNode {
        XPtr<XChSubChart> subChart;
        QString text;
        int parent = -1;
        int row = 0;
        int depth = 0;
        int stateImage = kStateUnchecked;
        std::vector<int> children;
    };
    void NoteChanged(int item);

    std::vector<SNode> m_nodes;
    std::unordered_map<const XChSubChart*, int> m_itemOf;
    int m_checked = 0;
    int m_dropHighlight = -1;
    bool m_checkBoxes = true;
};

}  // namespace ywx
