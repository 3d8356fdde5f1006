#pragma once

#include <QString>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/CDataFactory.h"
#include "core/CDataUnknownTyped.h"
#include "core/DataCreators.h"
#include "definitions/CDataTNamed.h"
#include "model/ObjectMap.h"
#include "storage/XAccessFilter.h"
#include "styles/StylePropertyKinds.h"
#include "undo/XChangeRecorder.h"

namespace qvtest {

using namespace ywx;

// What happened, in order, as readable lines.
using EventLog = std::vector<std::string>;

// Gives "type:id", so type 12 with id 3 reads "12:3". Null is allowed, which lets callers pass the
// result of a failed cast.
inline std::string Describe(CDataUnknown* object)
{
    return object ? std::to_string(object->GetTypeCode()) + ":" + std::to_string(object->GetId())
                  : std::string("null");
}

// A stand-in for the project: a factory that files its children by type code and id.
class CTestProject final : public CDataFactory {
public:
    explicit CTestProject(XDataSource* source = nullptr, EventLog* log = nullptr)
        : CDataFactory(source), m_log(log)
    {
    }
    // Children are released here, while the object is still a CTestProject. Once a base destructor
    // runs, virtual calls back to the owner would no longer reach these overrides.
    ~CTestProject() override
    {
        CDataCacher::unComplete();
        for (auto& [type, map] : m_children) {
            MapReleaseAll(map);
        }
    }

    int32_t GetTypeCode() override { return kTypeProject; }
    XObj* GetOwnerInterface() override { return this; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

    bool AttachChild(CDataUnknown* child) override
    {
        if (HasCachedType(child->GetTypeCode())) {
            return AttachCachedChild(child);
        }
        // Comes after the cached types, so a refusing project still takes value records, and
        // before the map access, so a refusal leaves no empty map behind.
        if (m_refuseChildren) {
            return false;
        }
        return MapAttachChild(m_children[child->GetTypeCode()], child);
    }
    // Chooses the place by the same question as AttachChild. Whether a type is cached must
    // therefore not change while the project holds children of it, or the child is looked for in
    // the wrong place.
    void DetachChild(CDataUnknown* child) override
    {
        if (HasCachedType(child->GetTypeCode())) {
            DetachCachedChild(child);
            return;
        }
        MapDetachChild(m_children[child->GetTypeCode()], child);
    }
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override
    {
        // The project is not among its own children, so it answers for itself. Any id but
        // kProjectId gives a null result and false.
        if (typeCode == kTypeProject) {
            out = XPtr<CDataUnknown>(id == kProjectId ? this : nullptr);
            return id == kProjectId;
        }
        if (HasCachedType(typeCode)) {
            return CDataCacher::FindObject(typeCode, id, out);
        }
        // Uses find so that asking for an unknown type adds no map. The result is reset on a miss,
        // so the caller is not left with an object from an earlier search.
        auto it = m_children.find(typeCode);
        if (it == m_children.end()) {
            out.ResetObjectPtr();
            return false;
        }
        return LookupObjectById(it->second, id, out);
    }
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override
    {
        if (typeCode == kTypeProject) {
            out = XPtr<XIterator>(new CFakeIterator(static_cast<CDataUnknown*>(this)));
            return;
        }
        if (HasCachedType(typeCode)) {
            CDataCacher::GetObjects(typeCode, out);
            return;
        }
        // A type not seen before gets an empty map here. Adding it leaves the other maps where
        // they are, since std::map does not move its elements.
        MapGetObjects(m_children[typeCode], this, out);
    }
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    // Visits the children in ascending order of type code, as std::map keeps its keys sorted.
    // Cached records are not in these maps and are not visited by this loop.
    void AcceptAction(XAction& action) override
    {
        for (auto& [type, map] : m_children) {
            EnumerateObjectMapToVisitor(map, action);
        }
    }
    void OnObjectCreated(CDataUnknown* object) override { Log("created " + Describe(object)); }
    void OnObjectDeleted(CDataUnknown* object) override { Log("deleted " + Describe(object)); }
    void CollectCreated(CDataUnknown* object) override { Log("collect+ " + Describe(object)); }
    void CollectDeleted(CDataUnknown* object) override { Log("collect- " + Describe(object)); }
    // The flags are written in decimal, so 0x10 appears as 16.
    void CollectChanged(CDataUnknown* object, uint32_t flags) override
    {
        Log("collect~ " + Describe(object) + " " + std::to_string(flags));
    }
    // An object that is not a CDataUnknown fails the cast and is logged as "null".
    void RegisterStorageKey(XObject* object) override
    {
        Log("register " + Describe(dynamic_cast<CDataUnknown*>(object)));
    }
    void UnregisterStorageKey(XObject* object) override
    {
        Log("unregister " + Describe(dynamic_cast<CDataUnknown*>(object)));
    }
    // Only logs the call: the arguments are ignored, no nesting is counted, and 0 is returned each
    // time.
    int32_t BeginDoing(int32_t, int32_t, bool) override
    {
        Log("begin doing");
        return 0;
    }
    int32_t EndDoing(int32_t, bool) override
    {
        Log("end doing");
        return 0;
    }

    // Makes AttachChild fail for types that are not cached, so tests can follow a refused child.
    bool m_refuseChildren = false;

private:
    void Log(const std::string& line)
    {
        if (m_log) {
            m_log->push_back("project " + line);
        }
    }

    std::map<int32_t, CObjectMap<CDataUnknown>> m_children;
    EventLog* m_log;
};

// A named entity of any type code that keeps children of any type in id maps.
class CTestEntity : public CDataTNamed {
public:
    CTestEntity(CDataUnknown* owner, int32_t id, int32_t typeCode, EventLog* log = nullptr)
        : CDataTNamed(owner, id), m_typeCode(typeCode), m_log(log)
    {
    }
    ~CTestEntity() override
    {
        for (auto& [type, map] : m_children) {
            MapReleaseAll(map);
        }
    }

