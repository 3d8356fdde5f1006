#include "core/DataCreators.h"

#include <array>
#include <span>

#include "core/CDataFactory.h"
#include "core/WatcherRegistry.h"
#include "definitions/CConstant.h"
#include "definitions/CCriteria.h"
#include "definitions/CRefGroup.h"
#include "entities/CDrawing.h"
#include "entities/CFieldFmt.h"
#include "entities/CFieldVal.h"
#include "entities/COnnector.h"
#include "entities/CScenario.h"
#include "entities/CSubChart.h"
#include "entities/CSubTitle.h"
#include "model/CAuthor.h"
#include "model/CAuxFmt.h"
#include "model/CAuxLine.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPerson.h"
#include "model/CPosition.h"
#include "model/CRecord.h"

namespace ywx {

namespace {

// A creator whose making is bound by its class.
class CTableCreator : public CDataHolder::Creator {
public:
    explicit CTableCreator(int32_t typeCode) : Creator(typeCode) {}

    bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out) override
    {
        const CreateFunction function = Choose(owner);
        if (!function || !function(owner, id, out)) {
            out.ResetObjectPtr();
            return false;
        }
        return true;
    }

    CreateFunction& Function(ECreateVariant variant)
    {
        return variant == kCreateUnderProject ? m_underProject : m_default;
    }

private:
    CreateFunction Choose(CDataUnknown* owner) const
    {
        if (TypeCode() != kTypeRefGroup) {
            return m_default;
        }
        // Reference groups need an owner; under the project they are expression groups.
        if (!owner) {
            return nullptr;
        }
        return owner->GetTypeCode() == kTypeProject ? m_underProject : m_default;
    }

