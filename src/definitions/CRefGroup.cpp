/*
 * Implements a group that presents the criteria with its own id, in a plain form and in an
 * expression form that adds a field list and a flags word. Attach finds the criteria under the
 * project root and unComplete releases it; in between, names and expressions are read from it and
 * changed through it. The base handles a style request and calls FillOwnStyle or ApplyOwnStyle for
 * what the expression form adds. Changes to the flags word are recorded before they are stored and
 * made known afterwards. Saving splits the flags word into two properties and follows the format
 * version to decide whether the group or its criteria writes the expression.
 */
#include "definitions/CRefGroup.h"

#include <algorithm>
#include <unordered_set>

#include "core/StructureValues.h"
#include "core/XProject.h"
#include "definitions/CCriteria.h"
#include "definitions/CExpressionOnDemand.h"
#include "definitions/CFieldDef.h"
#include "definitions/FormulaChecks.h"
#include "definitions/FormulaTags.h"
#include "expressions/CExpression.h"
#include "styles/CExpGroupStyle.h"
#include "styles/CFormula6.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Stands in when an action names no version. It lies above kVersionCriteriaOwnsExpression, so such
// an action gets the newer layout.
constexpr int32_t kCurrentFormatVersion = 0x000B00F2;
// From this version on the criteria keeps the name and expression; older files keep them with
// the group.
constexpr int32_t kVersionCriteriaOwnsExpression = 0x000700F2;
// The group with this id shows "All Boxes" and cannot be changed.
constexpr int32_t kAllBoxesGroupId = 0;

// GetPropIds hands out a pointer to this array, so it must have static storage.
constexpr int32_t kGroupStyleKinds[] = {kPropExpGroupStyle};

int32_t VersionOf(XAction& action)
{
    const int32_t* version = action.GetFormatVersion();
    return version ? *version : kCurrentFormatVersion;
}

// Null for any other property kind; GetStyle then answers false and SetStyle does nothing.
XPropT<CExpGroupStyle>* AsGroupStyle(XProperty& property)
{
    return property.GetPropId() == kPropExpGroupStyle
               ? dynamic_cast<XPropT<CExpGroupStyle>*>(&property)
               : nullptr;
}

}  // namespace

// ---- The plain group ----

CRefGroup::CRefGroup(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

CRefGroup::~CRefGroup() = default;

// The result is held by out from the start, and the answer is true in every case.
bool CRefGroup::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CRefGroup(owner, id));
    return true;
}

bool CRefGroup::CreateUnderProject(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CExpGroup(owner, id));
    return true;
}

// Without a factory the answer is false, so the caller goes on as for an ordinary edit.
bool CRefGroup::IsReplaying() const
{
    CDataFactory* factory = GetDataFactory();
    return factory && factory->IsReplaying();
}

// Hands out a clone, so the caller does not hold the criteria's own expression. The result is null
// when there is no criteria or it has no expression.
void CRefGroup::GetExpression(XPtr<CExpression>& out)
{
    out.ResetObjectPtr();
    CExpression* expression = m_criteria ? m_criteria->Expression() : nullptr;
    if (expression) {
        out = expression->Clone();
    }
}

bool CRefGroup::GetCriteria(XPtr<XChCriteria>& out)
{
    out = XPtr<XChCriteria>(static_cast<XChCriteria*>(m_criteria.Get()));
    return !out.IsNull();
}

bool CRefGroup::HasName()
{
    return m_criteria && m_criteria->HasName();
}

void CRefGroup::GetDisplayName(QString& out)
{
    out.clear();
    if (m_criteria) {
        m_criteria->GetDisplayName(out);
    }
}

int32_t CRefGroup::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kGroupStyleKinds;
    }
    return static_cast<int32_t>(std::size(kGroupStyleKinds));
}

