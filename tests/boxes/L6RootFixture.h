#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "boxes/BoxLayoutBuilding.h"
#include "boxes/CL6Root.h"
#include "core/ProjectFixture.h"
#include "definitions/CL6Cell.h"
#include "definitions/CL6Item.h"
#include "undo/XAction.h"

namespace qvtest {

// A field definition whose type word and base type a test chooses; its name is "f<id>".
class CWordFieldDef final : public CFakeEntity<XChFieldDef> {
public:
    using CFakeEntity::CFakeEntity;
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return m_word; }
    int32_t GetBaseType() override { return m_baseType; }
    int32_t GetKind() override { return kFieldDefKindPerson; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("f%1").arg(GetId()); }

    uint32_t m_word = 0x101;
    int32_t m_baseType = 1;
};

// Every property an action is shown, as (id, values); referenced objects and children counted.
class CPropertyLog final : public XAction {
public:
    explicit CPropertyLog(const int32_t* version = nullptr) : m_version(version) {}
    void OnReference(CDataUnknown* object) override { m_references += object ? 1 : 0; }
    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        m_ids.push_back(id);
        // Margins and widths are numbers, the rest 32-bit integers; a length of 0 is one value.
        const size_t size = id == CL6Root::kPropMargins || id == CL6Root::kPropColumnWidths
                                ? sizeof(double)
                                : sizeof(int32_t);
        const size_t count = length == 0 ? 1 : static_cast<size_t>(length);
        std::vector<char> bytes(size * count + 1);
        if (value && id != XAction::kEndOfProperties) {
            std::memcpy(bytes.data(), value, size * count);
        }
        m_values[id] = std::move(bytes);
        m_lengths[id] = length;
    }
    void OnChild(CDataUnknown*) override { ++m_children; }
    const int32_t* GetFormatVersion() override { return m_version; }

    bool Has(int32_t id) const { return m_values.count(id) != 0; }
    std::vector<int32_t> Ints(int32_t id) const
    {
        const auto* values = reinterpret_cast<const int32_t*>(m_values.at(id).data());
        const int32_t n = m_lengths.at(id) == 0 ? 1 : m_lengths.at(id);
        return std::vector<int32_t>(values, values + n);
    }
    // Feeds every property back to the layout as a file would.
    void ReadInto(CL6Root& layout) const
    {
        for (const int32_t id : m_ids) {
            if (id != XAction::kEndOfProperties) {
                layout.ReadProperty(id, m_values.at(id).data(), m_lengths.at(id));
            }
        }
    }

    std::vector<int32_t> m_ids;
    std::map<int32_t, std::vector<char>> m_values;
    std::map<int32_t, int32_t> m_lengths;
    int m_references = 0;
    int m_children = 0;

private:
    const int32_t* m_version;
};

inline bool MakeWordFieldDef(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CWordFieldDef(owner, id, kTypeFieldDef));
    return true;
}

// A project whose value cache makes box content layouts, with field definitions of chosen type
// groups.
class L6RootTest : public CProjectTest {
protected:
    L6RootTest()
    {
        StartBoxLayer();
        m_oldField = BindCreateFunction(kTypeFieldDef, &MakeWordFieldDef);
    }
    ~L6RootTest() override
    {
        m_layouts.clear();
        m_project.ResetObjectPtr();
        BindCreateFunction(kTypeFieldDef, m_oldField);
    }

    void SetUp() override { m_project = MakeProject(); }

    // A field definition with the type group (bits 8 to 15 of the type word) and extra bits.
    CWordFieldDef* AddField(int32_t id, int32_t group = 1, uint32_t bits = 0, int32_t base = 1)
    {
        auto* field = dynamic_cast<CWordFieldDef*>(Create(*m_project, kTypeFieldDef, id));
        EXPECT_NE(field, nullptr);
        if (field) {
            field->m_word = (static_cast<uint32_t>(group) << 8) | 1u | bits;
            field->m_baseType = base;
        }
        return field;
    }

    // A new editable layout of the project, kept until the test ends.
    CL6Root* NewLayout()
    {
        XPtr<CL6Root> layout;
        EXPECT_TRUE(CreateLayout(m_project.Get(), layout));
        m_layouts.push_back(layout);
        return layout.Get();
    }

    // A layout with the counts (header, footer, body rows, columns) read as a file gives them.
    CL6Root* LayoutWith(int32_t header, int32_t footer, int32_t rows, int32_t columns)
    {
        CL6Root* layout = NewLayout();
        const int32_t counts[4] = {header, footer, rows, columns};
        layout->ReadProperty(CL6Root::kPropCounts, counts, 4);
        return layout;
    }

    static CL6Cell* CellOf(CL6Root* layout, int32_t row, int32_t column)
    {
        XPtr<ywxl6::ILSCell> cell;
        layout->GetCell(row, column, &cell);
        return dynamic_cast<CL6Cell*>(cell.Get());
    }

    // Spans as (column span, row span).
    static std::pair<int32_t, int32_t> Spans(CL6Root* layout, int32_t row, int32_t column)
    {
        CL6Cell* cell = CellOf(layout, row, column);
        int32_t rowSpan = -1;
        int32_t columnSpan = -1;
        if (cell) {
            cell->GetCellSpans(rowSpan, columnSpan);
        }
        return {columnSpan, rowSpan};
    }

    // Places the layout's item of the id at the top of the cell.
    static bool Place(CL6Root* layout, int32_t id, int32_t row, int32_t column)
    {
        XPtr<ywxl6::ILSItem> item;
        CL6Cell* cell = CellOf(layout, row, column);
        return layout->FindItem(id, &item) && cell && cell->InsertItem(0, item.Get(), nullptr);
    }

    // The field ids shown in a cell, top to bottom (-1 for static items, -2 for the sub-box).
    static std::vector<int32_t> Shown(CL6Root* layout, int32_t row, int32_t column)
    {
        std::vector<int32_t> ids;
        CL6Cell* cell = CellOf(layout, row, column);
        for (int32_t i = 0; cell && i < cell->ItemCount(); ++i) {
            XPtr<ywxl6::ILSItem> item;
            cell->GetItem(i, &item);
            const int32_t kind = item->GetItemKind();
            ids.push_back(kind == 0 ? item->GetFieldDef(nullptr) : kind);
        }
        return ids;
    }

    XPtr<CProject> m_project;
    std::vector<XPtr<CL6Root>> m_layouts;

private:
    CreateFunction m_oldField = nullptr;
};

}  // namespace qvtest
