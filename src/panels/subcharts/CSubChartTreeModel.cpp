/*
 * Keeps the tree as one flat array of nodes in depth-first order and answers Qt's item-model
 * queries from it. A node's place in the array is its item number, and that number travels as the
 * internal id of the QModelIndex, so going between the two needs no search. Fill alone creates
 * nodes, inside a model reset; afterwards check states and the highlight change in place and are
 * reported through dataChanged. The number of checked nodes is kept beside the array, so a check
 * state must change through Fill or SetChecked. A new Fill renumbers the items, so item numbers
 * held from before it may mean another sub-chart.
 */
#include "panels/subcharts/CSubChartTreeModel.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QPalette>
#include <unordered_set>

#include "entities/XChSubChart.h"

namespace ywx {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

}  // namespace

CSubChartTreeModel::CSubChartTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// Groups the entries by parent, then walks down from the root, so an entry that cannot be reached
// from the root gets no item. A null root leaves the model empty, which is how Clear works. Either
// callback may be empty: items then have no text or start unchecked. The callbacks run while the
// array is still being built.
void CSubChartTreeModel::Fill(XChSubChart* root, const std::vector<SEntry>& entries,
                              const std::function<QString(XChSubChart*)>& textOf,
                              const std::function<bool(XChSubChart*)>& checkedOf)
{
    beginResetModel();
    m_nodes.clear();
    m_itemOf.clear();
    m_checked = 0;
    m_dropHighlight = -1;
    if (root) {
        // The children of each sub-chart, in the chart's order: one pass over the entries.
        std::unordered_map<const XChSubChart*, std::vector<XChSubChart*>> childrenOf;
        childrenOf.reserve(entries.size());
        for (const SEntry& entry : entries) {
            if (entry.subChart && entry.parent) {
                childrenOf[entry.parent].push_back(entry.subChart);
            }
        }
        // Apart from the root, a placed sub-chart comes from an entry, so the nodes cannot outgrow
        // this reservation.
        m_nodes.reserve(entries.size() + 1);
        std::unordered_set<const XChSubChart*> placed;
        // Depth first with a stack of its own: the tree's depth is the chart's to decide.
        struct SStep {
            XChSubChart* subChart;
            int parent;
        };
        std::vector<SStep> stack{{root, -1}};
        while (!stack.empty()) {
            const SStep step = stack.back();
            stack.pop_back();
            // This also ends cycles: with A as root, B under A and A under B, the second visit to
            // A stops here. The visit that comes first decides the parent.
            if (!placed.insert(step.subChart).second) {
                continue;
            }
            // The number is taken before the node is appended and equals the index it will get. A
            // root A with children B and C, and D under B, gives A 0, B 1, D 2, C 3.
            const int item = static_cast<int>(m_nodes.size());
            SNode node;
            node.subChart = XPtr<XChSubChart>(step.subChart);
            node.text = textOf ? textOf(step.subChart) : QString();
            node.parent = step.parent;
            if (step.parent >= 0) {
                SNode& parent = m_nodes[static_cast<size_t>(step.parent)];
                // Read before this item joins the parent's children, so the first child gets row
                // 0.
                node.row = static_cast<int>(parent.children.size());
                node.depth = parent.depth + 1;
                parent.children.push_back(item);
            }
            if (checkedOf && checkedOf(step.subChart)) {
                node.stateImage = kStateChecked;
                ++m_checked;
            }
            m_nodes.push_back(std::move(node));
            m_itemOf.emplace(step.subChart, item);
            const auto children = childrenOf.find(step.subChart);
            if (children != childrenOf.end()) {
                // Pushed last to first, because the stack hands back the latest push: children B
                // and C go in as C, B and come out as B, C.
                for (auto it = children->second.rbegin(); it != children->second.rend(); ++it) {
                    stack.push_back({*it, item});
                }
            }
        }
    }
    endResetModel();
}

void CSubChartTreeModel::Clear()
{
    Fill(nullptr, {}, {}, {});
}

// An item of -1 gives an invalid index. parent() relies on this: the root's parent is -1, and Qt
// takes an invalid parent as top level.
QModelIndex CSubChartTreeModel::IndexOfItem(int item) const
{
    if (item < 0 || item >= ItemCount()) {
        return {};
    }
    return createIndex(m_nodes[static_cast<size_t>(item)].row, 0, static_cast<quintptr>(item));
}

// An index of another model, or one whose id is past the end of the present array, gives -1.
int CSubChartTreeModel::ItemOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this) {
        return -1;
    }
    const quintptr id = index.internalId();
    return id < m_nodes.size() ? static_cast<int>(id) : -1;
}

XChSubChart* CSubChartTreeModel::SubChartOf(int item) const
{
    return item >= 0 && item < ItemCount() ? m_nodes[static_cast<size_t>(item)].subChart.Get()
                                           : nullptr;
}

QString CSubChartTreeModel::TextOf(int item) const
{
    return item >= 0 && item < ItemCount() ? m_nodes[static_cast<size_t>(item)].text : QString();
}

int CSubChartTreeModel::DepthOf(int item) const
{
    return item >= 0 && item < ItemCount() ? m_nodes[static_cast<size_t>(item)].depth : -1;
}

bool CSubChartTreeModel::IsChecked(int item) const
{
    return item >= 0 && item < ItemCount() &&
           m_nodes[static_cast<size_t>(item)].stateImage == kStateChecked;
}