// Fills two masks: the record's mask names the fields that were given, the property's field mask
// those that may also be changed. For group 0 the second stays empty while the values are still
// given.
bool CRefGroup::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    XPropT<CExpGroupStyle>* typed = AsGroupStyle(property);
    if (!typed) {
        return false;
    }
    // A mask with no known field asks for everything, so 0 and a mask of only unknown bits both
    // become kAllFieldsMask.
    uint32_t asked = typed->GetMask() & CExpGroupStyle::kAllFieldsMask;
    if (asked == 0) {
        asked = CExpGroupStyle::kAllFieldsMask;
    }
    const bool readOnly = GetId() == kAllBoxesGroupId;
    typed->SetMask(0);
    property.ClearFieldMask(~0u);
    uint32_t given = 0;
    if (asked & CExpGroupStyle::kMaskCriteria) {
        GetExpression(typed->GetRecord().criteria);
        given |= CExpGroupStyle::kMaskCriteria;
        if (!readOnly) {
            property.OrFieldMask(CExpGroupStyle::kMaskCriteria);
        }
    }
    // Must come before FillOwnStyle, which starts from the record's mask and adds its own bits to
    // it. Set afterwards, it would wipe those bits.
    typed->SetMask(given);
    FillOwnStyle(property, asked);
    return true;
}

// Applies the group's own fields first and the expression last. Only fields named in the record's
// mask are touched.
void CRefGroup::SetStyle(XProperty& property)
{
    XPropT<CExpGroupStyle>* typed = AsGroupStyle(property);
    if (!typed || GetId() == kAllBoxesGroupId) {
        return;
    }
    // Keeps the group alive to the end of the method, even if a change below drops the last
    // outside reference.
    XPtr<CDataUnknown> self(this);
    ApplyOwnStyle(property);
    if ((typed->GetMask() & CExpGroupStyle::kMaskCriteria) && m_criteria) {
        XPtr<CExpression> expression = typed->GetRecord().criteria;
        // A field that is named in the mask but null becomes an expression made from true, so the
        // criteria is not handed a null object.
        if (!expression) {
            expression = CExpression::CreateFromBoolean(true);
        }
        // The expression goes in through the criteria's SetName as an object variant.
        // CRefGroup::SetName cannot be used for this, since it lets only text through.
        m_criteria->SetName(XVariant::InitObject(expression.Get()));
    }
}

// Without a criteria, out still becomes an empty text; the false answer tells that apart from a
// criteria whose display name is empty.
bool CRefGroup::GetName(XVariant& out)
{
    QString name;
    GetDisplayName(name);
    out.SetString(name);
    return m_criteria != nullptr;
}

void CRefGroup::SetName(const XVariant& value)
{
    if (GetId() == kAllBoxesGroupId || value.Kind() != kVarText || !m_criteria) {
        return;
    }
    m_criteria->SetName(value);
}

// The answer is 0 whether or not a criteria took the value. Without one the value is dropped, so
// the criteria must be in place before its properties are passed on.
int32_t CRefGroup::PassToCriteria(int32_t propertyId, const void* value, int32_t extra)
{
    if (m_criteria) {
        m_criteria->SetProperty(propertyId, value, extra);
    }
    return 0;
}

int32_t CRefGroup::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (propertyId == kPropIdName || propertyId == kCriteriaPropExpression) {
        return PassToCriteria(propertyId, value, extra);
    }
    return 0;
}

// The criteria must already be findable under the root when the group attaches, because this is
// the only place that sets m_criteria. If it is not found the group still attaches, and the other
// methods treat it as having no name and no expression.
bool CRefGroup::Attach()
{
    // Declared before onExit and therefore destroyed after it: when the guard's destructor runs,
    // the criteria is set, the base has attached and the group is still alive.
    XPtr<CDataUnknown> self(this);
    CStructureRecordOnExit onExit(this);
    XPtr<CDataUnknown> criteria;
    CDataFactory* factory = GetDataFactory();
    if (CDataUnknown* project = factory ? factory->GetRootObject() : nullptr) {
        project->FindObject(kTypeCriteria, GetId(), &criteria);
    }
    m_criteria = XPtr<CCriteria>::Cast(criteria.Root());
    return CDataHolded::Attach();
}

