#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "boxes/BoxLayoutBuilding.h"
#include "boxes/ls/CBoxLayout.h"
#include "boxes/ls/CItemField.h"
#include "boxes/ls/CItemLabel.h"
#include "boxes/ls/CItemsRow.h"
#include "boxes/ls/CSeparator.h"
#include "core/ProjectFixture.h"
#include "styles/ILSItemsRow.h"
#include "undo/XAction.h"

namespace qvtest {

// A field definition with a name and a field type of the test's choosing.
class CLegacyNamedField final : public CFakeEntity<XChFieldDef> {
public:
    using CFakeEntity::CFakeEntity;
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_type); }
    int32_t GetBaseType() override { return m_type; }
    int32_t GetKind() override { return kFieldDefKindPerson; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = m_name; }

    QString m_name;
    int32_t m_type = 1;
};

inline bool MakeLegacyNamedField(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CLegacyNamedField(owner, id, kTypeFieldDef));
    return true;
}

// What an object hands to a visitor, in order: "ref <type>", "<property id>" and "child <type>".
class CLegacyVisitLog final : public XAction {
public:
    void OnReference(CDataUnknown* object) override
    {
        m_entries.push_back("ref " + std::to_string(object ? object->GetTypeCode() : 0));
    }
    void OnProperty(int32_t id, const void* /*value*/, int32_t /*length*/) override
    {
        m_entries.push_back(std::to_string(id));
    }
    void OnChild(CDataUnknown* object) override
    {
        m_entries.push_back("child " + std::to_string(object ? object->GetTypeCode() : 0));
    }
    std::vector<std::string> m_entries;
};

// A project whose value cache makes older box layouts, with named field definitions.
class LegacyLayoutTest : public CProjectTest {
protected:
    LegacyLayoutTest()
    {
        StartBoxLayer();
        m_oldField = BindCreateFunction(kTypeFieldDef, &MakeLegacyNamedField);
    }
    ~LegacyLayoutTest() override
    {
        m_layouts.clear();
        m_project.ResetObjectPtr();
        BindCreateFunction(kTypeFieldDef, m_oldField);
    }

    void SetUp() override { m_project = MakeProject(); }

    CLegacyNamedField* AddField(int32_t id, const QString& name, int32_t type = 1)
    {
        auto* field = dynamic_cast<CLegacyNamedField*>(Create(*m_project, kTypeFieldDef, id));
        EXPECT_NE(field, nullptr);
        if (field) {
            field->m_name = name;
            field->m_type = type;
        }
        return field;
    }

    // A new editable layout: a copy of the project's default, kept until the test ends.
    CBoxLayout* NewLayout()
    {
        XPtr<ywxls::ILSBoxLayout> defaults = m_project->GetDefaultLegacyBoxLayout();
        XPtr<ywxls::ILSBoxLayout> copy;
        EXPECT_TRUE(defaults && defaults->Clone(&copy));
        auto* layout = dynamic_cast<CBoxLayout*>(copy.Get());
        EXPECT_NE(layout, nullptr);
        m_layouts.emplace_back(layout);
        return layout;
    }

    static void SetCounts(CBoxLayout* layout, int16_t rows, int16_t columns)
    {
        layout->SetPropertyById(kLSLayoutPropRowCount, &rows, 0);
        layout->SetPropertyById(kLSLayoutPropColumnCount, &columns, 0);
    }

    // Puts a label with the text at the top of the cell, as a reader builds it.
    static CItemLabel* PutLabel(CBoxLayout* layout, int32_t row, int32_t column,
                                const QString& text)
    {
        XPtr<ywxls::ILSCell> cell;
        XPtr<ywxls::ILSRow> made;
        XPtr<ywxls::ILSItem> item;
        if (!layout->GetCell(row, column, &cell) ||
            !cell->InsertRow(0, ywxls::ILSRow::kRowItems, &made)) {
            return nullptr;
        }
        auto row0 = XPtr<ywxls::ILSItemsRow>::Cast(made.Root());
        if (!row0 || !row0->InsertItem(0, ywxls::ILSItem::kItemLabel, &item)) {
            return nullptr;
        }
        auto* label = dynamic_cast<CItemLabel*>(item.Get());
        label->SetPropertyById(kLSLabelPropText, text.utf16(), static_cast<int32_t>(text.size()));
        return label;
    }

    // The text of the first label of a cell; empty for an empty cell.
    static QString CellText(CBoxLayout* layout, int32_t row, int32_t column)
    {
        CRowsCell* cell = layout->CellAt(row, column);
        CItemsRow* first = cell ? cell->ItemsRowAt(0) : nullptr;
        auto* label = first ? dynamic_cast<CItemLabel*>(first->ItemAt(0)) : nullptr;
        return label ? label->Text() : QString();
    }

    // Every regular cell's id equals its position.
    static bool IdsArePositions(CBoxLayout* layout)
    {
        for (int32_t r = 0; r < layout->RowCount(); ++r) {
            for (int32_t c = 0; c < layout->ColumnCount(); ++c) {
                CRowsCell* cell = layout->CellAt(r, c);
                if (!cell || cell->GetId() != ywxls::MakeGridId(r, c)) {
                    return false;
                }
            }
        }
        return true;
    }

    XPtr<CProject> m_project;
    std::vector<XPtr<CBoxLayout>> m_layouts;

private:
    CreateFunction m_oldField = nullptr;
};

}  // namespace qvtest
