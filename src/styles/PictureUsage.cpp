// Which images a project's objects use.

#include <span>
#include <unordered_set>
#include <vector>

#include "core/CDataFactory.h"
#include "definitions/XChFieldDef.h"
#include "styles/CBackgroundValue.h"
#include "styles/CBckFmt.h"
#include "styles/CPictureUrl.h"
#include "styles/CQvImgFilter.h"
#include "styles/PictureWalks.h"

namespace ywx {

namespace {

// State of one walk over the field values of a single scope; both pointers are borrowed from
// AddFieldPictures and its caller.
struct SFieldValueWalk {
    const std::unordered_set<int32_t>* fieldIds;
    CQvImgFilter* filter;
};

void AddFieldValuePicture(CDataUnknown* value, void* data)
{
    auto& walk = *static_cast<SFieldValueWalk*>(data);
    // A value has the id of the field it belongs to, so this keeps only values of the wanted
    // picture fields.
    if (value && walk.fieldIds->count(value->GetId()) != 0) {
        if (CPictureUrl* picture = PictureShownBy(value)) {
            walk.filter->Add(picture->GetImage());
        }
    }
}

void AddShownPicture(CDataUnknown* object, void* data)
{
    if (CPictureUrl* picture = PictureShownBy(object)) {
        // The data must be the filter pointer itself, as CollectUsage passes it, because the cast
        // from void is unchecked.
        static_cast<CQvImgFilter*>(data)->Add(picture->GetImage());
    }
}

// The images of the background fills of one kind.
void AddBackgrounds(CDataFactory& factory, uint32_t kind, CQvImgFilter& filter)
{
    XPtr<XIterator> fills;
    factory.GetCachedRecords(kTypeBckFmt, fills);
    XPtr<XObj> next;
    // The iterator is tested on each round because the factory may leave it empty when it has no
    // such records.
    while (fills && fills->Next(next)) {
        auto* fill = dynamic_cast<CBckFmt*>(next.Get());
        if (fill && fill->Kind() == kind) {
            if (auto* picture = dynamic_cast<CPictureUrl*>(fill->firstValue.GetObject())) {
                filter.Add(picture->GetImage());
            }
        }
        // Releases the current record before the iterator fills the pointer again.
        next.ResetObjectPtr();
    }
}

// The picture fields asked for, by the scope that decides where their values live.
void AddFieldPictures(CDataFactory& factory, int32_t fieldId, CQvImgFilter& filter)
{
    CDataUnknown* project = factory.GetRootObject();
    if (!project) {
        return;
    }
    // One id set per scope, indexed by the scope value, so that each kind of value path is walked
    // at most once however many fields share it.
    std::unordered_set<int32_t> byScope[kFieldScopeCount];
    XPtr<XIterator> fields;
    project->GetChildList(kTypeFieldDef, fields);
    XPtr<XObj> next;
    while (fields->Next(next)) {
        XChFieldDef* field = next ? next->AsFieldDef() : nullptr;
        // The all-fields id accepts every picture field; any other id accepts just the definition
        // that has it.
        if (field && field->GetBaseType() == kFieldBasePicture &&
            (fieldId == CPictureUrl::kAllFields || field->GetId() == fieldId)) {
            const int32_t scope = field->GetKind();
            // This range check keeps the scope a valid index into the array of sets; a field with
            // a scope outside it is left out.
            if (scope >= kFieldScopePerson && scope < kFieldScopeCount) {
                byScope[scope].insert(field->GetId());
            }
        }
        next.ResetObjectPtr();
    }
    for (int32_t scope = kFieldScopePerson; scope < kFieldScopeCount; ++scope) {
        // A scope without wanted fields needs no walk over its values.
        if (byScope[scope].empty()) {
            continue;
        }
        SFieldValueWalk walk{&byScope[scope], &filter};
        factory.NotifyPathsWithCallback(FieldValuePath(scope), &AddFieldValuePicture, &walk);
    }
}

}  // namespace

CPictureUrl* PictureShownBy(CDataUnknown* object)
{
    XVariant value;
    // Null is answered for no object, for an object that gives no value, and for a value that
    // holds no object; the cast below adds objects that are not pictures.
    if (!object || !object->GetName(value) || value.Kind() != kVarObject) {
        return nullptr;
    }
    // Shared pictures live in the project's value cache, which holds them beyond the variant.
    return dynamic_cast<CPictureUrl*>(value.GetObject());
}

// Builds a fresh filter and fills it by mode. Without a factory the filter comes back empty rather
// than null, so callers can use the result without a test.
XPtr<CQvImgFilter> CPictureUrl::CollectUsage(int32_t mode, int32_t fieldId)
{
    CDataFactory* factory = GetDataFactory();
    XPtr<CQvImgFilter> filter(new CQvImgFilter(factory));
    if (!factory) {
        return filter;
    }
    // The modes overlap only in the all mode: the textures mode gathers texture fills alone, and
    // the pictures mode gathers picture fills and drawings but no field values.
    const bool textures = mode == kUsageAll || mode == kUsageTextures;
    const bool pictures = mode == kUsageAll || mode == kUsagePictures;
    if (textures) {
        AddBackgrounds(*factory, CBackgroundValue::kTexture, *filter);
    }
    if (pictures) {
        AddBackgrounds(*factory, CBackgroundValue::kPicture, *filter);
        factory->NotifyPathsWithCallback(kDrawingPath, &AddShownPicture, filter.Get());
    }
    // The all mode ignores the field id passed in and covers every picture field, while the field
    // mode skips fills and drawings and uses that id.
    if (mode == kUsageAll) {
        AddFieldPictures(*factory, kAllFields, *filter);
    } else if (mode == kUsageField) {
        AddFieldPictures(*factory, fieldId, *filter);
    }
    return filter;
}

}  // namespace ywx
