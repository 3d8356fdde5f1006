/*
 * Turns a box layout record into a layout object of the project. ReadBoxLayoutGroup checks the
 * record, takes the id and four margins from its fixed part and has the remaining bytes decoded
 * into design rows. BuildBoxLayout then clones the project's default layout, stores the clone
 * under the id in m_older and fills it by sending style properties and inserting cell rows and
 * items. Normal rows become grid rows counted from 0, while section rows go to two reserved
 * negative row keys. Items that cannot be resolved or inserted are skipped and the rest of the
 * layout is still built.
 */
#include <algorithm>
#include <cstdlib>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XVariant.h"
#include "storage/FileResult.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/OlderCodes.h"
#include "storage/qvx/OlderReaderState.h"
#include "styles/CLSBoxLayoutStyle.h"
#include "styles/CLSItemStyle.h"
#include "styles/CLineStyle.h"
#include "styles/ILSBoxLayout.h"
#include "styles/ILSItemsRow.h"
#include "styles/ILSLegacyCell.h"
#include "styles/ILSLegacyItem.h"
#include "styles/ILSRow.h"

namespace QVX {

namespace {

using ywx::CPropT;
using ywx::XPropAuto;

constexpr uint16_t kRecordBoxLayout = 0x23;
constexpr size_t kLayoutFixedSize = 10;
// Section row keys are negative so that they cannot collide with normal rows, which are numbered
// from 0.
constexpr int32_t kFirstSectionRow = -2;
constexpr int32_t kSecondSectionRow = -1;
// Stored widths are clamped to this range, so 0 becomes 1 and 250 becomes 100.
constexpr int kMinItemWidth = 1;
constexpr int kMaxItemWidth = 100;
// Compared with both the horizontal and the vertical code of an item; a match gives that line a
// solid pen.
constexpr int kLineBelow = 3;
// These two separator codes both draw a line and differ only in the value sent to it: code 1 sends
// 1, code 2 sends 0. Other codes send no value and set the pen to none.
constexpr int kSeparatorWithValue1 = 1;
constexpr int kSeparatorWithValue0 = 2;
constexpr uint32_t kItemFlagWord = 0x8000;
constexpr int32_t kDirectionHorizontal = 3;
constexpr int32_t kDirectionVertical = 5;
constexpr uint32_t kLineFields = 0xF;

bool IsSectionRow(const SDesignRow& row)
{
    return (row.flags & (SDesignRow::kFlagFirstSection | SDesignRow::kFlagSecondSection)) != 0;
}

}  // namespace

// Acts only in pass 0 and only on its own tag; other calls return without reading data. A record
// shorter than the fixed part is a framing error, while one of exactly that size is accepted and
// hands zero bytes to the decoder.
void CReader::ReadBoxLayoutGroup(uint16_t tag, size_t length, const uint8_t* data)
{
    if (m_pass != 0 || tag != kRecordBoxLayout) {
        return;
    }
    if (length < kLayoutFixedSize) {
        throw CReadError{ywx::kFileBadFraming};
    }
    const uint16_t id = ReadU16(data);
    // The first record with a given id wins; later ones are ignored. The project test also
    // protects the calls through m_project below and in BuildBoxLayout.
    if (m_older->layouts.count(id) != 0 || !m_project) {
        return;
    }
    // Stored in the order top, left, bottom, right, as BuildBoxLayout reads them by index. The
    // cast restores the sign of the 16-bit values.
    const int16_t margins[4] = {
        static_cast<int16_t>(ReadU16(data + 2)), static_cast<int16_t>(ReadU16(data + 4)),
        static_cast<int16_t>(ReadU16(data + 6)), static_cast<int16_t>(ReadU16(data + 8))};
    ywx::CProject* project = m_project;
    // The callback lets the decoder ask whether a number is a field of this project; no definition
    // is fetched, hence the null output.
    const std::vector<SDesignRow> rows =
        DecodeDesignCodes(data + kLayoutFixedSize, length - kLayoutFixedSize,
                          [project](int field) { return project->FindFieldDef(field, nullptr); });
    const ywx::XPtr<ywxls::ILSBoxLayout> prototype = m_project->GetDefaultLegacyBoxLayout();
    BuildBoxLayout(id, margins, rows, prototype.Get());
}

// Expects m_project to be set, because field lookups go through it unchecked. The prototype may be
// null, and then no layout is registered for the id.
void CReader::BuildBoxLayout(uint16_t id, const int16_t (&margins)[4],
                             const std::vector<SDesignRow>& rows, ywxls::ILSBoxLayout* prototype)
{
    ywx::XPtr<ywxls::ILSBoxLayout> layout;
    if (!prototype || !prototype->Clone(&layout) || !layout) {
        return;  // no layout model to copy: no layout
    }
    // Registered before it is filled, so the id counts as taken from here on even if rows or items
    // below are skipped.
    m_older->layouts[id] = layout;
    const auto send = [this](ywx::XObj* property, ywx::XObj* target) {
        SendStyle(property, target);
    };
    const auto value = [this](int32_t number, ywx::XObj* target) {
        if (m_project && target) {
            m_project->ExecuteCommand(
                ywx::XCommand::InitKind5WithValue(ywx::XVariant::InitInt(number), target));
        }
    };
    // The property id is a template argument, so each kind needs its own type and branch; fill
    // sets the fields they share. A line that is not solid is sent with an explicit empty pen, so
    // the setting does not depend on what the clone already had.
    const auto lineStyle = [&send](int kind, int32_t direction, bool solid, ywx::XObj* target) {
        using Line1 = XPropAuto<CPropT<ywx::CLineStyle, ywx::kPropLineStyle>>;
        using Line2 = XPropAuto<CPropT<ywx::CLineStyle, ywx::kPropItemLineStyle1>>;
        using Line3 = XPropAuto<CPropT<ywx::CLineStyle, ywx::kPropItemLineStyle2>>;
        const auto fill = [&](ywx::CLineStyle& line) {
            line.style = solid ? ywx::kPenSolid : ywx::kPenNone;
            line.direction = direction;
            line.color = ywx::kNoColor;
            line.width = 0;
        };
        if (kind == ywx::kPropItemLineStyle1) {
            Line2 line(kLineFields);
            fill(line);
            send(&line, target);
        } else if (kind == ywx::kPropItemLineStyle2) {
            Line3 line(kLineFields);
            fill(line);
            send(&line, target);
        } else {
            Line1 line(kLineFields);
            fill(line);
            send(&line, target);
        }
    };

    const double scale = m_older->scale;
    XPropAuto<CPropT<ywx::CLSBoxLayoutStyle, ywx::kPropLSBoxLayoutStyle>> style(
        ywx::CLSBoxLayoutStyle::kMaskLeftMargin | ywx::CLSBoxLayoutStyle::kMaskTopMargin |
        ywx::CLSBoxLayoutStyle::kMaskRightMargin | ywx::CLSBoxLayoutStyle::kMaskBottomMargin |
        ywx::CLSBoxLayoutStyle::kMaskRowCount | ywx::CLSBoxLayoutStyle::kMaskColumnCount);
    // The sign of a margin is dropped before scaling. abs works on the promoted int, so even
    // -32768 gives 32768 without overflow.
    style.leftMargin = std::abs(margins[1]) * scale;
    style.topMargin = std::abs(margins[0]) * scale;
    style.rightMargin = std::abs(margins[3]) * scale;
    style.bottomMargin = std::abs(margins[2]) * scale;
    style.rowCount = 1;
    int columns = 0;
    // Looks only at the last item of a row, so items must be in ascending column order: a last
    // item in column 2 gives 3 columns. Section rows don't count, as their columns are worked out
    // separately.
    for (const SDesignRow& row : rows) {
        if (!IsSectionRow(row) && !row.items.empty()) {
            columns = std::max(columns, row.items.back().column + 1);
        }
    }
    style.columnCount = columns;
    send(&style, layout.Get());

    int normal = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        const SDesignRow& row = rows[r];
        const bool sectionRow = IsSectionRow(row);
        int32_t rowKey = 0;
        // The first section flag takes precedence if a row carries both.
        if (row.flags & SDesignRow::kFlagFirstSection) {
            rowKey = kFirstSectionRow;
        } else if (row.flags & SDesignRow::kFlagSecondSection) {
            rowKey = kSecondSectionRow;
        } else {
            rowKey = normal++;
            if (rowKey >= 1) {
                // The grid grows by one row before the line above the new row is requested. Three
                // normal rows send the counts 1, 2 and 3, the first of them together with the
                // margins.
                style.rowCount = rowKey + 1;
                // Narrowed to the row count so that the later sends leave margins and column count
                // alone.
                style.mask = ywx::CLSBoxLayoutStyle::kMaskRowCount;
                send(&style, layout.Get());
                ywx::XPtr<ywxls::ILSLine> separator;
                if (layout->GetHorizontalLine(rowKey - 1, &separator) && separator) {
                    // The line between two rows takes its code from the entry just before this one
                    // in the list. The index r counts section rows too, unlike rowKey.
                    const int kind = r > 0 ? rows[r - 1].separator : 0;
                    if (kind == kSeparatorWithValue1 || kind == kSeparatorWithValue0) {
                        value(kind == kSeparatorWithValue1 ? 1 : 0, separator.Get());
                    }
                    lineStyle(ywx::kPropLineStyle, kDirectionHorizontal,
                              kind == kSeparatorWithValue1 || kind == kSeparatorWithValue0,
                              separator.Get());
                }
            }
        }
        // Runs: in a normal row consecutive items of one column, in a section row each item.
        size_t i = 0;
        while (i < row.items.size()) {
            size_t end = i + 1;
            // Section items alternate between columns 0 and 1 and form runs of one, so four items
            // land in columns 0, 1, 0, 1. In a normal row, items with columns 0, 0, 1 give the
            // runs [0, 2) and [2, 3).
            int column = sectionRow ? static_cast<int>(i % 2) : row.items[i].column;
            if (!sectionRow) {
                while (end < row.items.size() && row.items[end].column == column) {
                    ++end;
                }
            }
            ywx::XPtr<ywxls::ILSCell> cell;
            layout->GetCell(rowKey, column, &cell);
            ywx::XPtr<ywxls::ILSItemsRow> itemsRow;
            for (size_t k = i; k < end && cell; ++k) {
                const SDesignItem& item = row.items[k];
                ywx::XPtr<ywx::XChFieldDef> field;
                if (item.field < 0 || !m_project->FindFieldDef(item.field, &field) || !field) {
                    continue;
                }
                ywx::XPtr<ywxls::ILSField> fieldItem;
                if (!layout->CreateField(&fieldItem, field.Get()) || !fieldItem) {
                    continue;
                }
                // Created only when the first usable field of the run turns up, so a run without
                // one adds no row to the cell. Later items of the run share it.
                if (!itemsRow) {
                    ywx::XPtr<ywxls::ILSRow> made;
                    if (!cell->InsertRow(cell->GetRowCount(), ywxls::ILSRow::kRowItems, &made) ||
                        !made) {
                        continue;
                    }
                    itemsRow = ywx::XPtr<ywxls::ILSItemsRow>(
                        dynamic_cast<ywxls::ILSItemsRow*>(made.Get()));
                    if (!itemsRow) {
                        continue;
                    }
                }
                ywx::XPtr<ywxls::ILSItem> inserted;
                if (!itemsRow->InsertItem(itemsRow->GetItemCount(), 0, &inserted) || !inserted ||
                    !inserted->AssignFrom(fieldItem.Get())) {
                    continue;
                }
                XPropAuto<CPropT<ywx::CLSItemStyle, ywx::kPropLSItemStyle>> itemStyle(
                    ywx::CLSItemStyle::kMaskWord8000 | ywx::CLSItemStyle::kMaskItemInt);
                itemStyle.itemWord = kItemFlagWord;
                itemStyle.itemInt = std::clamp(item.width, kMinItemWidth, kMaxItemWidth);
                send(&itemStyle, inserted.Get());
                lineStyle(ywx::kPropItemLineStyle1, kDirectionHorizontal,
                          item.horizontal == kLineBelow, inserted.Get());
                lineStyle(ywx::kPropItemLineStyle2, kDirectionVertical, item.vertical == kLineBelow,
                          inserted.Get());
            }
            const SDesignItem& last = row.items[end - 1];
            if (!sectionRow && rowKey == 0 && end < row.items.size()) {
                ywx::XPtr<ywxls::ILSLine> separator;
                if (layout->GetVerticalLine(column, &separator) && separator) {
                    const bool set = last.vertical == 1 || last.vertical == 2;
                    if (set) {
                        value(last.vertical == 1 ? 1 : 0, separator.Get());
                    }
                    lineStyle(ywx::kPropLineStyle, kDirectionVertical, set, separator.Get());
                }
            }
            // Requiring itemsRow keeps a section item that produced nothing from leaving a lone
            // separator in its cell.
            if (sectionRow && itemsRow && row.separator != 0 && cell) {
                ywx::XPtr<ywxls::ILSRow> made;
                if (cell->InsertRow(cell->GetRowCount(), ywxls::ILSRow::kRowSeparator, &made) &&
                    made) {
                    lineStyle(ywx::kPropLineStyle, kDirectionHorizontal, true, made.Get());
                }
            }
            i = end;
        }
    }
}

}  // namespace QVX
