#pragma once

#include <cstdint>

#include "definitions/CDesignMap.h"
#include "definitions/XDesignDefaults.h"
#include "definitions/XFieldCtgStyles.h"

namespace ywx {

class CShadowStyle;

// The project's starting look of each kind of free drawing (type -49, id -36): one design list
// per drawing kind, -1 (auxiliary lines) and 1 to 8, made with fixed values when the map joins
// the project.
class CDrawingDefaults final : public CDesignMap, public XDrawingDefaults {
public:
    explicit CDrawingDefaults(CDataUnknown* project) : CDesignMap(project, kDrawingDefaultsId) {}

    // XDrawingDefaults. In the drawing code's words, the design item of a drawing kind is its
    // design list.
    bool GetDesignList(int32_t drawingKind, XPtr<XObj>& out) override;
    bool GetDesignItem(int32_t drawingKind, XPtr<XObj>& out) override;
    bool GetDefaultItem(int32_t drawingKind, int32_t styleKind, XPtr<XChDesignItem>& out) override;
    bool GetDefaultRecord(int32_t drawingKind, int32_t styleKind, int index,
                          XPtr<CDataCached>& out) override;

    bool Attach() override;
    // Older formats know fewer drawing kinds.
    void WriteChildren(XAction& action) override;

private:
    ~CDrawingDefaults() override = default;
};

// The project's starting look of a field of each type group and its project-wide styles of
// profiles, reports, indexes and summaries (type -49, id -48): list -1 and one list per type
// group 1 to 13.
class CFieldCtgDefaults final : public CDesignMap,
                                public XFieldCtgDefaults,
                                public XFieldCtgStyles {
public:
    explicit CFieldCtgDefaults(CDataUnknown* project) : CDesignMap(project, kFieldCtgDefaultsId) {}

    // XFieldCtgDefaults
    bool GetDefaultFieldValue(int32_t categoryKey, XVariant& out) override;
    // XFieldCtgStyles
    bool GetCategoryStyle(int32_t group, int32_t kind, XPtr<XProperty>& out) override;

    bool Attach() override;

private:
    ~CFieldCtgDefaults() override = default;
};

// The default format word of a field type group (the type word its fields start with); 0 for
// a value that is no group.
uint32_t GetFieldFormatCode(int32_t group);
// The drop shadow that designs give boxes by default: 1/36 inch down and right, light grey.
void SetStandardDropShadow(CShadowStyle& shadow);
// The maker of the project's two default maps (ids above).
bool MakeDesignDefaultsMap(CDataUnknown* project, int32_t id, XPtr<CDataUnknown>& out);

}  // namespace ywx
