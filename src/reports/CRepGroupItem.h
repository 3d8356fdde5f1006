/*
 * Declares a grouping level that is at once an interface for report code and a data object in the
 * project's tree. Report code reads settings and summaries through the interface, while the data
 * object side takes care of changes, attaching, removal and writing. Both work on the same few
 * members.
 */
#pragma once

#include <QString>
#include <cstdint>

#include "core/ObjectContainers.h"
#include "definitions/CDataTNamed.h"
#include "reports/ReportSupport.h"
#include "reports/XChRepGroupItem.h"

namespace ywx {

class CRepSummary;

// A grouping level of a report (type -58), its id that of its field (-1 the level of the whole
// report, -2 a level without a field): the grouping settings, a heading text style and the
// summaries, kept by their kind.
class CRepGroupItem final : public XChRepGroupItem, public CDataTNamed {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CRepGroupItem(CDataUnknown* owner, int32_t id);

    // XChRepGroupItem
    int32_t GetFieldDef(XPtr<XChFieldDef>& out) override;
    bool GetGroupStyle(CRepGroupStyle& style) override;
    bool GetTextStyle(CTextStyle& style) override;
    bool GetSummaries(XPtr<XIterator>& out) override;
    bool FindSummary(int32_t id, XPtr<XChRepSummary>& out) override;
    bool GetSummary(int32_t id, XPtr<XChRepSummary>& out) override;

    // Object
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = ItemDisplayName(*this, Name()); }

    // Data object
    int32_t GetTypeCode() override { return kTypeRepGroupItem; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    // An override hides the base overloads of the same name; the using line that follows keeps
    // them callable, as is done for the object lookups below.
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

    // Hands out the live map, not a copy. A caller that removes or adds summaries while walking it
    // must collect them first.
    const CIdMap<CRepSummary>& Summaries() const { return m_summaries; }
    const CTextRecords& TextRecords() const { return m_text; }

private:
    // Private, so a level can be neither placed on the stack nor deleted directly by other code;
    // it is created on the heap and held through XPtr.
    ~CRepGroupItem() override;

    void Announce(uint32_t flags);

    // Keyed by the summary's id, so there is at most one summary for an id.
    CIdMap<CRepSummary> m_summaries;
    // The zeros hold until Attach or a replay supplies the values.
    int32_t m_flags = 0;
    int32_t m_type = 0;
    int32_t m_options = 0;
    CTextRecords m_text;
    int32_t m_width = 0;
};

}  // namespace ywx