    int32_t GetTypeCode() override { return m_typeCode; }
    int64_t GetStorageKey() override { return m_storageKey; }
    // Packs the project's type code into the upper 32 bits and the key into the lower ones. The
    // cast to unsigned keeps a negative key from spilling upwards: -1 fills only the lower half,
    // as 0xFFFFFFFF.
    void ChangeKey(int32_t key) override
    {
        m_storageKey = (static_cast<int64_t>(kTypeProject) << 32) | static_cast<uint32_t>(key);
    }
    bool AttachChild(CDataUnknown* child) override
    {
        // The refusal is tested first, so a refused child adds no map for its type.
        return !m_refuseChildren && MapAttachChild(m_children[child->GetTypeCode()], child);
    }
    void DetachChild(CDataUnknown* child) override
    {
        MapDetachChild(m_children[child->GetTypeCode()], child);
    }
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override
    {
        return LookupObjectById(m_children[typeCode], id, out);
    }
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override
    {
        MapGetObjects(m_children[typeCode], this, out);
    }
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    // The children in the maps are written first, in order of type code, and the base's part
    // follows.
    void WriteChildren(XAction& action) override
    {
        for (auto& [type, map] : m_children) {
            EnumerateObjectMapToVisitor(map, action);
        }
        CDataTNamed::WriteChildren(action);
    }
    void OnObjectCreated(CDataUnknown* object) override
    {
        Log(Describe(this) + " created " + Describe(object));
    }
    void OnObjectDeleted(CDataUnknown* object) override
    {
        Log(Describe(this) + " deleted " + Describe(object));
    }
    void OnFinalRelease() override
    {
        // Counted before the base call, which comes last because the object may not be usable
        // after it.
        ++m_finalReleases;
        if (m_pokeOnFinalRelease) {
            // References taken and dropped here must not destroy the object a second time.
            XPtr<CDataUnknown> again(this);
            again.ResetObjectPtr();
        }
        CDataTNamed::OnFinalRelease();
    }

    int64_t m_storageKey = kNoStorageKey;
    bool m_refuseChildren = false;
    bool m_pokeOnFinalRelease = false;
    // One count for all entities, and nothing here resets it, so a test has to reset it or compare
    // with an earlier reading.
    static inline int m_finalReleases = 0;

private:
    void Log(const std::string& line)
    {
        if (m_log) {
            m_log->push_back(line);
        }
    }

    int32_t m_typeCode;
    EventLog* m_log;
    std::map<int32_t, CObjectMap<CDataUnknown>> m_children;
};

// Makes a new entity held by one XPtr.
inline XPtr<CTestEntity> MakeEntity(CDataUnknown* owner, int32_t id, int32_t typeCode,
                                    EventLog* log = nullptr)
{
    return XPtr<CTestEntity>(new CTestEntity(owner, id, typeCode, log));
}

// A style property of two integer fields, a (mask 0x1) and b (mask 0x2), of any kind.
class CTestStyle : public XProperty {
public:
    static constexpr uint32_t kFieldA = 0x1;
    static constexpr uint32_t kFieldB = 0x2;
    static constexpr uint32_t kAllFields = kFieldA | kFieldB;

