/*
 * Asks a view to repaint the area of a changed object, and measures rich text in pixels while
 * avoiding repeated layouts. A measure is looked up first in the two latest results of the
 * CFreeTextMeasure, then in a table shared by the whole thread, and is laid out by MeasureRichText
 * only when both miss. The table is thread-local, so it needs no lock.
 */
#include "scene/FreeObjSupport.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boxes/IBoxRepaintView.h"
#include "scene/CQVChart.h"
#include "text/ThreadAuxRichEdit.h"

namespace ywx {

namespace {

// The measures of the thread, bounded: emptied when full.
class CSharedMeasures {
public:
    static constexpr size_t kMaxEntries = 8192;

    // The style is not part of the key, so the entries under one key are compared by style in
    // turn. The pointer returned is good only until the next Add, which may clear the table or
    // move its entries.
    const QSize* Find(const QString& text, const CTextStyle& style, int width, int height) const
    {
        const auto found = m_entries.find(Key(text, width, height));
        if (found == m_entries.end()) {
            return nullptr;
        }
        for (const SEntry& entry : found->second) {
            if (entry.style.IsEqual(style)) {
                return &entry.size;
            }
        }
        return nullptr;
    }
    void Add(const QString& text, const CTextStyle& style, int width, int height, const QSize& size)
    {
        // The count is of entries, not keys, since one text and size may be held in several
        // styles.
        if (m_count >= kMaxEntries) {
            m_entries.clear();
            m_count = 0;
        }
        m_entries[Key(text, width, height)].push_back({style, size});
        ++m_count;
    }

private:
    struct SEntry {
        CTextStyle style;
        QSize size;
    };
    static QString Key(const QString& text, int width, int height)
    {
        return QString::number(width) + u'x' + QString::number(height) + u':' + text;
    }

    std::unordered_map<QString, std::vector<SEntry>> m_entries;
    size_t m_count = 0;
};

CSharedMeasures& SharedMeasures()
{
    thread_local CSharedMeasures measures;
    return measures;
}

}  // namespace

// Both rectangles are invalidated so that the old place is cleared as well as the new one drawn.
// Without a chart the margin is used unscaled.
void RepaintFreeObject(QObject* window, const CQVChart* chart, const CDRect& after,
                       const CDRect& before, int marginPixels)
{
    auto* view = dynamic_cast<IBoxRepaintView*>(window);
    if (view == nullptr) {
        return;
    }
    CDSize margin(marginPixels, marginPixels);
    if (chart != nullptr) {
        chart->ScaleToChart(margin);
    }
    view->InvalidateChartRect(Inflated(after, margin.cx, margin.cy));
    view->InvalidateChartRect(Inflated(before, margin.cx, margin.cy));
}

int CFreeTextMeasure::ToPixels(double inches, double dpi)
{
    const double pixels = std::round(inches * dpi);
    // NaN (a drawing without a size) measures as nothing.
    return static_cast<int>(std::clamp(std::isnan(pixels) ? 0.0 : pixels, 0.0, kMaxPixels));
}

bool CFreeTextMeasure::Measure(const QString& text, const CTextStyle& style, int width, int height,
                               QSize& size)
{
    // An entry not yet filled has no style and so never matches.
    for (const SEntry* entry : {&m_last, &m_before}) {
        if (entry->width == width && entry->height == height && entry->text == text &&
            entry->style && entry->style->IsEqual(style)) {
            size = entry->size;
            return true;
        }
    }
    if (const QSize* shared = SharedMeasures().Find(text, style, width, height)) {
        size = *shared;
    } else if (MeasureRichText(style, text, width, height, size)) {
        SharedMeasures().Add(text, style, width, height, size);
    } else {
        // A failed measure is not remembered, so the next call tries again.
        return false;
    }
    // The older entry makes room.
    m_before = std::move(m_last);
    m_last.text = text;
    m_last.style.emplace(style);
    m_last.width = width;
    m_last.height = height;
    m_last.size = size;
    return true;
}

}  // namespace ywx
