/*
 * Lists persons in a grid, one row per person and one column per item of an index, with an icon
 * per row that tells whether the person is placed in the reference chart. SetIndex builds the
 * columns and has to come before a fill, since without columns no person is taken. The fills
 * gather persons from a collection, boxes, a chart or a sub-chart, and all of them end in
 * AddPersonRow, which records person, icon and row number but no texts. Texts are made later, row
 * by row, through FillRow. Sorting and removing hand a new person order to RebuildRows, which
 * moves the finished cells along and keeps the row lists in step.
 */
#include "panels/directory/CIdxCtlNew.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <numeric>

#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "entities/XChField.h"
#include "entities/XChFieldVal.h"
#include "model/ModelSupport.h"
#include "model/RecordLinks.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChStagingAreaItem.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "panels/common/XTypedIter.h"
#include "panels/directory/CPersonDragData.h"
#include "panels/directory/IIdxSortDialog.h"
#include "reports/XChIndexItem.h"
#include "scene/GdiLineOutput.h"
#include "styles/CFieldValStyle.h"
#include "styles/CIndexItemStyle.h"
#include "styles/CIndexStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/FieldTypeWord.h"
#include "styles/XPropT.h"
#include "ui/controls/COleDataSourceEx.h"
#include "util/StringTable.h"
#include "view/FieldValueCompare.h"
#include "view/ViewInterfaces.h"

namespace ywx {

namespace {

// Bits of a position's state word that the listing reads.
constexpr uint32_t kStateHidden = 0x20;
constexpr uint32_t kStateLinkedBox = 0x4;
// Text alignment of the cell formats.
constexpr int kTaLeft = 0;
// These are GDI text-alignment bits, or-ed together in BuildColumn: a right-aligned column gets 2
// | 24 = 26, a left-aligned one 0 | 24 = 24.
constexpr int kTaRight = 2;
constexpr int kTaBaseline = 24;
constexpr int kPointsPerInch = 72;

// The icons of the grid: the corner, then a box for placed persons, an outline for persons not
// in the chart, and an outline with a line up to a manager.
QList<QIcon> MakeGridIcons()
{
    // The loop number is the icon's place in the list, so the drawing order has to agree with the
    // kIcon constants that GetRowIcon answers. The default branch draws the one icon without a
    // case of its own, the outline with a manager.
    QList<QIcon> icons;
    for (int image = 0; image < 4; ++image) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, false);
        switch (image) {
            case CIdxCtlNew::kIconCorner:
                p.setPen(QColor(0x80, 0x80, 0x80));
                p.drawRect(3, 3, 9, 9);
                p.drawLine(3, 7, 12, 7);
                p.drawLine(7, 3, 7, 12);
                break;
            case CIdxCtlNew::kIconPlaced:
                p.fillRect(3, 4, 10, 8, QColor(0x3C, 0x8D, 0x2F));
                break;
            case CIdxCtlNew::kIconUnplaced:
                p.setPen(QColor(0x9A, 0x6A, 0x1A));
                p.drawRect(3, 4, 9, 7);
                break;
            default:
                p.setPen(QColor(0x9A, 0x6A, 0x1A));
                p.drawRect(3, 7, 9, 6);
                p.drawLine(7, 1, 7, 7);
                break;
        }
        // The painter has to let go of the pixmap before the icon takes a copy of it.
        p.end();
        icons.append(QIcon(pixmap));
    }
    return icons;
}

// A value of a person as the sort compares it: the field value, its value read once and the
// cell text, standing in for a field of a box.
class CIdxSortValue final : public CObj, public XChField {
public:
    // Reads the value here, so that a sort pays for it once per row and not once per comparison.
    // Without a data object the read value stays empty; without a definition the type word and
    // base type are 0.
    CIdxSortValue(XChFieldVal* value, XChFieldDef* definition, QString text)
        : m_value(value), m_definition(definition), m_text(std::move(text))
    {
        if (CDataUnknown* data = value ? value->AsDataObject() : nullptr) {
            data->GetName(m_read);
        }
        m_typeWord = definition ? definition->GetTypeWord() : 0;
        m_baseType = definition ? definition->GetBaseType() : 0;
    }
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    CDataUnknown* AsDataObject() override { return m_value ? m_value->AsDataObject() : nullptr; }
    bool GetFieldDef(XPtr<XChFieldDef>& out) override
    {
        out = m_definition;
        return static_cast<bool>(out);
    }
    uint32_t GetTypeWord() override { return m_typeWord; }
    int32_t GetBaseType() override { return m_baseType; }
    bool GetValue(XPtr<XObj>& out) override
    {
        out = XPtr<XObj>(m_value ? m_value->AsDataObject() : nullptr);
        return static_cast<bool>(out);
    }

    const XVariant& Read() const { return m_read; }
    const QString& Text() const { return m_text; }

private:
    XPtr<XChFieldVal> m_value;
    XPtr<XChFieldDef> m_definition;
    QString m_text;
    XVariant m_read;
    uint32_t m_typeWord = 0;
    int32_t m_baseType = 0;
};

// Answers the values the sort read, so that a comparison reads no field again.
class CIdxSortSource final : public IFieldValueSource {
public:
    bool GetNameText(XChField*, QString&) override { return false; }
    bool GetValue(XChField* object, XVariant& out) override
    {
        // The cast is unchecked: this source may only serve comparisons whose fields are
        // CIdxSortValue objects, as the ones SortRows passes are.
        out = static_cast<CIdxSortValue*>(object)->Read();
        return true;
    }
    bool GetDisplayText(XChField* object, QString& out) override
    {
        out = static_cast<CIdxSortValue*>(object)->Text();
        return true;
    }
};

