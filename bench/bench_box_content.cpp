/*
 * Measures how long it takes to prepare a box layout for many positions and to measure the fields
 * in it. The bench classes stand in for definitions, values, fields, positions and the box,
 * answering with fixed data so that little besides the content code is timed. MakeSetup builds one
 * shared design and gives each position a field for every field id of that design. The benchmark
 * then points a single box at each position in turn, prepares the layout, walks its items and
 * measures a CQVField for each. The ids tie it together: design items, definitions and position
 * fields must all use the same ones.
 */
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "BenchGui.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "boxes/CL6Root.h"
#include "boxes/content/BoxContentForPosition.h"
#include "boxes/content/CQVField.h"
#include "boxes/content/IContentBox.h"
#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "model/XChPosition.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/ILSCell.h"
#include "undo/CDataHolded.h"

using namespace ywx;

namespace {

// Must equal kRows times kColumns, here 4 by 2, because MakeSetup puts one field in each cell.
constexpr int32_t kFields = 8;
constexpr int32_t kRows = 4;
constexpr int32_t kColumns = 2;
constexpr double kBoxWidth = 2.0;

// A money formula field that hides zero values; the layout's definition of the same id stands
// in the design.
class CBenchDef final : public CObj, public XChFieldDef {
public:
    CBenchDef(int32_t id, bool formula) : m_id(id), m_formula(formula) {}
    XChFieldDef* AsFieldDef() override { return this; }
    int32_t GetId() override { return m_id; }
    uint32_t GetTypeWord() override { return m_formula ? 0xA03 : 0x101; }
    int32_t GetBaseType() override { return m_formula ? 3 : 1; }
    int32_t GetKind() override { return m_formula ? kFieldDefKindFormula : kFieldDefKindPerson; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("Field %1").arg(m_id); }
    bool GetFieldDefStyle(CFieldDefStyle& style) override
    {
        style.flags = m_formula ? uint32_t(CFieldDefStyle::kFlag0080) : 0u;
        // Keeps the bit only if the caller's mask already had it, so a caller that did not ask for
        // this flag is not told that it was supplied.
        style.mask &= CFieldDefStyle::kMaskFlag0080;
        return true;
    }
    int32_t m_id;
    bool m_formula;
};

class CBenchValue final : public CDataHolded {
public:
    // Belongs to no project, and all values share the id 1, so a value cannot be told from another
    // by its id.
    explicit CBenchValue(const XVariant& value) : CDataHolded(nullptr, 1), m_value(value) {}
    int32_t GetTypeCode() override { return kTypeFieldVal; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    // Hands out the value itself, even though HasName answers false; CBenchField::GetValue returns
    // this object for a reader to query.
    bool GetName(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    XVariant m_value;
};

// Joins a definition shared by all positions to a value of its own, which the constructor
// allocates and m_value keeps alive.
class CBenchField final : public CObj, public XChField {
public:
    CBenchField(XChFieldDef* def, const XVariant& value)
        : m_def(def), m_value(new CBenchValue(value))
    {
    }
    bool GetFieldDef(XPtr<XChFieldDef>& out) override
    {
        out = m_def;
        return true;
    }
    // Follows the definition, so a formula field reports 3 and a person field 1; the XVariant
    // stored in MakeSetup has to suit that kind.
    int32_t GetValueKind() override { return m_def->GetBaseType(); }
    bool GetValue(XPtr<XObj>& out) override
    {
        out = XPtr<XObj>(static_cast<XObj*>(m_value.Get()));
        return true;
    }
    bool GetTextStyle(CTextStyle& style, uint8_t) override
    {
        // Every field gets the same font with word wrap off, so measured sizes vary with the text
        // and not with the style. The full mask marks all members as set.
        style.SetFaceName(u"DejaVu Sans");
        style.logFont.lfHeight = -9;
        style.logFont.lfWeight = 400;
        style.wordWrap = 0;
        style.mask = CTextStyle::kAllFieldsMask;
        return true;
    }
    bool GetTextShadowStyle(CShadowStyle& style, uint8_t) override
    {
        // An empty mask together with false tells the caller that there is no shadow style to
        // apply.
        style.mask = 0;
        return false;
    }
    XPtr<XChFieldDef> m_def;
    XPtr<CBenchValue> m_value;
};

class CBenchPosition final : public CDataHolded, public XChPosition {
public:
    CBenchPosition(CDataUnknown* project, int32_t id) : CDataHolded(project, id) {}
    int32_t GetTypeCode() override { return kTypePosition; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    // Both bases declare GetId. The qualified call reaches the stored id, whereas an unqualified
    // one would call this override again without end.
    int32_t GetId() override { return CDataUnknown::GetId(); }
    int32_t GetKind() override { return 4; }
    // A null out turns this into a plain existence test. On a miss a given out is cleared, so the
    // caller cannot go on using a field from an earlier lookup.
    bool FindFieldFormat(int32_t id, XPtr<XChField>* out) override
    {
        auto it = m_fields.find(id);
        if (out) *out = it != m_fields.end() ? it->second : XPtr<XChField>();
        return it != m_fields.end();
    }
    std::map<int32_t, XPtr<XChField>> m_fields;
};

// The box the content is made for: only what measuring fields asks.
class CBenchBox final : public IContentBox {
public:
    // The least element that AsElement can return: it has no parent and an empty rectangle.
    class CElement final : public CQVElement {
    public:
        CElement() : CQVElement(nullptr) {}
        CDRect& GetRect(CDRect& rect) const override { return rect = CDRect(); }
    };
    CQVElement* AsElement() override { return &m_element; }
    XChPosition* GetContentPosition() override { return m_position; }
    bool ShowsFieldNames() const override { return false; }
    bool ClipsContent() const override { return false; }
    bool DrawsNoFrame() const override { return false; }
    void SetHasWrappedText(bool) override {}
    void SetHasLinkFields(bool) override {}
    CDRect GetElementRect(const CQVElement&) const override { return {}; }
    CDRect GetInnerRect() const override { return {}; }
    CDRect GetFrameRect() const override { return {}; }
    CDRect GetLayoutRect() const override { return {}; }
    double GetLineOffset() const override { return 0; }
    bool IsDrillDown() const override { return false; }
    XChSubChart* GetSubChartObject() const override { return nullptr; }
    uint32_t GetGroupFlags() const override { return 0; }
    bool IsChartTextEnlarged() const override { return false; }
    XChSubChart* GetFieldCodeOwner() const override { return nullptr; }
    bool IsPrimarySelected(const ChartDrawContext*) const override { return false; }
    int GetSelectionMode(const ChartDrawContext*) const override { return 0; }
    void DrawCellBackground(qvplatform::CGraphics&, ChartDrawContext*, ywxl6::ILSItem*,
                            const CDRect&, bool) override
    {
    }
    void DrawPicture(qvplatform::CGraphics&, ChartDrawContext*, const CDRect&, ywxpu::IPUPicture*,
                     const CQvImageStyle&, const CShadowStyle&) override
    {
    }
    double GetImageBorderWidth(const CQvImageStyle&) const override { return 0; }
    CDRect PlacePicture(const CQvImageStyle&, const CDPoint&, const CDRect& room) const override
    {
        return room;
    }
    IContentArranger* GetArranger() override { return nullptr; }
    size_t GetRecordBoxCount() const override { return 0; }
    IContentBox* GetRecordBox(size_t) override { return nullptr; }
    void SetRecordOffset(const CDPoint&) override {}
    bool IsDimmedRecord() const override { return false; }
    CDPoint ArrangeContent(IElementLayoutContext*, const CDPoint&,
                           const std::vector<double>&) override
    {
        return {};
    }
    CElement m_element;
    // Set by the benchmark before any field is made for a position. It holds no reference, so the
    // position must outlive the measuring.
    XChPosition* m_position = nullptr;
};

// The order of members matters: projects must exist before project is made from it, and
// destruction in reverse releases the positions and the layout before the project.
struct SContentSetup {
    qvbench::CBenchProjects projects;
    XPtr<CProject> project = projects.Make();
    XPtr<CL6Root> layout;
    std::vector<XPtr<CBenchPosition>> positions;
};

// One eight-field design; field 0 stands for a format that hides its value on every second
// position, field 1 is a money formula that is zero on every third.
std::unique_ptr<SContentSetup> MakeSetup(int count)
{
    auto setup = std::make_unique<SContentSetup>();
    CProject& project = *setup->project;
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < kFields; ++i) {
        XPtr<XChFieldDef> field;
        project.CreateFieldDef(&field, -1);
        // A definition that could not be created is left out, so the loops below go by ids.size()
        // and not by kFields.
        if (field) ids.push_back(field->GetId());
    }
    if (!CreateLayout(&project, setup->layout)) return nullptr;
    CL6Root& layout = *setup->layout;
    // Rows and columns have to exist before GetCell can find a place for the items.
    for (int32_t row = 0; row < kRows; ++row) layout.InsertRow(row, 0);
    for (int32_t column = 0; column < kColumns; ++column) layout.InsertColumn(column);
    for (size_t i = 0; i < ids.size(); ++i) {
        XPtr<ywxl6::ILSItem> item;
        XPtr<ywxl6::ILSCell> cell;
        if (layout.FindItem(ids[i], &item) &&
            layout.GetCell(int32_t(i) / kColumns, int32_t(i) % kColumns, &cell) && cell) {
            cell->InsertItem(0, item.Get(), nullptr);
        }
    }
    layout.ReleasePalette();
    std::vector<XPtr<XChFieldDef>> defs;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Only the first two are formulas, matching the two numeric values set below; the
        // definitions reuse the ids of the design's items so that lookups by id succeed.
        defs.emplace_back(new CBenchDef(ids[i], i < 2));
    }
    setup->positions.reserve(count);
    for (int p = 0; p < count; ++p) {
        XPtr<CBenchPosition> position(new CBenchPosition(setup->project.Get(), p + 1));
        for (size_t i = 0; i < ids.size(); ++i) {
            XVariant value = XVariant::InitString(QStringLiteral("Value %1").arg(p));
            // The zeros repeat every six positions: 0 has both fields zero, 1 and 5 neither, 2 and
            // 4 only the first, 3 only the second. That yields the four combinations.
            if (i == 0) value = XVariant::InitTypedDouble(p % 2 == 0 ? 0.0 : 5.0, kVarNumber);
            if (i == 1) value = XVariant::InitTypedDouble(p % 3 == 0 ? 0.0 : 7.5, kVarNumber);
            position->m_fields[ids[i]] = XPtr<XChField>(new CBenchField(defs[i].Get(), value));
        }
        setup->positions.push_back(position);
    }
    return setup;
}

// Prepare the layout for every position, make a field element per item and measure it. The
// prepared copies are as many as the distinct hidden-field signatures (four), whatever the count.
void BM_BoxContentForPositions(benchmark::State& state)
{
    qvbench::EnsureGuiApplication();
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<SContentSetup> setup = MakeSetup(count);
    if (!setup) {
        state.SkipWithError("no layout");
        return;
    }
    CBenchBox box;
    for (auto _ : state) {
        // Drops the copies of the previous round, so each round pays for preparing them again
        // instead of finding them ready.
        ClearPreparedLayouts();
        double total = 0;
        for (const XPtr<CBenchPosition>& position : setup->positions) {
            box.m_position = position.Get();
            XPtr<ywxl6::ILSBoxLayout> prepared;
            PrepareLayoutForPosition(prepared, setup->layout.Get(), position.Get());
            LayoutItemWalker walker;
            // A position without a prepared layout or a first item adds nothing to the total, and
            // the loop carries on with the next one.
            if (!prepared || !walker.Start(prepared.Get())) continue;
            while (ywxl6::ILSItem* item = walker.Next(prepared.Get())) {
                CQVField field(&box, item, nullptr);
                CDPoint size;
                bool wraps = false;
                // The width limits the field to 2.0. The heights are summed only so that the
                // measuring has a result the compiler must keep.
                field.Measure(size, wraps, kBoxWidth, nullptr);
                total += size.y;
            }
        }
        benchmark::DoNotOptimize(total);
        // Read while the copies still exist; after the clearing below the count would no longer
        // describe the run.
        state.counters["prepared"] = static_cast<double>(GetPreparedLayoutCount());
    }
    // The copies outlive the loop, so they are released here, while the setup they were made from
    // is still alive.
    ClearPreparedLayouts();
    state.SetComplexityN(count);
}
BENCHMARK(BM_BoxContentForPositions)->Apply(qvbench::ChartScales);

}  // namespace
