/*
 * Holds a table of dialog spacings in dialog units and turns each into pixels the first time it is
 * asked for. GetPixels stores its result in the entry, and GetDialogLayoutMetrics shares one
 * table, so the first dialog passed for an entry fixes its pixel value for later callers.
 */
#include "panels/info/DialogLayoutMetrics.h"

#include <QRect>
#include <QWidget>

#include "ui/dialogs/DialogUnits.h"

namespace ywx {

namespace {

constexpr bool kDown = true;
constexpr bool kAcross = false;

// Each row holds the units, the pixels, with -1 for not yet converted, and the direction. A row's
// position is its index, so the order matters.
constexpr std::array<DialogLayoutMetrics::Entry, DialogLayoutMetrics::kCount> kTable = {{
    {14, -1, kDown},
    {50, -1, kAcross},
    {10, -1, kDown},
    {10, -1, kDown},
    {10, -1, kDown},
    {14, -1, kDown},
    {8, -1, kDown},
    {7, -1, kDown},
    {7, -1, kAcross},
    {4, -1, kAcross},
    {4, -1, kDown},
    {11, -1, kDown},
    {7, -1, kDown},
    {9, -1, kAcross},
    {2, -1, kAcross},
    {2, -1, kDown},
}};

bool InTable(int index)
{
    return index >= 0 && index < DialogLayoutMetrics::kCount;
}

}  // namespace

DialogLayoutMetrics::DialogLayoutMetrics() : m_entries(kTable) {}

int32_t DialogLayoutMetrics::GetPixels(int index, const QWidget* dialog)
{
    if (!InTable(index)) {
        return -1;
    }
    Entry& entry = m_entries[static_cast<size_t>(index)];
    if (entry.pixels < 0) {
        if (!dialog) {
            return -1;
        }
        // Only the measured side is set, since dialog units scale differently across and down.
        const QRect units =
            entry.vertical ? QRect(0, 0, 0, entry.units) : QRect(0, 0, entry.units, 0);
        const QRect pixels = MapDialogRect(*dialog, units);
        entry.pixels = entry.vertical ? pixels.height() : pixels.width();
    }
    return entry.pixels;
}

int32_t DialogLayoutMetrics::GetDialogUnits(int index) const
{
    return InTable(index) ? m_entries[static_cast<size_t>(index)].units : -1;
}

DialogLayoutMetrics& GetDialogLayoutMetrics()
{
    static DialogLayoutMetrics table;
    return table;
}

}  // namespace ywx
