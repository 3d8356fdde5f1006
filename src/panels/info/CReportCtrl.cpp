/*
 * Turns a report definition and a chart into a sheet of texts shown through a Qt table model.
 * RefreshReport remembers the request while the grid is deferred; otherwise it runs Fill, which
 * collects and sorts the rows, walks them once to write group headers, details and summaries, and
 * ends in Finish, which trims and publishes the sheet. Texts, headers and style indexes sit in
 * vectors that the model, the copy and the print code share. Rows and columns below
 * kFirstDataIndex are hidden, so shown data starts at that index.
 */
#include "panels/info/CReportCtrl.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

#include "entities/XChField.h"
#include "panels/info/CGridHtmlWriter.h"
#include "panels/info/CReportCompareChacher.h"
#include "panels/info/ReportRelationship.h"
#include "panels/info/ReportRowAccess.h"
#include "reports/XChReport.h"
#include "scene/GdiLineOutput.h"
#include "styles/CReportStyle.h"
#include "styles/EXProperty.h"
#include "styles/StyleDefaults.h"

namespace Report {

namespace {

constexpr int32_t kCurrencyFieldType = 3;
constexpr int32_t kNumberFieldType = 4;
constexpr int32_t kTextFieldType = 1;
constexpr int32_t kNameFieldType = 2;
// Amounts are whole ten-thousandths: NumberOf reads an amount of 12500 as 1.25, and SummaryText
// multiplies by the same factor to go back.
constexpr double kCurrencyScale = 10000.0;
constexpr int32_t kCountInHeader = 1;
constexpr int32_t kCountInColumn = 2;
constexpr uint32_t kBackgroundSolid = 1;
// Marks a background without a colour: Fill then leaves the grid's row colour alone, and
// GetRowBackground reports none.
constexpr ywx::COLORREF kNoColour = 0xFF000000u;
constexpr int kPointsPerInch = 72;
// Best fit measures the longest texts of a column only, so that a wide report stays quick.
constexpr int kFitSamples = 8;

QString LevelLabel(int kind)
{
    switch (kind) {
        case CSummary::kAverage:
            return QStringLiteral("Group Average");
        case CSummary::kMinimum:
            return QStringLiteral("Group Minimum");
        case CSummary::kMaximum:
            return QStringLiteral("Group Maximum");
        default:
            return QStringLiteral("Group Totals");
    }
}

QString ReportLabel(int kind)
{
    switch (kind) {
        case CSummary::kAverage:
            return QStringLiteral("Average");
        case CSummary::kMinimum:
            return QStringLiteral("Minimum");
        case CSummary::kMaximum:
            return QStringLiteral("Maximum");
        default:
            return QStringLiteral("Totals");
    }
}

// Kinds other than the three numeric ones count as 0, so a text or an empty value still takes part
// in a summary.
double NumberOf(const ywx::XVariant& value)
{
    switch (value.Kind()) {
        case ywx::kVarInt:
            return value.GetInt();
        case ywx::kVarAmount:
            return static_cast<double>(value.GetAmount()) / kCurrencyScale;
        case ywx::kVarNumber:
            return value.GetDouble();
        default:
            return 0.0;
    }
}

QString PrintLg(double value)
{
    char buffer[64];
    // The format keeps six significant digits, so 1234567 prints as 1.23457e+06. snprintf returns
    // the length it wanted, or a negative number on failure, and the clamp below keeps the read
    // inside the buffer.
    const int length = std::snprintf(buffer, sizeof buffer, "%lg", value);
    return QString::fromLatin1(buffer, std::clamp(length, 0, int(sizeof buffer) - 1));
}

int ScreenDpiY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A missing screen or a resolution that is not positive falls back to 96, so FontOfStyle gets
    // a usable factor.
    const int dpi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
    return dpi > 0 ? dpi : 96;
}

bool IsDefaultColumnStyle(const ywx::CTextStyle& style)
{
    // Only face, height and weight are compared. A style that differs from the default in colour
    // or italics alone still counts as default, and Fill then replaces it with the report's column
    // style.
    ywx::CTextStyle fallback(ywx::CTextStyle::kAllFieldsMask);
    ywx::SetDefaultTextStyle(fallback, ywx::kPropReportTextStyle3, 0);
    return style.FaceName() == fallback.FaceName() &&
           style.logFont.lfHeight == fallback.logFont.lfHeight &&
           style.logFont.lfWeight == fallback.logFont.lfWeight;
}

}  // namespace

// ---- Column map ----

namespace ReportControl {

void CColumnMap::Clear(bool byItem)
{
    m_byItem = byItem;
    m_index.clear();
    m_columns.clear();
    m_items.clear();
}

const ColDescr* CColumnMap::Find(const SKey& key) const
{
    const auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : &m_columns[found->second].second;
}

// A number is taken from the caller's counter only for a new key, so whoever comes first fixes the
// column's place and later users of the key join it. With nextColumn at 5, a new key gets 5 and
// leaves 6; the same key again returns 5 and leaves 6. The item is stored on the first addition
// only, and a null item stores none.
int CColumnMap::Add(const SKey& key, int& nextColumn, std::shared_ptr<CItemBase> item)
{
    if (const ColDescr* known = Find(key)) {
        return known->column;
    }
    const int column = nextColumn++;
    m_index.emplace(key, m_columns.size());
    m_columns.push_back({key, ColDescr{column, QString()}});
    if (item) {
        m_items[column] = std::move(item);
    }
    return column;
}

CItemBase* CColumnMap::ItemOf(int column) const
{
    const auto found = m_items.find(column);
    return found == m_items.end() ? nullptr : found->second.get();
}

}  // namespace ReportControl

// ---- The table model over the sheet ----