void CRefGroup::unComplete()
{
    XPtr<CDataUnknown> self(this);
    // Constructed before the criteria is released, so what it reads from the group at this point
    // still finds m_criteria.
    CStructureRecordOnEntry onEntry(this);
    m_criteria.ResetObjectPtr();
    CDataHolded::unComplete();
}

// For a version such as 0x000600F2 the criteria's own references are written in the group's place,
// since the group then carries the expression. From 0x000700F2 on, a single reference to the
// criteria is enough.
void CRefGroup::WriteReferences(XAction& action)
{
    if (m_criteria) {
        if (VersionOf(action) < kVersionCriteriaOwnsExpression) {
            m_criteria->WriteReferences(action);
        } else {
            action.OnReference(m_criteria.Get());
        }
    }
    CDataHolded::WriteReferences(action);
}

void CRefGroup::WriteProperties(XAction& action)
{
    // Newer versions get neither expression nor name from the group, because the criteria keeps
    // them.
    if (m_criteria && VersionOf(action) < kVersionCriteriaOwnsExpression) {
        XPtr<CExpression> expression;
        GetExpression(expression);
        CExpressionOnDemand onDemand(expression, kCriteriaPropExpression);
        action.OnPropertyOnDemand(onDemand);
        QString name;
        m_criteria->GetDisplayName(name);
        // The length counts UTF-16 units, not bytes, and leaves out the terminator: "Boxes" gives
        // 5.
        action.OnProperty(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
    }
    CDataHolded::WriteProperties(action);
}

// ---- The expression group ----

CExpGroup::CExpGroup(CDataUnknown* owner, int32_t id)
    : CRefGroup(owner, id),
      m_flags(id == kAllBoxesGroupId ? static_cast<uint32_t>(kGroupShown) : 0u)
{
}

CExpGroup::~CExpGroup() = default;

bool CExpGroup::GetGroupStyle(CExpGroupStyle& record)
{
    return GetRecordStyle(record, kPropExpGroupStyle, 0);
}

// Fills a separate list at the time of the call, so later additions to or removals from m_fields
// do not disturb a running iteration. An empty field list gives null and false, not an empty
// iterator.
bool CExpGroup::GetFieldDefs(XPtr<XIterator>& out)
{
    out.ResetObjectPtr();
    if (m_fields.empty()) {
        return false;
    }
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (const XPtr<CDataUnknown>& field : m_fields) {
        list->Add(static_cast<XDataUnknown*>(field.Get()));
    }
    out = XPtr<XIterator>(list.Get());
    return true;
}

// The options field receives the whole flags word, not only its low three bits. With m_flags
// 0x103, groupOptions becomes 0x103 and groupFlag 1; ApplyOwnStyle takes just the 3 back out of
// the options and leaves the shown bit to groupFlag.
void CExpGroup::FillOwnStyle(XProperty& property, uint32_t asked)
{
    auto* typed = dynamic_cast<XPropT<CExpGroupStyle>*>(&property);
    if (!typed) {
        return;
    }
    const bool readOnly = GetId() == kAllBoxesGroupId;
    uint32_t given = typed->GetMask();
    if (asked & CExpGroupStyle::kMaskGroupOptions) {
        typed->GetRecord().groupOptions = static_cast<int32_t>(m_flags);
        given |= CExpGroupStyle::kMaskGroupOptions;
    }
    if (asked & CExpGroupStyle::kMaskGroupFlag) {
        typed->GetRecord().groupFlag = (m_flags & kGroupShown) ? 1 : 0;
        given |= CExpGroupStyle::kMaskGroupFlag;
    }
    typed->SetMask(given);
    if (!readOnly) {
        property.OrFieldMask(asked &
                             (CExpGroupStyle::kMaskGroupOptions | CExpGroupStyle::kMaskGroupFlag));
    }
}

// Sends the changes through SetProperty and does not write m_flags itself, so that they take the
// same path as single property changes.
void CExpGroup::ApplyOwnStyle(XProperty& property)
{
    auto* typed = dynamic_cast<XPropT<CExpGroupStyle>*>(&property);
    if (!typed) {
        return;
    }
    const CExpGroupStyle& style = typed->GetRecord();
    if (typed->GetMask() & CExpGroupStyle::kMaskGroupOptions) {
        const int32_t value = style.groupOptions & static_cast<int32_t>(kGroupValueMask);
        SetProperty(kGroupPropValue, &value, 0);
    }
    if (typed->GetMask() & CExpGroupStyle::kMaskGroupFlag) {
        const int32_t value = style.groupFlag ? static_cast<int32_t>(kGroupShown) : 0;
        SetProperty(kGroupPropFlags, &value, 0);
    }
}

void CExpGroup::Report(uint32_t flags)
{
    if (CDataFactory* factory = GetDataFactory()) {
        factory->NotifyChanged(this, flags);
    }
}

// Presents showing or hiding the group as the creation or deletion of an object, though the object
// itself lives on. The factory collects it first; then the objects reached along the watch paths
// for this type are told.
void CExpGroup::Announce(bool created)
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    if (created) {
        factory->CollectCreated(this);
    } else {
        factory->CollectDeleted(this);
    }
    const auto registry = created ? CDataFactory::kWatchCreation : CDataFactory::kWatchDeletion;
    const std::vector<WatchPath>* paths = CDataFactory::WatchPaths(registry, kTypeRefGroup);
    if (!paths) {
        return;
    }
    XPtr<CDataUnknown> self(this);
    for (const WatchPath& path : *paths) {
        // The lambdas capture nothing, and the unary plus turns both into plain function pointers,
        // which gives the conditional one common type. The object must travel as a CDataUnknown
        // pointer, because the callbacks cast the void pointer back to exactly that type.
        factory->NotifyPathsWithCallback(
            path,
            created
                ? +[](CDataUnknown* reached,
                      void* data) { reached->OnObjectCreated(static_cast<CDataUnknown*>(data)); }
                : +[](CDataUnknown* reached,
                      void* data) { reached->OnObjectDeleted(static_cast<CDataUnknown*>(data)); },
            static_cast<CDataUnknown*>(this));
    }
}

