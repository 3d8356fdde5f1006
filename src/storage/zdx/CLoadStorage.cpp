/*
 * Rebuilds a project's objects from a stream of begin, property and end events. BeginObject finds
 * or creates the object a record stands for and pushes it on m_open, PutProperty sets values on
 * the current object, and EndObject pops it. Records that cannot be placed are counted in
 * m_skipDepth instead, so begins and ends must stay paired. While m_conversion is set, begin and
 * end rules also remap ids, create criteria and merge or rename groups, to bring older projects
 * into the present form. Damage is reported through m_error rather than by a return value.
 */
#include "storage/zdx/CLoadStorage.h"

#include <QUrl>
#include <algorithm>
#include <cstring>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChCriteria.h"
#include "definitions/XChExpGroup.h"
#include "expressions/CExpression.h"
#include "model/XChart.h"
#include "reports/XChReport.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/filters/COffice.h"
#include "styles/CExpGroupStyle.h"
#include "styles/CProfileItemStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/CDataHolded.h"

namespace ZD5 {

using ywx::CDataUnknown;
using ywx::XPtr;

namespace {

// Property ids the storage looks at.
constexpr int32_t kPropFieldDefDeferred = 161;  // bytes that need every other object first
constexpr int32_t kPropProjectFormat = 36;
constexpr int32_t kPropLegendCriteria = 106;
constexpr int32_t kPropProfileItemLink = 163;

// Level designs above this level share its design.
constexpr int32_t kHighestLevelDesign = 15;
// Projects whose format id, rounded down to a project id, lies below this are converted.
constexpr int32_t kFirstUnconvertedFormat = 13;
// Criteria ids map to 0 when the stream names a criteria it did not hold.
constexpr int32_t kUnknownCriteria = 0;
// This value passes through the id mapping of PutProperty unchanged, unlike an unknown id, which
// becomes 0.
constexpr int32_t kNoCriteriaReference = -1;

const QString& GroupNameBase()
{
    static const QString base = QStringLiteral("Group1");
    return base;
}
const QString& CriteriaNameBase()
{
    static const QString base = QStringLiteral("Criteria");
    return base;
}
const QString& InvalidName()
{
    static const QString name = QStringLiteral("--invalid name--");
    return name;
}

bool IsOfType(const CDataUnknown* object, int32_t typeCode)
{
    return object && const_cast<CDataUnknown*>(object)->GetTypeCode() == typeCode;
}

// The walk starts at the object itself, so a chart counts as lying in a chart; null gives false.
bool LiesInChart(CDataUnknown* object)
{
    for (CDataUnknown* p = object; p; p = p->GetOwner()) {
        if (p->GetTypeCode() == ywx::kTypeChart) {
            return true;
        }
    }
    return false;
}

// The text of an object's name value; empty when the name is no text.
QString NameText(CDataUnknown* object)
{
    if (!object) {
        return InvalidName();
    }
    ywx::XVariant value;
    object->GetName(value);
    return value.Kind() == ywx::kVarText ? value.Text() : QString();
}

// Turns an expression into bytes so that two of them can be compared by content with ==. A null
// expression or a size of 0 or less gives an empty vector.
std::vector<uint8_t> StoredForm(ywx::CExpression* expression)
{
    std::vector<uint8_t> bytes;
    if (!expression) {
        return bytes;
    }
    bytes.resize(static_cast<size_t>(std::max(expression->GetBufferSize(), 0)));
    uint8_t* cursor = bytes.data();
    if (!bytes.empty()) {
        expression->WriteToBuffer(cursor);
    }
    return bytes;
}

// A criteria's name value carries its expression as an object, which is why GetName is used here
// and GetDisplayName where the text is wanted.
std::vector<uint8_t> CriteriaExpression(CDataUnknown* criteria)
{
    ywx::XVariant value;
    if (!criteria || !criteria->GetName(value)) {
        return {};
    }
    const XPtr<ywx::CExpression> expression = XPtr<ywx::CExpression>::Cast(value.GetObject());
    return StoredForm(expression.Get());
}

// Prefers the id of the XChCriteria interface and falls back on the object's own id. Null gives 0,
// which MergeCriteriaGroup treats as no usable criteria.
int32_t CriteriaIdOf(CDataUnknown* criteria)
{
    auto* typed = criteria ? dynamic_cast<ywx::XChCriteria*>(criteria) : nullptr;
    return typed ? typed->GetId() : criteria ? criteria->GetId() : kUnknownCriteria;
}

// Hands every property it is given to another object.
class CPropertyForwarder final : public ywx::XAction {
public:
    explicit CPropertyForwarder(CDataUnknown* target) : m_target(target) {}
    void OnProperty(int32_t propertyId, const void* value, int32_t extra) override
    {
        // The end marker closes the list of the source object and is no property of the target.
        if (propertyId != kEndOfProperties) {
            m_target->SetProperty(propertyId, value, extra);
        }
    }

private:
    CDataUnknown* m_target;
};

}  // namespace

// Accepts either a load in progress or a project itself; anything else, null included, gives null.
ywx::CProject* LoadTarget(ywx::XObj* storage)
{
    if (auto* load = dynamic_cast<CLoadStorage*>(storage)) {
        return load->GetTarget();
    }
    return dynamic_cast<ywx::CProject*>(storage);
}

CLoadStorage::CLoadStorage(ywx::CProject* target) : m_target(target)
{
    m_placeholders.emplace_back(new ywx::COffice(nullptr, ywx::kNextFreeId));
}

CLoadStorage::~CLoadStorage() = default;

void CLoadStorage::SetTarget(ywx::CProject* target)
{
    m_target = XPtr<ywx::CProject>(target);
}

// With a root set, the outermost record must have the root's type; without one it must be a
// project.
void CLoadStorage::SetRootObject(CDataUnknown* root)
{
    m_root = XPtr<CDataUnknown>(root);
}

bool CLoadStorage::IsPlaceholder(const CDataUnknown* object) const
{
    return std::any_of(m_placeholders.begin(), m_placeholders.end(),
                       [object](const XPtr<CDataUnknown>& p) { return p.Get() == object; });
}

// Returns true on every path, so a caller learns of damage from m_error only.
bool CLoadStorage::BeginObject(int32_t typeCode, int32_t id, bool real)
{
    if (!real) {
        return true;
    }
    // Inside a skipped record only the depth is counted. A skipped record with two children runs
    // 1, 2, 1, 2, 1, 0, and reading resumes when its own end brings the count back to 0.
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return true;
    }
    if (!m_target || m_error != 0) {
        if (!m_target) {
            m_error = ywx::kFileObjectStreamDamaged;
        }
        ++m_skipDepth;
        return true;
    }
    CDataUnknown* current = GetCurrent();
    CDataUnknown* project = m_target.Get();
    // Guesses the age of the project from the order of its records as long as nothing has marked
    // it as old. A group directly in the project takes the entry with its own id out of the map:
    // with criteria 1 and 2 noted, groups 1 and 2 remove both, and a group 3 would then find the
    // map empty and turn conversion on.
    if (!m_conversion) {
        if (typeCode == ywx::kTypeCriteria) {
            m_criteriaIds[id] = id;
        } else if (typeCode == ywx::kTypeRefGroup && current == project) {
            // A group before any criteria is the expression group of an older project.
            m_conversion = m_criteriaIds.empty();
            if (!m_conversion) {
                m_criteriaIds.erase(id);
            }
        }
    }
    // May change id, so it has to run before Resolve looks the object up. EndObject ignores the id
    // it is given and is not affected by the change.
    if (m_conversion) {
        ApplyBeginRules(typeCode, id);
    }
    XPtr<CDataUnknown> resolved = Resolve(typeCode, id);
    // An error means the stream is damaged and the record is skipped; a null result without an
    // error still gets the chance of a placeholder.
    if (m_error != 0) {
        ++m_skipDepth;
        return true;
    }
    if (!resolved) {
        resolved = Placeholder(typeCode, id);
    }
    if (!resolved) {
        // Neither found, made nor stood in for: the object and everything in it are passed over.
        ++m_skipDepth;
        return true;
    }
    // The pointer on m_open keeps the object current until its end, where EndCopy answers this
    // BeginCopy.
    m_open.push_back(resolved);
    m_target->BeginCopy(resolved.Get());
    return true;
}