// Whether values of the field compare by more than their text: names, amounts, numbers, dates
// and the texts that compare digit by digit. Other texts compare by their collation keys, which
// order them as the value comparison would.
bool ComparesByValue(uint32_t typeWord, int32_t baseType)
{
    // A false answer saves work in SortRows: no CIdxSortValue is made for that column, and its
    // rows compare by text alone. Within the text kind the full type word decides, so a phone
    // number compares by value while a plain text does not.
    switch (baseType) {
        case kValueKindPersonName:
        case kValueKindMoney:
        case kValueKindNumber:
        case kValueKindDate:
            return true;
        case kValueKindText:
            return typeWord == kTypeWordZipCode || typeWord == kTypeWordZipCode4 ||
                   typeWord == kTypeWordPhone || typeWord == kTypeWordSocialSecurity;
        default:
            return false;
    }
}

// The resolution ToPixelHeight scales with. Without a widget it is 96, at which a 12-point font
// becomes 12 * 96 / 72 = 16 pixels high.
int LogicalDpiY(const QWidget* widget)
{
    return widget ? widget->logicalDpiY() : 96;
}

// The font of a text style in pixels: style heights are points.
void ToPixelHeight(LOGFONTW& font, int dpiY)
{
    // A height of 0 asks GDI for its default height and is left alone. Otherwise the result is
    // negative, which GDI reads as character height rather than cell height. The product comes
    // before the integer division to keep precision: 10 points at 96 dpi give -960 / 72 = -13.
    if (font.lfHeight != 0) {
        font.lfHeight = -std::abs(font.lfHeight) * dpiY / kPointsPerInch;
    }
}

}  // namespace

// The left header column: each row's icon; clicks select rows, a drag takes the person along.
class CIdxCtlNew::CRowHeader final : public QHeaderView {
public:
    // Qt's own section clicks are switched off because the mouse handlers below do the selecting.
    // Fixed sections keep the user from dragging row heights.
    explicit CRowHeader(CIdxCtlNew& grid) : QHeaderView(Qt::Vertical, &grid), m_grid(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setFixedWidth(kHeaderColumnWidth);
        setDefaultSectionSize(kRowHeight);
        setMinimumSectionSize(0);
        setSectionResizeMode(QHeaderView::Fixed);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid()) {
            return;
        }
        painter->fillRect(rect, ColourFromRef(kHeaderBackground));
        const QIcon icon = m_grid.GetIcon(m_grid.GetRowIcon(logicalIndex));
        if (!icon.isNull()) {
            // QRect::center rounds down, so 7 and not 8 centres a 16-pixel icon in a section of
            // even size: in one of 20 pixels, 0 to 19, the centre is 9 and the icon covers 2 to
            // 17.
            const QRect place(rect.center().x() - 7, rect.center().y() - 7, 16, 16);
            icon.paint(painter, place);
        }
        painter->setPen(m_grid.GridLinesColor());
        // Drawing just the right and bottom edges gives neighbouring sections one shared line
        // instead of a double one.
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // logicalIndexAt answers -1 below the last row, and such a press goes to the base class. A
        // press on a row selects it at once and is also remembered, since it may turn into a drag.
        const int row = logicalIndexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && row >= 0) {
            m_pressRow = row;
            m_pressAt = event->position().toPoint();
            m_grid.OnRowHeaderClick(row, event->modifiers());
            event->accept();
            return;
        }
        QHeaderView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // A drag starts once the pointer has moved at least the platform's drag distance from the
        // press, so a slightly shaky click stays a click.
        if ((event->buttons() & Qt::LeftButton) && m_pressRow >= 0 &&
            (event->position().toPoint() - m_pressAt).manhattanLength() >=
                QApplication::startDragDistance()) {
            const int row = m_pressRow;
            // Cleared before the drag starts, so that one press starts at most one drag, even if
            // its release is delivered elsewhere.
            m_pressRow = -1;
            m_grid.StartRowDrag(row);
            return;
        }
        QHeaderView::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_pressRow = -1;
        QHeaderView::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const int row = logicalIndexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && row >= 0) {
            m_grid.OnRowHeaderDoubleClick(row);
            event->accept();
            return;
        }
        QHeaderView::mouseDoubleClickEvent(event);
    }

private:
    CIdxCtlNew& m_grid;
    // The row of a left press that may still become a drag; -1 when there is none.
    int m_pressRow = -1;
    QPoint m_pressAt;
};

// The constructor leaves the grid hidden, so the show call here is what makes a new grid visible,
// even before it has an index.
CIdxCtlNew* CIdxCtlNew::Create(XChartApp* app, QWidget* parent, const QRect& rect)
{
    auto* grid = new CIdxCtlNew(app, parent);
    grid->setGeometry(rect);
    grid->show();
    return grid;
}

CIdxCtlNew::CIdxCtlNew(XChartApp* app, QWidget* parent) : CQVPanelGridWnd(parent), m_app(app)
{
    m_rowHeader = new CRowHeader(*this);
    setVerticalHeader(m_rowHeader);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The corner selects everything, as a click on it always did.
    setCornerButtonEnabled(true);
    // QTableView has no accessor for its corner button, so it is looked up as the first button
    // among the view's children.
    if (auto* corner = findChild<QAbstractButton*>()) {
        connect(corner, &QAbstractButton::clicked, this, [this] { OnCornerClick(); });
    }
    SetIcons(MakeGridIcons());
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A row's texts are made when it is first shown, sorted, copied, exported or printed: a fill
    // of a whole chart only lists the persons.
    SetRowFiller([this](int row) { FillRow(row); });
    // Read-only: the backing service of the reader writes no widths back.
    hide();
}

CIdxCtlNew::~CIdxCtlNew() = default;

void CIdxCtlNew::SetReferenceChart(XChart* chart)
{
    if (m_referenceChart.Get() == chart) {
        return;
    }
    // The icons depend on the chart and are worked out again. The rows are not: persons a filter
    // chose against the former chart stay listed until the next fill.
    m_referenceChart = XPtr<XChart>(chart);
    RefreshIcons();
}

// ---- Columns ----

void CIdxCtlNew::FreeColumns()
{
    m_columns.clear();
}