    explicit CTestStyle(int32_t kind = 0) : m_kind(kind) {}
    uint32_t GetAllFieldsMask() const override { return kAllFields; }
    int GetPropId() const override { return m_kind; }
    uint32_t GetMask() const override { return m_mask; }
    // Returns the mask that was set before, so a caller can restore it.
    uint32_t SetMask(uint32_t mask) override { return std::exchange(m_mask, mask); }
    bool Intersect(XObj*) override { return false; }
    // Copies the mask and both values but not the kind or the marked bits. An object of another
    // class changes nothing and gives false.
    bool Assign(XObj* other) override
    {
        auto* from = dynamic_cast<CTestStyle*>(other);
        if (from) {
            m_mask = from->m_mask;
            m_a = from->m_a;
            m_b = from->m_b;
        }
        return from != nullptr;
    }
    bool Merge(XObj* other, uint32_t fields) override
    {
        auto* from = dynamic_cast<CTestStyle*>(other);
        if (!from) {
            return false;
        }
        if (fields == 0) {
            // With no fields named, an empty record takes all of them, and any other takes only
            // what the source has and it lacks. With mask 0x1 here and 0x3 in the source, fields
            // becomes 0x2, so only b is copied and the mask ends as 0x3.
            fields = m_mask == 0 ? kAllFields : from->m_mask & ~m_mask;
        }
        if (fields & kFieldA) {
            m_a = from->m_a;
        }
        if (fields & kFieldB) {
            m_b = from->m_b;
        }
        // Merged fields take their mask bits from the source, so a named field that the source
        // lacks is cleared here. With mask 0x3, source mask 0x1 and fields 0x2, the result is 0x1.
        m_mask = (m_mask & ~fields) | (from->m_mask & fields);
        return true;
    }
    // Compares both values even where the mask leaves them out; kind and marked bits do not count.
    bool IsEqual(XObj* other) const override
    {
        auto* from = dynamic_cast<CTestStyle*>(other);
        return from && from->m_mask == m_mask && from->m_a == m_a && from->m_b == m_b;
    }
    uint32_t GetMarkedMask() const override { return m_marked; }
    void OrFieldMask(uint32_t bits) override { m_marked |= bits; }
    void ClearFieldMask(uint32_t bits) override { m_marked &= ~bits; }

    int32_t m_kind;
    uint32_t m_mask = 0;
    // A second set of bits, independent of m_mask; changed only through OrFieldMask and
    // ClearFieldMask, and starting with both fields marked.
    uint32_t m_marked = kAllFields;
    int m_a = 0;
    int m_b = 0;
};

// A property of one integer value (field a), as the value records below hold it.
inline XPtr<CTestStyle> Value(int value)
{
    XPtr<CTestStyle> style(new CTestStyle);
    style->m_mask = CTestStyle::kFieldA;
    style->m_a = value;
    return style;
}

// Lets CreateProperty make test styles of the kinds while it lives, and puts the kinds' own
// creators back at its end.
template <int Kind>
XProperty* MakeTestStyle()
{
    // A creator takes no arguments, so the kind has to come in as a template argument.
    return new CTestStyle(Kind);
}
template <int... Kinds>
class CTestStyleKinds {
public:
    // A braced list is evaluated from left to right, so m_old[i] belongs to the i-th kind. The
    // kinds must be distinct: a repeated one would save the test creator as its old creator and
    // leave it installed at the end.
    CTestStyleKinds() : m_old{ReplacePropertyCreator(Kinds, &MakeTestStyle<Kinds>)...} {}
    ~CTestStyleKinds()
    {
        size_t i = 0;
        ((ReplacePropertyCreator(Kinds, m_old[i++])), ...);
    }
    // A copy would put the old creators back a second time, perhaps over a later replacement.
    CTestStyleKinds(const CTestStyleKinds&) = delete;
    CTestStyleKinds& operator=(const CTestStyleKinds&) = delete;

private:
    PropertyCreator m_old[sizeof...(Kinds)];
};

// A value record of one integer.
class CTestRecord final : public CDataCached {
public:
    CTestRecord(CDataUnknown* owner, int32_t id, int32_t typeCode)
        : CDataCached(owner, id), m_typeCode(typeCode)
    {
    }
    int32_t GetTypeCode() override { return m_typeCode; }
    // The caller passes in a CTestStyle inside the variant, and it is filled in place. Its other
    // mask bits are kept; without such an object the answer is false.
    bool GetName(XVariant& out) override
    {
        auto* target = dynamic_cast<CTestStyle*>(out.GetObject());
        if (target) {
            target->m_a = m_value;
            target->m_mask |= CTestStyle::kFieldA;
        }
        return target != nullptr;
    }
    void SetName(const XVariant& value) override
    {
        if (auto* source = dynamic_cast<CTestStyle*>(value.GetObject())) {
            m_value = source->m_a;
        }
    }
    // Looks at field a alone, just as HashTestValue does, so values that count as equal here share
    // a hash.
    bool IsEqualTo(XProperty* property) override
    {
        auto* value = dynamic_cast<CTestStyle*>(property);
        return value && value->m_a == m_value;
    }
    void WriteProperties(XAction& action) override { action.OnProperty(4, &m_value, 0); }
    // Ignores the property id and reads an int, which is what WriteProperties hands out, so the
    // pointer must lead to an int and not be null.
    void ReadProperty(int32_t, const void* value, int32_t) override
    {
        m_value = *static_cast<const int*>(value);
    }
    void AcceptAction(XAction& action) override { CDataCached::AcceptAction(action); }

