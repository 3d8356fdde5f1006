#pragma once

#include <cstdint>
#include <vector>

#include "core/XPtr.h"
#include "definitions/CDataTNamed.h"
#include "definitions/XChCriteria.h"

namespace ywx {

class CExpression;
class XProject;

// Property ids of a criteria. They are stored in files and undo records.
enum ECriteriaProperty : int32_t {
    kCriteriaPropExpression = 17,  // the expression's stored form with its byte count
    kCriteriaPropRefresh = 28,     // no value: refreshes what depends on the criteria
};

// Change flags a criteria reports for the objects that depend on it.
enum ECriteriaChange : uint32_t {
    kCriteriaChartChanged = 0x2000000,
    kCriteriaChartRedraw = 0x2000,
    kCriteriaGroupChanged = 0x8000,
    kCriteriaProjectRestrictions = 0x200000,
};

// The criteria with this id is the built-in "All Boxes": always TRUE, never changed.
constexpr int32_t kAllBoxesCriteriaId = 0;
// Resource id of its name.
constexpr int kStrAllBoxes = 7035;

// A named, stored selection rule of the project (type 4020): one expression that decides for
// each box whether it belongs to the selection. It shares its id with the reference group that
// shows it.
class CCriteria final : public CDataTNamed, public XChCriteria {
public:
    CCriteria(CDataUnknown* owner, int32_t id);

    // The creator bound for type 4020.
    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    // The expression itself (not a clone); never empty once attached.
    CExpression* Expression() const { return m_expression.Get(); }

    // XChCriteria
    int64_t GetStorageKey() override;
    int32_t GetId() override { return CDataUnknown::GetId(); }

    // XObject
    bool HasName() override { return !Name().isEmpty(); }
    void GetDisplayName(QString& out) override { out = Name(); }

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeCriteria; }
    // The value of a criteria is its expression: a clone of it, as an object.
    bool GetName(XVariant& out) override;
    // An expression is applied as the stored expression; any other value names the criteria.
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    using CDataUnknown::GetValue;
    using CDataUnknown::SetStyle;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;

    // Takes references to the first object of the map out of the expression, for a constant or
    // field definition that the project removes.
    void RemoveReferences(const CReferenceMap& replacements) override;

    // Whether the object's value is a 32-bit integer with bit 0 set.
    static bool IsFlagValueSet(XObj* object);

    // The expression's stored form; empty when it has none.
    static std::vector<uint8_t> StoredForm(const CExpression* expression);

    // When the criteria first came into a project, on one count shared by every criteria of the
    // process: later arrivals have higher stamps, and undo or redo keeps an object's stamp. 0
    // until the first attach.
    uint64_t ArrivalStamp() const { return m_arrival; }
    // The stamp of the criteria that arrived last.
    static uint64_t LastArrivalStamp();
    // Counts every attach and detach of any criteria: whoever keeps something per criteria
    // knows from it whether the criteria may have changed since it last looked.
    static uint64_t ComingsAndGoings();

private:
    ~CCriteria() override;

    XProject* Project() const;
    bool IsReplaying() const;
    int32_t SetExpressionBytes(const uint8_t* bytes, int32_t count);
    void Refresh();

    XPtr<CExpression> m_expression;
    uint64_t m_arrival = 0;
};

}  // namespace ywx