// Gathers what a column needs for every cell, so that filling a row looks up no style: the field
// id, whether it is a link, the width and the finished formats. Without a project or a field
// definition the column is still made, with the default base type and no link.
void CIdxCtlNew::BuildColumn(int column, XChIndexItem* item)
{
    CIdxColumn record;
    record.item = XPtr<XChIndexItem>(item);
    record.fieldId = item->GetId();
    XPtr<XChFieldDef> definition;
    CDataUnknown* itemData = item->AsDataObject();
    if (XProject* project = itemData ? ProjectOf(itemData) : nullptr) {
        project->FindFieldDef(record.fieldId, &definition);
    }
    if (definition) {
        record.isLink = IsLinkFieldDef(definition.Get());
        // The base type is the low byte of the type word: a word of 0x0105 would give 5. It
        // decides the alignment below.
        record.baseType = static_cast<int32_t>(definition->GetTypeWord() & 0xFF);
    }
    const int dpiY = LogicalDpiY(this);

    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> cellStyle(CTextStyle::kAllFieldsMask);
    const bool hasCellStyle = itemData && itemData->GetStyle(cellStyle, 0);
    CTextFormatRecord cell(hasCellStyle ? &static_cast<CTextStyle&>(cellStyle) : nullptr);
    // The font is converted just when the item has a cell style; without one the format keeps its
    // own default font.
    if (hasCellStyle) {
        LOGFONTW font{};
        cell.GetLogFont(font);
        ToPixelHeight(font, dpiY);
        cell.SetLogFont(font);
    }
    // Set after the style has been read, so that selected cells look alike in all columns whatever
    // the style says.
    cell.SetSelectedTextColor(kSelectedText);
    cell.SetSelectedBackgroundColor(kSelectedBackground);
    const bool right = record.baseType == kValueKindMoney || record.baseType == kValueKindNumber ||
                       record.baseType == kValueKindDate;
    cell.SetTextAlign((right ? kTaRight : kTaLeft) | kTaBaseline);
    if (record.isLink) {
        cell.SetExtraHandle(Qt::PointingHandCursor);
    }
    record.cellFormat = cell;
    // The format is turned into a cell look once per column. StyleCell copies it into each cell it
    // fills, which is cheaper than applying the text format again for every one.
    auto look = std::make_shared<CQVGridCell>();
    CQVPanelGridWnd::ApplyTextFormat(*look, cell);
    record.cellLook = std::move(look);

    XPropAuto<CPropT<CTextStyle, kPropTextStyle2>> headerStyle(CTextStyle::kAllFieldsMask);
    const bool hasHeaderStyle = itemData && itemData->GetStyle(headerStyle, 0);
    CTextFormatRecord header(hasHeaderStyle ? &static_cast<CTextStyle&>(headerStyle) : nullptr);
    // Without a header style the font stays all zero apart from the weight set below, which leaves
    // height and face to the font defaults.
    LOGFONTW headerFont{};
    if (hasHeaderStyle) {
        header.GetLogFont(headerFont);
        ToPixelHeight(headerFont, dpiY);
    }
    headerFont.lfWeight = kHeaderWeight;
    header.SetLogFont(headerFont);
    header.SetTextColor(kHeaderText);
    header.SetBackgroundColor(kHeaderBackground);
    header.SetFlag(true);
    record.headerFormat = header;

    // A width is taken only if the item really carries one, as its mask bit tells. Otherwise the
    // record keeps its default width, and SetIndex puts the fallback in place of any width that is
    // not above 0.
    CIndexItemStyle widthStyle(CIndexItemStyle::kMaskIndexItemValue);
    if (item->GetIndexItemStyle(widthStyle) &&
        (widthStyle.mask & CIndexItemStyle::kMaskIndexItemValue)) {
        record.width = widthStyle.indexItemValue;
    }
    m_columns[column] = std::move(record);
}

void CIdxCtlNew::SetIndex(XChIndex* index)
{
    // Sort keys are column numbers of the former index and mean nothing for the new one, so the
    // order is forgotten before anything else happens.
    m_sortOrder.clear();
    m_index = XPtr<XChIndex>(index);
    if (!index) {
        // The rows hold their persons: a grid that shows nothing keeps none alive.
        CRedrawLock lock(this);
        RemoveAll();
        SetColumnCount(0);
        FreeColumns();
        hide();
        return;
    }
    show();
    CRedrawLock lock(this);
    FreeColumns();
    // Rows and their lists go together with the old columns, so the caller has to fill the grid
    // again after a change of index.
    SetRowCount(0);
    SetColumnCount(0);
    m_rowPersons.clear();
    m_rowIcons.clear();
    m_rowOf.clear();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->show();

    XTypedIter<XChIndexItem> items(XPtr<XIterator>{});
    {
        XPtr<XIterator> iterator;
        index->GetItems(iterator);
        items.Iterator() = iterator;
    }
    int column = 0;
    // Columns are numbered 0, 1, 2 and so on in item order. The typed walk ends at the first
    // object that is no XChIndexItem, so the numbers have no gaps, and items behind such an object
    // get no column.
    while (items.Next()) {
        BuildColumn(column, items.Current().Get());
        QString name;
        if (CDataUnknown* data = items->AsDataObject()) {
            data->GetDisplayName(name);
        }
        SetColumnHeaderText(column, name);
        ++column;
    }
    for (const auto& [number, record] : m_columns) {
        SetColumnWidths(number, number,
                        record.width > 0 ? record.width : static_cast<int>(kFallbackColumnWidth));
    }
    if (!m_columns.empty()) {
        EnsureHeaderRowHeight();
    }
    ApplyIndexStyle();
}

void CIdxCtlNew::EnsureHeaderRowHeight()
{
    horizontalHeader()->setFixedHeight(kHeaderRowHeight);
    horizontalHeader()->show();
}

void CIdxCtlNew::ApplyIndexStyle()
{
    // A setting is applied only when its mask bit is set, and a row background only when RowColor
    // yields a colour. In the other cases, and for an index without a style, the grid keeps the
    // colours it has.
    CIndexStyle style(CIndexStyle::kAllFieldsMask);
    if (!m_index || !m_index->GetIndexStyle(style)) {
        return;
    }
    if (style.mask & CIndexStyle::kMaskRowBackground1) {
        if (const auto color = CIndexStyle::RowColor(style.rowBackground1)) {
            SetEvenRowBackground(static_cast<int32_t>(*color));
        }
    }
    if (style.mask & CIndexStyle::kMaskRowBackground2) {
        if (const auto color = CIndexStyle::RowColor(style.rowBackground2)) {
            SetOddRowBackground(static_cast<int32_t>(*color));
        }
    }
    if (style.mask & CIndexStyle::kMaskGridLines) {
        SetGridLinesColor(style.gridLines ? kPanelGridLinesColor : kDefaultColor);
    }
    Redraw();
}