// Finds the object for a record by its place: the root for the outermost one, a level design in a
// chart, an item with a negative id, or otherwise an object found or created by type and id. Null
// without m_error set means there is no such object.
XPtr<CDataUnknown> CLoadStorage::Resolve(int32_t typeCode, int32_t id)
{
    CDataUnknown* current = GetCurrent();
    if (!current) {
        // The outermost record: the given root, or else the project.
        if (m_root) {
            if (m_root->GetTypeCode() == typeCode) {
                return m_root;
            }
        } else if (typeCode == ywx::kTypeProject) {
            return XPtr<CDataUnknown>(m_target.Get());
        }
        m_error = ywx::kFileObjectStreamDamaged;
        return {};
    }
    if (typeCode == ywx::kTypeProject) {
        // Only the outermost object is a project.
        m_error = ywx::kFileObjectStreamDamaged;
        return {};
    }
    const int32_t currentType = current->GetTypeCode();
    if (typeCode == ywx::kTypeBoxDesign && currentType == ywx::kTypeChart) {
        auto* chart = dynamic_cast<ywx::XChart*>(current);
        XPtr<ywx::XChBoxDesign> design;
        // Levels above 15 use the design of level 15, so id 20 is looked up as 15.
        if (chart && chart->GetLevelDesign(std::min(id, kHighestLevelDesign), design) && design) {
            return XPtr<CDataUnknown>(design->AsDataObject());
        }
        return {};
    }
    // Negative ids do not go through the create command. Report items are inserted under the id
    // first, and the lookup below then has to find them by that same id; for other types it finds
    // only what already exists.
    if (id < 0) {
        if (currentType == ywx::kTypeReport) {
            if (auto* report = dynamic_cast<ywx::XChReport*>(current)) {
                if (typeCode == ywx::kTypeRepGroupItem) {
                    XPtr<ywx::XChRepGroupItem> item;
                    report->InsertGroupItem(id, item, nullptr);
                } else if (typeCode == ywx::kTypeRepSortItem) {
                    XPtr<ywx::XChRepSortItem> item;
                    report->InsertSortItem(id, item, nullptr);
                } else if (typeCode == ywx::kTypeRepSelItem) {
                    XPtr<ywx::XChRepSelItem> item;
                    report->InsertSelItem(id, item, nullptr);
                }
            }
        }
        XPtr<CDataUnknown> found;
        current->FindObject(typeCode, id, &found);
        return found;
    }
    return FindOrCreate(current, typeCode, id);
}

