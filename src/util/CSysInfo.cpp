/*
 * Gathers screen resolution, window metrics, system colours and colour depth into the fields of
 * one record. Refresh reads everything, while RefreshColors repeats just the palette and depth
 * parts. Window metrics and the default printer come from the probe; without one, default metrics
 * are used and no printer is reported. The shared record is filled on the first call of
 * GetSysInfo, so a probe set later has no effect until Refresh runs again.
 */
#include "util/CSysInfo.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "util/ScreenDpi.h"

namespace ywx {

namespace {

// Not owned: the probe must outlive its use here, or be replaced with null first. The atomic
// protects the pointer, not the object behind it.
std::atomic<XSysInfoProbe*> g_probe{nullptr};

// Red goes into the lowest byte, the reverse of Qt's own packed form: red 255, green 128, blue 0
// gives 0x000080FF.
uint32_t ToColorRef(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

bool HasGuiApplication()
{
    // The cast gives null both when no application exists yet and when it is a plain
    // QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

// Returns -1 for a zero divisor and for a result outside 32 bits, so callers cannot tell these
// cases from a true result of -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0) {
        return -1;
    }
    // Exact in 64 bits; halves round away from zero.
    const int64_t product = static_cast<int64_t>(a) * b;
    // Widened before abs, because the smallest 32-bit integer has no positive counterpart in 32
    // bits.
    const int64_t divisor = std::abs(static_cast<int64_t>(c));
    // Adding half the divisor to the magnitude does the rounding, and the sign is put back
    // afterwards: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 * 1 / 2 gives -3.
    const int64_t magnitude = (std::abs(product) + divisor / 2) / divisor;
    const int64_t q = (product >= 0) == (c > 0) ? magnitude : -magnitude;
    if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min()) {
        return -1;
    }
    return static_cast<int32_t>(q);
}

void SetSysInfoProbe(XSysInfoProbe* probe)
{
    g_probe.store(probe);
}

CSysInfo::CSysInfo()
{
    Refresh();
}

void CSysInfo::Refresh()
{
    ReadMetrics();
    ReadColors();
    ReadColorDepth();
    XSysInfoProbe* probe = g_probe.load();
    defaultPrinter = probe != nullptr && probe->HasDefaultPrinter();
    // Spreadsheets are written as .xlsx workbooks, the format of version 12; no other office
    // application is driven on this platform.
    excelVersion = 12;
    wordVersion = 0;
    powerPointVersion = 0;
}

void CSysInfo::RefreshColors()
{
    ReadColors();
    ReadColorDepth();
}

// Expects pixelsPerInchX and pixelsPerInchY to be set already; ReadMetrics does that just before
// the call.
void CSysInfo::ComputeTwips(const SWindowMetrics& m)
{
    // At least 1, since both values are divisors below.
    pixelsPerInchX = std::max(pixelsPerInchX, 1);
    pixelsPerInchY = std::max(pixelsPerInchY, 1);
    // Whole-number division: 96 pixels per inch give 15, but 110 give 13 instead of 13.09.
    twipsPerPixelX = 1440 / pixelsPerInchX;
    twipsPerPixelY = 1440 / pixelsPerInchY;
    borderWidth = m.borderWidth;
    borderHeight = m.borderHeight;
    vScrollWidth = m.vScrollWidth;
    hScrollHeight = m.hScrollHeight;
    edgeWidth = m.edgeWidth;
    edgeHeight = m.edgeHeight;
    // Multiplies before dividing and does not use twipsPerPixelX, whose lost fraction would add
    // up: 17 pixels at 110 per inch give 222 twips, not 17 * 13 = 221.
    borderWidthTwips = borderWidth * 1440 / pixelsPerInchX;
    borderHeightTwips = borderHeight * 1440 / pixelsPerInchY;
    scrollWidthTwips = vScrollWidth * 1440 / pixelsPerInchX;
    scrollHeightTwips = hScrollHeight * 1440 / pixelsPerInchY;
    // MulDiv rounds to the nearest twip, where the sizes above are cut off: a base of 7 at 110 per
    // inch gives 92, not 91.
    dialogUnitXTwips = MulDiv(1440, m.dialogBaseX, pixelsPerInchX);
    dialogUnitYTwips = MulDiv(1440, m.dialogBaseY, pixelsPerInchY);
}

void CSysInfo::ClassifyColorDepth(int32_t numColors, int32_t palette)
{
    colorCount = numColors;
    // Set before the tests below, which read paletteSize; a palette given with a count of zero or
    // less is dropped.
    paletteSize = numColors > 0 ? palette : 0;
    // Here colorCount keeps the 0 or -1 it was given. The 20-colour case with a full palette is
    // raised to 256, and the remaining counts become 16.
    if (numColors == 0 || numColors == -1) {
        colorClass = 3;
    } else if (numColors == 2) {
        colorClass = 0;
    } else if (numColors == 20 && paletteSize > 255) {
        colorClass = 2;
        colorCount = 256;
    } else {
        colorClass = 1;
        colorCount = 16;
    }
}

void CSysInfo::ReadMetrics()
{
    const SScreenDpi dpi = GetScreenDpi();
    pixelsPerInchX = static_cast<int32_t>(std::lround(dpi.x));
    pixelsPerInchY = static_cast<int32_t>(std::lround(dpi.y));
    XSysInfoProbe* probe = g_probe.load();
    ComputeTwips(probe != nullptr ? probe->ReadWindowMetrics() : SWindowMetrics{});
}

void CSysInfo::ReadColors()
{
    const QPalette palette = HasGuiApplication() ? QGuiApplication::palette() : QPalette();
    const auto at = [&](QPalette::ColorGroup group, QPalette::ColorRole role) {
        return ToColorRef(palette.color(group, role));
    };
    colors[kColorButtonFace] = at(QPalette::Active, QPalette::Button);
    colors[kColorButtonHighlight] = at(QPalette::Active, QPalette::Light);
    colors[kColorButtonShadow] = at(QPalette::Active, QPalette::Mid);
    colors[kColorButtonText] = at(QPalette::Active, QPalette::ButtonText);
    colors[kColorWindowFrame] = at(QPalette::Active, QPalette::Shadow);
    colors[kColorWindow] = at(QPalette::Active, QPalette::Base);
    colors[kColorWindowText] = at(QPalette::Active, QPalette::Text);
    colors[kColorHighlight] = at(QPalette::Active, QPalette::Highlight);
    colors[kColorHighlightText] = at(QPalette::Active, QPalette::HighlightedText);
    colors[kColorMenu] = at(QPalette::Active, QPalette::Window);
    colors[kColorMenuText] = at(QPalette::Active, QPalette::WindowText);
    // A copy, so it has to follow the line that sets kColorButtonShadow.
    colors[kColorButtonShadow2] = colors[kColorButtonShadow];
    // Taken from the disabled group, unlike the other entries, because grey text is the look of
    // disabled text.
    colors[kColorGrayText] = at(QPalette::Disabled, QPalette::Text);
}

void CSysInfo::ReadColorDepth()
{
    const QScreen* screen = HasGuiApplication() ? QGuiApplication::primaryScreen() : nullptr;
    // Without a screen 32 bits are assumed, which ends as a count of -1 and colour class 3.
    const int depth = screen != nullptr ? screen->depth() : 32;
    // The platform's colour counts: 2 for one bit, 16 for four, a palette device reports 20
    // with a 256-entry palette, and anything deeper reports -1.
    if (depth == 1) {
        ClassifyColorDepth(2, 0);
    } else if (depth <= 4) {
        ClassifyColorDepth(16, 0);
    } else if (depth <= 8) {
        ClassifyColorDepth(20, 256);
    } else {
        ClassifyColorDepth(-1, 0);
    }
}

CSysInfo& GetSysInfo()
{
    // Built on first use, with Refresh run by the constructor. If that happens before the GUI
    // application exists, the default palette and 32-bit depth stay until RefreshColors or Refresh
    // is called.
    static CSysInfo info;
    return info;
}

}  // namespace ywx