class CReportSheetModel final : public QAbstractTableModel {
public:
    explicit CReportSheetModel(CReportCtrl& grid) : QAbstractTableModel(&grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A table has no child rows, so a valid parent must answer 0, as Qt expects of a flat
        // model.
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) {
            return {};
        }
        switch (role) {
            case Qt::DisplayRole:
                return m_grid.CellText(index.column(), index.row());
            case Qt::FontRole: {
                const int style = m_grid.StyleIndexOf(index.row(), index.column());
                // An index of -1 means that no style applies, and the empty variant lets the view
                // use its own font.
                return style >= 0 ? QVariant(m_grid.m_fonts[static_cast<size_t>(style)])
                                  : QVariant();
            }
            case Qt::ForegroundRole: {
                const int style = m_grid.StyleIndexOf(index.row(), index.column());
                if (style < 0) {
                    return {};
                }
                const ywx::CTextStyle& record = m_grid.m_styles[static_cast<size_t>(style)];
                return (record.mask & ywx::CTextStyle::kMaskColor)
                           ? QVariant(ywx::ColourFromRef(record.color))
                           : QVariant();
            }
            case Qt::TextAlignmentRole:
                return QVariant((Qt::AlignLeft | Qt::AlignVCenter).toInt());
            default:
                return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        QString text;
        m_grid.GetColumnHeaderText(section, text);
        return text;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    // The model keeps its own counts, apart from the sheet's vectors, and changes them only
    // between the begin and the end of a reset. The view thus drops its old indexes together with
    // the old size, and a rebuilt sheet has to be published before its new size is seen.
    void Publish(int rows, int columns)
    {
        beginResetModel();
        m_rows = rows;
        m_columns = columns;
        endResetModel();
    }

private:
    CReportCtrl& m_grid;
    int m_rows = 0;
    int m_columns = 0;
};

// ---- One fill's working state ----

struct CReportCtrl::SFill {
    bool predefined = false;
    std::vector<std::shared_ptr<CSelectedItem>> items;
    int levels = 0;
    // The next free column, which CColumnMap::Add advances whenever a new key gets a column.
    int nextColumn = 0;
    // Stays -1 when neither a level nor the whole report needs a Count column.
    int countColumn = -1;
    int n = 0;
    // One entry per level: 0 shows no count, kCountInHeader puts it before the group's text, and
    // kCountInColumn puts it into the Count column.
    std::vector<int32_t> levelCountModes;
    std::unique_ptr<CReportCompareChacher> cacher;
};

CReportCtrl::CReportCtrl(QWidget* parent)
    : CQVPanelGridWnd(parent), m_access(std::make_unique<CReportRowAccess>())
{
    setObjectName(QStringLiteral("ReportGrid"));
    m_sheetModel = new CReportSheetModel(*this);
    setModel(m_sheetModel);
    SetHeaderTextColor(kHeaderTextColor);
    SetHeaderBackground(kHeaderFillColor);
    SetSelectedCellBackground(kSelectedBackground);
    QPalette colours = palette();
    colours.setColor(QPalette::HighlightedText, ywx::ColourFromRef(kSelectedTextColor));
    setPalette(colours);
    horizontalHeader()->show();
    horizontalHeader()->setFixedHeight(kHeaderHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(kHeaderHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

CReportCtrl::~CReportCtrl() = default;

void CReportCtrl::SetRowAccess(std::unique_ptr<CReportRowAccess> access)
{
    // A null access is replaced by a default one, because the fill dereferences m_access without
    // asking.
    m_access = access ? std::move(access) : std::make_unique<CReportRowAccess>();
}

// ---- Report ----

void CReportCtrl::SetReport(ywx::XChReport* report)
{
    if (!report) {
        ClearReport();
        return;
    }
    // The same report keeps its wrapper and loses only its styles and extents. The sheet's texts
    // stay until the next refresh.
    if (m_report && m_reportObject.Get() == report) {
        ResetStyles();
        return;
    }
    std::shared_ptr<IReportWrap> wrap;
    CreateReportWrap(wrap, report);
    m_report = std::move(wrap);
    // The report object is held only together with a wrapper, so both are null when no wrapper
    // could be made.
    m_reportObject = m_report ? ywx::XPtr<ywx::XChReport>(report) : ywx::XPtr<ywx::XChReport>();
    ResetStyles();
}

void CReportCtrl::SetReportWrap(std::shared_ptr<IReportWrap> wrap, ywx::XChReport* report)
{
    m_report = std::move(wrap);
    m_reportObject = m_report ? ywx::XPtr<ywx::XChReport>(report) : ywx::XPtr<ywx::XChReport>();
    ResetStyles();
}

void CReportCtrl::ClearReport()
{
    m_report.reset();
    m_reportObject.ResetObjectPtr();
    ResetStyles();
}

// The two maxima only grow while SetText and SetColumnHeaderText write, and Finish cuts the sheet
// to them. They must go back before a new fill, or a shorter report would keep the extent of a
// longer one.
void CReportCtrl::ResetStyles()
{
    m_rowStyles.clear();
    m_columnStyles.clear();
    m_maxRow = 0;
    m_maxColumn = 1;
}

// ---- Deferral ----

bool CReportCtrl::IsDeferred(bool force) const
{
    // The counter defers in every case, while force lifts just the visibility test. m_shown stands
    // in for real visibility, so a grid that is not visible refreshes at once while it is set.
    return m_updateCounter > 0 || (!force && !isVisible() && !m_shown);
}

// Updates nest, and a surplus call at zero changes nothing. With the counter at 2, the first call
// lowers it to 1 and the request stays pending; the second reaches 0 and runs it, provided the
// grid is visible or m_shown is set.
void CReportCtrl::EndUpdate()
{
    if (m_updateCounter > 0) {
        --m_updateCounter;
    }
    if (m_refreshPending && !IsDeferred(false)) {
        RefreshReport(m_pendingChart.Get(), m_pendingSelection.Get());
    }
}

void CReportCtrl::RefreshIfPending(bool force)
{
    if (m_refreshPending && !IsDeferred(force)) {
        // Forced: the visibility test is skipped, the update counter still holds.
        const bool wasShown = m_shown;
        // RefreshReport tests IsDeferred(false) itself and would only store the request again for
        // a hidden grid. The flag is therefore raised for this one call and put back afterwards.
        m_shown = m_shown || force;
        RefreshReport(m_pendingChart.Get(), m_pendingSelection.Get());
        m_shown = wasShown;
    }
}

// Drops the report and any pending request along with the sheet, so a later EndUpdate has nothing
// to run. A report has to be set again before the grid can be filled.
void CReportCtrl::ClearGrid(bool redraw)
{
    CRedrawLock lock(this);
    m_report.reset();
    m_reportObject.ResetObjectPtr();
    m_pendingChart.ResetObjectPtr();
    m_pendingSelection.ResetObjectPtr();
    m_refreshPending = false;
    m_cells.clear();
    m_headers.clear();
    m_rowStyles.clear();
    m_columnStyles.clear();
    m_maxRow = 0;
    m_maxColumn = 1;
    m_sheetModel->Publish(0, 0);
    CQVGridWnd::RemoveAll();
    if (redraw) {
        viewport()->update();
    }
}

void CReportCtrl::RefreshReport(ywx::XChart* chart, ywx::CXARObjList* selection)
{
    if (IsDeferred(false)) {
        // One request is remembered at a time: a second call while deferred replaces the chart and
        // the selection of the first.
        m_pendingChart = ywx::XPtr<ywx::XChart>(chart);
        m_pendingSelection = ywx::XPtr<ywx::CXARObjList>(selection);
        m_refreshPending = true;
        return;
    }
    // The arguments may be the pending ones: hold them while they are dropped.
    const ywx::XPtr<ywx::XChart> chartHold(chart);
    const ywx::XPtr<ywx::CXARObjList> selectionHold(selection);
    // The flag is cleared before the fill, so the EndUpdate at the end runs another refresh only
    // if one was requested meanwhile. BeginUpdate holds such a request back until this fill is
    // done.
    m_refreshPending = false;
    m_pendingChart.ResetObjectPtr();
    m_pendingSelection.ResetObjectPtr();
    BeginUpdate();
    {
        CRedrawLock lock(this);
        if (!m_report) {
            ClearGrid(true);
        } else {
            Fill(chart, selection);
            ++m_fillCount;
        }
    }
    EndUpdate();
}

// ---- The sheet ----

int CReportCtrl::SheetRows() const
{
    return static_cast<int>(m_cells.size());
}

int CReportCtrl::SheetColumns() const
{
    // m_maxColumn is an index, hence the added one. It rests at 1 even for an empty sheet, so the
    // emptiness has to be tested apart.
    return m_cells.empty() && m_headers.empty() ? 0 : m_maxColumn + 1;
}

QString CReportCtrl::CellText(int column, int row) const
{
    if (row < 0 || column < 0 || row >= SheetRows()) {
        return {};
    }
    // Rows differ in length, since SetText extends a row only for a text that is not empty. A
    // column past the row's end therefore reads as empty text.
    const std::vector<QString>& cells = m_cells[static_cast<size_t>(row)];
    return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)] : QString();
}

bool CReportCtrl::GetCellText(int column, int row, QString& text)
{
    if (row < 0 || column < 0 || row >= SheetRows() || column >= SheetColumns()) {
        text.clear();
        return false;
    }
    text = CellText(column, row);
    return true;
}

// Takes the row before the column, the reverse of GetCellText, and succeeds for any position: out
// of range it gives empty text.
bool CReportCtrl::GetCellTextOf(int row, int column, QString& text)
{
    text = CellText(column, row);
    return true;
}

bool CReportCtrl::GetColumnHeaderText(int column, QString& text) const
{
    if (column < 0 || column >= static_cast<int>(m_headers.size())) {
        text.clear();
        return false;
    }
    text = m_headers[static_cast<size_t>(column)];
    return true;
}

bool CReportCtrl::SetColumnHeaderText(int column, const QString& text)
{
    if (column < 0) {
        return false;
    }
    if (column >= static_cast<int>(m_headers.size())) {
        m_headers.resize(static_cast<size_t>(column) + 1);
    }
    m_headers[static_cast<size_t>(column)] = text;
    // A column with only a header counts towards the extent too, so Finish does not cut it off.
    m_maxColumn = std::max(m_maxColumn, column);
    return true;
}

void CReportCtrl::SetText(int row, int column, const QString& text)
{
    if (row < 0 || column < 0) {
        return;
    }
    if (row >= SheetRows()) {
        m_cells.resize(static_cast<size_t>(row) + 1);
    }
    std::vector<QString>& cells = m_cells[static_cast<size_t>(row)];
    if (column >= static_cast<int>(cells.size())) {
        // An empty text beyond the row's end needs no storage, yet it still raises the maxima so
        // that its row and column stay part of the sheet.
        if (text.isEmpty()) {
            m_maxRow = std::max(m_maxRow, row);
            m_maxColumn = std::max(m_maxColumn, column);
            return;
        }
        cells.resize(static_cast<size_t>(column) + 1);
    }
    cells[static_cast<size_t>(column)] = text;
    m_maxRow = std::max(m_maxRow, row);
    m_maxColumn = std::max(m_maxColumn, column);
}

// Readies a row for new writing: without it, texts or a summary style left there would show
// through. A style index of -1 hands the cell back to its column's style. The maxima are not
// lowered, and a row that does not exist yet is not created.
void CReportCtrl::ClearRow(int row)
{
    if (row >= 0 && row < SheetRows()) {
        m_cells[static_cast<size_t>(row)].clear();
    }
    if (row >= 0 && row < static_cast<int>(m_rowStyles.size())) {
        m_rowStyles[static_cast<size_t>(row)] = -1;
    }
}

// Styles and fonts grow in step, so one index serves both lists. An index holds until the next
// Fill empties them, and whatever stores such indexes has to be reset then as well.
int CReportCtrl::AddStyle(const ywx::CTextStyle& style)
{
    m_styles.push_back(style);
    m_fonts.push_back(FontOfStyle(style));
    return static_cast<int>(m_styles.size()) - 1;
}

QFont CReportCtrl::FontOfStyle(const ywx::CTextStyle& style) const
{
    // The widget's own font is the base, and only the members named in the style's mask replace
    // its settings.
    QFont out = font();
    if (style.mask & ywx::CTextStyle::kMaskFaceName) {
        const QString face = style.FaceName();
        if (!face.isEmpty()) {
            out.setFamily(face);
        }
    }
    if ((style.mask & ywx::CTextStyle::kMaskHeight) && style.logFont.lfHeight != 0) {
        // Points to pixels at the screen's resolution.
        const int64_t points = std::abs(int64_t{style.logFont.lfHeight});
        // A height of 12 at 96 dots per inch gives 12 * 96 / 72 = 16 pixels, and -12 gives the
        // same because the sign is dropped. The 64-bit arithmetic keeps extreme heights from
        // overflowing before they are limited to 1 through 1000.
        const int pixels = static_cast<int>(
            std::max<int64_t>(1, std::min<int64_t>(points * ScreenDpiY() / kPointsPerInch, 1000)));
        out.setPixelSize(pixels);
    }
    if ((style.mask & ywx::CTextStyle::kMaskWeight) && style.logFont.lfWeight > 0) {
        // QFont accepts weights from 1 to 1000 only, so other values are drawn into that range.
        out.setWeight(static_cast<QFont::Weight>(std::clamp(style.logFont.lfWeight, 1, 1000)));
    }
    if (style.mask & ywx::CTextStyle::kMaskItalic) {
        out.setItalic(style.logFont.lfItalic != 0);
    }
    if (style.mask & ywx::CTextStyle::kMaskUnderline) {
        out.setUnderline(style.logFont.lfUnderline != 0);
    }
    if (style.mask & ywx::CTextStyle::kMaskStrikeOut) {
        out.setStrikeOut(style.logFont.lfStrikeOut != 0);
    }
    return out;
}

// The first match wins: the row just above the data takes the header style, earlier rows have
// none, then a row's own style beats the column's. Only summary rows and the total count row get a
// row style in Fill, so detail cells follow their column. The result is -1 when nothing applies.
int CReportCtrl::StyleIndexOf(int row, int column) const
{
    if (row == kFirstDataIndex - 1) {
        return m_headerStyle;
    }
    if (row < kFirstDataIndex) {
        return -1;
    }
    if (row < static_cast<int>(m_rowStyles.size()) && m_rowStyles[static_cast<size_t>(row)] >= 0) {
        return m_rowStyles[static_cast<size_t>(row)];
    }
    const int at = std::max(column, kFirstDataIndex);
    if (at < static_cast<int>(m_columnStyles.size())) {
        return m_columnStyles[static_cast<size_t>(at)];
    }
    return -1;
}

// ---- The fill ----

ReportControl::CColumnMap::SKey CReportCtrl::KeyOf(const std::shared_ptr<CFieldDef>& field,
                                                   const void* item) const
{
    // Without a field there is nothing to share a column by, so the item's address becomes the key
    // and gives it a column of its own.
    if (!field) {
        return {item, CFieldDef::kNeverUsedId};
    }
    // A column is its field: a summary finds the column of the item that names the same field,
    // by its definition, or by its id where a predefined report's field has no definition.
    return {field->GetDefinition(), field->GetFieldId()};
}

// Gives the value that decides where a group breaks and, if text is given, the header text.
// ProcessGroupBreaks passes null while it merely compares, which spares formatting for each row. A
// row that lacks the field yields a default value and empty text.
ywx::XVariant CReportCtrl::LevelValue(SFill& /*fill*/, int level, int index, QString* text)
{
    CGroup& group = *m_groups[static_cast<size_t>(level)];
    std::shared_ptr<CFieldDef> field;
    const int32_t id = group.GetField(&field);
    ywx::XObj* row = m_rows[static_cast<size_t>(index)].Get();
    if (id == CFieldDef::kRelationshipId) {
        const QString& relation = m_relationship->TextOf(row);
        if (text) {
            *text = relation;
        }
        return ywx::XVariant::InitString(relation);
    }
    ywx::XVariant value;
    if (id >= 0 && field && field->GetDefinition()) {
        if (ywx::XPtr<ywx::XChField> object = m_access->GetField(row, id)) {
            m_access->ReadValue(object.Get(), value);
            if (text) {
                *text = m_access->DisplayText(object.Get(), value);
            }
            return value;
        }
    }
    if (text) {
        text->clear();
    }
    return value;
}

QString CReportCtrl::DetailText(SFill& /*fill*/, CItemBase& item, int index)
{
    std::shared_ptr<CFieldDef> field;
    const int32_t id = item.GetField(&field);
    ywx::XObj* row = m_rows[static_cast<size_t>(index)].Get();
    // The relationship is worked out from the row's place among the references, not read from a
    // field, so it is handled before the tests that require a definition.
    if (id == CFieldDef::kRelationshipId) {
        return m_relationship->TextOf(row);
    }
    if (id < 0 || !field || !field->GetDefinition()) {
        return {};
    }
    ywx::XPtr<ywx::XChField> object = m_access->GetField(row, id);
    if (!object) {
        return {};
    }
    ywx::XVariant value;
    m_access->ReadValue(object.Get(), value);
    return m_access->DisplayText(object.Get(), value);
}

void CReportCtrl::SortRows(SFill& fill)
{
    struct SKeyColumn {
        int32_t fieldId = 0;
        bool descending = false;
        std::vector<ywx::XPtr<ywx::XChField>> fields;
        std::vector<const QString*> relations;
    };
    std::vector<SKeyColumn> keys;
    const auto addKey = [&](int32_t id, bool descending) {
        // Items with other negative ids name nothing that can be compared, so they add no key.
        if (id >= 0 || id == CFieldDef::kRelationshipId) {
            keys.push_back(SKeyColumn{id, descending, {}, {}});
        }
    };
    // Group levels are the leading keys, in ascending order. ProcessGroupBreaks sees a group only
    // as a run of neighbouring rows with equal values, so sorting by anything else first would
    // split a group into several. The report's own sort items then order the rows within the
    // groups.
    for (const std::shared_ptr<CGroup>& group : m_groups) {
        addKey(group->GetField(nullptr), false);
    }
    std::vector<std::shared_ptr<CSortItem>> sortItems;
    m_report->GetSortItems(sortItems);
    for (const std::shared_ptr<CSortItem>& item : sortItems) {
        addKey(item->GetField(nullptr), item->IsDescending());
    }
    if (keys.empty() || m_rows.size() < 2) {
        return;
    }
    // Each row's key values are read once, before the sort compares them.
    const size_t n = m_rows.size();
    for (SKeyColumn& key : keys) {
        if (key.fieldId == CFieldDef::kRelationshipId) {
            key.relations.resize(n);
            for (size_t i = 0; i < n; ++i) {
                // Only the address is kept, so the strings that TextOf returns have to stay in
                // place until the sort has ended.
                key.relations[i] = &m_relationship->TextOf(m_rows[i].Get());
            }
        } else {
            key.fields.resize(n);
            for (size_t i = 0; i < n; ++i) {
                key.fields[i] = m_access->GetField(m_rows[i].Get(), key.fieldId);
            }
        }
    }
    // The cache finds its entries by the address of a field object, and key.fields holds these
    // objects while the sort runs.
    fill.cacher = std::make_unique<CReportCompareChacher>(*m_access);
    // Sorting indexes instead of rows leaves the key arrays aligned with the original row numbers
    // throughout the comparison. With rows C, A, B the order becomes 1, 2, 0, and the rows are
    // moved once at the end.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    // Rows that tie on every key keep the order in which CollectRows delivered them.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (const SKeyColumn& key : keys) {
            int result = 0;
            if (key.fieldId == CFieldDef::kRelationshipId) {
                result = CReportRelationship::Compare(*key.relations[a], *key.relations[b]);
            } else {
                ywx::XChField* fa = key.fields[a].Get();
                ywx::XChField* fb = key.fields[b].Get();
                if (!fa || !fb) {
                    // A missing value sorts before a present one.
                    result = (fa ? 1 : 0) - (fb ? 1 : 0);
                } else {
                    result = m_access->Compare(fa, fb, fill.cacher.get());
                }
            }
            if (result != 0) {
                // The first key that differs decides. Descending reverses missing values as well:
                // a missing value against a present one gives -1, which puts it first in ascending
                // order and last in descending order.
                return key.descending ? result > 0 : result < 0;
            }
        }
        return false;
    });
    std::vector<ywx::XPtr<ywx::XObj>> sorted;
    sorted.reserve(n);
    for (size_t index : order) {
        sorted.push_back(std::move(m_rows[index]));
    }
    m_rows = std::move(sorted);
}

