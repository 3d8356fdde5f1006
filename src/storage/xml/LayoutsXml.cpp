#include <QString>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "definitions/XChFieldDef.h"
#include "storage/FileResult.h"
#include "storage/xml/CLbl.h"
#include "storage/xml/ChartContent.h"
#include "storage/xml/ContentSupport.h"
#include "storage/xml/InfoAccess.h"
#include "styles/CBoxStyle.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSCell.h"
#include "styles/LayoutCellKeys.h"

namespace QV4 {

namespace {

using ywxl6::ILSBoxLayout;
using ywxl6::ILSCell;
using ywxl6::ILSItem;
using Node = QVML::CXmlTree::NodeIndex;
constexpr Node kNoNode = QVML::CXmlReadContext::kNoNode;

constexpr double kDefaultMargin = 1.0 / 36;
// The most rows of each area and the most columns a box layout holds: as many as a stored
// layout may have and the arranger lays out. A grid is made whole, every row with a cell in
// every column, so a file must not decide more: a few thousand one-cell rows and one long row
// would otherwise make millions of cells.
constexpr int32_t kMaxLayoutLines = 256;
// Border sides of an item: left, top, right, bottom.
constexpr int32_t kSideLeft = 1;
constexpr int32_t kSideTop = 2;
constexpr int32_t kSideRight = 3;
constexpr int32_t kSideBottom = 4;
// How rulings are drawn: a single frame, black, in the solid pen word.
constexpr int32_t kRulingFrame = 2;
constexpr uint32_t kRulingPattern = 0x12000;

enum ELineWord : int32_t { kLineNone = 0, kLineCell = 1, kLineInside = 2, kLineBox = 3 };

int32_t LineCode(const QString& word)
{
    if (word == u"cellSize") {
        return kLineCell;
    }
    if (word == u"insideBox") {
        return kLineInside;
    }
    if (word == u"boxSize") {
        return kLineBox;
    }
    return kLineNone;
}

// The layout being filled, with the number of items each of its cells holds.
class CLayoutFill {
public:
    CLayoutFill(QVML::CXmlReadContext& context, ILSBoxLayout& layout)
        : m_context(context), m_layout(layout), m_form(dynamic_cast<nsLayoutBox::IForm*>(&layout))
    {
    }

    int32_t Rows(int32_t code) { return m_form ? m_form->GetCount(code, true) : 0; }
    int32_t Columns() { return m_form ? m_form->GetCount(0, false) : 0; }
    void InsertRow(int32_t row, int32_t code) { m_layout.InsertRow(row, code); }
    void InsertColumn(int32_t column) { m_layout.InsertColumn(column); }

    // Appends the item of the field the cell element names to the cell at (row, column).
    void PlaceField(Node cellNode, int32_t row, int32_t column)
    {
        QString ref;
        m_context.ReadAttr(cellNode, "@fieldDefRef", ref);
        ywx::XChFieldDef* field = QVML::FieldDefOf(m_context, ref);
        ywx::XPtr<ILSCell> cell;
        if (!field || !m_layout.GetCell(row, column, &cell) || !cell) {
            return;
        }
        ywx::XPtr<ILSItem> item;
        if (!m_layout.FindItem(field->GetId(), &item) || !item) {
            return;
        }
        // A field shows once: placing it again takes it from the cell it was in.
        if (auto* from = dynamic_cast<ILSCell*>(item->GetParent())) {
            int32_t fromRow = 0;
            int32_t fromColumn = 0;
            from->GetCellPosition(&fromRow, &fromColumn);
            int32_t& count = m_counts[ywxl6::MakeCellKey(fromRow, fromColumn)];
            count = count > 0 ? count - 1 : 0;
        }
        int32_t& count = m_counts[ywxl6::MakeCellKey(row, column)];
        if (cell->InsertItem(count, item.Get(), nullptr)) {
            ++count;
        }
    }