// Replaces the low three bits and keeps the rest. With m_flags 0x102 and value 9, the new bits are
// 9 & 7 = 1 and m_flags becomes 0x101; bits 0x2 and 0x1 both changed, so both reports go out.
void CExpGroup::SetValueBits(int32_t value)
{
    const uint32_t oldBits = m_flags & kGroupValueMask;
    const uint32_t newBits = static_cast<uint32_t>(value) & kGroupValueMask;
    // An unchanged value leaves no undo record and sends no report.
    if (oldBits == newBits) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        const auto oldValue = static_cast<int32_t>(oldBits);
        const auto newValue = static_cast<int32_t>(newBits);
        factory->RecordValueChange(this, kGroupPropValue, &oldValue, &newValue, 0, 0);
    }
    m_flags = (m_flags & ~kGroupValueMask) | newBits;
    const uint32_t changed = oldBits ^ newBits;
    if (changed & (kGroupValueMask & ~kGroupValueSecondForm)) {
        Report(kGroupChangedValueBits);
    }
    if (changed & kGroupValueSecondForm) {
        Report(kGroupChangedValueBit0);
    }
}

// Replaces every bit above the low three, not only the shown bit. With m_flags 0x3 and value
// 0x100, the word becomes 0x103 and the group is announced as created.
void CExpGroup::SetFlagBits(int32_t value)
{
    const uint32_t oldBits = m_flags & ~kGroupValueMask;
    const uint32_t newBits = static_cast<uint32_t>(value) & ~kGroupValueMask;
    if (oldBits == newBits) {
        return;
    }
    const bool shownChanged = ((oldBits ^ newBits) & kGroupShown) != 0;
    const bool turningOn = shownChanged && (newBits & kGroupShown) != 0;
    // A refused switch-on leaves no record and no announcement, and other bits in the same value
    // are dropped with it. A replay skips the test, so a recorded state comes back whatever the
    // fields look like by then.
    if (turningOn && !IsReplaying() && DependsOnUnusableField()) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        const auto oldValue = static_cast<int32_t>(oldBits);
        const auto newValue = static_cast<int32_t>(newBits);
        factory->RecordValueChange(this, kGroupPropFlags, &oldValue, &newValue, 0, 0);
    }
    m_flags = (m_flags & kGroupValueMask) | newBits;
    // Comes after the store, so whoever is told already reads the new state. Changes to other bits
    // are not announced.
    if (shownChanged) {
        Announce(turningOn);
    }
}

