#pragma once

#include <QSize>
#include <QTabBar>

namespace ywx {

// The tabs of a property sheet. Left and Right move to the previous and next tab that can be
// chosen, without wrapping, and keep the focus on the tabs; the selected tab shows a focus
// rectangle while the tabs have the focus.
class CQVPropertySheetTabControl : public QTabBar {
public:
    // Added under the tab items, as room between the strip and what lies below it.
    static constexpr int kParentSizingMargin = 2;

    explicit CQVPropertySheetTabControl(QWidget* parent = nullptr);

    // The tab items' area, with the margin added to its height.
    QSize CalcStripSize();

    bool HasFocus() const { return m_hasFocus; }
    // True while a key moves the selection: the page shown then leaves the focus here.
    bool IsKeyboardSelecting() const { return m_keyboardSelecting; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SelectByKey(int index);

    bool m_hasFocus = false;
    bool m_keyboardSelecting = false;
};

}  // namespace ywx
