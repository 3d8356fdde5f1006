#pragma once

#include <memory>
#include <vector>

#include "undo/CDataHolded.h"
#include "model/InlineList.h"
#include "model/XChRecord.h"

namespace ywx {

class CHierarchy;
class CPerson;
class XChPosition;

// Property ids of a backbone record.
enum ERecordProperty : int32_t {
    kRecordPerson = 26,  // the linked person's id, -1 for none
    kRecordFlags = 32,   // one byte of flags
};

// Record flags.
enum ERecordFlag : uint8_t {
    kRecordFlagGroup = 0x01,     // the record stands for a group of boxes
    kRecordFlagNoOffice = 0x02,  // the record makes no office record in old formats
};

// Change flags a record reports.
enum ERecordChange : uint32_t {
    kChangedRecord = 4,
    kChangedHierarchyRecords = 0x20000,
};

// Versions up to this one know no record properties.
constexpr int32_t kLastVersionWithoutRecordProperties = 0x000800F1;

// One node of a hierarchy: the positions of every chart that stand for it, and the person they
// show. The structure above and below it is read from its first position.
class CRecord final : public XChRecord, public CDataHolded {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CRecord(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

    // XChRecord
    int32_t GetPeers(XPtr<XIterator>& out) override;
    int32_t GetDowns(XPtr<XIterator>& out) override;
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetHierarchy(XPtr<XChHierarchy>& out) override;
    bool GetScenario(XPtr<XChScenario>& out) override;
    int32_t GetLevel() override;
    int32_t GetUp(XPtr<XChBackBone>& out) override;
    int32_t GetKind() override;
    bool GetPositions(XPtr<XIterator>& out) override;
    bool GetPerson(XPtr<XChPerson>& out) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeRecord; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    std::unique_ptr<IExternAction> GetExternActionPtr(EExtAction code) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    bool HasName() override { return m_person != nullptr; }
    void GetDisplayName(QString& out) override;

    // The record's position in the chart (the twin of its first position); null for none.
    XChPosition* GetPositionInChart(CDataUnknown* chart);
    // The first position of the record in the sub-chart, no reference; null for none.
    XChPosition* GetPositionInSubChart(CDataUnknown* subChart);
    // An end of an auxiliary line given by a position: the position's record, or the
    // record's hierarchy when the position stands for none.
    CDataUnknown* ResolveAuxBox(XChPosition* context);

    // Called by positions as they bind to the record and unbind from it.
    void BindPosition(XChPosition* position);
    void UnbindPosition(XChPosition* position);
    // Auxiliary-line formats that end at the record.
    void AddAuxFormat(CDataUnknown* format, bool secondEnd);
    void RemoveAuxFormat(CDataUnknown* format);
    // Takes one end of a format off; a format with both ends here keeps the other.
    void RemoveAuxFormatEnd(CDataUnknown* format, bool secondEnd);

    uint8_t GetFlags() const { return m_flags; }
    CPerson* Person() const;
    CHierarchy* Hierarchy() const;
    const CInlineList<XChPosition*>& Positions() const { return m_positions; }

private:
    ~CRecord() override = default;

    int32_t SetPersonId(int32_t personId);

    // The lists of auxiliary-line formats by end; none until the first.
    std::vector<std::vector<CDataUnknown*>*> AuxLists();

    // Few records are the end of an auxiliary line: their formats live apart.
    struct SAuxEnds {
        std::vector<CDataUnknown*> first;
        std::vector<CDataUnknown*> second;
    };

    // First, so that it takes the room the base class leaves at its end.
    uint8_t m_flags = 0;
    XPtr<CDataUnknown> m_person;
    CInlineList<XChPosition*> m_positions;
    std::unique_ptr<SAuxEnds> m_aux;
};

}  // namespace ywx
