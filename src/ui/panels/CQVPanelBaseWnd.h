#pragma once

#include "styles/Win32Values.h"
#include "ui/panels/CPaletteBaseFrame.h"

class QPainter;

namespace ywx {

// A panel frame painted in one colour: its own, or by default the button face or the window
// colour of the current palette (so it follows a change of the system colours).
class CQVPanelBaseWnd : public CPaletteBaseFrame {
public:
    // The background that stands for the default colour.
    static constexpr COLORREF kDefaultBackground = 0xFFFFFFFFu;

    explicit CQVPanelBaseWnd(bool useButtonFace = true, COLORREF background = kDefaultBackground,
                             QWidget* parent = nullptr);

    COLORREF GetBackgroundColor() const;
    // kDefaultBackground restores the default; answers the colour now used.
    COLORREF SetBackgroundColor(COLORREF color);

protected:
    virtual void PaintBackground(QPainter& painter);
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_useButtonFace;
    COLORREF m_background;
};

}  // namespace ywx