// The outcome of the command is not looked at. The second lookup decides, so null comes back when
// the command made nothing that can be found under this type and id.
XPtr<CDataUnknown> CLoadStorage::FindOrCreate(CDataUnknown* owner, int32_t typeCode, int32_t id)
{
    XPtr<CDataUnknown> found;
    owner->FindObject(typeCode, id, &found);
    if (!found) {
        m_target->ExecuteCommand(ywx::XCommand::InitKind3ForKey(owner, typeCode, id));
        owner->FindObject(typeCode, id, &found);
    }
    return found;
}

XPtr<CDataUnknown> CLoadStorage::Placeholder(int32_t typeCode, int32_t id)
{
    for (const XPtr<CDataUnknown>& placeholder : m_placeholders) {
        if (placeholder->GetTypeCode() != typeCode) {
            continue;
        }
        if (auto* fake = dynamic_cast<ywx::CFakeObject*>(placeholder.Get())) {
            fake->Retarget(GetCurrent(), id);
            return placeholder;
        }
    }
    return {};
}

void CLoadStorage::PutProperty(int32_t propertyId, const void* value, int32_t count)
{
    if (propertyId == kEndOfProperties || m_skipDepth > 0) {
        return;
    }
    // A property outside any open object means that begins and ends do not match the data.
    CDataUnknown* current = GetCurrent();
    if (!current) {
        m_error = ywx::kFileObjectStreamDamaged;
        return;
    }
    const int32_t typeCode = current->GetTypeCode();
    if (typeCode == ywx::kTypeProject && propertyId == ywx::CProject::kPropProtectionKey) {
        // The key never comes from outside: only an open that deciphered the stream sets it.
        return;
    }
    // The bytes are copied because they are applied long after this call, when the project ends.
    // Missing data or a count of 0 or less is kept as an empty value, so that it still reaches the
    // object later.
    if (typeCode == ywx::kTypeFieldDef && propertyId == kPropFieldDefDeferred) {
        const auto* bytes = static_cast<const uint8_t*>(value);
        std::vector<uint8_t> kept;
        if (bytes && count > 0) {
            kept.assign(bytes, bytes + count);
        }
        // The index is the place the new entry will take in m_deferred. A second value for the
        // same field definition replaces the bytes but keeps the first one's place in the order.
        const auto [at, added] = m_deferredIndex.try_emplace(current, m_deferred.size());
        if (added) {
            m_deferred.push_back(
                SDeferred{XPtr<CDataUnknown>(current), propertyId, std::move(kept)});
        } else {
            m_deferred[at->second].bytes = std::move(kept);
        }
        return;
    }
    // Declared outside the block because value may point at it until SetProperty below has run.
    int32_t mapped = 0;
    if (m_conversion && typeCode == ywx::kTypeDrawingLegendItem &&
        propertyId == kPropLegendCriteria && value) {
        const int32_t criteria = *static_cast<const int32_t*>(value);
        if (criteria != kNoCriteriaReference) {
            // Clamping items got new criteria ids in ApplyBeginRules, so legend items must follow.
            // With 3 mapped to 7, a reference to 3 becomes 7, while a reference to an unmapped 4
            // becomes 0 and is remembered as such.
            mapped = m_criteriaIds.try_emplace(criteria, kUnknownCriteria).first->second;
            value = &mapped;
        }
    }
    if (m_version < kFirstVersionWithLinkStyle && typeCode == ywx::kTypeProfileItem &&
        propertyId == kPropProfileItemLink) {
        LinkFromProfileItem(current, value, count);
    }
    current->SetProperty(propertyId, value, count);
    // Runs after SetProperty so that GetFormatId already gives the value just read. It overrides
    // the guess made in BeginObject and can turn conversion off as well as on; a format id of 0 or
    // less counts as old.
    if (typeCode == ywx::kTypeProject && propertyId == kPropProjectFormat) {
        const int32_t formatId = m_target->GetFormatId();
        m_conversion = formatId <= 0 || ywx::RoundDownToOneMod4(formatId) < kFirstUnconvertedFormat;
    }
}

