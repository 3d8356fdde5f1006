#pragma once

#include <QSize>
#include <QString>
#include <cstdint>

#include "panels/info/CQVBaseTooltip.h"
#include "util/CDRect.h"

namespace ywx {

// The note of a box's comment as a tooltip: a light yellow card with a small pointer at its
// top-left corner and the comment's text inside, as large as the comment is on the chart.
class CCommentTooltip : public CQVBaseTooltip {
public:
    // Room at the left for the pointer, and the card's shadow offset, in pixels.
    static constexpr int kPointerWidth = 10;
    static constexpr int kShadowOffset = 2;
    // The card's fill (light yellow, a COLORREF).
    static constexpr uint32_t kFillColour = 0xE0FFFF;
    // No tooltip grows beyond this many pixels either way, whatever the chart says.
    static constexpr int kMaxPixels = 32767;

    CCommentTooltip();

    bool Activate(QWidget* window) override;
    void Measure(QSize& out, const QSize* maximum) override;
    void Paint(QPainter& painter, const QRect& rect) override;

    // Takes the note: its text, its body rectangle and text offset in inches, its text
    // alignment and wrapping, at a screen resolution.
    void SetNote(const QString& text, const CDRect& body, double bodyOffset, uint8_t align,
                 bool wordWrap, double dpiX, double dpiY);

    bool GetWordWrap() const { return m_wordWrap; }
    int GetTextTop() const { return m_textTop; }
    int GetMargin() const { return m_margin; }
    QSize GetSize() const { return m_size; }
    const QString& GetText() const { return m_text; }

    // Two points at a resolution: round(dpi / 36).
    static int MarginForDpi(double dpi);
    // Inches at a resolution in whole pixels, halves up; not a number or less than nothing
    // gives 0, and no answer passes kMaxPixels.
    static int InchesToPixels(double inches, double dpi);

private:
    bool m_wordWrap = true;
    int m_textTop = 0;
    int m_margin = 0;
    QSize m_size;
    QString m_text;
};

}  // namespace ywx