// Requires m_report to be set, which RefreshReport checks. Columns are numbered while the rows are
// written, and a summary may open a new one as late as the last row, so detail headers and column
// styles can be settled only after the row loop. Every way out passes through Finish, since
// nothing is published before it.
void CReportCtrl::Fill(ywx::XChart* chart, ywx::CXARObjList* selection)
{
    SFill fill;
    CQVGridWnd::RemoveAll();
    m_columnMap.Clear(m_report->IsPredefined());
    fill.predefined = m_report->IsPredefined();
    m_cells.clear();
    m_headers.clear();
    m_styles.clear();
    m_fonts.clear();
    m_summaryStyles.clear();
    m_columnItems.clear();
    m_countColumn = -1;

    ywx::CReportStyle backgrounds(ywx::CReportStyle::kMaskOddRows |
                                  ywx::CReportStyle::kMaskEvenRows);
    m_report->GetReportStyle(backgrounds);
    m_firstBackground = backgrounds.backgroung_odd;
    m_secondBackground = backgrounds.backgroung_even;
    // The odd background goes to the grid's even rows. This agrees with GetRowBackground, which
    // uses m_firstBackground for rows with an even index.
    if (m_firstBackground.color != kNoColour) {
        SetEvenRowBackground(static_cast<int32_t>(m_firstBackground.color));
    }
    if (m_secondBackground.color != kNoColour) {
        SetOddRowBackground(static_cast<int32_t>(m_secondBackground.color));
    }
    ResetStyles();

    std::vector<std::shared_ptr<CGroup>> allGroups;
    m_report->GetGroups(allGroups);
    m_groups.clear();
    m_reportGroup.reset();
    for (std::shared_ptr<CGroup>& group : allGroups) {
        // The group for the whole report is no level: it gets no column and causes no breaks. It
        // is kept apart for the closing summaries and the total count, so m_groups holds exactly
        // the levels.
        if (group->GetField(nullptr) == CFieldDef::kReportGroupId) {
            m_reportGroup = group;
        } else {
            m_groups.push_back(group);
        }
    }
    m_report->GetSelectedItems(fill.items);
    fill.levels = static_cast<int>(m_groups.size());
    if (fill.levels + static_cast<int>(fill.items.size()) == 0) {
        // The user is to see why the grid is empty: the text goes into the first shown row.
        SetText(kFirstDataIndex, kFirstDataIndex, QStringLiteral("Report is empty"));
        Finish();
        return;
    }

    ywx::XPtr<ywx::CExpression> criteria;
    m_report->GetCriteria(criteria);
    ywx::CReportStyle limits(ywx::CReportStyle::kMaskTotal | ywx::CReportStyle::kMaskLoLevel |
                             ywx::CReportStyle::kMaskHiLevel);
    m_report->GetReportStyle(limits);
    const bool includePeers =
        (limits.mask & ywx::CReportStyle::kMaskTotal) && limits.includepeers != 0;
    int32_t lowest = 0;
    // A limit that is not given or cannot be resolved leaves that end open. The value is assigned
    // again in the branch, so whatever a failed LevelOfLimit wrote does not count. The upper limit
    // below works the same way.
    if (!(limits.mask & ywx::CReportStyle::kMaskLoLevel) ||
        !LevelOfLimit(limits.lolevel[0], limits.lolevel[1], lowest)) {
        lowest = 0;
    }
    int32_t highest = std::numeric_limits<int32_t>::max();
    if (!(limits.mask & ywx::CReportStyle::kMaskHiLevel) ||
        !LevelOfLimit(limits.hilevel[0], limits.hilevel[1], highest)) {
        highest = std::numeric_limits<int32_t>::max();
    }

    // The reference list: the selected boxes, shallowest first.
    std::vector<ywx::XPtr<ywx::XObj>> references;
    std::vector<ywx::XObj*> referenceRoots;
    std::vector<ywx::XObj*> tops;
    m_access->GetTopPositions(chart, tops);
    if (selection) {
        for (const ywx::XPtr<ywx::XObj>& object : selection->Objects()) {
            // In these two modes a reference must be a box, so other selected objects are skipped.
            // Unless the report is limited to the sub-chart, a box inside another one is
            // represented by the box that encloses it. Other modes take the selected objects as
            // they are.
            if (m_displayMode == kModeDynamic || m_displayMode == kModeSelectionOnly) {
                if (!m_access->IsPosition(object.Get())) {
                    continue;
                }
                ywx::XObj* taken = object.Root();
                if (!m_limitToSubChart) {
                    if (ywx::XObj* host = m_access->GetEnclosing(taken)) {
                        taken = host;
                    }
                }
                references.emplace_back(taken);
            } else {
                references.push_back(object);
            }
        }
    }
    if (m_displayMode == kModeDynamic || m_displayMode == kModeSelectionOnly) {
        // This relationship serves only to ask for depths, so it is built without references; the
        // one used for texts follows once the references are in order.
        CReportRelationship depths(*m_access, m_displayMode, false, {}, {});
        std::vector<std::pair<int32_t, size_t>> byDepth;
        byDepth.reserve(references.size());
        for (size_t i = 0; i < references.size(); ++i) {
            byDepth.emplace_back(depths.DepthOf(references[i].Root()), i);
        }
        // Each pair holds a depth and a selection index, so equal depths keep the selection order.
        // Depths 2, 0, 2 become the pairs (0,1), (2,0), (2,2), and the references are taken in the
        // order 1, 0, 2.
        std::stable_sort(byDepth.begin(), byDepth.end());
        std::vector<ywx::XPtr<ywx::XObj>> sorted;
        sorted.reserve(references.size());
        for (const auto& entry : byDepth) {
            sorted.push_back(references[entry.second]);
        }
        references = std::move(sorted);
    }
    referenceRoots.reserve(references.size());
    for (const ywx::XPtr<ywx::XObj>& reference : references) {
        referenceRoots.push_back(reference.Root());
    }
    m_relationship = std::make_unique<CReportRelationship>(*m_access, m_displayMode, includePeers,
                                                           referenceRoots, tops);

    SReportRowRequest request;
    request.chart = chart;
    request.criteria = criteria.Get();
    request.displayMode = m_displayMode;
    // False in a single case: dynamic mode with the limit to the sub-chart switched on.
    request.wholeChart = m_displayMode != kModeDynamic || !m_limitToSubChart;
    request.includePeers = includePeers;
    request.lowestLevel = lowest;
    request.highestLevel = highest;
    request.allRecords = m_displayMode == kModeAllRecords;
    request.references = &references;
    m_rows.clear();
    // The relationship has to exist by now because sorting may ask it for texts. After the sort
    // the row order is final, and every row index used by group breaks and summaries refers to it.
    m_access->CollectRows(request, m_rows);
    SortRows(fill);
    fill.n = static_cast<int>(m_rows.size());

    int32_t reportCountMode = 0;
    if (m_reportGroup) {
        ywx::CRepGroupStyle style(ywx::CRepGroupStyle::kMaskType);
        if (m_reportGroup->GetGroupStyle(style) && (style.mask & ywx::CRepGroupStyle::kMaskType)) {
            reportCountMode = style.type;
        }
    }
    bool showTotalCount = reportCountMode != 0;

    // Columns: levels, then Total, then Count, then the detail columns as they are met.
    int column = fill.levels + kFirstDataIndex;
    const bool showDetails = m_report->ShowsDetailRows();
    // Summary labels go into the first data column. If the first item's field were summed there,
    // its figure would overwrite the label, so a Total column is put in front. With items Name and
    // Salary, details shown, no total count and a summary on Salary alone, no extra column is
    // needed: the label stands under Name. With Salary first, it is added.
    if (fill.levels == 0) {
        bool totalColumn = fill.items.empty();
        if (!totalColumn) {
            std::shared_ptr<CFieldDef> first;
            const int32_t firstId = fill.items.front()->GetField(&first);
            totalColumn =
                (!first || !first->GetDefinition()) && firstId == CFieldDef::kReportGroupId;
            std::vector<std::shared_ptr<CSummary>> summaries;
            if (!totalColumn && first && m_reportGroup && m_reportGroup->GetSummaries(summaries)) {
                for (const std::shared_ptr<CSummary>& summary : summaries) {
                    std::vector<std::shared_ptr<CFieldDef>> fields;
                    summary->GetFields(fields);
                    for (const std::shared_ptr<CFieldDef>& field : fields) {
                        totalColumn = totalColumn || (field && field->IsSameField(*first));
                    }
                }
            }
        }
        if (!(showDetails && !totalColumn && !showTotalCount)) {
            SetColumnHeaderText(column, QStringLiteral("Total"));
            ++column;
        }
    }
    fill.levelCountModes.assign(static_cast<size_t>(fill.levels), 0);
    bool countColumn = showTotalCount;
    for (int level = 0; level < fill.levels; ++level) {
        ywx::CRepGroupStyle style(ywx::CRepGroupStyle::kMaskType);
        if (m_groups[static_cast<size_t>(level)]->GetGroupStyle(style) &&
            (style.mask & ywx::CRepGroupStyle::kMaskType)) {
            fill.levelCountModes[static_cast<size_t>(level)] = style.type;
        }
        countColumn = countColumn || style.type == kCountInColumn;
    }
    // A total count opens this column even if no level counts into it, because the final row
    // writes its number there.
    if (countColumn) {
        m_countColumn = column;
        fill.countColumn = column;
        SetColumnHeaderText(column, QStringLiteral("Count"));
        ++column;
    }
    // Detail columns start after the fixed ones. Two levels and a Count column take
    // kFirstDataIndex up to kFirstDataIndex + 2, so the first detail column is kFirstDataIndex +
    // 3.
    fill.nextColumn = column;
    for (int level = 0; level < fill.levels; ++level) {
        m_columnItems[level + kFirstDataIndex] = m_groups[static_cast<size_t>(level)];
    }
    m_groupState.clear();

    int row = kFirstDataIndex;
    for (int i = 0; i < fill.n; ++i) {
        // Breaks come before the details, so that finished groups get their summaries and new
        // groups their headers above this row's texts. The call moves row past whatever it writes.
        ProcessGroupBreaks(fill, row, i);
        if (!showDetails) {
            continue;
        }
        bool anyText = false;
        for (const std::shared_ptr<CSelectedItem>& item : fill.items) {
            std::shared_ptr<CFieldDef> field;
            item->GetField(&field);
            const int at = m_columnMap.Add(KeyOf(field, item.get()), fill.nextColumn, item);
            const QString text = DetailText(fill, *item, i);
            anyText = anyText || !text.isEmpty();
            SetText(row, at, text);
        }
        // A record whose texts are all empty uses no line, and the next one writes into the same
        // row. It still counts in fill.n, in group counts and in summaries.
        if (anyText) {
            ++row;
            ClearRow(row);
        }
    }
    // An index one past the last row closes every level that is still open.
    ProcessGroupBreaks(fill, row, fill.n);
    if (fill.n > 0) {
        ClearRow(row);
        // Skipping a row leaves a blank line between the last group and the report's own
        // summaries.
        ++row;
        if (m_reportGroup) {
            WriteSummaryRows(fill, *m_reportGroup, -1, row, 0, fill.n);
        }
    }
    if (showTotalCount) {
        ClearRow(row);
        SetText(row, kFirstDataIndex, QStringLiteral("Total count: "));
        // With levels present this is the Count column, which a total count has opened right after
        // them.
        SetText(row, fill.levels == 0 ? 3 : fill.levels + kFirstDataIndex, QString::number(fill.n));
        ywx::CTextStyle countStyle(0);
        m_report->GetTotalCountTextStyle(countStyle);
        if (static_cast<int>(m_rowStyles.size()) <= row) {
            // New entries start at -1, because a default of 0 would give the rows in between the
            // first style of the list.
            m_rowStyles.resize(static_cast<size_t>(row) + 1, -1);
        }
        m_rowStyles[static_cast<size_t>(row)] = AddStyle(countStyle);
        ++row;
        ClearRow(row);
    } else if (fill.n == 0) {
        SetText(row, kFirstDataIndex, QStringLiteral("Report is empty"));
        ++row;
    }

    // Headers.
    for (int level = 0; level < fill.levels; ++level) {
        CGroup& group = *m_groups[static_cast<size_t>(level)];
        std::shared_ptr<CFieldDef> field;
        const int32_t id = group.GetField(&field);
        QString header;
        if (id == CFieldDef::kRelationshipId) {
            header = QStringLiteral("Relationship");
        } else if (id < 0 || fill.predefined || !field) {
            group.GetCaption(header);
        } else {
            field->GetName(header);
        }
        SetColumnHeaderText(level + kFirstDataIndex, header);
    }
    // The name of the field comes first, then the item's caption, then the fixed word for a
    // relationship. Predefined reports skip the field's name and go straight to the caption.
    for (auto& [key, descr] : m_columnMap.Columns()) {
        if (!descr.header.isEmpty()) {
            continue;
        }
        auto* item = dynamic_cast<CSelectedItem*>(m_columnMap.ItemOf(descr.column));
        std::shared_ptr<CFieldDef> field;
        if (item) {
            item->GetField(&field);
        }
        if (!fill.predefined && field) {
            field->GetName(descr.header);
        }
        if (descr.header.isEmpty() && item) {
            item->GetCaption(descr.header);
        }
        if (descr.header.isEmpty() && item &&
            item->GetField(nullptr) == CFieldDef::kRelationshipId) {
            descr.header = QStringLiteral("Relationship");
        }
        SetColumnHeaderText(descr.column, descr.header);
    }

    // Column styles.
    m_columnStyles.assign(static_cast<size_t>(m_maxColumn) + 1, -1);
    for (int level = 0; level < fill.levels; ++level) {
        ywx::CTextStyle style(0);
        m_groups[static_cast<size_t>(level)]->GetTextStyle(style);
        m_columnStyles[static_cast<size_t>(level + kFirstDataIndex)] = AddStyle(style);
    }
    if (showDetails) {
        for (const auto& [key, descr] : m_columnMap.Columns()) {
            CItemBase* item = m_columnMap.ItemOf(descr.column);
            ywx::CTextStyle style(0);
            if (item && item->GetTextStyle(style) &&
                descr.column < static_cast<int>(m_columnStyles.size())) {
                m_columnStyles[static_cast<size_t>(descr.column)] = AddStyle(style);
            }
        }
    }
    if (m_countColumn >= 0 && m_countColumn < static_cast<int>(m_columnStyles.size())) {
        ywx::CTextStyle style(0);
        m_report->GetCountTextStyle(style);
        m_columnStyles[static_cast<size_t>(m_countColumn)] = AddStyle(style);
    }
    int columnDefault = -1;
    // Columns whose style looks like the default all share one style taken from the report, which
    // is added when the first such column turns up.
    for (int& index : m_columnStyles) {
        if (index >= 0 && IsDefaultColumnStyle(m_styles[static_cast<size_t>(index)])) {
            if (columnDefault < 0) {
                ywx::CTextStyle style(0);
                m_report->GetColumnTextStyle(style);
                columnDefault = AddStyle(style);
            }
            index = columnDefault;
        }
    }
    Finish();
}

