#pragma once

#include <QSize>
#include <QString>
#include <optional>

#include "styles/CTextStyle.h"
#include "util/CDRect.h"

class QObject;

namespace ywx {

class CQVChart;

// The rectangle grown by dx and dy on each side; negative values shrink it.
inline CDRect Inflated(CDRect r, double dx, double dy)
{
    r.Inflate(dx, dy);
    return r;
}

// Repaints a free object's rectangles after a change, each grown by the margin pixels, in the
// window when it is a chart view; nothing otherwise.
void RepaintFreeObject(QObject* window, const CQVChart* chart, const CDRect& after,
                       const CDRect& before, int marginPixels);

// Measures the text of one free box or comment through the rich-text service. It keeps the
// object's last two answers, which cover the measures of one recalculation, and shares the
// answers of the thread: charts repeat their notes and labels, and a measure through the hidden
// rich edit costs far more than a look-up.
class CFreeTextMeasure {
public:
    // No text is measured in a box larger than this many pixels a side, whatever its drawing
    // claims.
    static constexpr double kMaxPixels = 1 << 20;

    // Inches as whole pixels at the dpi, within 0 and kMaxPixels.
    static int ToPixels(double inches, double dpi);

    // The size in screen pixels that the text takes in a box of the given pixels; false for an
    // empty text.
    bool Measure(const QString& text, const CTextStyle& style, int width, int height, QSize& size);

private:
    struct SEntry {
        QString text;
        std::optional<CTextStyle> style;
        int width = -1;
        int height = -1;
        QSize size;
    };
    SEntry m_last;
    SEntry m_before;
};

}  // namespace ywx