    CreateFunction m_default = nullptr;
    CreateFunction m_underProject = nullptr;
};

// Projects are made directly, never by type code.
class CProjectCreator final : public CDataHolder::Creator {
public:
    CProjectCreator() : Creator(kTypeProject) {}
    bool Create(CDataUnknown* /*owner*/, int32_t /*id*/, XPtr<CDataUnknown>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
};

// The creatable classes in the order of the type-code table (the project first).
constexpr std::array<int32_t, 44> kTableTypeCodes = {
    kTypeFieldDef,     kTypeEasyDesign,  kTypeBoxDesign,   kTypeCriteria,        kTypeRefGroup,
    kTypeClampingItem, kTypeClamping,    kTypeProfileItem, kTypeProfile,         kTypeRepSummary,
    kTypeRepGroupItem, kTypeRepSortItem, kTypeRepSelItem,  kTypeReport,          kTypeIndexItem,
    kTypeIndex,        kTypeSummaryItem, kTypeSummary,     kTypeScenario,        kTypePerson,
    kTypeHierarchy,    kTypeRecord,      kTypeAuxFmt,      kTypeAuxLine,         kTypeDrawing,
    kTypeFieldVal,     kTypeChart,       kTypeSubChart,    kTypeSubTitle,        kTypePosition,
    kTypeConnector,    kTypeFieldFmt,    kTypeConstant,    kTypeItemLabel,       kTypeItemField,
    kTypeItemsRow,     kTypeSeparator,   kTypeRowsCell,    kTypeGridLine,        kTypeAuthor,
    kTypeTracking,     kTypeTrackItem,   kTypeTrackDoing,  kTypeStagingAreaItem,
};

std::array<CTableCreator, kTableTypeCodes.size()>& TableCreators()
{
    static std::array<CTableCreator, kTableTypeCodes.size()> creators = [] {
        return [&]<size_t... I>(std::index_sequence<I...>)
        {
            return std::array<CTableCreator, kTableTypeCodes.size()>{
                CTableCreator(kTableTypeCodes[I])...};
        }
        (std::make_index_sequence<kTableTypeCodes.size()>());
    }();
    return creators;
}

constexpr auto kCreated = CDataFactory::kWatchCreation;
constexpr auto kDeleted = CDataFactory::kWatchDeletion;

constexpr SWatchedEvent kScenarioEvents[] = {
    {kCreated, kTypeFieldDef}, {kCreated, kTypeProfile}, {kCreated, kTypeReport},
    {kCreated, kTypeIndex},    {kCreated, kTypeSummary}, {kDeleted, kTypeFieldDef},
    {kDeleted, kTypeProfile},  {kDeleted, kTypeReport},  {kDeleted, kTypeIndex},
    {kDeleted, kTypeSummary},  {kDeleted, kTypePerson},
};
constexpr SWatchedEvent kHierarchyEvents[] = {{kCreated, kTypeCriteria}, {kDeleted, kTypeCriteria}};

// One watch path of a creator, filed under type codes of the creation or deletion registry.
using SWatchFiling = SWatchedEvent;

void FilePath(const WatchPath& path, std::span<const SWatchFiling> filings)
{
    for (const SWatchFiling& filing : filings) {
        CDataFactory::AddWatchPath(filing.registry, filing.typeCode, path);
    }
}

void FilePath(const WatchPath& path, std::initializer_list<SWatchFiling> filings)
{
    FilePath(path, std::span<const SWatchFiling>(filings.begin(), filings.size()));
}

// The watch paths a creator registers when it is linked in.
void RegisterWatchPaths(int32_t typeCode)
{
    switch (typeCode) {
        case kTypeProject:
            FilePath({kTypeProject}, {{kCreated, kTypeFieldDef},
                                      {kDeleted, kTypeFieldDef},
                                      {kCreated, kTypeCriteria},
                                      {kDeleted, kTypeCriteria}});
            break;
        case kTypeFieldDef:
            // Only formula fields follow the deletion of other fields; they register
            // themselves, so deleting a field does not visit every field of the project.
            FilePath({kTypeFieldDef}, {{kDeleted, kTypeFieldDef}});
            DeclareRegisteringWatcher(kTypeFieldDef);
            break;
        case kTypeEasyDesign:
            FilePath(
                {kTypeEasyDesign},
                {{kDeleted, kTypeFieldDef}, {kDeleted, kTypeProfile}, {kDeleted, kTypeRefGroup}});
            break;
        case kTypeBoxDesign:
            // The project's box designs make a field's list when it is first asked for, so a
            // new field definition needs no walk over every design.
            FilePath({kTypeBoxDesign}, {{kDeleted, kTypeFieldDef}, {kDeleted, kTypeProfile}});
            break;
        case kTypeProfile:
            // A profile's rule sets make a new criteria's rule when they are next looked at, so
            // a new criteria needs no walk over every profile.
            FilePath({kTypeProfile}, {{kDeleted, kTypeFieldDef},
                                      {kDeleted, kTypeCriteria},
                                      {kDeleted, kTypeProfile}});
            break;
        case kTypeReport:
        case kTypeIndex:
        case kTypeSummary:
            FilePath({typeCode}, {{kDeleted, kTypeFieldDef}});
            break;
        case kTypeScenario:
            // Only scenarios that hold hierarchies or persons have anything to do when
            // definitions come and go; the project registers those (CProject::NoteAttached), so
            // that creating an object does not visit every scenario.
            FilePath({kTypeScenario}, kScenarioEvents);
            DeclareRegisteringWatcher(kTypeScenario);
            break;
        case kTypeHierarchy:
            FilePath({kTypeScenario, kTypeHierarchy}, kHierarchyEvents);
            DeclareRegisteringWatcher(kTypeHierarchy);
            break;
        case kTypeChart:
            FilePath({kTypeScenario, kTypeHierarchy, kTypeChart}, {{kDeleted, kTypeRefGroup}});
            break;
        default:
            break;
    }
}

bool& Registered()
{
    static bool registered = false;
    return registered;
}

}  // namespace

std::span<const SWatchedEvent> ScenarioWatchedEvents()
{
    return kScenarioEvents;
}

std::span<const SWatchedEvent> HierarchyWatchedEvents()
{
    return kHierarchyEvents;
}

void RegisterDataCreators()
{
    if (Registered()) {
        return;
    }
    Registered() = true;
    static CProjectCreator projectCreator;
    CDataHolder::RegisterCreator(projectCreator);
    RegisterWatchPaths(kTypeProject);
    for (CTableCreator& creator : TableCreators()) {
        CDataHolder::RegisterCreator(creator);
        RegisterWatchPaths(creator.TypeCode());
    }
    BindCreateFunction(kTypeScenario, &CScenario::Creator);
    BindCreateFunction(kTypePerson, &CPerson::Creator);
    BindCreateFunction(kTypeHierarchy, &CHierarchy::Creator);
    BindCreateFunction(kTypeRecord, &CRecord::Creator);
    BindCreateFunction(kTypeFieldVal, &CFieldVal::Creator);
    BindCreateFunction(kTypeConstant, &CConstant::Create);
    BindCreateFunction(kTypeCriteria, &CCriteria::Create);
    BindCreateFunction(kTypeRefGroup, &CRefGroup::Create);
    BindCreateFunction(kTypeRefGroup, &CRefGroup::CreateUnderProject, kCreateUnderProject);
    BindCreateFunction(kTypeChart, &CChart::Creator);
    BindCreateFunction(kTypePosition, &CPosition::Creator);
    BindCreateFunction(kTypeDrawing, &CDrawing::Creator);
    BindCreateFunction(kTypeSubChart, &CSubChart::Creator);
    BindCreateFunction(kTypeSubTitle, &CSubTitle::Creator);
    BindCreateFunction(kTypeConnector, &COnnector::Creator);
    BindCreateFunction(kTypeFieldFmt, &CFieldFmt::Creator);
    BindCreateFunction(kTypeAuxLine, &CAuxLine::Creator);
    BindCreateFunction(kTypeAuxFmt, &CAuxFmt::Creator);
    BindCreateFunction(kTypeAuthor, &CAuthor::Creator);
}

CreateFunction BindCreateFunction(int32_t typeCode, CreateFunction function, ECreateVariant variant)
{
    for (CTableCreator& creator : TableCreators()) {
        if (creator.TypeCode() == typeCode) {
            CreateFunction& slot = creator.Function(variant);
            const CreateFunction old = slot;
            slot = function;
            return old;
        }
    }
    return nullptr;
}

bool CreatesWith(int32_t typeCode, CreateFunction function)
{
    if (!function || typeCode == kTypeRefGroup) {
        return false;
    }
    const CDataHolder::Creator* found = CDataHolder::FindCreator(typeCode);
    for (CTableCreator& creator : TableCreators()) {
        if (&creator == found) {
            return creator.Function(kCreateDefault) == function;
        }
    }
    return false;
}

}  // namespace ywx
