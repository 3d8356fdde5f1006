#pragma once

#include <QString>
#include <cstdint>
#include <unordered_map>

#include "core/ObjectContainers.h"
#include "core/XTypeChangeSink.h"
#include "definitions/CDataTNamed.h"
#include "reports/ReportSupport.h"
#include "reports/XChReport.h"

namespace ywx {

class CRepGroupItem;
class CRepSelItem;
class CRepSortItem;
class CRepSummary;

// A report definition (type -11): three ordered item lists (grouping levels, sort keys,
// columns), the criteria, six text styles, flags, backgrounds, widths, level limits, the name of
// a predefined definition and the hidden flag. Everything is set by property id, so that each
// change is recorded and announced; the settings record (kind 39) reads and writes the
// non-text properties as groups.
class CReport final : public XChReport, public XTypeChangeSink, public CDataTNamed {
public:
    // The text kinds in the order the report answers for them; the index is that of the
    // report's text records.
    static constexpr int kTextKindCount = 6;

    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CReport(CDataUnknown* owner, int32_t id);

    // XChReport
    void GetExpression(XPtr<CExpression>& out) override { out = m_criteria; }
    bool IsGridShown() override;
    bool IsExpanded() override;
    bool GetCriteria(XPtr<CExpression>& out) override;
    bool GetGroupItems(XPtr<XIterator>& out) override;
    bool GetSortItems(XPtr<XIterator>& out) override;
    bool GetSelItems(XPtr<XIterator>& out) override;
    bool GetReportStyle(CReportStyle& style) override;
    bool GetHeaderTextStyle(CTextStyle& style) override;
    bool GetTextStyle36(CTextStyle& style) override;
    bool GetColumnTextStyle(CTextStyle& style) override;
    bool GetCountTextStyle(CTextStyle& style) override;
    bool GetTotalCountTextStyle(CTextStyle& style) override;
    bool GetTextStyle(CTextStyle& style) override;
    bool InsertGroupItem(int32_t id, XPtr<XChRepGroupItem>& out, XObj* before) override;
    bool InsertSortItem(int32_t id, XPtr<XChRepSortItem>& out, XObj* before) override;
    bool InsertSelItem(int32_t id, XPtr<XChRepSelItem>& out, XObj* before) override;
    bool IsPredefined() override { return !m_predefinedName.isEmpty(); }
    bool IsHidden() override;

    // XTypeChangeSink: the criteria follow changed and deleted fields and constants.
    void OnTypeChanges(const expression::CTypeChangeMap& changes) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeReport; }
    int64_t GetStorageKey() override;
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void RemapReferences(XRefMapper& mapper) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    int32_t GetPropIds(const int32_t** kinds) override;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;

    // The summaries of the report's levels tell it which fields they list (delta 1 for each
    // entry added, -1 for each taken out), so that a deleted field reaches the summaries that
    // list it without a walk over every level.
    void NoteSummedField(CDataUnknown* field, CRepSummary* summary, int delta);

    // Read access for the items and for tests.
    const CIdList<CRepGroupItem>& GroupItems() const { return m_groups; }
    const CIdList<CRepSortItem>& SortItems() const { return m_sorts; }
    const CIdList<CRepSelItem>& SelItems() const { return m_columns; }
    uint8_t Flags() const { return m_flags; }
    const CTextRecords& TextRecords(int index) const { return m_text[index]; }
    CDataUnknown* OddBackground() const { return m_oddBackground.Get(); }
    CDataUnknown* EvenBackground() const { return m_evenBackground.Get(); }

private:
    ~CReport() override;

    // The index of a text kind's records; -1 for a kind that is no text kind of the report.
    static int TextIndexOf(int kind);
    void Announce(uint32_t flags);
    bool GetTextOfKind(int kind, CTextStyle& style);
    bool GetSettings(XProperty& property);
    void SetSettings(XProperty& property);
    void TakeDefaultSettings();
    int32_t SetCriteriaBytes(const uint8_t* bytes, int32_t count);
    int32_t SetPredefinedName(const char16_t* text, int32_t count);
    int32_t SetAuxSize(const double* pair, int32_t count);
    // The member of a record reference property (RecordTypeOf names one).
    XPtr<CDataUnknown>& RecordMember(int32_t propertyId);
    int32_t MoveItem(int32_t code, const void* value, int32_t typeCode);
    template <class T, class I>
    bool InsertItem(CIdList<T>& list, int32_t typeCode, int32_t id, XPtr<I>& out, XObj* before);

    CIdList<CRepGroupItem> m_groups;
    CIdList<CRepSortItem> m_sorts;
    CIdList<CRepSelItem> m_columns;
    XPtr<CExpression> m_criteria;
    CTextRecords m_text[kTextKindCount];
    uint8_t m_flags = 0;
    XPtr<CDataUnknown> m_oddBackground;
    XPtr<CDataUnknown> m_evenBackground;
    double m_auxSize[2] = {};
    int32_t m_auxValue = 0;
    int32_t m_totalWidth = 0;
    int32_t m_countWidth = 0;
    int32_t m_fieldWidth = 0;
    int32_t m_loLevel[2] = {};
    int32_t m_hiLevel[2] = {};
    QString m_predefinedName;
    uint8_t m_hidden = 0;
    // Per field, the attached summaries that list it, with their number of entries.
    std::unordered_map<CDataUnknown*, std::unordered_map<CRepSummary*, int>> m_summariesOf;
};

}  // namespace ywx
