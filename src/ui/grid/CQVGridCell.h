#pragma once

#include <QFont>
#include <QString>
#include <Qt>
#include <cstdint>
#include <memory>
#include <optional>

#include "styles/Win32Values.h"

namespace ywx {

// One cell of a grid's own cell store: a data cell, or the header cell of a column (which
// carries the column's width as its extent) or of a row (its height). A position holds a cell
// only once something was set there.
class CQVGridCell {
public:
    // Alignment bits of the cell's style word.
    enum EStyle : uint32_t {
        kStyleAlignLeft = 0x1,
        kStyleAlignRight = 0x2,
        kStyleAlignCenter = 0x3,
        kStyleAlignHorzMask = 0x3,
        kStyleAlignTop = 0x10,
        kStyleAlignBottom = 0x20,
        kStyleAlignVCenter = 0x30,
        kStyleAlignVertMask = 0x30,
        kStyleAlignMask = kStyleAlignHorzMask | kStyleAlignVertMask,
        // Set once a text format was applied: the cell's look is its own.
        kStyleFormatted = 0x8,
    };
    // Bits of the cell's extended style word.
    enum EStyleEx : uint32_t {
        kStyleExMultiLine = 0x10,
    };

    QString text;
    int32_t iconIndex = -1;  // into the grid's icon list; -1 none
    uint32_t data = 0;       // the cell's own parameter word (row data in column 0)
    uint32_t style = 0;
    uint32_t styleEx = 0;
    // A joined cell covers joinColumns x joinRows positions from its own.
    int32_t joinColumns = 1;
    int32_t joinRows = 1;
    // Width of a column's or height of a row's header cell.
    int32_t extent = 0;

    // What a text format gave the cell; kept apart, as most cells have none.
    struct SLook {
        std::optional<QFont> font;
        std::optional<COLORREF> textColor;
        std::optional<COLORREF> backgroundColor;
        std::optional<COLORREF> selectedTextColor;
        std::optional<COLORREF> selectedBackgroundColor;
        std::optional<Qt::CursorShape> cursor;
    };
    std::unique_ptr<SLook> look;

    // The cell's look, made when it has none.
    SLook& Look()
    {
        if (!look) {
            look = std::make_unique<SLook>();
        }
        return *look;
    }
    const std::optional<QFont>& Font() const { return LookOrNone().font; }
    const std::optional<COLORREF>& TextColor() const { return LookOrNone().textColor; }
    const std::optional<COLORREF>& BackgroundColor() const { return LookOrNone().backgroundColor; }
    const std::optional<COLORREF>& SelectedTextColor() const
    {
        return LookOrNone().selectedTextColor;
    }
    const std::optional<COLORREF>& SelectedBackgroundColor() const
    {
        return LookOrNone().selectedBackgroundColor;
    }
    const std::optional<Qt::CursorShape>& Cursor() const { return LookOrNone().cursor; }

    // The Qt alignment of the style word; empty when the cell keeps the view's default.
    Qt::Alignment Alignment() const;
    bool IsMultiLine() const { return (styleEx & kStyleExMultiLine) != 0; }

private:
    const SLook& LookOrNone() const
    {
        static const SLook none;
        return look ? *look : none;
    }
};

}  // namespace ywx