// Finds j, the first level whose value differs from the open group, then closes the levels from
// the innermost up to j and opens them again. With levels Department and Title, going from (A, X)
// to (A, Y) gives j = 1, so only Title breaks. Going to (B, Y) gives j = 0, and both do. It has to
// be called for each row in order, then once with fill.n.
void CReportCtrl::ProcessGroupBreaks(SFill& fill, int& row, int index)
{
    const int levels = fill.levels;
    if (levels == 0) {
        return;
    }
    int j = 0;
    std::vector<ywx::XVariant> values;
    if (index < fill.n) {
        for (; j < levels; ++j) {
            values.push_back(LevelValue(fill, j, index, nullptr));
            // Before the first row no group is open, so the comparison stops at level 0 and every
            // level is opened.
            if (j >= static_cast<int>(m_groupState.size()) ||
                m_groupState[static_cast<size_t>(j)].value.IsNotEqual(values.back())) {
                break;
            }
        }
    }
    // All values match the open groups, so the row belongs to them and nothing is written.
    if (j >= levels) {
        return;
    }
    if (!m_groupState.empty()) {
        for (int level = levels - 1; level >= j; --level) {
            const ReportControl::GoupVal& state = m_groupState[static_cast<size_t>(level)];
            // A group that began at row 3 and ends before row 7 holds 7 - 3 = 4 records, whether
            // or not each of them had a visible line.
            const int count = index - state.firstRow;
            const int32_t mode = fill.levelCountModes[static_cast<size_t>(level)];
            if (mode == kCountInColumn && fill.countColumn >= 0) {
                SetText(state.headerRow, fill.countColumn, QString::number(count));
            } else if (mode == kCountInHeader) {
                const int at = level + kFirstDataIndex;
                // The size is known only when the group closes, so its header cell is rewritten at
                // that point: "Sales" with 4 records becomes "(4) Sales".
                SetText(state.headerRow, at,
                        QStringLiteral("(%1) %2").arg(count).arg(CellText(at, state.headerRow)));
            }
            WriteSummaryRows(fill, *m_groups[static_cast<size_t>(level)], level, row,
                             state.firstRow, index);
        }
    } else {
        m_groupState.resize(static_cast<size_t>(levels));
    }
    if (index >= fill.n) {
        return;
    }
    // Deeper levels open again even if their own value is unchanged, because they now belong to a
    // new parent group. Every level's header takes a line of its own, and the state keeps that
    // line so that the count can be written back to it.
    for (int level = j; level < levels; ++level) {
        QString header;
        ywx::XVariant value = LevelValue(fill, level, index, &header);
        m_groupState[static_cast<size_t>(level)] =
            ReportControl::GoupVal{std::move(value), index, row};
        SetText(row, level + kFirstDataIndex, header);
        ++row;
        ClearRow(row);
    }
}