// Adds or removes one field. Adding a field already listed, removing one not listed, or passing
// anything but a field definition changes nothing and reports nothing.
void CExpGroup::ChangeFieldList(CDataUnknown* field, bool remove)
{
    if (!field || field->GetTypeCode() != kTypeFieldDef) {
        return;
    }
    auto found = std::find_if(m_fields.begin(), m_fields.end(),
                              [field](const XPtr<CDataUnknown>& f) { return f.Get() == field; });
    CDataFactory* factory = GetDataFactory();
    if (remove) {
        if (found == m_fields.end()) {
            return;
        }
        if (factory) {
            factory->RecordLinkSet(this, field);
        }
        m_fields.erase(found);
    } else {
        if (found != m_fields.end()) {
            return;
        }
        if (factory) {
            factory->RecordLinkCleared(this, field);
        }
        m_fields.emplace_back(field);
    }
    Report(kGroupChangedValueBit0);
    Report(kGroupChangedFieldList);
}

int32_t CExpGroup::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Covers the name and expression too, since they would otherwise reach the criteria through
    // the base call below.
    if (GetId() == kAllBoxesGroupId) {
        return 0;
    }
    XPtr<CDataUnknown> self(this);
    switch (propertyId) {
        case kGroupPropValue:
            if (value) {
                SetValueBits(*static_cast<const int32_t*>(value));
            }
            return 0;
        case kGroupPropFlags:
            if (value) {
                SetFlagBits(*static_cast<const int32_t*>(value));
            }
            return 0;
        case kGroupPropField: {
            if (!value) {
                return 0;
            }
            XPtr<CDataUnknown> field;
            CDataFactory* factory = GetDataFactory();
            CDataUnknown* project = factory ? factory->GetRootObject() : nullptr;
            // The value is an id, so the field definition must already be findable under the root;
            // an id that is not found adds nothing.
            if (project &&
                project->FindObject(kTypeFieldDef, *static_cast<const int32_t*>(value), &field) &&
                field) {
                // As a reader lists them: no undo record, duplicates kept.
                m_fields.push_back(field);
                Report(kGroupChangedValueBit0);
                Report(kGroupChangedFieldList);
            }
            return 0;
        }
        case kStructureLink:
            // Here value is the field object itself, not a pointer to a number as in the cases
            // above. An extra of 1 removes the field; other values add it.
            ChangeFieldList(static_cast<CDataUnknown*>(const_cast<void*>(value)), extra == 1);
            return 0;
        default:
            return CRefGroup::SetPropertyById(propertyId, value, extra);
    }
}

// Takes the group apart while its criteria is still attached, then lets the base release that.
// During a replay none of the steps for owner, fields and flags run.
void CExpGroup::unComplete()
{
    XPtr<CDataUnknown> self(this);
    if (!IsReplaying()) {
        if (CDataUnknown* owner = GetOwner()) {
            // The owner is told first, while the field list and flags are still complete.
            SObjectPair leave;
            leave.object = this;
            owner->SetProperty(kStructureBefore, &leave, kTypeRefGroup);
        }
        // Removing a field erases it from m_fields, which would invalidate a loop over the member.
        // The copy also keeps each field alive until the loop is done.
        const std::vector<XPtr<CDataUnknown>> fields = m_fields;
        for (const XPtr<CDataUnknown>& field : fields) {
            SetProperty(kStructureLink, field.Get(), 1);
        }
        // Clears the shown bit, which announces a shown group as deleted; the 3-bit value stays.
        const int32_t none = 0;
        SetProperty(kGroupPropFlags, &none, 0);
    }
    CRefGroup::unComplete();
}

