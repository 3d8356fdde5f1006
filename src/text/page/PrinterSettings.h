#pragma once

#include <QString>
#include <cstdint>

namespace ywx {

// What the program keeps of a printer: its name and the settings a print job starts from. The
// field bits and orientation codes are those of a Windows device mode, which stored charts and
// settings files keep.
struct CPrinterSettings {
    enum EField : uint32_t {
        kFieldOrientation = 0x1,
        kFieldPaperCode = 0x2,
        kFieldPaperLength = 0x4,
        kFieldPaperWidth = 0x8,
        kFieldCopies = 0x100,
        kFieldCollate = 0x8000,
    };
    enum EOrientation : int16_t {
        kPortrait = 1,
        kLandscape = 2,
    };
    // The largest paper length or width a device mode holds, in tenths of a millimetre.
    static constexpr int32_t kLargestTenths = 32767;

    QString printerName;
    uint32_t fields = 0;  // which of the values below the settings carry
    int16_t orientation = kPortrait;
    int16_t paperCode = 0;    // Windows paper code; 0 with a custom length and width
    int32_t paperLength = 0;  // custom size, tenths of a millimetre
    int32_t paperWidth = 0;
    int16_t copies = 1;
    bool collate = false;

    bool IsLandscape() const { return orientation == kLandscape; }

    friend bool operator==(const CPrinterSettings&, const CPrinterSettings&) = default;
};

// A length in inches as tenths of a millimetre, rounded and kept within what a device mode holds.
int32_t InchesToTenthsOfMillimetre(double inches);

}  // namespace ywx