// Takes count UTF-16 units of text and, when they form a usable link, sets them as a style of the
// profile item. The property itself is still set by the caller.
void CLoadStorage::LinkFromProfileItem(CDataUnknown* item, const void* value, int32_t count)
{
    if (!value || count <= 0) {
        return;
    }
    const QString text = QString::fromUtf16(static_cast<const char16_t*>(value), count);
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
                     !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
    if (!url.isValid() || (!web && !mail)) {
        return;
    }
    ywx::XPropAuto<ywx::CPropT<ywx::CProfileItemStyle, ywx::kPropProfileItemStyle>> style(
        ywx::CProfileItemStyle::kMaskSecondText);
    style.secondText = ywx::XVariant::InitString(text);
    m_target->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&style, item));
}

// The type and id are ignored: the object that ends is the last one on m_open.
void CLoadStorage::EndObject(int32_t /*typeCode*/, int32_t /*id*/, bool real)
{
    if (!real) {
        return;
    }
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return;
    }
    if (m_open.empty()) {
        m_error = ywx::kFileObjectStreamDamaged;
        return;
    }
    // Held in a pointer of its own, since the entry on m_open goes away before the object is used
    // for the last time.
    XPtr<CDataUnknown> ending = m_open.back();
    // The rules must run before the pop, because they find the enclosing object one place below
    // the ending one. A replacement takes over the rest of this method.
    if (m_conversion) {
        if (XPtr<CDataUnknown> replacement = ApplyEndRules(ending.Get())) {
            ending = std::move(replacement);
        }
    }
    m_open.pop_back();
    const int32_t endingType = ending->GetTypeCode();
    // For these older versions the office record is a placeholder; its id and value are kept in
    // the project's office map before another record can reuse it.
    if (endingType == ywx::kTypeOffice && m_version <= kLastVersionWithOffices &&
        IsPlaceholder(ending.Get())) {
        if (auto* office = dynamic_cast<ywx::COffice*>(ending.Get())) {
            m_target->GetOfficeMap()[office->GetId()] = office->GetOfficeValue();
        }
    }
    // The name is noted at the end because the properties read since the begin may have changed
    // it. Before the first build there is nothing to update, as EnsureCriteriaNames collects the
    // names later.
    if (endingType == ywx::kTypeCriteria && m_criteriaNamesBuilt) {
        NoteCriteriaName(ending.Get());
    }
    // By now the records inside the project have been read, so the deferred values can find the
    // objects they need. This must come before EndCopy closes the project.
    if (ending.Get() == static_cast<CDataUnknown*>(m_target.Get())) {
        ApplyDeferred();
    }
    m_target->EndCopy(ending.Get());
}