// The pointer leads into m_columns, so it must not be kept past FreeColumns or a new BuildColumn.
// Null means that the index has no such column.
const CIdxColumn* CIdxCtlNew::GetColumnRecord(int column) const
{
    const auto it = m_columns.find(column);
    return it == m_columns.end() ? nullptr : &it->second;
}

// ---- Filling ----

void CIdxCtlNew::RemoveAll()
{
    // The row count and the three lists describe the same rows and change together: for row r,
    // m_rowPersons[r] is the person, m_rowIcons[r] the icon, and m_rowOf gives r back for that
    // person. The keys of m_rowOf are plain pointers, kept valid by the references in
    // m_rowPersons.
    SetRowCount(0);
    m_rowPersons.clear();
    m_rowIcons.clear();
    m_rowOf.clear();
}

// Every fill runs between BeginFill and EndFill. m_listed holds the persons accepted in between
// and is empty outside a fill.
void CIdxCtlNew::BeginFill()
{
    RemoveAll();
    m_listed.clear();
}

void CIdxCtlNew::EndFill()
{
    m_listed.clear();
    // A new fill takes over the sort the user chose last. Passing the member itself works because
    // SortRows copies the keys before it assigns m_sortOrder.
    if (!m_sortOrder.empty()) {
        SortRows(m_sortOrder);
    }
}

bool CIdxCtlNew::IsUnplacedOrOrphan(XChPerson* person) const
{
    CDataUnknown* chart = m_referenceChart ? m_referenceChart->AsDataObject() : nullptr;
    // Either condition is enough, and a null person gives false. The same test picks rows in
    // FillFromCollection and Refill and allows dragging in CanDragRow, so a change here affects
    // all three.
    return person && (person->IsAbsentFrom(chart) || person->IsInStagingArea(chart));
}

// An unknown filter value takes every person. A null iterator leaves the grid empty and still
// counts as success.
bool CIdxCtlNew::FillFromCollection(XIterator* persons, int32_t filter)
{
    CRedrawLock lock(this);
    BeginFill();
    CDataUnknown* chart = m_referenceChart ? m_referenceChart->AsDataObject() : nullptr;
    XPtr<XObj> next;
    while (persons && persons->Next(next) && next) {
        XPtr<XChPerson> person = XPtr<XChPerson>::Cast(next.Get());
        next.ResetObjectPtr();
        if (!person) {
            // An object that is no person is stepped over and the walk goes on, unlike the strict
            // walk of XTypedIter.
            continue;
        }
        bool take = true;
        if (filter == kFilterPlaced) {
            // The two filters are not exact opposites: a person in the staging area who does not
            // count as absent from the chart would pass both.
            take = !person->IsAbsentFrom(chart);
        } else if (filter == kFilterUnplacedOrOrphan) {
            take = IsUnplacedOrOrphan(person.Get());
        }
        if (take) {
            AddPersonRow(person.Get());
        }
    }
    EndFill();
    return true;
}

// The answer tells whether boxes were given, not whether rows were made: boxes without a linked
// person give true and an empty grid. The limit matters only for whole branches.
bool CIdxCtlNew::FillFromBoxes(const std::vector<XPtr<XChPosition>>& boxes, bool wholeBranches,
                               CDataUnknown* limit)
{
    CRedrawLock lock(this);
    BeginFill();
    for (const XPtr<XChPosition>& box : boxes) {
        if (!box) {
            continue;
        }
        if (wholeBranches) {
            AddBranch(box.Get(), limit);
        } else {
            XPtr<XChPerson> person;
            if (GetRecordLinkedObject(box.Get(), person)) {
                AddPersonRow(person.Get());
            }
        }
    }
    EndFill();
    return !boxes.empty();
}

void CIdxCtlNew::VisitElement(XChPosition* position, void* context)
{
    // The walks pass the grid as context, since the callback is a static function. Hidden
    // positions and group records give no row.
    auto* grid = static_cast<CIdxCtlNew*>(context);
    if (!position || (position->GetState(false) & kStateHidden) != 0 ||
        position->GetKind() == kPositionKindGroupRecord) {
        return;
    }
    // Boxes with this bit are left out in the entire-chart mode, and in the dynamic mode while
    // m_elementSwitch is off; other modes list them. A state of 0x24 has both bits and was already
    // dropped as hidden, while 0x4 alone reaches this choice.
    const bool flagged = (position->GetState(false) & kStateLinkedBox) != 0;
    if (flagged && (grid->m_mode == kModeEntireChart ||
                    (grid->m_mode == kModeDynamic && !grid->m_elementSwitch))) {
        return;
    }
    XPtr<XChPerson> person;
    if (GetRecordLinkedObject(position, person)) {
        grid->AddPersonRow(person.Get());
    }
}

bool CIdxCtlNew::FillFromChart(XChart* chart)
{
    CRedrawLock lock(this);
    BeginFill();
    // BeginFill has removed the old rows by now, so a null chart ends in an empty grid.
    if (chart) {
        chart->WalkPositions(&VisitElement, this, false, false);
    }
    EndFill();
    return true;
}

bool CIdxCtlNew::FillFromSubChart(XChSubChart* subChart)
{
    CRedrawLock lock(this);
    BeginFill();
    if (subChart) {
        VisitIfMember(subChart, &VisitElement, this);
    }
    EndFill();
    return true;
}

