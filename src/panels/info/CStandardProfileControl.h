#pragma once

#include <QString>

#include "panels/info/CProfileCtl.h"
#include "panels/info/ICellControl.h"

namespace ywx {

class CBoxStyle;
class CTextStyle;

namespace ProfilePanel {

// The profile grid as a cell of the composite view: the grid under a caption (the profile's
// name) inside the frame of the composite's box style. It only shows: copying, sending and
// printing belong to the whole composite, not to one of its cells.
class CStandardProfileControl : public CProfileCtl, public ICellControl {
public:
    // Space around the grid inside the frame, and below the caption.
    static constexpr int kGridInset = 5;
    static constexpr int kContentSpacing = 11;

    explicit CStandardProfileControl(QWidget* parent);
    ~CStandardProfileControl() override;

    // IProfileControl
    void SetProfile(XChProfile* profile) override;
    bool CanExecuteAction(int action) override;

    // The frame, the grid, the caption and the spacing.
    int GetContentHeight() override;
    int GetContentWidth() override;

    // ICellControl
    void Draw(QPainter& painter, const QRect& cell) override;
    int GetPreferredHeight() override { return GetContentHeight(); }
    int GetPreferredWidth() override { return GetContentWidth(); }
    IProfileControl* GetProfileControl() override { return this; }
    void SetBoxStyle(const CBoxStyle* style) override;
    const CBoxStyle* GetBoxStyle() override { return m_boxStyle; }
    void SetTextStyle(const CTextStyle* style) override { m_captionTextStyle = style; }
    const CTextStyle* GetTextStyle() override { return m_captionTextStyle; }

    const QString& Caption() const { return m_caption; }
    int BorderWidth() const;
    // The caption's height at the grid's width; 0 without a caption, a text style or a box
    // style.
    int CaptionHeight();

private:
    const CTextStyle* m_captionTextStyle = nullptr;
    const CBoxStyle* m_captionBox = nullptr;
    QString m_caption;
    const CBoxStyle* m_boxStyle = nullptr;
};

// Paints a cell frame of a box style: its background and a frame as wide as the border.
void DrawCellFrame(QPainter& painter, const QRect& cell, const CBoxStyle& style);
// The font of a text style, its height taken as points.
QFont CellFontOfTextStyle(const CTextStyle& style);

}  // namespace ProfilePanel
}  // namespace ywx
