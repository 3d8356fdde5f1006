#pragma once

#include <cstdint>

#include "ui/grid/CQVGridWnd.h"

namespace ywx {

// The grid of the side panels: the base grid with the panels' colours, striped rows and a flat
// header. Each colour is a COLORREF; -1 stands for the view's own colour.
class CQVPanelGridWnd : public CQVGridWnd {
public:
    static constexpr int32_t kDefaultHeaderTextColor = 0x353535;
    static constexpr int32_t kDefaultHeaderBackground = 0xECE6DB;
    static constexpr int32_t kDefaultEvenRowBackground = 0xFFFFFF;
    static constexpr int32_t kDefaultOddRowBackground = 0xFAFAFA;
    static constexpr int32_t kDefaultSelectedBackground = 0xC8F1F8;
    static constexpr int32_t kPanelGridLinesColor = 0xCFCAC0;

    explicit CQVPanelGridWnd(QWidget* parent = nullptr);

    virtual int32_t GetHeaderTextColor() const { return m_headerText; }
    virtual void SetHeaderTextColor(int32_t color) { m_headerText = color; }
    virtual int32_t GetHeaderBackground() const { return m_headerBackground; }
    virtual void SetHeaderBackground(int32_t color) { m_headerBackground = color; }
    virtual int32_t GetEvenRowBackground() const { return m_evenRow; }
    virtual void SetEvenRowBackground(int32_t color) { m_evenRow = color; }
    virtual int32_t GetOddRowBackground() const { return m_oddRow; }
    virtual void SetOddRowBackground(int32_t color) { m_oddRow = color; }
    virtual int32_t GetSelectedCellBackground() const { return m_selected; }
    virtual void SetSelectedCellBackground(int32_t color) { m_selected = color; }
    // Kept for derived grids; no background reads it.
    virtual int32_t GetSixthColor() const { return m_sixth; }
    virtual void SetSixthColor(int32_t color) { m_sixth = color; }

    QColor OnQueryCellBackground(const SGridCellPaint& paint) const override;

private:
    QColor StripeOf(int row) const;

    int32_t m_headerText = kDefaultHeaderTextColor;
    int32_t m_headerBackground = kDefaultHeaderBackground;
    int32_t m_evenRow = kDefaultEvenRowBackground;
    int32_t m_oddRow = kDefaultOddRowBackground;
    int32_t m_sixth = 0;
    int32_t m_selected = kDefaultSelectedBackground;
};

}  // namespace ywx
