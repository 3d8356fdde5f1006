/*
 * Turns a stored style number into a palette and installs it for the whole application.
 * NormalizeUiStyle maps each number to a usable scheme index, PaletteForUiStyle builds the colours
 * from that scheme, and ApplyUiStyle sets them on top of the Fusion style. The number last
 * installed is remembered so that a repeated request costs nothing.
 */
#include "ui/UiStyles.h"

#include <QApplication>
#include <QStyleFactory>

#include "ui/UiStrings.h"

namespace ywx {

namespace {

// The start value -1 equals no normalised number, so the first ApplyUiStyle installs its scheme
// even without force.
int g_appliedStyle = -1;

struct SScheme {
    QRgb window;
    QRgb base;
    QRgb text;
    QRgb button;
    QRgb highlight;
};

// Window, base, text, button and highlight colours of each scheme.
constexpr SScheme kSchemes[] = {
    {0xFFE9EDF1, 0xFFFFFFFF, 0xFF1E1E1E, 0xFFDDE3EA, 0xFF5B8ACB},  // silver
    {0xFFCFDDEE, 0xFFFFFFFF, 0xFF15273E, 0xFFBCD0EA, 0xFF2F6FC0},  // blue
    {0xFF3A3A3A, 0xFF2B2B2B, 0xFFEDEDED, 0xFF4A4A4A, 0xFF6A8FC8},  // black
    {0xFFE4E7EC, 0xFFFFFFFF, 0xFF202020, 0xFFD6DAE0, 0xFF7A96BE},  // older silver
    {0xFFBFDBFF, 0xFFFFFFFF, 0xFF15428B, 0xFFAECBF2, 0xFF3C6EB4},  // older blue
    {0xFF535353, 0xFF3C3C3C, 0xFFF0F0F0, 0xFF606060, 0xFF8AA7D6},  // older black
};

// Runs parallel to kSchemes, so a scheme added, removed or moved there needs the same change here.
// The string ids follow another order (silver, black, blue), so they cannot be computed from the
// style number: style 1 is 12469 and style 2 is 12468.
constexpr int kStyleNameIds[] = {kStrStyleOffice2010Silver, kStrStyleOffice2010Blue,
                                 kStrStyleOffice2010Black,  kStrStyleOffice2007Silver,
                                 kStrStyleOffice2007Blue,   kStrStyleOffice2007Black};

}  // namespace

int NormalizeUiStyle(int style)
{
    // The bound follows the table's size: 5 stays 5, while 6 and -1 become 0.
    return style >= 0 && style < static_cast<int>(std::size(kSchemes)) ? style : 0;
}

QPalette PaletteForUiStyle(int style)
{
    const SScheme& scheme = kSchemes[NormalizeUiStyle(style)];
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgba(scheme.window));
    palette.setColor(QPalette::Base, QColor::fromRgba(scheme.base));
    // Alternate rows take the window colour, which sets them apart from the base colour in each
    // scheme.
    palette.setColor(QPalette::AlternateBase, QColor::fromRgba(scheme.window));
    palette.setColor(QPalette::Button, QColor::fromRgba(scheme.button));
    palette.setColor(QPalette::Highlight, QColor::fromRgba(scheme.highlight));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}) {
        palette.setColor(role, QColor::fromRgba(scheme.text));
    }
    palette.setColor(QPalette::ToolTipBase, QColor::fromRgba(scheme.base));
    return palette;
}

QString UiStyleName(int style)
{
    // An unknown number shows scheme 0 but has no name of its own.
    if (NormalizeUiStyle(style) != style) {
        return QString();
    }
    return UiString(kStyleNameIds[style]);
}

bool ApplyUiStyle(int style, bool force)
{
    // The cast gives null both when there is no application object and when it is not a widget
    // application.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        return false;
    }
    const int normal = NormalizeUiStyle(style);
    // Normalised numbers are compared, so asking for 9 while scheme 0 is installed changes
    // nothing.
    if (!force && normal == g_appliedStyle) {
        return true;
    }
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        // QApplication takes ownership of the style object.
        QApplication::setStyle(fusion);
    }
    // Set after the style, because a change of style can bring its own colours with it.
    QApplication::setPalette(PaletteForUiStyle(normal));
    g_appliedStyle = normal;
    return true;
}

int GetAppliedUiStyle()
{
    return g_appliedStyle;
}

}  // namespace ywx