void CIdxCtlNew::AddBranch(XChPosition* box, CDataUnknown* limit)
{
    // Branches can be deep: walk them with a stack of our own.
    std::vector<XChPosition*> pending{box};
    while (!pending.empty()) {
        XChPosition* position = pending.back();
        pending.pop_back();
        // A position outside the limiting sub-chart is dropped with everything below it, because
        // its members and children are not pushed.
        if (!position || (limit && position->GetSubChartObject() != limit)) {
            continue;
        }
        // A hidden position gets no row, but the walk still goes on to its group, children and
        // twin.
        if ((position->GetState(false) & kStateHidden) == 0) {
            XPtr<XChPerson> person;
            if (GetRecordLinkedObject(position, person)) {
                AddPersonRow(person.Get());
            }
        }
        // Pushed in reverse, so that the side group comes first, then the subordinates in their
        // order, then, without a limit, the first linked box.
        std::vector<XChPosition*> next;
        for (int32_t i = 0;; ++i) {
            XChPosition* member = position->GetGroupMember(i);
            if (!member) {
                break;
            }
            next.push_back(member);
        }
        XPtr<XChPosition> child;
        for (int32_t i = 0; position->GetChild(i, &child) >= 0 && child; ++i) {
            next.push_back(child.Get());
        }
        if (!limit) {
            XPtr<XChPosition> twin;
            if (position->GetTwin(&twin) && twin) {
                next.push_back(twin.Get());
            }
        }
        // The last element is taken first. With next = G, A, B the stack receives B, A, G, so G
        // and its whole branch are listed before A, and A's branch before B. The stack holds plain
        // pointers, so the positions must stay alive during the walk.
        pending.insert(pending.end(), next.rbegin(), next.rend());
    }
}

bool CIdxCtlNew::ListPerson(XChPerson* person)
{
    // Accepts a person at most once, however many boxes lead to them. m_listed covers the running
    // fill; m_rowOf also catches the rows that Refill keeps from before. Without columns nobody is
    // accepted.
    if (!person || m_columns.empty() || m_listed.contains(person) || m_rowOf.contains(person)) {
        return false;
    }
    m_listed.insert(person);
    return true;
}

void CIdxCtlNew::AddPersonRow(XChPerson* person)
{
    if (!ListPerson(person)) {
        return;
    }
    // The current row count is the number of the new row. The lists are extended before
    // SetRowCount creates it, so that a lookup of the new row during that call finds its person
    // and icon. MarkRowsUnfilled then leaves the texts to FillRow.
    const int row = GetRowCount();
    m_rowPersons.emplace_back(person);
    m_rowIcons.push_back(static_cast<uint8_t>(RowIconOf(person)));
    m_rowOf.insert(person, row);
    SetRowCount(row + 1);
    MarkRowsUnfilled(row, row);
}

void CIdxCtlNew::FillRow(int row)
{
    for (const auto& [column, record] : m_columns) {
        FillCell(column, row);
    }
}

// Null covers three cases alike: no person, no such column, and a person without a value for the
// field.
XPtr<XChFieldVal> CIdxCtlNew::ValueOf(XChPerson* person, int column) const
{
    XPtr<XChFieldVal> value;
    const CIdxColumn* record = GetColumnRecord(column);
    if (person && record) {
        person->FindFieldValue(record->fieldId, value);
    }
    return value;
}

void CIdxCtlNew::FillCell(int column, int row)
{
    const CIdxColumn* record = GetColumnRecord(column);
    XChPerson* person = GetRowPerson(row);
    if (!record || !person) {
        return;
    }
    // Without a value the empty text is still written, so a row that is filled again loses a text
    // that no longer applies. StyleCell has to follow SetCellText because it also edits the stored
    // text.
    QString text;
    if (XPtr<XChFieldVal> value = ValueOf(person, column)) {
        GetValidatedValueText(value.Get(), text);
    }
    CQVPanelGridWnd::SetCellText(column, row, text);
    StyleCell(column, row, *record);
}

