#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/CDataUnknown.h"
#include "core/XUpdator.h"

namespace ywx {

class XUpdateOwner;

// Flags the collector sets itself; the other bits come from the change flags of the setters.
// The list kinds of Enumerate use the same numbers.
enum EUpdateFlag : uint32_t {
    kUpdateCreated = 0x1,
    kUpdateDeleted = 0x2,
    kUpdateKind8 = 0x8,
};

// The project's update collector: while an edit runs it gathers every creation, deletion and
// change that the factory reports, merged per object and per type code, with the edit's hint,
// scope and area. It belongs to its project, lives as long as it and is not counted.
class CUpdateInfo final : public XUpdator, public CAutoObj {
public:
    explicit CUpdateInfo(XUpdateOwner& owner);
    ~CUpdateInfo() override;
    CUpdateInfo(const CUpdateInfo&) = delete;
    CUpdateInfo& operator=(const CUpdateInfo&) = delete;

    // XUpdator
    uint32_t GetFlags(XObj* object) override;
    bool Enumerate(int32_t kind, int32_t typeCode, XPtr<XIterator>* out) override;
    XObj* GetProject() override;
    bool HasUpdates() override { return m_nothingToReport == 0; }
    bool GetTypeChanges(TypeChangeMap& out) override;
    int32_t GetScope() override { return m_scope; }
    CDataFactory* GetDataFactory() override;
    int32_t GetHint() override { return m_hint; }
    void GetUpdateRect(SUpdateRect& out) override { out = m_rect; }
    void Reset() override;

    void Start(int32_t hint, int32_t scope);
    // The smallest non-zero scope wins.
    void MergeScope(int32_t scope);
    void Close();
    void CollectCreatedObject(CDataUnknown* object);
    void CollectDeletedObject(CDataUnknown* object);
    // ORs the flags into the object's entry (not for the project's own type) and its type word.
    void AddFlags(CDataUnknown* object, uint32_t flags);
    // Replaces the object's flags; 0 takes it out of the collector. The type word only gains.
    void SetFlags(CDataUnknown* object, uint32_t flags);

    // What the project's edit brackets keep here.
    void SetHint(int32_t hint) { m_hint = hint; }
    void SetScope(int32_t scope) { m_scope = scope; }
    void SetNothingToReport(bool nothing) { m_nothingToReport = nothing ? 1 : 0; }
    uint32_t GetTypeWord(int32_t typeCode) const;
    void SetTypeWord(int32_t typeCode, uint32_t word) { m_typeWords[typeCode] = word; }
    // The flagged objects of the type with their flags, as they stand now.
    std::vector<std::pair<XPtr<CDataUnknown>, uint32_t>> GetFlaggedObjects(int32_t typeCode) const;
    // Remembers the first old value of the object's type change in this edit and its latest flag.
    // Answers the object's entry as it now stands (null for no object).
    const CTypeChange* NoteTypeChange(CDataUnknown* object, const XVariant& oldValue, uint8_t flag);

private:
    // Objects in the order they were reported; an object reported twice is listed twice.
    class CObjectList {
    public:
        void Append(CDataUnknown* object);
        void RemoveAll(CDataUnknown* object);
        void Clear();
        void CopyTo(CStdListIterator& out) const;

    private:
        using Items = std::list<XPtr<CDataUnknown>>;
        using Index = std::unordered_multimap<CDataUnknown*, Items::iterator>;
        Items m_items;
        Index m_index;
    };
    struct SFlagEntry {
        XPtr<CDataUnknown> object;
        uint32_t flags = 0;
    };
    using FlagMap = std::map<CDataUnknown*, SFlagEntry>;
    struct STypeChangeEntry {
        XPtr<CDataUnknown> object;
        CTypeChange change;
    };

    CObjectList* FindList(std::map<int32_t, CObjectList>& lists, int32_t typeCode);
    void ClearAll();

    std::map<int32_t, uint32_t> m_typeWords;
    std::map<int32_t, CObjectList> m_deleted;
    std::map<int32_t, CObjectList> m_created;
    std::map<int32_t, CObjectList> m_kind8;
    std::map<int32_t, FlagMap> m_objectFlags;
    std::map<CDataUnknown*, STypeChangeEntry> m_typeChanges;
    SUpdateRect m_rect;
    int32_t m_scope = 0;
    int32_t m_hint = 0;
    XUpdateOwner& m_owner;
    int32_t m_nothingToReport = 0;
};

}  // namespace ywx
