#pragma once

#include <array>
#include <cstdint>

namespace ywx {

// a * b / c rounded to the nearest integer (halves away from zero), as the platform's MulDiv;
// -1 when c is 0 or the result does not fit.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Window metrics in pixels and the default printer, which only the application layer (Widgets,
// PrintSupport) can read; it registers a probe at start-up.
struct SWindowMetrics {
    int32_t borderWidth = 1;
    int32_t borderHeight = 1;
    int32_t vScrollWidth = 17;
    int32_t hScrollHeight = 17;
    int32_t edgeWidth = 2;
    int32_t edgeHeight = 2;
    // Average character cell of the dialog font, in pixels.
    int32_t dialogBaseX = 8;
    int32_t dialogBaseY = 16;
};

class XSysInfoProbe {
public:
    virtual SWindowMetrics ReadWindowMetrics() = 0;
    virtual bool HasDefaultPrinter() = 0;

protected:
    ~XSysInfoProbe() = default;
};

// Installs the probe (null removes it); CSysInfo::Refresh reads through it afterwards.
void SetSysInfoProbe(XSysInfoProbe* probe);

// Facts about the machine that drawing and user-interface code asks for again and again.
class CSysInfo {
public:
    // Indices of the system colours.
    enum EColor : int {
        kColorButtonFace,
        kColorButtonHighlight,
        kColorButtonShadow,
        kColorButtonText,
        kColorWindowFrame,
        kColorWindow,
        kColorWindowText,
        kColorHighlight,
        kColorHighlightText,
        kColorMenu,
        kColorMenuText,
        kColorButtonShadow2,
        kColorGrayText,
        kColorCount
    };

    CSysInfo();

    void Refresh();
    void RefreshColors();

    bool IsNtPlatform() const { return platformKind == 1; }
    bool IsXpOrLater() const
    {
        return (majorVersion == 5 && minorVersion != 0) || majorVersion > 5;
    }
    bool IsVistaOrLater() const { return majorVersion >= 6; }
    bool HasDefaultPrinter() const { return defaultPrinter; }
    bool HasExcel() const { return excelVersion > 0; }
    int32_t GetExcelVersion() const { return excelVersion; }
    int32_t GetWordVersion() const { return wordVersion; }

    // Fills the twips members from the pixel ones.
    void ComputeTwips(const SWindowMetrics& metrics);
    // The colour class and count from the platform's colour count and palette size.
    void ClassifyColorDepth(int32_t numColors, int32_t paletteSize);

    int32_t platformKind = 1;
    uint32_t majorVersion = 10;
    uint32_t minorVersion = 0;
    int32_t pixelsPerInchX = 96;
    int32_t pixelsPerInchY = 96;
    int32_t twipsPerPixelX = 15;
    int32_t twipsPerPixelY = 15;
    int32_t borderWidth = 1;
    int32_t borderHeight = 1;
    int32_t vScrollWidth = 17;
    int32_t hScrollHeight = 17;
    int32_t edgeWidth = 2;
    int32_t edgeHeight = 2;
    int32_t borderWidthTwips = 0;
    int32_t borderHeightTwips = 0;
    int32_t scrollWidthTwips = 0;
    int32_t scrollHeightTwips = 0;
    int32_t dialogUnitXTwips = 0;
    int32_t dialogUnitYTwips = 0;
    // COLORREF words (0x00BBGGRR).
    std::array<uint32_t, kColorCount> colors{};
    int32_t colorClass = 3;
    int32_t colorCount = -1;
    int32_t paletteSize = 0;
    int32_t excelVersion = 0;
    int32_t wordVersion = 0;
    int32_t powerPointVersion = 0;
    bool defaultPrinter = false;

private:
    void ReadMetrics();
    void ReadColors();
    void ReadColorDepth();
};

// The one CSysInfo, made and filled on first use.
CSysInfo& GetSysInfo();

}  // namespace ywx