void CIdxCtlNew::StyleCell(int column, int row, const CIdxColumn& record)
{
    CQVGridCell* cell = FindCell(column, row);
    const CQVGridCell* look = record.cellLook.get();
    if (!cell || !look) {
        return;
    }
    // The old alignment bits are cleared first, since or-ing alone would mix them with the new
    // ones. Other style bits of the cell survive.
    cell->style =
        (cell->style & ~static_cast<uint32_t>(CQVGridCell::kStyleAlignMask)) | look->style;
    cell->styleEx = look->styleEx;
    if (look->look) {
        // Each cell owns its look, so the column's shared one is copied and a later change to one
        // cell leaves the others alone.
        cell->look = std::make_unique<CQVGridCell::SLook>(*look->look);
    }
    // A cell on one line shows its line breaks as spaces.
    if (!cell->IsMultiLine() &&
        (cell->text.contains(QLatin1Char('\n')) || cell->text.contains(QLatin1Char('\r')))) {
        // The pair goes first so that it becomes one space: "A\r\nB" turns into "A B", where
        // replacing the single characters first would give two spaces.
        cell->text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        cell->text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        cell->text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
}

void CIdxCtlNew::ReindexRows()
{
    m_rowOf.clear();
    m_rowOf.reserve(static_cast<qsizetype>(m_rowPersons.size()));
    for (size_t row = 0; row < m_rowPersons.size(); ++row) {
        m_rowOf.insert(m_rowPersons[row].Get(), static_cast<int>(row));
    }
}

// Gives the grid exactly the rows named in order: persons without a row are passed over, and rows
// whose person is left out disappear. Sorting and removing both work through this.
void CIdxCtlNew::RebuildRows(const std::vector<XPtr<XChPerson>>& order)
{
    CRedrawLock lock(this);
    // The rows move with their cells: texts made so far stay made, rows not shown yet stay so.
    std::vector<int> from;
    std::vector<XPtr<XChPerson>> persons;
    std::vector<uint8_t> icons;
    from.reserve(order.size());
    persons.reserve(order.size());
    icons.reserve(order.size());
    for (const XPtr<XChPerson>& person : order) {
        const int row = FindPersonRow(person.Get());
        if (row < 0) {
            continue;
        }
        // from[i] is the old number of new row i. With rows A, B, C and the order C, A it becomes
        // 2, 0, and B is dropped.
        from.push_back(row);
        persons.push_back(person);
        icons.push_back(m_rowIcons[static_cast<size_t>(row)]);
    }
    // The new lists are put in place only after the cells have moved; if ReorderRows refuses, the
    // old lists still match the old rows.
    if (!ReorderRows(from)) {
        return;
    }
    m_rowPersons = std::move(persons);
    m_rowIcons = std::move(icons);
    ReindexRows();
    m_rowHeader->viewport()->update();
}

void CIdxCtlNew::RemovePersonRow(XChPerson* person)
{
    RemovePersonRows({XPtr<XChPerson>(person)});
}

void CIdxCtlNew::RemovePersonRows(const std::vector<XPtr<XChPerson>>& persons)
{
    QSet<XChPerson*> gone;
    for (const XPtr<XChPerson>& person : persons) {
        // Null entries and persons without a row are ignored, and the set absorbs duplicates. If
        // nothing is left, the grid is not rebuilt.
        if (person && m_rowOf.contains(person.Get())) {
            gone.insert(person.Get());
        }
    }
    if (gone.isEmpty()) {
        return;
    }
    std::vector<XPtr<XChPerson>> kept;
    kept.reserve(m_rowPersons.size());
    for (const XPtr<XChPerson>& person : m_rowPersons) {
        if (!gone.contains(person.Get())) {
            kept.push_back(person);
        }
    }
    RebuildRows(kept);
}

void CIdxCtlNew::RefreshPersonRow(XChPerson* person)
{
    const int row = FindPersonRow(person);
    if (!m_index || row < 0) {
        return;
    }
    // The texts are made again when the row is next shown or read.
    MarkRowsUnfilled(row, row);
    // The icon is worked out at once, unlike the texts, because the header paints from m_rowIcons.
    // The row keeps its place, even if its new text would sort elsewhere.
    const int icon = RowIconOf(person);
    if (m_rowIcons[static_cast<size_t>(row)] != icon) {
        m_rowIcons[static_cast<size_t>(row)] = static_cast<uint8_t>(icon);
        m_rowHeader->viewport()->update();
    }
}

void CIdxCtlNew::RefreshAllRows()
{
    if (!m_index) {
        return;
    }
    CRedrawLock lock(this);
    MarkRowsUnfilled(0, GetRowCount() - 1);
    RefreshIcons();
}

void CIdxCtlNew::RefreshIcons()
{
    if (!m_index) {
        return;
    }
    // The header is repainted once after the loop, and only if some icon really changed.
    bool changed = false;
    for (size_t row = 0; row < m_rowPersons.size(); ++row) {
        const auto icon = static_cast<uint8_t>(RowIconOf(m_rowPersons[row].Get()));
        if (m_rowIcons[row] != icon) {
            m_rowIcons[row] = icon;
            changed = true;
        }
    }
    if (changed) {
        m_rowHeader->viewport()->update();
    }
}

// True means that there is nothing left for the caller to do; false, that the current mode cannot
// be refreshed from a collection. Persons are only added, behind the existing rows: nobody is
// removed, and no sort is run.
bool CIdxCtlNew::Refill(XIterator* persons)
{
    if (!m_index) {
        return true;
    }
    if (m_mode != kModeOrphans && m_mode != kModeAllRecords) {
        return false;
    }
    if (persons) {
        CRedrawLock lock(this);
        m_listed.clear();
        XPtr<XObj> next;
        while (persons->Next(next) && next) {
            if (XPtr<XChPerson> person = XPtr<XChPerson>::Cast(next.Get())) {
                if (m_mode == kModeAllRecords || IsUnplacedOrOrphan(person.Get())) {
                    AddPersonRow(person.Get());
                }
            }
            next.ResetObjectPtr();
        }
        m_listed.clear();
    }
    return true;
}

// ---- Rows ----

XChPerson* CIdxCtlNew::GetRowPerson(int row) const
{
    // A row out of range gives null, which the callers rely on as their range check. The grid
    // keeps the reference, so the pointer is good only while the row exists.
    return row >= 0 && row < static_cast<int>(m_rowPersons.size())
               ? m_rowPersons[static_cast<size_t>(row)].Get()
               : nullptr;
}

int CIdxCtlNew::FindPersonRow(XChPerson* person) const
{
    return m_rowOf.value(person, -1);
}

int CIdxCtlNew::GetRowIcon(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rowIcons.size())
               ? m_rowIcons[static_cast<size_t>(row)]
               : -1;
}

int CIdxCtlNew::RowIconOf(XChPerson* person) const
{
    if (!person) {
        return kIconPlaced;
    }
    CDataUnknown* chart = m_referenceChart ? m_referenceChart->AsDataObject() : nullptr;
    // The staging area is asked first, because there the manager comes from the parent of the
    // person's entry in it. For a person who is merely absent from the chart, the person's own
    // link target tells whether there is a manager.
    if (person->IsInStagingArea(chart)) {
        XPtr<XChStagingAreaItem> entry;
        XPtr<XChStagingAreaItem> manager;
        const bool hasManager = person->FindStagingAreaItem(chart, entry) && entry &&
                                entry->GetParent(manager) && manager;
        return hasManager ? kIconUnplacedWithManager : kIconUnplaced;
    }
    if (person->IsAbsentFrom(chart)) {
        XPtr<XChPerson> manager;
        return person->GetLinkTarget(manager) ? kIconUnplacedWithManager : kIconUnplaced;
    }
    return kIconPlaced;
}

// ---- Links ----

bool CIdxCtlNew::GetLinkAddress(int column, int row, QString& address) const
{
    // Cleared first, so that a false answer leaves no old address with the caller.
    address.clear();
    const CIdxColumn* record = GetColumnRecord(column);
    if (!record || !record->isLink) {
        return false;
    }
    XPtr<XChFieldVal> value = ValueOf(GetRowPerson(row), column);
    CDataUnknown* data = value ? value->AsDataObject() : nullptr;
    if (!data) {
        return false;
    }
    // The address comes from the stored value, not from the cell text, which is a display form. A
    // value that is not text, or is empty, counts as no link.
    XPropAuto<CPropT<CFieldValStyle, kPropFieldValStyle>> style(CFieldValStyle::kMaskValue);
    if (data->GetStyle(style, 0) && (style.mask & CFieldValStyle::kMaskValue) &&
        style.value.Kind() == kVarText) {
        address = style.value.Text();
    }
    return !address.isEmpty();
}