// Works on the sorted rows from first up to, but not including, end. A row without a readable
// number enters as 0, so the values 4 and none give an average of 2 and a minimum of 0. An empty
// range gives the text 0.
QString CReportCtrl::SummaryText(SFill& /*fill*/, CFieldDef& field, int kind, int first, int end)
{
    if (end <= first) {
        return QStringLiteral("0");
    }
    const int32_t id = field.GetFieldId();
    double result = 0.0;
    for (int i = first; i < end; ++i) {
        double value = 0.0;
        if (ywx::XPtr<ywx::XChField> object =
                m_access->GetField(m_rows[static_cast<size_t>(i)].Get(), id)) {
            ywx::XVariant read;
            m_access->ReadValue(object.Get(), read);
            value = NumberOf(read);
        }
        if (i == first) {
            // The first value seeds the result, since starting from 0 would give a minimum of 0
            // for all-positive values and a maximum of 0 for all-negative ones.
            result = value;
            continue;
        }
        switch (kind) {
            case CSummary::kMinimum:
                result = std::min(result, value);
                break;
            case CSummary::kMaximum:
                result = std::max(result, value);
                break;
            default:
                result += value;
                break;
        }
    }
    if (kind == CSummary::kAverage) {
        result /= static_cast<double>(end - first);
    }
    ywx::XVariant shown;
    if (field.GetFieldType() == kCurrencyFieldType) {
        // The cast cuts off digits past the fourth decimal: 1.23456 scales to 12345.6 and is
        // stored as 12345. The bound lies just under the largest 64-bit integer, about 9.22e18, so
        // the cast cannot overflow.
        const double scaled = result * kCurrencyScale;
        // Out of the currency range the value cannot be one: it prints as a number.
        if (std::isfinite(scaled) && std::fabs(scaled) < 9.2e18) {
            shown = ywx::XVariant::InitAmount(static_cast<int64_t>(scaled));
        } else {
            return PrintLg(result);
        }
    } else {
        shown = ywx::XVariant::InitTypedDouble(result, ywx::kVarNumber);
    }
    // The field's own format is preferred; if it does not turn the value into text, the plain
    // number is shown.
    if (field.FormatValue(shown) && shown.Kind() == ywx::kVarText) {
        return shown.Text();
    }
    return PrintLg(result);
}

