#pragma once

#include "styles/Win32Values.h"
#include "ui/panels/CQVStaticToolBar.h"

namespace ywx {

// The flat tool bar of the panels: one background colour inside a one-pixel border.
class CQVPanelToolBar : public nmQVUI::ToolBar::CQVStaticToolBar {
public:
    static constexpr COLORREF kDefaultBackground = 0xFAFAFA;
    static constexpr COLORREF kDefaultBorder = 0xD9D9D9;

    explicit CQVPanelToolBar(QWidget* parent = nullptr) : CQVStaticToolBar(parent) {}

    void SetBackgroundColor(COLORREF color);
    COLORREF GetBackgroundColor() const { return m_background; }
    void SetBorderColor(COLORREF color);
    COLORREF GetBorderColor() const { return m_border; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_background = kDefaultBackground;
    COLORREF m_border = kDefaultBorder;
};

}  // namespace ywx
