#pragma once

#include <QDockWidget>
#include <QSize>

namespace ywx {
class CQVPalette;
}

namespace nmQVUI {

// The dock widget that holds one panel. Its object name is its control id, so that a saved
// dock layout finds every bar again.
class CPaletteHolderBar : public QDockWidget {
public:
    // Where a bar sits, as GetDockSide answers.
    enum EDockSide : int {
        kSideNone = -1,
        kLeft = 0,
        kTop = 1,
        kRight = 2,
        kBottom = 3,
        kFloating = 4
    };
    // GetDockState's answers.
    enum EDockState : int { kDocked = 1, kFloatingState = 3 };

    CPaletteHolderBar(int controlId, QWidget* parent);

    int GetControlId() const { return m_controlId; }
    ywx::CQVPalette* GetPalette() const { return m_palette; }
    // Puts the panel's window into the bar and takes the caption and sizes from the panel; the
    // panel's visibility is recorded as the bar's without telling it.
    void AttachPalette(ywx::CQVPalette* palette, bool shown);
    void DetachPalette() { m_palette = nullptr; }

    // The size the bar floats at: never below the panel's minimum.
    QSize GetFloatingSize() const { return m_floatingSize; }
    void SetFloatingSize(const QSize& size);

    // The width (horizontal) or height (vertical) the bar asks for while docked.
    void SetDockedSize(int size, Qt::Orientation orientation);

    int GetDockState() const;
    int GetDockSide() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    int m_controlId;
    ywx::CQVPalette* m_palette = nullptr;
    QSize m_floatingSize;
    int m_dockedSize = 0;
    Qt::Orientation m_dockedOrientation = Qt::Horizontal;
};

}  // namespace nmQVUI