// Writes one line for each summary that names fields and moves row past it. A level of -1 stands
// for the whole report and selects the other labels and the first data column. The caller's row
// must be the next free one, since it is cleared before writing.
void CReportCtrl::WriteSummaryRows(SFill& fill, CGroup& group, int level, int& row, int first,
                                   int end)
{
    std::vector<std::shared_ptr<CSummary>> summaries;
    group.GetSummaries(summaries);
    bool wrote = false;
    for (const std::shared_ptr<CSummary>& summary : summaries) {
        std::vector<std::shared_ptr<CFieldDef>> fields;
        if (!summary->GetFields(fields) || fields.empty()) {
            continue;
        }
        ClearRow(row);
        const int kind = summary->GetKind();
        SetText(row, level < 0 ? kFirstDataIndex : level + kFirstDataIndex,
                level < 0 ? ReportLabel(kind) : LevelLabel(kind));
        for (const std::shared_ptr<CFieldDef>& field : fields) {
            if (!field) {
                continue;
            }
            const int32_t type = field->GetFieldType();
            const QString text = (type == kCurrencyFieldType || type == kNumberFieldType)
                                     ? SummaryText(fill, *field, kind, first, end)
                                     : QString();
            // The key is the field, so the figure lands in the column of the item that shows the
            // same field. A field that no item shows gets a new column at the end. Fields that are
            // neither currency nor number get their column too, with empty text.
            const int at = m_columnMap.Add(KeyOf(field, field.get()), fill.nextColumn, nullptr);
            SetText(row, at, text);
        }
        if (static_cast<int>(m_rowStyles.size()) <= row) {
            m_rowStyles.resize(static_cast<size_t>(row) + 1, -1);
        }
        // The same summary is written once for every group it closes, so its style is added once
        // and the index reused for each of those lines.
        auto cached = m_summaryStyles.find(summary.get());
        if (cached == m_summaryStyles.end()) {
            ywx::CTextStyle style(0);
            summary->GetTextStyle(style);
            cached = m_summaryStyles.emplace(summary.get(), AddStyle(style)).first;
        }
        m_rowStyles[static_cast<size_t>(row)] = cached->second;
        ++row;
        wrote = true;
    }
    if (wrote) {
        ClearRow(row);
    }
}

