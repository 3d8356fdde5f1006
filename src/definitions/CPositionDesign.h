#pragma once

#include <cstdint>

#include "definitions/CBoxDesign.h"
#include "model/CDrawingBind.h"

namespace ywx {

// A chart's design of the boxes of one level (type -15, id the level: -1 for the whole chart,
// 0 to 15). It starts as a copy of the design it inherits from and follows the field
// definitions: a new field gets its items, a retyped one the items its new type needs.
class CPositionDesign final : public CBoxDesign {
public:
    CPositionDesign(CDataUnknown* owner, int32_t id) : CBoxDesign(owner, id) {}

    // Unnamed, as every design map.
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { CDesignMap::GetDisplayName(out); }
    bool GetName(XVariant& out) override { return CDesignMap::GetName(out); }
    void SetName(const XVariant& value) override { CDesignMap::SetName(value); }
    bool Attach() override;
    void OnObjectCreated(CDataUnknown* object) override;
    void OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord) override;
    void OnFieldFlagChanging(XChFieldDef* fieldDef) override;

    // The design this level inherits from: the sub-chart design for level -1, level 1 for
    // level 0, level -1 for level 1, the level before for the others. Null when missing.
    CDesignMap* ParentDesign();
    // Makes the items the field list of a field needs for a type word, keeping those it has.
    void MakeFieldItems(int32_t fieldId, uint32_t word);

private:
    ~CPositionDesign() override = default;
    void MakeLevelItems();
};

// A chart's base look (type -49, id -41): the sub-chart frame, branch arrangement and lines
// (list -1) and the seven title slots (lists 0 to 6), whose texts the lists hold.
class CSubChartDesign final : public CDesignMap, public CDrawingBind {
public:
    static constexpr int32_t kSubChartDesignId = -41;

    // The maker a chart asks for its sub-chart design.
    static bool Make(CDataUnknown* chart, XPtr<CDataUnknown>& out);

    explicit CSubChartDesign(CDataUnknown* owner) : CDesignMap(owner, kSubChartDesignId) {}

    bool Attach() override;

private:
    ~CSubChartDesign() override = default;
};

}  // namespace ywx