    // The items of the cell, top to bottom.
    std::vector<ywx::XPtr<ILSItem>> Items(int32_t row, int32_t column)
    {
        std::vector<ywx::XPtr<ILSItem>> items;
        ywx::XPtr<ILSCell> cell;
        const auto found = m_counts.find(ywxl6::MakeCellKey(row, column));
        if (found == m_counts.end() || !m_layout.GetCell(row, column, &cell) || !cell) {
            return items;
        }
        for (int32_t i = 0; i < found->second; ++i) {
            ywx::XPtr<ILSItem> item;
            if (!cell->GetItem(i, &item) || !item) {
                break;
            }
            items.push_back(item);
        }
        return items;
    }

private:
    QVML::CXmlReadContext& m_context;
    ILSBoxLayout& m_layout;
    nsLayoutBox::IForm* m_form;
    std::map<int32_t, int32_t> m_counts;
};

// What the bounds of a layout left out of it, told once the layout is read.
struct SDropped {
    int64_t rows = 0;
    int64_t cells = 0;
};

// The most cells of a row that share one grid column: the longest run of cell indexes up to
// and including a boundary (or the row's end).
int32_t LongestRun(int32_t cellsPerRow, const std::set<int32_t>& boundaries)
{
    int32_t longest = 1;
    int32_t start = 0;
    for (const int32_t boundary : boundaries) {
        if (boundary >= cellsPerRow) {
            break;
        }
        longest = std::max(longest, boundary + 1 - start);
        start = boundary + 1;
    }
    return std::max(longest, cellsPerRow - start);
}

// Header or footer rows: consecutive rows fill the two cells of one row before the next.
void ReadBandRows(QVML::CXmlReadContext& context, CLayoutFill& fill, Node layoutNode,
                  std::string_view rowsPath, int32_t firstCode, SDropped& dropped)
{
    int32_t row = 0;
    int32_t code = firstCode;
    context.ForEachNode(layoutNode, rowsPath, [&](Node rowNode) {
        if (row >= kMaxLayoutLines) {
            ++dropped.rows;
            return;
        }
        if (fill.Rows(code) == row) {
            fill.InsertRow(row, code);
        }
        context.ForEachNode(rowNode, "qvml:labelCell",
                            [&](Node cellNode) { fill.PlaceField(cellNode, row, code); });
        if (code == firstCode) {
            code = firstCode + 1;
        } else {
            code = firstCode;
            ++row;
        }
    });
}

ywx::CBoxStyle RulingStyle()
{
    ywx::CBoxStyle style(ywx::CBoxStyle::kMaskFrameStyle | ywx::CBoxStyle::kMaskLineColor |
                         ywx::CBoxStyle::kMaskLineStyle);
    style.frameStyle = kRulingFrame;
    style.lineColor = 0;
    style.lineStyle = kRulingPattern;
    return style;
}

}  // namespace

void CLbl::ReadInfo(QVML::CXmlReadContext& context)
{
    mask = ywx::CL6PosStyle::kMaskBoxLayout;
    boxLayout.ResetObjectPtr();
    ywx::CProject* project = context.Project();
    ywx::XPtr<ywx::CDataUnknown> made;
    if (!project || !project->CreateObjectOfType(ywx::kTypeL6Root, ywx::kNextFreeId, &made) ||
        !made) {
        return;
    }
    boxLayout = ywx::XPtr<ILSBoxLayout>::Cast(made.Root());
    if (!HasElement() || !boxLayout) {
        return;
    }
    const Node node = GetNode();
    ILSBoxLayout& layout = *boxLayout;

    ywx::CL6BoxLayoutStyle margins(
        ywx::CL6BoxLayoutStyle::kMaskLeftMargin | ywx::CL6BoxLayoutStyle::kMaskTopMargin |
        ywx::CL6BoxLayoutStyle::kMaskRightMargin | ywx::CL6BoxLayoutStyle::kMaskBottomMargin);
    margins.leftMargin = margins.topMargin = margins.rightMargin = margins.bottomMargin =
        kDefaultMargin;
    context.ReadNumber(node, "@leftMargin", margins.leftMargin);
    context.ReadNumber(node, "@topMargin", margins.topMargin);
    context.ReadNumber(node, "@rightMargin", margins.rightMargin);
    context.ReadNumber(node, "@bottomMargin", margins.bottomMargin);
    layout.SetStyle(margins);

    CLayoutFill fill(context, layout);
    SDropped dropped;
    ReadBandRows(context, fill, node, "qvml:headerLabels/qvml:labelRow", ywxl6::kBandHeaderFirst,
                 dropped);

    // A grid is uniform when every box row has as many cells; only then do cells share columns
    // between the boundaries that vertical lines mark.
    bool uniform = true;
    int32_t cellsPerRow = -1;
    std::set<int32_t> boundaries;
    context.ForEachNode(node, "qvml:boxLabels/qvml:labelRow", [&](Node rowNode) {
        int32_t index = 0;
        context.ForEachNode(rowNode, "qvml:labelCell", [&](Node cellNode) {
            QString word;
            context.ReadAttr(cellNode, "@vertLine", word);
            const int32_t line = LineCode(word);
            if (line == kLineInside || line == kLineBox) {
                boundaries.insert(index);
            }
            ++index;
        });
        if (cellsPerRow >= 0 && cellsPerRow != index) {
            uniform = false;
        }
        cellsPerRow = index;
    });
    if (!uniform) {
        boundaries.clear();
    }
    // The cells between two boundaries are the lines of one grid column, one below the other: a
    // row of the file takes as many rows of the layout as its longest run of lines.
    const int32_t stack = uniform ? LongestRun(cellsPerRow, boundaries) : 1;

    std::set<int32_t> horizontal;
    int32_t row = 0;
    context.ForEachNode(node, "qvml:boxLabels/qvml:labelRow", [&](Node rowNode) {
        if (row >= kMaxLayoutLines) {
            ++dropped.rows;
            return;
        }
        int32_t index = 0;
        int32_t column = 0;
        int32_t line = 0;
        // Lines of shared columns beyond what a box shows stand beside the last one.
        const int32_t lines = row + stack <= kMaxLayoutLines ? stack : 1;
        for (int32_t made = 0; made < lines && fill.Rows(0) < row + lines; ++made) {
            fill.InsertRow(fill.Rows(0), 0);
        }
        context.ForEachNode(rowNode, "qvml:labelCell", [&](Node cellNode) {
            const bool closesColumn = !uniform || boundaries.count(index) != 0;
            if (column >= kMaxLayoutLines) {
                ++dropped.cells;
                ++index;
                return;
            }
            if (fill.Columns() == column) {
                fill.InsertColumn(column);
            }
            QString word;
            context.ReadAttr(cellNode, "@horizLine", word);
            const int32_t ruling = LineCode(word);
            if (ruling == kLineInside || ruling == kLineBox) {
                horizontal.insert(row + lines - 1);
            }
            fill.PlaceField(cellNode, row + std::min(line, lines - 1), column);
            ++index;
            ++line;
            if (closesColumn) {
                ++column;
                line = 0;
            }
        });
        row += lines;
    });

    ReadBandRows(context, fill, node, "qvml:footerLabels/qvml:labelRow", ywxl6::kBandFooterFirst,
                 dropped);
    if (dropped.rows > 0) {
        context.AddMessage(QVML::kShownMessage,
                           QStringLiteral("A box layout has more rows than the %1 a box can show: "
                                          "%2 of them were left out.")
                               .arg(kMaxLayoutLines)
                               .arg(dropped.rows),
                           node);
    }
    if (dropped.cells > 0) {
        context.AddMessage(QVML::kShownMessage,
                           QStringLiteral("A box layout has more columns than the %1 a box can "
                                          "show: %2 cells beyond them were left out.")
                               .arg(kMaxLayoutLines)
                               .arg(dropped.cells),
                           node);
    }

    const ywx::CBoxStyle ruling = RulingStyle();
    const int32_t rows = fill.Rows(0);
    const int32_t columns = fill.Columns();
    for (const int32_t upper : horizontal) {
        if (upper + 1 >= rows) {
            continue;
        }
        for (int32_t column = 0; column < columns; ++column) {
            for (const auto& item : fill.Items(upper, column)) {
                item->SetBorder(kSideBottom, ruling);
            }
            for (const auto& item : fill.Items(upper + 1, column)) {
                item->SetBorder(kSideTop, ruling);
            }
        }
    }
    if (uniform && !boundaries.empty()) {
        for (int32_t column = 0; column + 1 < columns; ++column) {
            for (int32_t r = 0; r < rows; ++r) {
                const auto left = fill.Items(r, column);
                const auto right = fill.Items(r, column + 1);
                if (!left.empty()) {
                    left.front()->SetBorder(kSideRight, ruling);
                }
                if (!right.empty()) {
                    right.back()->SetBorder(kSideLeft, ruling);
                }
            }
        }
    }
}

}  // namespace QV4

