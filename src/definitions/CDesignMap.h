#pragma once

#include <cstdint>

#include "core/XChildMaker.h"
#include "definitions/CDataTNamed.h"
#include "definitions/CDesignList.h"
#include "definitions/XChBoxDesign.h"
#include "model/ObjectMap.h"
#include "model/XChPosition.h"

namespace ywx {

class CProject;
class XStyleDefaultsSource;

// Changes a new item's property with the defaults of its kind into the look a design gives it.
using DesignItemAdjuster = void (*)(XProperty& property, int32_t listId,
                                    XStyleDefaultsSource* project);

namespace detail {

// The design's own number and the position's id are separate answers from the data object's
// id, which keys the design in its owner.
class CBoxDesignFace : public XChBoxDesign {
public:
    int32_t GetId() final { return DesignId(); }

protected:
    virtual int32_t DesignId() { return -1; }
    ~CBoxDesignFace() override = default;
};

class CPositionFace : public XChPosition {
public:
    int32_t GetId() final { return -1; }

protected:
    ~CPositionFace() override = default;
};

}  // namespace detail

// The common base of every design (type -49): design lists keyed by the id of the field they
// style, -1 for the box as a whole. It can stand in for a position, answering the style
// questions from its box-level list and the field-format questions from its field lists, so
// that a sample box can be drawn from a design.
class CDesignMap : public detail::CBoxDesignFace,
                   public detail::CPositionFace,
                   public CDataTNamed,
                   public XChildMaker {
public:
    using CDataUnknown::GetId;
    static constexpr int32_t kBoxListId = CDesignList::kBoxListId;

    // XChBoxDesign
    int64_t GetStorageKey() override { return CDataUnknown::GetStorageKey(); }
    bool GetAsPosition(XPtr<XChPosition>& out) override;
    void GetDesignLists(XPtr<XIterator>& out) override;
    bool FindDesignList(int32_t id, XPtr<XChDesignList>& out) override;

    // XChPosition
    int32_t GetKind() override { return kDesignPositionKind; }
    bool GetBranchStyle(CBranchLayout& style, bool clamped) override;
    bool GetBranchSpacing(CSpacingStyle& style, bool clamped) override;
    bool GetPositionLayout(CPosLayout& style, bool clamped) override;
    bool GetBoxStyle(CBoxStyle& style, bool clamped) override;
    bool GetBoxShadow(CShadowStyle& style, bool clamped) override;
    bool GetClampedLineStyle(CLineStyle& style) override;
    bool GetL6PositionStyle(CL6PosStyle& style, bool clamped) override;
    bool GetBoxLayout(XPtr<ywxl6::ILSBoxLayout>* out, bool clamped) override;
    uint32_t GetState(bool effective) override;
    void GetFieldFormats(XPtr<XIterator>& out) override;
    bool FindFieldFormat(int32_t id, XPtr<XChField>* out) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeDesignMap; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override;
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void WriteChildren(XAction& action) override;

    // XChildMaker: the design's lists, so that readers and copies reach them by type.
    bool MakeOwnChild(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;

    // The owning factory as a project; null outside one.
    CProject* GetProject() const;
    CDesignList* List(int32_t id) const;
    const CObjectMap<CDesignList>& Lists() const { return m_lists; }
    // Makes and attaches an empty list with the id; null when it was refused.
    CDesignList* AddList(int32_t id);
    // Makes an item of a kind in a list: a new property of the kind with its defaults, changed
    // by adjust (may be null) before the item takes it. Null when it was refused, and when the
    // project cannot give the kind's defaults.
    CDesignItem* AddDefaultItem(CDesignList& list, int32_t kind,
                                DesignItemAdjuster adjust = nullptr);
    // Whether the factory replays recorded steps, when designs make nothing by themselves.
    bool IsReplayingSteps() const;

protected:
    // Position kind that a design answers.
    static constexpr int32_t kDesignPositionKind = 10;

    CDesignMap(CDataUnknown* owner, int32_t id);
    ~CDesignMap() override;

    // The style of the box-level item of a kind; false with the record's mask 0.
    template <class T>
    bool BoxLevelStyle(T& record, int32_t kind);
    // A list that the design makes only when it is asked for it; null when the design has no
    // list of the id to make.
    virtual CDesignList* ListOnDemand(int32_t /*id*/) { return nullptr; }

private:
    CObjectMap<CDesignList> m_lists;
};

}  // namespace ywx
