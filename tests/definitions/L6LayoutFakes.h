/*
 * Keeps cells in one map and catalogue items in another, with AttachChild sorting children by type
 * code, and answers lookups over both. The same class serves as a top layout or as a sub-box: the
 * owner decides, and editability, item kind and display text follow from it. Requests to merge,
 * split, trim or clone are noted in public members for tests to check. Separately, SetName stores
 * the layout carried by a style record, and IsEqualTo compares other records with it.
 */
#pragma once

// A small box content layout for the tests of layout items, cells and layout kinds: a palette
// of catalogue items, cells by key, and a record of the merge requests the cells make.

#include <map>
#include <vector>

#include "core/CDataCached.h"
#include "core/XVariant.h"
#include "definitions/CL6Cell.h"
#include "definitions/CL6Item.h"
#include "styles/CL6PosStyle.h"
#include "styles/IL6BoxLayout.h"
#include "styles/LayoutCellKeys.h"
#include "styles/XPropT.h"

namespace qvtest {

using namespace ywx;

class CFakeRoot : public CDataCached, public ywxl6::ILSBoxLayout {
public:
    CFakeRoot(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

    // The catalogue: one item per field definition, the text item and the picture item.
    void BuildPalette(const std::vector<CDataUnknown*>& fieldDefs)
    {
        for (CDataUnknown* fieldDef : fieldDefs) {
            // The id of the definition doubles as the id of its item, so Palette and FindItem can
            // be asked with a field id.
            CL6Item::Create(this, fieldDef->GetId(), fieldDef)->Attach();
        }
        CL6Item::Create(this, CL6Item::kTextItemId, nullptr)->Attach();
        CL6Item::Create(this, CL6Item::kPictureItemId, nullptr)->Attach();
    }
    CL6Cell* AddCell(int32_t row, int32_t column)
    {
        XPtr<CL6Cell> cell = CL6Cell::Create(this, ywxl6::MakeCellKey(row, column));
        cell->Attach();
        // The local reference ends at the return, so the pointer depends on the one held in
        // m_cells.
        return cell.Get();
    }
    CL6Cell* Cell(int32_t row, int32_t column)
    {
        auto it = m_cells.find(ywxl6::MakeCellKey(row, column));
        return it == m_cells.end() ? nullptr : dynamic_cast<CL6Cell*>(it->second.Get());
    }
    CDataUnknown* Palette(int32_t id)
    {
        auto it = m_palette.find(id);
        return it == m_palette.end() ? nullptr : it->second.Get();
    }

    // Data object
    int32_t GetTypeCode() override { return kTypeL6Root; }
    // Compares layouts by identity, not by content. A property without a layout gives null and so
    // equals a root whose m_source is empty.
    bool IsEqualTo(XProperty* property) override { return LayoutOf(property) == m_source.Get(); }
    void WriteProperties(XAction&) override {}
    void ReadProperty(int32_t, const void*, int32_t) override {}
    void SetName(const XVariant& value) override
    {
        XObj* object = value.GetObject();
        // A value without an object, or one whose property is no position style, leaves m_source
        // empty.
        m_source = XPtr<ywxl6::ILSBoxLayout>(LayoutOf(object ? object->AsProperty() : nullptr));
    }
    bool AttachChild(CDataUnknown* child) override
    {
        // Whatever is not a cell lands in the palette. A child with an id already in its map
        // replaces the earlier one.
        auto& map = child->GetTypeCode() == kTypeL6Cell ? m_cells : m_palette;
        map[child->GetId()] = XPtr<CDataUnknown>(child);
        return true;
    }
    void DetachChild(CDataUnknown* child) override
    {
        // Searches by pointer rather than by id, since an item and a cell may share a number.
        for (auto* map : {&m_cells, &m_palette}) {
            for (auto it = map->begin(); it != map->end(); ++it) {
                if (it->second.Get() == child) {
                    // Erasing may drop the last reference, so this one keeps the child alive until
                    // Detach has run. The return must follow, because the erase has made the
                    // iterator invalid.
                    XPtr<CDataUnknown> hold = it->second;
                    map->erase(it);
                    child->Detach();
                    return;
                }
            }
        }
    }
    void OnFinalRelease() override
    {
        // Set before the cells are detached, so that a layout without a parent counts as editable
        // during the teardown even if a test had switched it off.
        m_editable = true;
        // Starts from the first entry each round, so the loop does not depend on whether Detach
        // itself changes the map. It ends because erase finds the entry by the cell's id, the key
        // under which AttachChild stored it.
        while (!m_cells.empty()) {
            XPtr<CDataUnknown> cell = m_cells.begin()->second;
            cell->Detach();
            m_cells.erase(cell->GetId());
        }
        m_palette.clear();
        m_source.ResetObjectPtr();
        CDataCached::OnFinalRelease();
    }

    // ILSInfo
    int32_t GetInfoKind() override { return 2; }
    bool IsEmpty() override { return false; }
    bool IsEditable() override
    {
        // Inside another layout the topmost node decides and m_editable of this one is ignored.
        ywxl6::ILSInfo* parent = GetParent();
        return parent ? ywxl6::GetTopLayoutNode(parent)->IsEditable() : m_editable;
    }
    bool IsEqual(ywxl6::ILSInfo* other) override { return other == this; }
    bool AssignFrom(ywxl6::ILSInfo*) override { return false; }
    using CDataCached::GetStyle;
    using CDataCached::SetStyle;
    bool GetStyle(CStyle&) override { return false; }
    bool SetStyle(const CStyle&) override { return false; }
    // An owner that is no layout node, or no owner at all, gives null, and this object then acts
    // as the top layout.
    ywxl6::ILSInfo* GetParent() override { return dynamic_cast<ywxl6::ILSInfo*>(GetOwner()); }

    // ILSItem
    int32_t GetItemKind() override { return GetParent() ? -2 : -4; }
    int32_t GetFieldDef(XPtr<XChFieldDef>* out) override
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return -1;
    }
    int32_t GetProfile(XPtr<XObj>* out) override
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return -1;
    }
    void GetPictureShadow(CShadowStyle&) override {}
    void SetPictureShadow(const CShadowStyle&) override {}
    void GetImageStyle(CQvImageStyle&) override {}
    void SetImageStyle(const CQvImageStyle&) override {}
    void GetBorder(int32_t, CBoxStyle&) override {}
    void SetBorder(int32_t, const CBoxStyle&) override {}
    bool GetBackground(CBackgroundValue&) override { return false; }
    void SetBackground(const CBackgroundValue&) override {}
    void GetBoxShadow(CShadowStyle&) override {}
    void SetBoxShadow(const CShadowStyle&) override {}
    // The object's id doubles as its position in the cell; RemoveFromCell relies on the same rule.
    int32_t GetIndexInCell() override { return GetParentCell() ? GetId() : -1; }
    bool RemoveFromCell() override
    {
        XPtr<ywxl6::ILSCell> cell;
        return GetParentCell(&cell) && cell->RemoveItem(GetId());
    }
    void GetDisplayText(XVariant& out) override
    {
        out.SetString(GetParent() ? QStringLiteral("Sub-box") : QString());
    }

