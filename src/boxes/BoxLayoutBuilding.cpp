/*
 * Carries changes of a project's field definitions, profiles and criteria into the two box layouts
 * of a position style, counts the items that show such an object, and installs the service through
 * which the model reaches these layouts. An edit is tried on a clone or a derived layout, and the
 * style takes the new layout only when something in it changed, so whoever else holds the old one
 * keeps it as it was. The service has no state of its own: conversions go to the project's
 * backing, copying and trimming to CL6Root. StartBoxLayer registers how layouts are created before
 * it hands out the service.
 */
#include "boxes/BoxLayoutBuilding.h"

#include "boxes/CL6Root.h"
#include "boxes/ls/CBoxLayout.h"
#include "core/CDataCacher.h"
#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/XProjectHost.h"
#include "definitions/CL6Item.h"
#include "definitions/XChFieldDef.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/IBoxLayoutService.h"

namespace ywx {

namespace {

// Removes the object from a layout; whether anything changed.
bool RemoveObjectFrom(ywxl6::ILSBoxLayout& layout, XObj* object)
{
    // The type code picks the removal. A null object gets kTypeNone and ends in the default
    // branch, which reports no change. For a field the false asks that captions linked to it stay,
    // which CL6Root does by turning them into plain text.
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    switch (data ? data->GetTypeCode() : kTypeNone) {
        case kTypeFieldDef:
            return layout.RemoveFieldDefinition(object, false);
        case kTypeProfile:
            return layout.RemoveProfileReferences(object);
        case kTypeCriteria:
            return layout.RemoveCriteriaReferences(object);
        default:
            return false;
    }
}

}  // namespace

int32_t FindLayoutItemPosition(CL6PosStyle* posStyle, XObj* object, bool add, int32_t* firstKey,
                               int32_t* secondKey)
{
    if (firstKey) {
        *firstKey = -1;
    }
    if (secondKey) {
        *secondKey = -1;
    }
    // Both layouts are handled independently and each adds its own bit to the result, so one may
    // be replaced while the other stays. Zero means that the style was not touched.
    int32_t result = 0;
    if (!posStyle) {
        return result;
    }
    // CloneForSubBox refuses a layout whose sub-box already sits in a cell. This step then passes
    // without a bit, and firstKey keeps its -1.
    if ((posStyle->mask & CL6PosStyle::kMaskBoxLayout) && posStyle->boxLayout) {
        XPtr<ywxl6::ILSBoxLayout> copy;
        if (posStyle->boxLayout->CloneForSubBox(&copy) && copy) {
            const bool changed =
                add ? copy->AddFieldItem(object, firstKey) : RemoveObjectFrom(*copy, object);
            if (changed) {
                posStyle->boxLayout = copy;
                result |= CL6PosStyle::kMaskBoxLayout;
            }
        }
    }
    if ((posStyle->mask & CL6PosStyle::kMaskOwnBoxLayout) && posStyle->ownBoxLayout) {
        XPtr<ywxl6::ILSBoxLayout> derived;
        if (posStyle->ownBoxLayout->CreateDerivedLayout(&derived, false) && derived) {
            bool changed = false;
            if (add) {
                XPtr<ywxl6::ILSItem> item;
                // Id -2 is the sub-box. The added field goes into the sub-box's grid rather than
                // into the derived layout's own body, so the key written to secondKey counts rows
                // and columns of the sub-box.
                auto* sub = derived->FindItem(-2, &item)
                                ? dynamic_cast<ywxl6::ILSBoxLayout*>(item.Get())
                                : nullptr;
                changed = sub && sub->AddFieldItem(object, secondKey);
            } else {
                // Removal starts at the derived layout, not at its sub-box, because CL6Root's
                // removal methods go on into a placed sub-box by themselves.
                changed = RemoveObjectFrom(*derived, object);
            }
            if (changed) {
                posStyle->ownBoxLayout = derived;
                result |= CL6PosStyle::kMaskOwnBoxLayout;
            }
        }
    }
    return result;
}

void ConvertSeparatorsToBorders(CL6Root* layout, const CBoxStyle* boxStyle)
{
    if (layout) {
        layout->ConvertSeparatorsToBorders(boxStyle);
    }
}

namespace {

// Counts the items of a layout, its sub-box included, that show a field definition or link to a
// profile or criteria object.
int32_t CountShowing(CL6Root& layout, XObj* object)
{
    int32_t count = 0;
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    // An object that is no field definition leaves -1 here, which switches off the field
    // comparison below and leaves the two links to compare.
    const int32_t fieldId = object && object->AsFieldDef() ? object->AsFieldDef()->GetId() : -1;
    auto visit = [&](CL6Root& root) {
        // Code 0 is the body grid, the negative codes are single lines of the bands. A body of 3
        // rows and 2 columns gives 6 cells to visit; a band line gives one cell per row, with the
        // code standing in for the column.
        for (const int32_t code : {0, -4, -3, -2, -1}) {
            const int32_t rows = root.GetCount(code, true);
            const int32_t columns = code == 0 ? root.GetCount(0, false) : 1;
            for (int32_t r = 0; r < rows; ++r) {
                for (int32_t c = 0; c < columns; ++c) {
                    XPtr<ywxl6::ILSCell> cell;
                    if (!root.GetCell(r, code == 0 ? c : code, &cell) || !cell) {
                        continue;
                    }
                    auto* l6cell = dynamic_cast<CL6Cell*>(cell.Get());
                    const int32_t items = l6cell ? l6cell->ItemCount() : 0;
                    for (int32_t i = 0; i < items; ++i) {
                        XPtr<ywxl6::ILSItem> item;
                        if (!cell->GetItem(i, &item) || !item) {
                            continue;
                        }
                        // The continue lets an item count once at most: a field item that shows
                        // the definition is not tested again for its links.
                        if (fieldId >= 0 && item->GetItemKind() == 0 &&
                            item->GetFieldDef(nullptr) == fieldId) {
                            ++count;
                            continue;
                        }
                        CL6ItemStyle links(CL6ItemStyle::kMaskItemObject1 |
                                           CL6ItemStyle::kMaskItemObject2);
                        // The sub-box itself (-2) is left out of the link test, since its items
                        // are visited on their own below.
                        if (data && item->GetItemKind() != -2 && item->GetStyle(links) &&
                            ((links.itemObject1 && links.itemObject1.Get() == object) ||
                             (links.itemObject2 && links.itemObject2.Get() == object))) {
                            ++count;
                        }
                    }
                }
            }
        }
    };
    visit(layout);
    // FindSubBox also answers a sub-box that is still unplaced in the palette, which shows
    // nothing, hence the test for a parent cell. Asked of a sub-box it answers that same object,
    // which would otherwise be counted twice.
    if (CL6Root* sub = layout.FindSubBox(); sub && sub != &layout && sub->GetParentCell()) {
        visit(*sub);
    }
    return count;
}

// The application's backing of the project that holds the object; null without one.
XBacking* BackingOf(CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    auto* project = factory ? dynamic_cast<CProject*>(factory->GetRootObject()) : nullptr;
    return project ? project->GetBacking() : nullptr;
}

// Has no fields, so one instance serves whichever project a call comes from; each method finds the
// project through the object it is given.
class CBoxLayoutService final : public ywxl6::IBoxLayoutService {
public:
    // The conversions between the two models belong to the application; the box layer makes the
    // empty target and hands both to it.
    bool ConvertLegacyLayout(CDataCached* legacy, XPtr<ywxl6::ILSBoxLayout>* out) override
    {
        if (out) {
            out->ResetObjectPtr();
        }
        auto* older = dynamic_cast<ywxls::ILSBoxLayout*>(legacy);
        XBacking* backing = BackingOf(legacy);
        XPtr<CL6Root> made;
        // The new layout is made in the factory of the older one, so both belong to the same
        // project. The caller's pointer was cleared above and is set after the conversion has
        // succeeded.
        if (!older || !backing || !CreateLayout(legacy, made) || !made ||
            !backing->ConvertBoxLayout(older, made.Get(), true)) {
            return false;
        }
        if (out) {
            *out = XPtr<ywxl6::ILSBoxLayout>(made.Get());
        }
        return true;
    }
    bool ConvertToLegacyLayout(ywxl6::ILSBoxLayout* layout, XPtr<ywxls::ILSBoxLayout>* out) override
    {
        if (out) {
            out->ResetObjectPtr();
        }
        CDataUnknown* data = layout ? layout->AsDataObject() : nullptr;
        CDataFactory* factory = data ? data->GetDataFactory() : nullptr;
        auto* project = factory ? dynamic_cast<CProject*>(factory->GetRootObject()) : nullptr;
        XBacking* backing = project ? project->GetBacking() : nullptr;
        // The conversion writes into a clone of the project's default older layout and not into
        // the default itself. A project without such a default therefore cannot convert.
        XPtr<ywxls::ILSBoxLayout> defaults =
            project ? project->GetDefaultLegacyBoxLayout() : nullptr;
        XPtr<ywxls::ILSBoxLayout> made;
        if (!backing || !defaults || !defaults->Clone(&made) || !made ||
            !backing->ConvertBoxLayout(made.Get(), layout, false)) {
            return false;
        }
        if (out) {
            *out = made;
        }
        return true;
    }
    // A box shows its style's layout: the instance takes that layout's content.
    void ApplyLayout(ywxl6::ILSBoxLayout* instance, ywxl6::ILSBoxLayout* layout,
                     int32_t /*flag*/) override
    {
        if (instance && layout && instance != layout) {
            instance->AssignFrom(layout);
        }
    }
    int32_t FindLayoutItemPosition(CL6PosStyle* posStyle, XObj* object, bool add, int32_t* firstKey,
                                   int32_t* secondKey) override
    {
        return ywx::FindLayoutItemPosition(posStyle, object, add, firstKey, secondKey);
    }
    XPtr<ywxl6::ILSBoxLayout> MakeLayoutCopy(CDataFactory& factory, XObj* source) override
    {
        auto* layout = dynamic_cast<CL6Root*>(source);
        if (!layout) {
            return nullptr;
        }
        XPtr<ywxl6::ILSBoxLayout> copy;
        // Clone makes its copy in the factory of the source. For another project an empty layout
        // has to be made in that project's factory first and filled afterwards.
        if (layout->GetDataFactory() == &factory) {
            if (!layout->Clone(&copy) || !copy) {
                return nullptr;
            }
        } else {
            // A layout of another project: its field ids are taken as they are.
            XPtr<CL6Root> made;
            if (!CreateLayout(&factory, made)) {
                return nullptr;
            }
            layout->CopyInto(made.Get(), nullptr);
            copy = XPtr<ywxl6::ILSBoxLayout>(made.Get());
        }
        // The trimming covers the bands, the body and the sub-box, and does nothing to a layout
        // that is not editable.
        copy->RemoveEmptyRowsAndColumns();
        return copy;
    }
    // Finds out, without copying, whether MakeLayoutCopy would give back the same content. This
    // method accepts a layout that is not the filed record of its id, TakeUpCopyOfFiled one that
    // is, so the same layout cannot pass both.
    bool TakeUpUnchangedCopy(ywxl6::ILSBoxLayout* layout) override
    {
        auto* root = dynamic_cast<CL6Root*>(layout);
        CDataFactory* factory = root ? root->GetDataFactory() : nullptr;
        // The copy would be a CL6Root made by the factory whose items intern no defaults; a
        // filed record compares equal to itself by identity, which a copy would not.
        if (!factory || factory->CreatorOf(kTypeL6Root) != &CL6Root::Create ||
            !factory->HasAllSharedRecords() ||
            factory->FindCachedRecord(kTypeL6Root, root->GetId()) == root ||
            !root->CopiesUnchanged()) {
            return false;
        }
        // No copy is made, but the record id it would have taken is still used up, so that later
        // layouts get the ids they would have had after a real copy.
        return factory->UseUpNextRecordId(kTypeL6Root);
    }
    bool TakeUpCopyOfFiled(ywxl6::ILSBoxLayout* layout) override
    {
        auto* root = dynamic_cast<CL6Root*>(layout);
        CDataFactory* factory = root ? root->GetDataFactory() : nullptr;
        // Lengths read or set are finite, so a layout compares equal to its unchanged copy as it
        // does to itself: the records the copy would meet answer for the layout alike.
        if (!factory || factory->CreatorOf(kTypeL6Root) != &CL6Root::Create ||
            !factory->HasAllSharedRecords() ||
            factory->FindCachedRecord(kTypeL6Root, root->GetId()) != root ||
            !root->CopiesUnchanged()) {
            return false;
        }
        return factory->UseUpNextRecordId(kTypeL6Root);
    }
    int32_t GetFieldIdAt(ywxl6::ILSBoxLayout* layout, int32_t cellKey) override
    {
        return layout ? layout->FindFieldAbove(cellKey) : -1;
    }
    int32_t CountItemsShowing(ywxl6::ILSBoxLayout* layout, XObj* object) override
    {
        auto* root = dynamic_cast<CL6Root*>(layout);
        return root && object ? CountShowing(*root, object) : 0;
    }
};

}  // namespace

void StartBoxLayer()
{
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    SCachedTypeFunctions functions;
    // Both functions are handed over together: one makes a layout of a given id, the other the
    // default layout of id 0.
    functions.create = &CL6Root::Create;
    functions.createDefault = &CL6Root::CreateDefault;
    CDataCacher::RegisterCachedType(kTypeL6Root, functions);
    StartLegacyBoxLayouts();
    // The service is registered by address and therefore has to outlive this call, which is why it
    // is static.
    static CBoxLayoutService service;
    ywxl6::SetBoxLayoutService(&service);
}

}  // namespace ywx