    int m_value = 0;

private:
    int32_t m_typeCode;
};

template <int32_t TypeCode>
CDataCached* CreateTestRecord(CDataUnknown* owner, int32_t id)
{
    return new CTestRecord(owner, id, TypeCode);
}

// Few buckets on purpose, so that different values share a hash.
inline uint64_t HashTestValue(XProperty& property)
{
    // Values 1 and 4 both hash to 1, so a lookup must still compare the values themselves.
    auto* value = dynamic_cast<CTestStyle*>(&property);
    return value ? static_cast<uint64_t>(value->m_a % 3) : 0;
}
inline uint64_t HashTestRecord(CDataCached& record)
{
    // Must use the same formula as HashTestValue, or a record could not be found by its value. The
    // cast is unchecked, so only CTestRecord objects may come here.
    return static_cast<uint64_t>(static_cast<CTestRecord&>(record).m_value % 3);
}

// Installs test records for two cached types (one hashed, one compared one by one) and
// restores what was installed before.
class CTestRecordTypes {
public:
    static constexpr int32_t kHashed = kTypeBoxFmt;
    static constexpr int32_t kScanned = kTypeLineFmt;
    CTestRecordTypes()
    {
        // Registering returns the functions that were installed before, which the destructor
        // needs.
        m_oldHashed = CDataCacher::RegisterCachedType(
            kHashed, {&CreateTestRecord<kHashed>, &HashTestValue, &HashTestRecord});
        // Without hash functions, this type takes the path that compares records one by one.
        m_oldScanned = CDataCacher::RegisterCachedType(
            kScanned, {&CreateTestRecord<kScanned>, nullptr, nullptr});
    }
    ~CTestRecordTypes()
    {
        CDataCacher::RegisterCachedType(kHashed, m_oldHashed);
        CDataCacher::RegisterCachedType(kScanned, m_oldScanned);
    }

private:
    SCachedTypeFunctions m_oldHashed;
    SCachedTypeFunctions m_oldScanned;
};

// The log that entities made by the test creators write to.
inline EventLog*& TestLog()
{
    // Creators are plain functions with no parameter for a log, so they find it here. Returning a
    // reference to the pointer lets CTestCreators set it.
    static EventLog* log = nullptr;
    return log;
}

template <int32_t TypeCode>
bool CreateTestEntity(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    // The entity keeps the log pointer that is current now. Clearing TestLog later does not affect
    // it, so the log must outlive the entities.
    out = XPtr<CDataUnknown>(new CTestEntity(owner, id, TypeCode, TestLog()));
    return true;
}

// Binds test entities to the registry's creators of the type codes for the fixture's
// lifetime, and restores what was bound before.
template <int32_t... TypeCodes>
class CTestCreators {
public:
    explicit CTestCreators(EventLog* log = nullptr)
    {
        // Registration comes first, so that the creators saved in m_old are the registry's own.
        RegisterDataCreators();
        TestLog() = log;
        m_old = {BindCreateFunction(TypeCodes, &CreateTestEntity<TypeCodes>)...};
    }
    ~CTestCreators()
    {
        // The fold runs from left to right, matching the order in which the old creators were
        // saved. As above, the type codes must be distinct for this to restore them.
        size_t i = 0;
        ((BindCreateFunction(TypeCodes, m_old[i++])), ...);
        // The log is cleared, not set back to an earlier one, so lifetimes of two such objects
        // should not overlap when both rely on a log.
        TestLog() = nullptr;
    }

private:
    std::vector<CreateFunction> m_old;
};

}  // namespace qvtest