void CReportCtrl::Finish()
{
    // The items leave the column map before it is cleared: IsTextColumn still needs them after the
    // fill, when a copy asks for a column's field type.
    for (auto& [column, item] : m_columnMap.TakeItems()) {
        m_columnItems[column] = std::move(item);
    }
    m_groupState.clear();
    m_groups.clear();
    m_columnMap.Clear(m_columnMap.IsByItem());
    m_rows.clear();
    // Nothing lies beyond the last row and column written.
    if (SheetRows() > m_maxRow + 1) {
        m_cells.resize(static_cast<size_t>(m_maxRow) + 1);
    }
    if (static_cast<int>(m_headers.size()) > m_maxColumn + 1) {
        m_headers.resize(static_cast<size_t>(m_maxColumn) + 1);
    }
    // Headers alone create no rows, so the sheet may also be too short for m_maxRow and is brought
    // up to it.
    if (SheetRows() < m_maxRow + 1) {
        m_cells.resize(static_cast<size_t>(m_maxRow) + 1);
    }
    if (static_cast<int>(m_rowStyles.size()) > m_maxRow + 1) {
        m_rowStyles.resize(static_cast<size_t>(m_maxRow) + 1);
    }
    const bool gridLines = m_report && m_report->ShowsGridLines();
    // Lines that are switched off take the colour of the even rows instead of being removed.
    SetGridLinesColor(gridLines ? kPanelGridLinesColor : GetEvenRowBackground());

    ywx::CTextStyle headerStyle(0);
    // A report without a header style leaves -1, since an index from the previous fill would point
    // into a list that has been rebuilt.
    m_headerStyle = -1;
    if (m_report && m_report->GetHeaderTextStyle(headerStyle)) {
        m_headerStyle = AddStyle(headerStyle);
        horizontalHeader()->setFont(m_fonts[static_cast<size_t>(m_headerStyle)]);
    }
    m_summaryStyles.clear();
    // The reset gives the headers their sections, so it has to come before the hiding of rows and
    // columns and before the widths, which act on them.
    m_sheetModel->Publish(SheetRows(), SheetColumns());
    // The base grid keeps the same counts with no cell objects, so that what it asks of a
    // position by its own counts stays in range.
    CQVGridWnd::SetRowCount(SheetRows());
    CQVGridWnd::SetColumnCount(SheetColumns());
    for (int index = 0; index < kFirstDataIndex; ++index) {
        setRowHidden(index, true);
        setColumnHidden(index, true);
    }
    ApplyColumnWidths();
    viewport()->update();
}

void CReportCtrl::ApplyColumnWidths()
{
    m_widths.assign(static_cast<size_t>(SheetColumns()), 0);
    const QFontMetrics header(horizontalHeader()->font());
    for (int column = kFirstDataIndex; column < SheetColumns(); ++column) {
        // The longest texts by length stand for the column.
        std::vector<std::pair<qsizetype, int>> longest;
        for (int row = kFirstDataIndex; row < SheetRows(); ++row) {
            const std::vector<QString>& cells = m_cells[static_cast<size_t>(row)];
            if (column >= static_cast<int>(cells.size()) ||
                cells[static_cast<size_t>(column)].isEmpty()) {
                continue;
            }
            longest.emplace_back(cells[static_cast<size_t>(column)].size(), row);
            // The list may grow to 32 entries. The 33rd triggers a cut to the 8 longest, which
            // nth_element brings to the front without sorting the rest. At most 32 texts per
            // column are therefore measured, however many rows there are.
            if (longest.size() > static_cast<size_t>(kFitSamples) * 4) {
                std::nth_element(longest.begin(), longest.begin() + kFitSamples, longest.end(),
                                 std::greater<>());
                longest.resize(kFitSamples);
            }
        }
        QString headerText;
        GetColumnHeaderText(column, headerText);
        int width = header.horizontalAdvance(headerText) + 12;
        for (const auto& [length, row] : longest) {
            const int style = StyleIndexOf(row, column);
            // Length only picks the candidates. The width is measured in each cell's own font,
            // because a shorter text in a bold summary row can need more room.
            const QFontMetrics metrics(style >= 0 ? m_fonts[static_cast<size_t>(style)] : font());
            width = std::max(width, metrics.horizontalAdvance(CellText(column, row)) + 12);
        }
        width = std::max(width, kMinColumnWidth);
        // Kept for PreparePrintPages, which gives the printed columns the fitted widths.
        m_widths[static_cast<size_t>(column)] = width;
        horizontalHeader()->resizeSection(column, width);
    }
}