void CLoadStorage::ApplyDeferred()
{
    std::vector<SDeferred> deferred;
    // The list is emptied before the values are applied, so each is set once, in the order in
    // which its field definition first appeared.
    deferred.swap(m_deferred);
    m_deferredIndex.clear();
    for (SDeferred& value : deferred) {
        value.fieldDef->SetProperty(value.propertyId,
                                    value.bytes.empty() ? nullptr : value.bytes.data(),
                                    static_cast<int32_t>(value.bytes.size()));
    }
}

// ---- Conversion of older projects ----

void CLoadStorage::ApplyBeginRules(int32_t typeCode, int32_t& id)
{
    // The object enclosing the new record, which is not yet on m_open.
    CDataUnknown* current = GetCurrent();
    const bool inClampingItem = IsOfType(current, ywx::kTypeClampingItem);
    switch (typeCode) {
        // In an older project a clamping item brings its own condition, so each one gets a new
        // criteria and takes its id. If item 2 in a chart gets criteria 9, the record opens as 9,
        // the map holds 2 to 9 for the chart's legend items, and the group and box design inside
        // also open as 9.
        case ywx::kTypeClampingItem: {
            EnsureCriteriaNames();
            XPtr<ywx::XChCriteria> made;
            const int32_t newId = m_target->CreateCriteria(&made, ywx::kNextFreeId);
            // The id still asking for a free one means that no criteria was made; the record then
            // keeps its own id.
            if (newId == ywx::kNextFreeId) {
                break;
            }
            if (made) {
                NoteCriteriaName(made->AsDataObject());
            }
            if (LiesInChart(current)) {
                m_criteriaIds[id] = newId;
            }
            id = newId;
            break;
        }
        case ywx::kTypeRefGroup:
            if (inClampingItem) {
                id = current->GetId();
            } else if (current == static_cast<CDataUnknown*>(m_target.Get()) && id != 0) {
                XPtr<ywx::XChCriteria> made;
                m_target->CreateCriteria(&made, id);
                if (made && m_criteriaNamesBuilt) {
                    NoteCriteriaName(made->AsDataObject());
                }
            }
            break;
        case ywx::kTypeBoxDesign:
            if (inClampingItem) {
                id = current->GetId();
            }
            break;
        default:
            break;
    }
}

