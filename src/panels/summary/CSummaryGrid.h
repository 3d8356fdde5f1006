#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/grid/CQVGridWnd.h"

namespace ywx {

class CTextFormatRecord;
class XChPosition;
class XChSummary;

// The table of the Summary panel: one line per summary item, a caption and a value, each in
// the look the item defines. Every change rebuilds it: Clear, BuildRows, FillValues.
class CSummaryGrid : public CQVGridWnd {
public:
    static constexpr int kColumnCount = 2;
    static constexpr int kCaptionColumn = 0;
    static constexpr int kValueColumn = 1;
    // The field type of a line whose item has no field definition.
    static constexpr int32_t kNoFieldType = 1;

    // One line: the item's id (its field's id), its field's type, caption and fixed text.
    struct SLine {
        int32_t itemId = 0;
        int32_t fieldType = kNoFieldType;
        QString caption;
        QString fixedText;  // only for an item without field
    };
    // The look of one line.
    struct SLineStyle {
        std::unique_ptr<CTextFormatRecord> captionFormat;
        std::unique_ptr<CTextFormatRecord> valueFormat;
        bool spansRow = false;
    };

    explicit CSummaryGrid(QWidget* parent = nullptr);
    ~CSummaryGrid() override;

    // The grid's settings: two columns, no visible headers.
    void Setup();
    // Removes every row, line and look.
    void Clear();
    // Reads the lines and their looks of the summary; nothing at all with no summary.
    void BuildRows(XChSummary* summary);
    void ReadStyles(XChSummary* summary);
    // Writes the lines again with the values that the box shows for the items' fields; with no
    // box the table stays empty.
    void FillValues(XChPosition* source);
    bool HasRows() const { return GetRowCount() != 0; }
    // Appends columns at the end.
    void AppendColumns(int count, bool redraw);

    // Stores the text, then gives the cell its line's look.
    bool SetCellText(int column, int row, const QString& text) override;

    const std::vector<SLine>& Lines() const { return m_rows; }
    const std::vector<SLineStyle>& LineStyles() const { return m_styles; }
    bool ShowsGridLines() const { return m_showGrid; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::vector<SLine> m_rows;
    std::vector<SLineStyle> m_styles;
    bool m_showGrid = false;
};

}  // namespace ywx
