#pragma once

#include <array>
#include <cstdint>

class QWidget;

namespace ywx {

// Sixteen layout lengths in dialog units. Each is turned into pixels by the first dialog that
// asks for it and keeps that value for the rest of the run, whatever font a later dialog has.
class DialogLayoutMetrics {
public:
    static constexpr int kCount = 16;

    // The entries the property sheet lays its parts out with.
    enum EEntry : int {
        kButtonWidth = 1,    // 50 across: the narrowest button
        kMarginDown = 7,     // 7 down: margin under the tab area
        kMarginAcross = 8,   // 7 across: margin beside the bottom window
        kButtonGap = 9,      // 4 across: between two buttons
        kButtonRowGap = 10,  // 4 down: between the separator and the buttons
        kSideGap = 14,       // 2 across: between the tab area and the side window
    };

    struct Entry {
        int32_t units = 0;
        int32_t pixels = -1;  // -1 until converted
        bool vertical = false;
    };

    DialogLayoutMetrics();

    // The entry's pixels, converted with the dialog's units on first use; -1 for an index
    // outside the table, or when no dialog is given for an entry not yet converted.
    int32_t GetPixels(int index, const QWidget* dialog);
    // The entry's length in dialog units; -1 for an index outside the table.
    int32_t GetDialogUnits(int index) const;

private:
    std::array<Entry, kCount> m_entries;
};

// The program's one table, made on first use. User-interface thread only.
DialogLayoutMetrics& GetDialogLayoutMetrics();

}  // namespace ywx