// Returns the object to finish in place of the ending one, or null to keep it. The ending object
// must still be on top of m_open.
XPtr<CDataUnknown> CLoadStorage::ApplyEndRules(CDataUnknown* ending)
{
    switch (ending->GetTypeCode()) {
        case ywx::kTypeChart:
            // The old ids are valid within one chart only; the next chart may use the same numbers
            // for other criteria.
            m_criteriaIds.clear();
            return {};
        case ywx::kTypeRefGroup: {
            CDataUnknown* enclosing =
                m_open.size() >= 2 ? m_open[m_open.size() - 2].Get() : nullptr;
            if (IsOfType(enclosing, ywx::kTypeClampingItem)) {
                return MergeCriteriaGroup(ending);
            }
            if (enclosing == static_cast<CDataUnknown*>(m_target.Get()) && ending->GetId() != 0) {
                MakeGroupNameUnique(ending);
            }
            return {};
        }
        default:
            return {};
    }
}

// Collects the names once, on first need. From then on the flag tells the other methods to report
// each criteria they make or finish.
void CLoadStorage::EnsureCriteriaNames()
{
    if (m_criteriaNamesBuilt) {
        return;
    }
    m_criteriaNamesBuilt = true;
    XPtr<ywx::XIterator> criteria;
    m_target->GetCriteria(&criteria);
    for (const XPtr<ywx::XObj>& item : ywx::ItemsOf(criteria.Get())) {
        NoteCriteriaName(item->AsDataObject());
    }
}

// Keeps two maps in step: m_criteriaNames finds a criteria by name, and m_criteriaNamed remembers
// the name it was listed under, so a renamed one can be moved.
void CLoadStorage::NoteCriteriaName(CDataUnknown* criteria)
{
    if (!criteria) {
        return;
    }
    QString name;
    criteria->GetDisplayName(name);
    const auto known = m_criteriaNamed.find(criteria);
    if (known != m_criteriaNamed.end()) {
        const auto listed = m_criteriaNames.find(known->second);
        // Names may be shared, and the last one noted holds the entry. If A and B are both
        // "Criteria1" and B holds it, renaming A must not remove B's entry.
        if (listed != m_criteriaNames.end() && listed->second.Get() == criteria) {
            m_criteriaNames.erase(listed);
        }
    }
    m_criteriaNamed[criteria] = name;
    m_criteriaNames[name] = XPtr<CDataUnknown>(criteria);
}

// Handles the group of a converted clamping item when it ends. If an equal criteria is already
// used by a clamping item of the same holder, reading moves over to that item and its group is
// returned. Otherwise the group may get a new name, and null is returned.
XPtr<CDataUnknown> CLoadStorage::MergeCriteriaGroup(CDataUnknown* group)
{
    EnsureCriteriaNames();
    QString name = NameText(group);
    auto known = m_criteriaNames.find(name);
    // A name that no criteria has is free and stays as it is. A name held by a criteria with id 0
    // is treated as no name, which widens the search below to all criteria.
    if (!name.isEmpty()) {
        if (known == m_criteriaNames.end()) {
            return {};
        }
        if (CriteriaIdOf(known->second.Get()) == 0) {
            name.clear();
            known = m_criteriaNames.end();
        }
    }
    XPtr<ywx::CExpression> expression;
    if (auto* typed = dynamic_cast<ywx::XChExpGroup*>(group)) {
        typed->GetExpression(expression);
    }
    const std::vector<uint8_t> stored = StoredForm(expression.Get());
    CDataUnknown* match = nullptr;
    auto test = [&](CDataUnknown* candidate) {
        // The first criteria with the same stored expression wins; one with id 0 never matches.
        if (!match && CriteriaIdOf(candidate) != 0 && CriteriaExpression(candidate) == stored) {
            match = candidate;
        }
    };
    // A group without a name may match any noted criteria, while a named one is compared only with
    // the criteria of that name.
    if (name.isEmpty()) {
        for (const auto& [candidateName, candidate] : m_criteriaNames) {
            test(candidate.Get());
        }
    } else {
        test(known->second.Get());
    }
    QString base = name;
    // Strips ASCII digits and spaces from the end, so "Sales 12" gives "Sales". Digits of other
    // scripts are part of the name and stay.
    while (!base.isEmpty() && (base.back().isDigit() || base.back() == QLatin1Char(' ')) &&
           base.back().unicode() < 0x80) {
        base.chop(1);
    }
    CDataUnknown* clampingItem = m_open.size() >= 2 ? m_open[m_open.size() - 2].Get() : nullptr;
    CDataUnknown* holder = clampingItem ? clampingItem->GetOwner() : nullptr;
    // An equal criteria is not enough: the holder must already have a clamping item under its id,
    // with a group inside, or there is nothing to merge into.
    if (match && holder) {
        const int32_t matchId = CriteriaIdOf(match);
        XPtr<CDataUnknown> found;
        holder->FindObject(ywx::kTypeClampingItem, matchId, &found);
        XPtr<CDataUnknown> foundGroup;
        if (found) {
            found->FindObject(ywx::kTypeRefGroup, matchId, &foundGroup);
        }
        if (found && foundGroup) {
            // Properties read before the group went to the item now being left, so they are copied
            // to the matching one; those still to come reach it through m_open.
            if (auto* read = dynamic_cast<ywx::CDataHolded*>(clampingItem)) {
                CPropertyForwarder forwarder(found.Get());
                read->WriteProperties(forwarder);
            }
            // The rest of the clamping item read goes to the one it matched.
            m_open[m_open.size() - 2] = found;
            m_target->ExecuteCommand(ywx::XCommand::InitKind4ForObject(group));
            return foundGroup;
        }
    }
    // Nothing is left of an empty name or of one made of digits alone, such as "2024".
    if (base.isEmpty()) {
        base = CriteriaNameBase();
    }
    QString unique;
    // A number is always added, starting at 1: "Sales 12" becomes "Sales1", or "Sales2" if
    // "Sales1" is taken.
    for (int n = 1;; ++n) {
        unique = base + QString::number(n);
        if (m_criteriaNames.find(unique) == m_criteriaNames.end()) {
            break;
        }
    }
    m_target->ExecuteCommand(ywx::XCommand::InitKind5WithText(unique, group));
    return {};
}