    // ILSBoxLayout
    void RemoveEmptyRowsAndColumns() override { ++m_trimmed; }
    void CopyInto(ywxl6::ILSBoxLayout* target, ywxl6::IFieldIdTranslator* translator) override
    {
        auto* root = dynamic_cast<CFakeRoot*>(target);
        for (auto& [key, cell] : m_cells) {
            // Copies only into cells the target already has and creates none: a cell at row 2,
            // column 1 is skipped if the target lacks that cell. A target of another class
            // receives nothing.
            CL6Cell* copy =
                root ? root->Cell(ywxl6::CellKeyRow(key), ywxl6::CellKeyColumn(key)) : nullptr;
            if (copy) {
                dynamic_cast<CL6Cell*>(cell.Get())->CopyCellContent(copy, translator);
            }
        }
    }
    bool Clone(XPtr<ywxl6::ILSBoxLayout>* out) override
    {
        // Unowned, so that a cached record holding it keeps no project alive.
        *out = XPtr<ywxl6::ILSBoxLayout>(new CFakeRoot(nullptr, -1));
        // The clone is an empty layout without cells or palette; to fill it, cells must be added
        // before CopyInto. CreateDerivedLayout goes through here as well and raises the same
        // count.
        ++m_clones;
        return true;
    }
    bool CreateDerivedLayout(XPtr<ywxl6::ILSBoxLayout>* out, bool) override { return Clone(out); }
    // The palette is searched first, so a catalogue item wins over an item in a cell. Among the
    // cells, the first item of kind 0 with the field id is taken, in the order of the cell keys.
    bool FindItem(int32_t id, XPtr<ywxl6::ILSItem>* out) override
    {
        out->ResetObjectPtr();
        if (CDataUnknown* item = Palette(id)) {
            *out = XPtr<ywxl6::ILSItem>::Cast(item);
            return true;
        }
        for (auto& entry : m_cells) {
            auto* cell = dynamic_cast<CL6Cell*>(entry.second.Get());
            // Negative ids are looked up in the palette alone: -1 can mean "no field", as in
            // GetFieldDef above, and must not match such an item.
            for (int32_t i = 0; id >= 0 && i < cell->ItemCount(); ++i) {
                XPtr<ywxl6::ILSItem> item;
                if (cell->GetItem(i, &item) && item->GetItemKind() == 0 &&
                    item->GetFieldDef(nullptr) == id) {
                    *out = item;
                    return true;
                }
            }
        }
        return false;
    }
    bool ClearMergeAt(int32_t column, int32_t row) override
    {
        // The column comes first here, while AddCell and Cell take the row first: a split at
        // column 2, row 5 is kept as (2, 5, -1, -1).
        m_merges.push_back({column, row, -1, -1});
        return false;
    }
    void AddMergeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        m_merges.push_back({left, top, right, bottom});
    }

    bool m_editable = true;
    int m_trimmed = 0;
    int m_clones = 0;
    // Split requests as (column, row, -1, -1), merges as their rectangle.
    std::vector<ywxl6::MergeRect> m_merges;
    // What an interned record stands for.
    XPtr<ywxl6::ILSBoxLayout> m_source;
    std::map<int32_t, XPtr<CDataUnknown>> m_cells;
    std::map<int32_t, XPtr<CDataUnknown>> m_palette;

private:
    static ywxl6::ILSBoxLayout* LayoutOf(XProperty* property)
    {
        // The cast also copes with a null property, which ends in a null layout.
        auto* style = dynamic_cast<XPropT<CL6PosStyle>*>(property);
        if (!style) {
            return nullptr;
        }
        // The shared layout takes precedence; the record's own one counts only when boxLayout is
        // null.
        return style->boxLayout ? style->boxLayout.Get() : style->ownBoxLayout.Get();
    }
};

}  // namespace qvtest
