#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/XPtr.h"
#include "panels/tree/CTreeView.h"

class QMenu;
class QMimeData;

namespace ywx {

class CTreeFrame;
class IStagingAreaService;
class XChPerson;
class XChPosition;
class XChartApp;

namespace SAWrap {
class HierarchyHolder;
class ItemBase;
}  // namespace SAWrap

// The staging area's grid: the Tree panel's grid showing one row per node of the staging
// area's tree (parked items, then the persons without a box), a column per field of the
// project's staging settings. Rows drag out in the "CXStagingArea format"; the grid accepts
// staging rows, chart boxes, Tree panel rows and Search panel rows, and hands every change to
// its editing service. It edits nothing itself.
class CStagingAreaView : public CTreeView {
public:
    // Drop marks of a row: an insertion line above it, the end of that line, a dragged row.
    enum EDropMark : int {
        kMarkInsertLine = 0,
        kMarkLineEnd = 1,
        kMarkDragged = 2,
    };
    static constexpr int kBeforeBand = 3;            // pixels below a row's top edge
    static constexpr int64_t kHoverExpandMs = 3000;  // hovering opens a row after this
    static constexpr int kContextMenuId = 13120;
    static constexpr int kCmdPrint = 13151;
    static constexpr int kCmdPrintPreview = 13053;
    static constexpr int kCmdSendToExcel = 13152;
    static constexpr int kCmdInsertPerson = 13153;
    static constexpr int kCmdDeletePerson = 13154;
    static constexpr int kCmdModifySettings = 13155;
    static constexpr int kCmdSelectAll = 13102;

    using Clock = std::function<int64_t()>;  // milliseconds, monotonic

    explicit CStagingAreaView(XChartApp* app, QWidget* parent = nullptr);
    ~CStagingAreaView() override;

    void SetService(IStagingAreaService* service) { m_service = service; }
    IStagingAreaService* GetService() const { return m_service; }
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // ---- the tree grid's hooks ----
    bool IsStagingAreaView() const override { return true; }
    bool GetSelectedItems(std::vector<XObj*>& out) const override;
    bool GetTreeSettings(XPtr<XChIndex>& out) override;
    void Rebuild() override;
    int32_t GetItemLevel(int32_t row) const override;
    void BuildExportText() override;
    void ShowContextMenu(QPoint globalPoint) override;

    // The nodes of the selected rows, in selection order.
    bool GetSelectedNodes(std::vector<SAWrap::ItemBase*>& out) const;
    bool IsEmpty() const { return m_empty; }
    SAWrap::HierarchyHolder* GetHolder() const { return m_holder.get(); }
    // The node of an outline row and the row of a node key; kNoRow for a key that no node or
    // more than one node has.
    SAWrap::ItemBase* GetRowNode(int32_t row) const;
    int32_t FindKeyRow(int32_t key) const;
    int32_t FindNodeRow(const SAWrap::ItemBase* node) const;
    // The person of a row's node; false without one.
    bool GetNodePerson(int32_t row, XPtr<XChPerson>& out) const;
    uint8_t GetDropMark(int32_t row, EDropMark mark) const;
    void SetSkipNextRebuild() { m_skipNextRebuild = true; }

    // ---- drag and drop, as the events hand them on ----
    // The drag data of the selected rows; null without a selection.
    QMimeData* MakeDragData() const;
    // fromThisProgram: the data comes from a widget of this program; data from anywhere else
    // is never read.
    Qt::DropAction DragEnterAt(const QMimeData* data, bool fromThisProgram,
                               Qt::KeyboardModifiers keys, QPoint point);
    Qt::DropAction DragOverAt(Qt::KeyboardModifiers keys, QPoint point);
    bool DropAt(QPoint point);
    void DragLeave();
    const std::vector<SAWrap::ItemBase*>& DraggedNodes() const { return m_draggedNodes; }

    // The frame's Add and Delete commands.
    bool OnAddHook();
    bool OnDeleteHook();
    // The context menu as it would be shown.
    QMenu* BuildContextMenu();

protected:
    // The text of a person's value for a field, formatted; empty without a value.
    virtual QString ReadPersonText(XChPerson* person, int32_t fieldId) const;

    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void InsertNodes();
    void ClearDropMarks();
    void ClearDragState();
    // Hit row and whether the point asks for an insertion line above it.
    int32_t HitRow(QPoint point, bool& before) const;
    std::vector<QString> NodeTexts(SAWrap::ItemBase* node) const;
    bool CanTakeDrops() const;
    int64_t Now() const;

    IStagingAreaService* m_service = nullptr;
    bool m_empty = true;
    bool m_skipNextRebuild = false;
    bool m_spaceDown = false;
    std::vector<SAWrap::ItemBase*> m_draggedNodes;
    std::vector<XPtr<XChPosition>> m_draggedPositions;
    std::vector<XPtr<XChPerson>> m_draggedPersons;
    Qt::KeyboardModifiers m_dragKeys;
    int32_t m_hoverRow = -1;
    int64_t m_hoverSince = 0;
    std::shared_ptr<SAWrap::HierarchyHolder> m_holder;
    std::vector<SAWrap::ItemBase*> m_rowNodes;
    std::unordered_map<const SAWrap::ItemBase*, int32_t> m_nodeRows;
    // Key to row; kNoRow marks a key that more than one node has.
    std::unordered_map<int32_t, int32_t> m_keyRows;
    std::vector<std::array<uint8_t, 3>> m_marks;
    Clock m_clock;
};

// Makes the staging grid as the panel's child.
CStagingAreaView* CreateStagingView(XChartApp* app, CTreeFrame* frame);

}  // namespace ywx