// Gives a project's group a name that no other counted group has, then sets its group flag. Names
// are counted rather than just listed, because several groups may share one until each has been
// through here.
void CLoadStorage::MakeGroupNameUnique(CDataUnknown* group)
{
    if (!m_groupNamesBuilt) {
        m_groupNamesBuilt = true;
        XPtr<ywx::XIterator> groups;
        m_target->GetRefGroups(&groups);
        for (const XPtr<ywx::XObj>& item : ywx::ItemsOf(groups.Get())) {
            if (CDataUnknown* data = item->AsDataObject()) {
                const QString name = NameText(data);
                m_countedGroups[data] = name;
                ++m_groupNameCounts[name];
            }
        }
    }
    // The group itself does not count against its own name.
    if (const auto counted = m_countedGroups.find(group); counted != m_countedGroups.end()) {
        // Without this a group that is already counted would clash with itself and be renamed for
        // nothing. The entry goes at 0, as the loop below and later calls test only whether a name
        // is present.
        if (const auto it = m_groupNameCounts.find(counted->second);
            it != m_groupNameCounts.end() && --it->second == 0) {
            m_groupNameCounts.erase(it);
        }
        m_countedGroups.erase(counted);
    }
    const QString name = NameText(group);
    QString unique = name;
    // A clash replaces the whole name instead of extending it: a second "Region" becomes "Group1",
    // or "Group2" if that is taken too.
    for (int n = 1; m_groupNameCounts.count(unique) != 0; ++n) {
        unique = GroupNameBase() + QString::number(n);
    }
    if (unique != name) {
        m_target->ExecuteCommand(ywx::XCommand::InitKind5WithText(unique, group));
    }
    // Read again after the command, so that the counts follow the name the group really has.
    const QString final = NameText(group);
    m_countedGroups[group] = final;
    ++m_groupNameCounts[final];
    // The flag is set on each group that comes through here, renamed or not.
    ywx::XPropAuto<ywx::CPropT<ywx::CExpGroupStyle, ywx::kPropExpGroupStyle>> style(
        ywx::CExpGroupStyle::kMaskGroupFlag);
    style.groupFlag = 1;
    m_target->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&style, group));
}

}  // namespace ZD5
