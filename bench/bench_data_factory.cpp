/*
 * Times the data factory on three loads: objects created by type code, distinct values interned,
 * and equal records read and then purged. Small local classes supply the project, the person and
 * the cached record, and Setup ties them to type codes, so the factory reaches them through
 * function pointers. Each benchmark calls Setup before its loop. Each iteration makes a new
 * project, fills it and drops it, so teardown is timed along with the work. Cached records take a
 * path apart from ordinary children and are matched by the hash and equality of one integer.
 */
#include <benchmark/benchmark.h>

#include <unordered_map>

#include "core/CDataFactory.h"
#include "core/DataCreators.h"
#include "styles/XProperty.h"
#include "undo/CDataHolded.h"

using namespace ywx;

namespace {

// A factory that files its children by id, as the project does for a flat collection.
class CBenchProject final : public CDataFactory {
public:
    CBenchProject() : CDataFactory(nullptr) {}
    ~CBenchProject() override
    {
        // The cacher's unComplete runs before any filed child is released. The loop then gives
        // back the reference that AttachChild took, since the map holds plain pointers and would
        // not do so itself.
        CDataCacher::unComplete();
        for (auto& [id, child] : m_children) {
            child->Release();
        }
    }
    int32_t GetTypeCode() override { return kTypeProject; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    void AcceptAction(XAction&) override {}
    bool AttachChild(CDataUnknown* child) override
    {
        // Cached types do not enter m_children, so the destructor's loop does not release them.
        // Other children are kept alive by the reference added below.
        if (HasCachedType(child->GetTypeCode())) {
            return AttachCachedChild(child);
        }
        child->AddRef();
        m_children.emplace(child->GetId(), child);
        return true;
    }
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override
    {
        // Only the project itself can be found here. The filed children are not searched, so
        // another type or id gives a null pointer and false.
        out = XPtr<CDataUnknown>(typeCode == kTypeProject && id == kProjectId ? this : nullptr);
        return !out.IsNull();
    }
    using CDataUnknown::FindObject;

private:
    std::unordered_map<int32_t, CDataUnknown*> m_children;
};

class CBenchPerson final : public CDataHolded {
public:
    CBenchPerson(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}
    int32_t GetTypeCode() override { return kTypePerson; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
};

bool MakePerson(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CBenchPerson(owner, id));
    return true;
}

// A style property of one integer and a value record that holds it.
class CBenchValue final : public XProperty {
public:
    explicit CBenchValue(int value) : m_value(value) {}
    uint32_t GetMask() const override { return 1; }
    bool Intersect(XObj*) override { return false; }
    bool Assign(XObj*) override { return false; }
    bool Merge(XObj*, uint32_t) override { return false; }
    bool IsEqual(XObj* other) const override
    {
        // The cast gives null for a null pointer or another kind of object, and both then compare
        // as unequal.
        auto* value = dynamic_cast<CBenchValue*>(other);
        return value && value->m_value == m_value;
    }
    uint32_t GetMarkedMask() const override { return 1; }
    void OrFieldMask(uint32_t) override {}
    void ClearFieldMask(uint32_t) override {}

    int m_value;
};

class CBenchRecord final : public CDataCached {
public:
    CBenchRecord(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}
    int32_t GetTypeCode() override { return kTypeBoxFmt; }
    void SetName(const XVariant& value) override
    {
        // The variant must hold a CBenchValue, because the cast result is used untested. The
        // integer is copied, so the record does not depend on the property afterwards.
        m_value = dynamic_cast<CBenchValue*>(value.GetObject())->m_value;
    }
    bool IsEqualTo(XProperty* property) override
    {
        return static_cast<CBenchValue*>(property)->m_value == m_value;
    }
    void WriteProperties(XAction&) override {}
    void ReadProperty(int32_t, const void*, int32_t) override {}

    int m_value = 0;
};

CDataCached* MakeRecord(CDataUnknown* owner, int32_t id)
{
    return new CBenchRecord(owner, id);
}
// Must agree with HashRecord: a property and a record with the same integer need the same hash, or
// a lookup by property would miss its equal record. IsEqualTo compares that same integer.
uint64_t HashValue(XProperty& property)
{
    return std::hash<int>()(static_cast<CBenchValue&>(property).m_value);
}
uint64_t HashRecord(CDataCached& record)
{
    return std::hash<int>()(static_cast<CBenchRecord&>(record).m_value);
}

void Setup()
{
    RegisterDataCreators();
    BindCreateFunction(kTypePerson, &MakePerson);
    CDataCacher::RegisterCachedType(kTypeBoxFmt, {&MakeRecord, &HashValue, &HashRecord});
}

// Loading a large chart creates every person by type code.
void BM_CreateObjectsByTypeCode(benchmark::State& state)
{
    Setup();
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // The project's destructor, with its release of every person, falls inside the timed loop.
        // Ids run from 0 to count - 1, so no two persons share a map key.
        XPtr<CBenchProject> project(new CBenchProject);
        for (int32_t id = 0; id < count; ++id) {
            benchmark::DoNotOptimize(
                project->CreateObject(project.Get(), kTypePerson, id, nullptr));
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CreateObjectsByTypeCode)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Every distinct format of a chart is interned once.
void BM_InternDistinctValues(benchmark::State& state)
{
    Setup();
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        XPtr<CBenchProject> project(new CBenchProject);
        for (int value = 0; value < count; ++value) {
            // Each integer is new to this project, so no lookup can end at an equal record.
            XPtr<CBenchValue> property(new CBenchValue(value));
            benchmark::DoNotOptimize(project->InternValue(property.Get(), kTypeBoxFmt));
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InternDistinctValues)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A file holds n records of one look (as older files do, one per box); reading them files them
// all under one hash, and the purge that follows a load takes every one out again.
void BM_ReadEqualRecordsThenPurge(benchmark::State& state)
{
    Setup();
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        XPtr<CBenchProject> project(new CBenchProject);
        for (int32_t id = 1; id <= count; ++id) {
            XPtr<CDataUnknown> record;
            project->CreateObjectOfType(kTypeBoxFmt, id, &record);
            project->AddObject(record.Get());
            // The record is attached while m_value is still 0 and gets its 7 afterwards, so a hash
            // taken during AddObject would be that of the wrong value.
            static_cast<CBenchRecord&>(*record).m_value = 7;
        }
        // The next intern hashes what was read and finds the first of the equal records.
        XPtr<CBenchValue> look(new CBenchValue(7));
        benchmark::DoNotOptimize(project->InternValue(look.Get(), kTypeBoxFmt));
        project->PurgeUnreferenced();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadEqualRecordsThenPurge)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