// ---- Copy ----

void CReportCtrl::BuildCopy(QByteArray& html, QString& text, bool forExcel)
{
    html.clear();
    text.clear();
    CGridHtmlWriter writer(this, this);
    // Without a selection the whole sheet is copied. Either way the hidden leading rows and
    // columns are cut off afterwards, so a selection that includes them copies the same as one
    // that does not.
    if (!writer.TakeSelection()) {
        writer.Range() = {0, 0, SheetRows() - 1, SheetColumns() - 1};
    }
    CGridHtmlWriter::SCellRange& range = writer.Range();
    range.topRow = std::max(range.topRow, kFirstDataIndex);
    range.leftColumn = std::max(range.leftColumn, kFirstDataIndex);
    // The flag changes what GetCellTextStyle, IsTextColumn and GetRowBackground answer: during an
    // export there are no styles and no backgrounds, and text columns are reported. The earlier
    // value is put back, as the grid uses the same methods outside a copy.
    const bool wasExporting = m_exporting;
    m_exporting = forExcel;
    QByteArray document;
    writer.BuildHtml(document, true, true);
    m_exporting = wasExporting;
    // Whatever precedes the HTML tag is left out; a document without the tag is passed on whole.
    const qsizetype start = document.indexOf("<HTML>");
    html = start >= 0 ? document.mid(start) : document;
    text = writer.GetPlainText();
}

std::vector<int> CReportCtrl::TextColumnsOfCopy()
{
    std::vector<int> columns;
    CGridHtmlWriter writer(this, this);
    if (!writer.TakeSelection()) {
        writer.Range() = {0, 0, SheetRows() - 1, SheetColumns() - 1};
    }
    const int first = std::max(writer.Range().leftColumn, kFirstDataIndex);
    const int last = std::min(writer.Range().rightColumn, SheetColumns() - 1);
    const bool wasExporting = m_exporting;
    m_exporting = true;
    for (int column = first; column <= last; ++column) {
        if (IsTextColumn(0, column, true)) {
            // Positions count from the left edge of the copy: if it begins at column 3, text
            // columns 3 and 5 are returned as 0 and 2.
            columns.push_back(column - first);
        }
    }
    m_exporting = wasExporting;
    return columns;
}

bool CReportCtrl::CopyToClipboard(bool forExcel)
{
    // With no row at or beyond kFirstDataIndex there are only hidden rows, and the clipboard is
    // left as it was.
    if (SheetRows() <= kFirstDataIndex) {
        return false;
    }
    QByteArray html;
    QString text;
    BuildCopy(html, text, forExcel);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return false;
    }
    auto* data = new QMimeData;
    // A copy for Excel carries plain text alone, so a program that pastes it finds no HTML to
    // prefer.
    if (!forExcel) {
        data->setData(QStringLiteral("text/html"), html);
    }
    data->setText(text);
    // The clipboard takes ownership of the data, so it must not be deleted here.
    clipboard->setMimeData(data);
    return true;
}

// ---- IGridTextStyleHolder ----

const ywx::CTextStyle* CReportCtrl::GetCellTextStyle(int row, int column)
{
    if (m_exporting) {
        return nullptr;
    }
    const int style = StyleIndexOf(row, column);
    // The pointer leads into m_styles, so it may be used only until a style is added or the list
    // is cleared by the next fill.
    return style >= 0 ? &m_styles[static_cast<size_t>(style)] : nullptr;
}

bool CReportCtrl::IsTextColumn(int /*row*/, int column, bool force)
{
    // Outside an export the answer is no unless the caller forces the lookup. Columns without an
    // item or a field, or with a negative id, are not text columns either.
    if (!m_exporting && !force) {
        return false;
    }
    const auto found = m_columnItems.find(column);
    CItemBase* item = found == m_columnItems.end() ? nullptr : found->second.get();
    std::shared_ptr<CFieldDef> field;
    if (!item || item->GetField(&field) < 0 || !field) {
        return false;
    }
    const int32_t type = field->GetFieldType();
    return type == kTextFieldType || type == kNameFieldType;
}

bool CReportCtrl::GetRowBackground(int row, int /*column*/, ywx::COLORREF& colour)
{
    if (!m_report || m_exporting) {
        return false;
    }
    if (row == 1) {
        // The mask drops the alpha byte, and the swap exchanges red and blue: 0x112233 becomes
        // 0x332211.
        colour = static_cast<ywx::COLORREF>(QApplication::palette().color(QPalette::Button).rgb() &
                                            0xFFFFFFu);
        // The palette gives RGB, the table wants a COLORREF.
        colour = ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
        return true;
    }
    const ywx::CBackgroundValue& background = (row % 2) ? m_secondBackground : m_firstBackground;
    // The row is coloured only by a solid background with a real colour; otherwise the caller gets
    // false and colour stays untouched.
    if (background.kind != kBackgroundSolid || background.color == kNoColour) {
        return false;
    }
    colour = background.color;
    return true;
}

// ---- Printing ----

bool CReportCtrl::CanPrint()
{
    return m_report && SheetRows() > 0 && SheetColumns() > 0;
}

bool CReportCtrl::PreparePrintPages(const QPaintDevice& device, bool preview)
{
    // The base grid prints its own cells: every cell of the sheet becomes one for the print.
    CQVGridWnd::RemoveAll();
    const int rows = SheetRows();
    const int columns = SheetColumns();
    for (int column = 0; column < columns; ++column) {
        QString header;
        GetColumnHeaderText(column, header);
        CQVGridWnd::SetColumnHeaderText(column, header);
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            CQVGridWnd::SetCellText(column, row, CellText(column, row));
            const int style = StyleIndexOf(row, column);
            // Only cells with a style get a font of their own, and a position without a cell
            // object is passed over.
            if (ywx::CQVGridCell* cell = FindCell(column, row); cell && style >= 0) {
                cell->Look().font = m_fonts[static_cast<size_t>(style)];
            }
        }
    }
    // The leading columns are hidden on screen, so a width of 0 keeps them off the page. The
    // minimum covers a sheet with fewer columns than that.
    CQVGridWnd::SetColumnWidths(0, std::min(columns, kFirstDataIndex) - 1, 0);
    for (int column = kFirstDataIndex; column < columns; ++column) {
        const int width = column < static_cast<int>(m_widths.size())
                              ? m_widths[static_cast<size_t>(column)]
                              : kMinColumnWidth;
        CQVGridWnd::SetColumnWidths(column, column, width);
    }
    return CQVGridWnd::PreparePrintPages(device, preview);
}

void CReportCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // An installed callback replaces the base menu, and accepting the event keeps it from going on
    // to the parent widget.
    if (m_contextMenu) {
        m_contextMenu(event->globalPos());
        event->accept();
        return;
    }
    CQVPanelGridWnd::contextMenuEvent(event);
}

}  // namespace Report