namespace QVML {

int32_t ReadLayouts(CXmlReadContext& context)
{
    CInfoHolder& holder = context.Table(kTableLayouts);
    context.ForEachNode(CXmlReadContext::kNoNode, "/qvml:chart/qvml:layouts/qvml:boxLayout",
                        [&](CXmlReadContext::Node node) {
                            const QString id = context.ReadId(node, holder);
                            if (!id.isEmpty()) {
                                holder.Insert(id, new QV4::CLbl(node));
                            }
                        });
    QString defaultId;
    context.ReadAttr(CXmlReadContext::kNoNode, "/qvml:chart/qvml:layouts/@defaultInfoRef",
                     defaultId);
    ywx::XPtr<QV4::CLbl> fallback(LookupInfo<QV4::CLbl>(holder, defaultId, false));
    if (!fallback) {
        fallback = ywx::XPtr<QV4::CLbl>(new QV4::CLbl(CXmlReadContext::kNoNode));
    }
    fallback->ReadInfo(context);
    holder.SetDefault(fallback.Get());
    std::vector<QV4::CXml*> rest;
    rest.reserve(holder.Size());
    holder.ForEach([&](const QString&, QV4::CXml* info) {
        if (info != static_cast<QV4::CXml*>(fallback.Get())) {
            rest.push_back(info);
        }
    });
    for (QV4::CXml* info : rest) {
        CRefusalWatch watch(context);
        info->ReadInfo(context);
        watch.LeftOut(info->GetNode(), QStringLiteral("A box layout"));
    }
    return ywx::kFileOk;
}

}  // namespace QVML