void CIdxCtlNew::OpenLink(const QString& address)
{
    // The last error describes the latest attempt only. An empty address is ignored without a
    // message, while a missing opener is reported like a failed one.
    m_lastLinkError.clear();
    if (address.isEmpty()) {
        return;
    }
    ILinkOpener* opener = GetLinkOpener();
    const bool onWorker = GetBackingKind(m_app) == 2;
    if (opener && opener->OpenLink(address, false, onWorker, QString(), false, nullptr)) {
        return;
    }
    m_lastLinkError = LoadResString(kStrLinkFailed);
    QMessageBox::critical(this, QString(), m_lastLinkError);
}

// ---- Selection and commands ----

bool CIdxCtlNew::SelectAll()
{
    if (GetRowCount() == 0 || GetColumnCount() == 0) {
        return true;
    }
    // The focus is set before selecting, so that whatever it does to the selection is replaced by
    // the full one.
    SetFocusCell(0, 0, 0);
    selectAll();
    Redraw();
    return true;
}

// Each key is a column and a flag for ascending order, the most important first. Keys for columns
// that do not exist are dropped, and so are those beyond kMaxSortKeys.
void CIdxCtlNew::SortRows(const std::vector<std::pair<int, bool>>& keys)
{
    std::vector<std::pair<int, bool>> used;
    for (const auto& key : keys) {
        if (used.size() < kMaxSortKeys && m_columns.count(key.first) != 0) {
            used.push_back(key);
        }
    }
    // Stored before the early return, so that a grid with no rows or one row still remembers the
    // order for the next fill. An empty order forgets the sort and leaves the rows where they are.
    m_sortOrder = used;
    if (used.empty() || m_rowPersons.size() < 2) {
        return;
    }
    // The texts decide between values that do not compare: every row's are made (and kept).
    EnsureAllRowsFilled();
    // Every value is read once, before the sort. Texts compare by collation keys made once per
    // value; only fields whose values compare by more than their text get a value to compare.
    const size_t count = m_rowPersons.size();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // These tables are indexed by key first and row second. comparable tells whether values may be
    // read at that place; for a column that compares by text, values[k] is empty.
    std::vector<std::vector<XPtr<CIdxSortValue>>> values(used.size());
    std::vector<std::vector<QCollatorSortKey>> textKeys(used.size());
    std::vector<std::vector<char>> comparable(used.size());
    std::vector<XPtr<XChFieldVal>> read(count);
    for (size_t k = 0; k < used.size(); ++k) {
        const int column = used[k].first;
        XPtr<XChFieldDef> definition;
        for (size_t row = 0; row < count; ++row) {
            read[row] = ValueOf(m_rowPersons[row].Get(), column);
            // The first value that yields a definition speaks for the whole column.
            if (read[row] && !definition) {
                read[row]->GetFieldDef(definition);
            }
        }
        const bool byValue =
            definition && ComparesByValue(definition->GetTypeWord(), definition->GetBaseType());
        values[k].resize(byValue ? count : 0);
        textKeys[k].reserve(count);
        comparable[k].assign(count, 0);
        for (size_t row = 0; row < count; ++row) {
            QString text;
            if (const CQVGridCell* cell = FindCell(column, static_cast<int>(row))) {
                text = cell->text;
            }
            // The sort key has to be made before the text is moved into the CIdxSortValue below.
            textKeys[k].push_back(collator.sortKey(text));
            XChFieldVal* value = read[row].Get();
            CDataUnknown* data = value ? value->AsDataObject() : nullptr;
            // Such a row keeps 0 in comparable and is ordered by its text.
            if (!byValue || !data || !ProjectOf(data)) {
                continue;
            }
            values[k][row] =
                XPtr<CIdxSortValue>(new CIdxSortValue(value, definition.Get(), std::move(text)));
            comparable[k][row] = 1;
        }
    }
    read.clear();
    CIdxSortSource source;
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    // Row numbers are sorted, not the rows. The stable sort keeps rows that are equal in all keys
    // in their present order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < used.size(); ++k) {
            int result = 0;
            // Values are compared only if both rows have one. A result of 0 falls through to the
            // texts, and only if these are equal too does the next key decide.
            if (comparable[k][a] && comparable[k][b]) {
                result = CompareFieldValues(values[k][a].Get(), values[k][b].Get(), &source);
            }
            if (result == 0) {
                const int relation = textKeys[k][a].compare(textKeys[k][b]);
                // Reduces the relation to -1, 0 or 1: a relation of 5 gives 1 - 0 = 1, and one of
                // -3 gives 0 - 1 = -1.
                result = (relation > 0) - (relation < 0);
            }
            if (result != 0) {
                // Descending turns the test round instead of negating the answer, so equal rows
                // give false both ways, as std::stable_sort requires.
                return used[k].second ? result < 0 : result > 0;
            }
        }
        return false;
    });
    std::vector<XPtr<XChPerson>> sorted;
    sorted.reserve(count);
    for (size_t index : order) {
        sorted.push_back(m_rowPersons[index]);
    }
    RebuildRows(sorted);
}

QStringList CIdxCtlNew::SortFieldNames() const
{
    QStringList names;
    const QString pattern = LoadResString(kStrSortField);
    for (int column = 0; column < GetColumnCount(); ++column) {
        QString header;
        GetColumnHeaderText(column, header);
        QString name = pattern;
        // With a pattern such as "%s (%d)", the header "Name" in column 0 becomes "Name (1)". The
        // number keeps columns with equal headers apart, which matters because Sort finds the
        // column again by its name.
        name.replace(QLatin1String("%s"), header);
        name.replace(QLatin1String("%d"), QString::number(column + 1));
        names.append(name);
    }
    return names;
}

bool CIdxCtlNew::CanSort() const
{
    return GetIdxSortDialog() != nullptr && GetColumnCount() > 0;
}

