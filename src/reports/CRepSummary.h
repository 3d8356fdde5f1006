#pragma once

#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "reports/ReportSupport.h"
#include "reports/XChRepSummary.h"
#include "undo/CDataHolded.h"

namespace ywx {

class CReport;

// One summary of a grouping level (type -55), its id the summary kind: the fields it sums, in
// order and possibly repeated, and a text style. A count per field beside the list answers
// membership without a search, since every deleted field asks every summary of a report.
class CRepSummary final : public XChRepSummary, public CDataHolded {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CRepSummary(CDataUnknown* owner, int32_t id);

    // XChRepSummary
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetTextStyle(CTextStyle& style) override;
    bool GetFields(XPtr<XIterator>& out) override;

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--RepSummary--"); }

    // Data object
    int32_t GetTypeCode() override { return kTypeRepSummary; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    void RemapReferences(XRefMapper& mapper) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    int32_t GetPropIds(const int32_t** kinds) override;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;

    // Whether the field is listed, at no cost beyond a hash lookup.
    bool Lists(CDataUnknown* field) const { return m_counts.count(field) != 0; }
    const std::vector<CDataUnknown*>& Fields() const { return m_fields; }
    const CTextRecords& TextRecords() const { return m_text; }

private:
    ~CRepSummary() override;

    void Announce(uint32_t flags);
    // The report of the summary's level; null while there is none.
    CReport* Report() const;
    void Append(CDataUnknown* field);
    void RemoveFirst(CDataUnknown* field);
    void ChangeMembership(CDataUnknown* field, bool remove);

    // Each listed field holds one reference per entry.
    std::vector<CDataUnknown*> m_fields;
    std::unordered_map<CDataUnknown*, int> m_counts;
    CTextRecords m_text;
    // Whether the report knows of the fields listed: from attaching to detaching.
    bool m_noted = false;
};

}  // namespace ywx