// A null pointer finds nothing, since Fill never gives it an item.
int CSubChartTreeModel::FindItem(const XChSubChart* subChart) const
{
    const auto found = m_itemOf.find(subChart);
    return found != m_itemOf.end() ? found->second : -1;
}

void CSubChartTreeModel::ToggleCheck(int item)
{
    if (item < 0 || item >= ItemCount()) {
        return;
    }
    SNode& node = m_nodes[static_cast<size_t>(item)];
    SetChecked(item, node.stateImage != kStateChecked);
}

void CSubChartTreeModel::SetChecked(int item, bool checked)
{
    if (item < 0 || item >= ItemCount()) {
        return;
    }
    SNode& node = m_nodes[static_cast<size_t>(item)];
    const int wanted = checked ? kStateChecked : kStateUnchecked;
    // Leaving early when nothing changes keeps m_checked exact and sends no signal.
    if (node.stateImage == wanted) {
        return;
    }
    if (node.stateImage == kStateChecked) {
        --m_checked;
    }
    node.stateImage = wanted;
    if (checked) {
        ++m_checked;
    }
    NoteChanged(item);
}

void CSubChartTreeModel::SetAllChecked(bool checked)
{
    // Goes item by item through SetChecked, so only the items that really change are counted and
    // signalled.
    for (int item = 0; item < ItemCount(); ++item) {
        SetChecked(item, checked);
    }
}

std::vector<XChSubChart*> CSubChartTreeModel::CheckedSubCharts() const
{
    std::vector<XChSubChart*> checked;
    checked.reserve(static_cast<size_t>(m_checked));
    for (const SNode& node : m_nodes) {
        // An item whose sub-chart pointer is null is left out, so the result can be shorter than
        // CheckedCount.
        if (node.stateImage == kStateChecked && node.subChart) {
            checked.push_back(node.subChart.Get());
        }
    }
    return checked;
}

void CSubChartTreeModel::SetDropHighlight(int item)
{
    if (item >= ItemCount()) {
        item = -1;
    }
    if (item == m_dropHighlight) {
        return;
    }
    const int previous = m_dropHighlight;
    // Set before the signals go out, so a view that reads the data in answer already sees the new
    // item. NoteChanged ignores -1, so moving from or to no highlight needs no case of its own.
    m_dropHighlight = item;
    NoteChanged(previous);
    NoteChanged(item);
}

QString CSubChartTreeModel::BuildTreeText() const
{
    QString text;
    for (const SNode& node : m_nodes) {
        if (node.text.isEmpty()) {
            continue;
        }
        // The root has depth 0 and gets no TAB; an item two levels below it gets two.
        text += QString(node.depth, QLatin1Char('\t'));
        text += node.text;
        text += kLineEnd;
    }
    return text;
}

void CSubChartTreeModel::NoteChanged(int item)
{
    const QModelIndex index = IndexOfItem(item);
    if (index.isValid()) {
        emit dataChanged(index, index);
    }
}

QModelIndex CSubChartTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        // The invisible top level has one row at most, the root item.
        return row == 0 && !m_nodes.empty() ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    }
    const int item = ItemOf(parent);
    if (item < 0) {
        return {};
    }
    const std::vector<int>& children = m_nodes[static_cast<size_t>(item)].children;
    if (row >= static_cast<int>(children.size())) {
        return {};
    }
    // The row matches the one Fill stored in the child, so this index equals the one IndexOfItem
    // makes for the same item.
    return createIndex(row, 0, static_cast<quintptr>(children[static_cast<size_t>(row)]));
}

QModelIndex CSubChartTreeModel::parent(const QModelIndex& child) const
{
    const int item = ItemOf(child);
    if (item < 0) {
        return {};
    }
    return IndexOfItem(m_nodes[static_cast<size_t>(item)].parent);
}

int CSubChartTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        return m_nodes.empty() ? 0 : 1;
    }
    // By Qt's convention only column 0 has children.
    if (parent.column() != 0) {
        return 0;
    }
    const int item = ItemOf(parent);
    return item >= 0 ? static_cast<int>(m_nodes[static_cast<size_t>(item)].children.size()) : 0;
}

int CSubChartTreeModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

QVariant CSubChartTreeModel::data(const QModelIndex& index, int role) const
{
    const int item = ItemOf(index);
    if (item < 0) {
        return {};
    }
    const SNode& node = m_nodes[static_cast<size_t>(item)];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return node.text;
        case Qt::CheckStateRole:
            if (!m_checkBoxes) {
                // No value at all, rather than Unchecked: Qt's delegate draws a box for any valid
                // check state.
                return {};
            }
            return node.stateImage == kStateChecked ? Qt::Checked : Qt::Unchecked;
        case kStateImageRole:
            return node.stateImage;
        case kSubChartRole:
            // Wrapped as void*, so a reader must take it out as void* and cast it back.
            return QVariant::fromValue(static_cast<void*>(node.subChart.Get()));
        case kDropHighlightRole:
            return item == m_dropHighlight;
        case Qt::BackgroundRole:
            if (item == m_dropHighlight) {
                QColor color = QApplication::palette().color(QPalette::Highlight);
                // An alpha of 96 out of 255 keeps this tint paler than the full highlight colour.
                color.setAlpha(96);
                return QBrush(color);
            }
            return {};
        default:
            return {};
    }
}

Qt::ItemFlags CSubChartTreeModel::flags(const QModelIndex& index) const
{
    if (ItemOf(index) < 0) {
        return Qt::NoItemFlags;
    }
    // Not user-checkable: the tree toggles a check only on a click on its box.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace ywx