bool CIdxCtlNew::Sort()
{
    IIdxSortDialog* dialog = GetIdxSortDialog();
    if (!dialog || GetColumnCount() == 0) {
        return false;
    }
    const QStringList names = SortFieldNames();
    std::vector<SIdxSortField> keys;
    for (const auto& [column, ascending] : m_sortOrder) {
        if (column >= 0 && column < names.size()) {
            keys.push_back({names.at(column), ascending});
        }
    }
    if (keys.empty()) {
        // The column count was checked above, so names has a first entry to propose.
        keys.push_back({names.front(), true});
    }
    // A cancelled dialog leaves the rows and the remembered order as they were.
    if (!dialog->Run(this, names, keys)) {
        return false;
    }
    std::vector<std::pair<int, bool>> order;
    for (const SIdxSortField& key : keys) {
        // The first empty name ends the list, so fields after a gap are not used. If no key
        // remains, SortRows forgets the remembered order.
        if (key.name.isEmpty() || order.size() >= kMaxSortKeys) {
            break;
        }
        const int column = static_cast<int>(names.indexOf(key.name));
        if (column >= 0) {
            order.emplace_back(column, key.ascending);
        }
    }
    SortRows(order);
    return true;
}

// ---- Clicks ----

bool CIdxCtlNew::TakesClick()
{
    // Asking has an effect: another active editor is told to end. If SetActiveEditor does not
    // answer null, the editor has not given way and the click must not be carried out.
    IQVEditor* editor = m_app ? m_app->GetActiveEditor() : nullptr;
    if (!editor || editor == this) {
        return true;
    }
    return m_app->SetActiveEditor(nullptr) == nullptr;
}

void CIdxCtlNew::OnRowHeaderClick(int row, Qt::KeyboardModifiers modifiers)
{
    if (!TakesClick() || row < 0 || row >= GetRowCount() || GetColumnCount() == 0) {
        return;
    }
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    int focusRow = row;
    int focusColumn = 0;
    // With Shift the range runs from the focus row to the clicked one: focus on row 5 and a click
    // on row 2 select rows 2 to 5. Without a focus cell the clicked row stands alone, and focusRow
    // is reset in case the failed call changed it.
    if (shift) {
        if (!GetFocusCell(focusRow, focusColumn)) {
            focusRow = row;
        }
    }
    const int top = std::min(focusRow, row);
    const int bottom = std::max(focusRow, row);
    const QModelIndex first = model()->index(top, 0);
    const QModelIndex last = model()->index(bottom, GetColumnCount() - 1);
    // Only a plain click moves the focus, so several Shift clicks in a row all start from the same
    // row.
    if (!ctrl && !shift) {
        SetFocusCell(row, 0, 0);
    }
    // Ctrl alone adds the row to the selection and does not toggle it: a row already selected
    // stays selected. Ctrl with Shift replaces the selection, as Shift does.
    const auto flags =
        (ctrl && !shift) ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    selectionModel()->select(QItemSelection(first, last), flags);
    Redraw();
}

void CIdxCtlNew::OnRowHeaderDoubleClick(int row)
{
    // The callback is optional and is not told the row, so it has to go by the grid's own state.
    if (row >= 0 && row < GetRowCount() && m_navigate) {
        m_navigate();
    }
}

void CIdxCtlNew::OnCornerClick()
{
    if (!TakesClick() || GetRowCount() == 0) {
        return;
    }
    selectionModel()->clearCurrentIndex();
    SelectAll();
}

void CIdxCtlNew::mousePressEvent(QMouseEvent* event)
{
    if (!TakesClick()) {
        // Accepted although nothing is done, so that the refused click does not travel on to the
        // parent widget.
        event->accept();
        return;
    }
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton && at.isValid()) {
        bool hasSelection = false;
        const bool multiple = IsMultipleSelection(hasSelection);
        // A right click keeps a selection of several cells, so that a command can apply to all of
        // it. The focus moves to the clicked cell only if nothing or just one cell is selected.
        const auto areas = GetSelectionAreas();
        const bool single = areas.size() == 1 && areas.front().left == areas.front().right &&
                            areas.front().top == areas.front().bottom;
        if (!hasSelection || (single && !multiple)) {
            SetFocusCell(at.row(), at.column(), kFocusEnsureVisible | kFocusRepaint);
        }
        event->accept();
        return;
    }
    // A plain left click on a link opens it and leaves the selection alone. With Shift or Ctrl the
    // click selects as usual, which lets link cells be selected by mouse too.
    if (event->button() == Qt::LeftButton && at.isValid() &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        QString address;
        if (GetLinkAddress(at.column(), at.row(), address)) {
            OpenLink(address);
            event->accept();
            return;
        }
    }
    CQVPanelGridWnd::mousePressEvent(event);
}

// ---- Dragging ----

bool CIdxCtlNew::CanDragRow(int row) const
{
    // A row out of range has no person and so cannot be dragged.
    return IsUnplacedOrOrphan(GetRowPerson(row));
}

// Null means that the row may not be dragged; otherwise the caller takes over the new object. The
// data names the person by storage key and not by pointer, and carries the tag along unchanged.
QMimeData* CIdxCtlNew::MakeDragData(int row, uint32_t tag) const
{
    if (!CanDragRow(row)) {
        return nullptr;
    }
    CPersonDragData data;
    data.tag = tag;
    data.storageKey = GetRowPerson(row)->GetStorageKey();
    auto* source = new COleDataSourceEx;
    source->CacheData(CPersonDragData::FormatName(), data.Serialize());
    return source;
}

void CIdxCtlNew::StartRowDrag(int row)
{
    // The cast holds because MakeDragData creates nothing but COleDataSourceEx objects; null stays
    // null and ends the drag before it begins.
    auto* source = static_cast<COleDataSourceEx*>(MakeDragData(row, m_dragTag));
    if (!source) {
        return;
    }
    COleDataSourceEx::DoDragDrop(source, this, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                                 GetIcon(GetRowIcon(row)).pixmap(16, 16));
}

}  // namespace ywx
