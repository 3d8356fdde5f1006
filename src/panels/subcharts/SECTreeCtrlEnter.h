#pragma once

#include <QTreeView>
#include <functional>

namespace ywx {

class CSubChartTreeModel;

// The Sub-charts panel's tree: a click on an item's check box toggles it and does nothing else;
// a click elsewhere on an item asks (queued) for its sub-chart to be shown, also when the item
// is already selected. A double click neither expands nor collapses, Enter and Escape keep the
// focus in the tree, and paging keys are swallowed. Labels are never edited.
class SECTreeCtrlEnter : public QTreeView {
public:
    explicit SECTreeCtrlEnter(QWidget* parent = nullptr);

    void SetTreeModel(CSubChartTreeModel* model);
    CSubChartTreeModel* GetTreeModel() const { return m_model; }
    // Called for a press on an item outside its check box, before the tree's own handling.
    void SetItemPressedHandler(std::function<void(const QModelIndex&)> handler)
    {
        m_onItemPressed = std::move(handler);
    }
    // Called after a check box was toggled.
    void SetCheckToggledHandler(std::function<void()> handler)
    {
        m_onCheckToggled = std::move(handler);
    }
    void SetCheckBoxes(bool on) { m_checkBoxes = on; }

    // While off, selection changes are not acted on (a drag highlights items meanwhile).
    bool IsSelectionNotifyOn() const { return m_selectionNotify; }
    void SetSelectionNotify(bool on) { m_selectionNotify = on; }

    // Where the item's check box is drawn, in viewport coordinates; empty without one.
    QRect CheckBoxRect(const QModelIndex& index) const;
    // Whether a viewport point lies on an item's check box, label or indent (not on the
    // expand button).
    bool IsOnCheckBox(const QModelIndex& index, const QPoint& point) const;
    bool IsOnItemPart(const QModelIndex& index, const QPoint& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CSubChartTreeModel* m_model = nullptr;
    std::function<void(const QModelIndex&)> m_onItemPressed;
    std::function<void()> m_onCheckToggled;
    bool m_checkBoxes = true;
    bool m_selectionNotify = true;
};

}  // namespace ywx