// Checks the formula fields the expression refers to, then the formulas those use in turn.
// SetFlagBits asks this before it lets the group be shown. No expression means no dependency,
// hence false.
bool CExpGroup::DependsOnUnusableField()
{
    CExpression* expression = m_criteria ? m_criteria->Expression() : nullptr;
    if (!expression) {
        return false;
    }
    std::vector<XPtr<XObj>> walked;
    XPtr<XIterator> fields;
    // A true answer widens the check from the fields the expression names to all the field
    // definitions the project gives.
    const bool anyField = expression->GetReferencedFields(fields);
    if (anyField) {
        fields.ResetObjectPtr();
        if (CDataFactory* factory = GetDataFactory()) {
            if (auto* project = dynamic_cast<XProject*>(factory->GetRootObject())) {
                project->GetFieldDefs(&fields);
            }
        }
    }
    XPtr<XObj> next;
    while (fields && fields->Next(next)) {
        if (next) {
            walked.push_back(next);
        }
        next.ResetObjectPtr();
    }
    CFieldDefSet dependencies;
    // A field referred to several times is checked once.
    std::unordered_set<XChFieldDef*> seen;
    for (const XPtr<XObj>& object : walked) {
        XChFieldDef* field = object->AsFieldDef();
        if (!field || !seen.insert(field).second) {
            continue;
        }
        if (field->GetKind() != kFieldDefKindFormula) {
            // With all project fields in play, the walk ends with false at the first field that is
            // not a formula. Otherwise such a field just needs no check.
            if (anyField) {
                return false;
            }
            continue;
        }
        CFormula6 formula(CFormula6::kAllFieldsMask);
        if (!field->GetFormula(formula)) {
            return true;
        }
        // A formula whose flagA is 0 passes only if its listKind is kFormulaMap. The fields it
        // refers to are then collected for the second loop.
        if (formula.flagA == 0 && formula.listKind != kFormulaMap) {
            return true;
        }
        CollectFieldReferences(dependencies, &formula, true, true, true, nullptr);
    }
    // Stricter than the first loop: here a formula with flagA 0 counts as unusable even when it is
    // a map.
    for (XChFieldDef* dependency : dependencies) {
        if (dependency->GetKind() != kFieldDefKindFormula) {
            continue;
        }
        CFormula6 formula(CFormula6::kMaskFlagA);
        if (!dependency->GetFormula(formula) || formula.flagA == 0) {
            return true;
        }
    }
    return false;
}

void CExpGroup::WriteReferences(XAction& action)
{
    for (const XPtr<CDataUnknown>& field : m_fields) {
        action.OnReference(field.Get());
    }
    CRefGroup::WriteReferences(action);
}

// Splits the flags word: 0x103 is written as value 3 and flags 0x100. Older versions get no flags
// property, so the shown bit is not stored there.
void CExpGroup::WriteProperties(XAction& action)
{
    const auto value = static_cast<int32_t>(m_flags & kGroupValueMask);
    action.OnProperty(kGroupPropValue, &value, 0);
    if (VersionOf(action) >= kVersionCriteriaOwnsExpression) {
        const auto flags = static_cast<int32_t>(m_flags & ~kGroupValueMask);
        action.OnProperty(kGroupPropFlags, &flags, 0);
    }
    // One property per field, in list order; reading appends them one by one and so restores the
    // same order.
    for (const XPtr<CDataUnknown>& field : m_fields) {
        const int32_t id = field->GetId();
        action.OnProperty(kGroupPropField, &id, 0);
    }
    CRefGroup::WriteProperties(action);
}

}  // namespace ywx
