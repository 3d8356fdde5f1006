// The formula side of a field definition: its formula properties, the older forms that files
// of earlier versions carry, the counts of references to other fields, the formula's stored
// form and the hooks by which a formula follows the fields and constants it names.

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/XChProject.h"
#include "core/XFieldDefServices.h"
#include "definitions/CExpressionOnDemand.h"
#include "definitions/CFieldDef.h"
#include "definitions/CMapsTo6.h"
#include "definitions/FieldDefFormulaChecks.h"
#include "definitions/FormulaChecks.h"
#include "definitions/XChConstant.h"
#include "expressions/CFieldDefHolder.h"
#include "expressions/ExprExceptions.h"
#include "storage/XSaveInfo.h"
#include "styles/CFormula6.h"
#include "styles/CFormulaStyle.h"
#include "styles/FormatRecordSupport.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Fourth word of the older function record when the formula has no field argument; the reader then
// leaves the operand empty.
constexpr int32_t kNoFieldId = -1;
constexpr uint32_t kDataTypeMask = 0xFF;
// Data types that count as numeric in the older formula form.
constexpr uint32_t kOlderNumericTypes[] = {3, 4};
// Argument numbers the older argument property may name.
constexpr int32_t kOlderFirstArgument = 1;
// An argument number outside 1 to 4 is read as range kind 0.
constexpr int32_t kOlderLastArgument = 4;
// Words and doubles of the older packed properties.
constexpr int32_t kOlderWords = 4;
constexpr int32_t kBoundsCount = 2;

// Leaves out kFormulaCnt on purpose: both callers name it separately, because a count needs no
// numeric field while the functions listed here do when the older form is written.
bool IsAggregate(int32_t function)
{
    switch (function) {
        case kFormulaAvg:
        case kFormulaCmp:
        case kFormulaFot:
        case kFormulaMax:
        case kFormulaMin:
        case kFormulaPrd:
        case kFormulaStd:
        case kFormulaSum:
        case kFormulaVar:
            return true;
        default:
            return false;
    }
}

// In the record listKind holds the function and listCount the scope, so this asks whether an
// aggregate or a count runs over the whole set. SetFormulaArguments uses the answer to decide
// whether the field's summary item may stay.
bool IsAggregateOverAll(const CFormula6& formula)
{
    return formula.listCount == kScopeAll &&
           (IsAggregate(formula.listKind) || formula.listKind == kFormulaCnt);
}

// The flag byte followed by the expression's stored form; the flag byte alone without one.
std::vector<uint8_t> StoredExpression(const CFormula6& formula)
{
    // The result has at least this one byte, so callers can pass data() on without an empty check,
    // and a length of 1 means that there is no expression.
    std::vector<uint8_t> bytes{formula.exprKind};
    if (!formula.expression || formula.expression->IsEmpty()) {
        return bytes;
    }
    try {
        const int32_t size = formula.expression->GetBufferSize();
        if (size > 0) {
            // The buffer is sized from GetBufferSize and then cut back to where the writer left
            // the cursor. If the size is given as 12 and the writer advances by 10, 11 bytes
            // remain: the flag byte and the 10 written ones. Without the cut, unused zero bytes
            // would make equal expressions compare as different.
            bytes.resize(1 + static_cast<size_t>(size));
            uint8_t* cursor = bytes.data() + 1;
            formula.expression->WriteToBuffer(cursor);
            bytes.resize(static_cast<size_t>(cursor - bytes.data()));
        }
    } catch (const expression::CExprExcept&) {
        // An expression without a stored form counts as none.
        bytes.resize(1);
    }
    return bytes;
}

bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    // The sizes are compared first, so that memcmp does not read past the shorter array.
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), a.size()) == 0;
}

// Gives null for a value that is not an object, for a null object and for an object that is not a
// field, so callers need just one test.
XChFieldDef* FieldOf(const XVariant& value)
{
    XObj* object = value.Kind() == kVarObject ? value.GetObject() : nullptr;
    return object ? object->AsFieldDef() : nullptr;
}

// Adds delta to the dependents of every field but self.
void CountOn(const CFieldDefSet& fields, const CFieldDef* self, int32_t delta)
{
    // The set holds a field once however often the formula names it, so one call moves its count
    // by one delta. The field that owns the formula is left out, otherwise a formula naming its
    // own field would make that field look as if others depended on it.
    for (XChFieldDef* field : fields) {
        auto* fieldDef = dynamic_cast<CFieldDef*>(field);
        if (fieldDef && fieldDef != self) {
            fieldDef->AddDependents(delta);
        }
    }
}

// Creates a property of the given kind in the caller's pointer and returns a typed view of it, or
// null if creation fails or the record type differs. The result is borrowed: it is valid only
// while the caller keeps the XPtr.
template <class T>
XPropT<T>* TypedProperty(XPtr<XProperty>& property, int32_t kind)
{
    return CreateProperty(&property, kind) ? dynamic_cast<XPropT<T>*>(property.Get()) : nullptr;
}

}  // namespace

// ---- Dependency counts ----

void CFieldDef::ChangeFormulaReferences(int32_t delta)
{
    // Arguments and expression are counted apart, so a field named in both carries two references
    // from this formula. The setters rely on this split: each one takes off and adds back just the
    // part it replaces.
    ChangeArgumentReferences(delta);
    ChangeExpressionReferences(delta);
}

// Counts from what the formula holds at the moment of the call. A setter must therefore call it
// with -1 before it replaces the arguments and with 1 afterwards. When an argument changes from
// field A to field B, A loses one and B gains one; with the order reversed, B would lose a
// reference it had not yet been given.
void CFieldDef::ChangeArgumentReferences(int32_t delta)
{
    const CFormula6* formula = FormulaRecord();
    if (!formula) {
        return;
    }
    CFieldDefSet fields;
    CollectFieldReferences(fields, formula, false, true, false, static_cast<XChFieldDef*>(this));
    CountOn(fields, this, delta);
}

// The expression counterpart of ChangeArgumentReferences, with the same rule: -1 while the old
// expression is in place, 1 once the new one is. A missing or empty expression counts nothing.
void CFieldDef::ChangeExpressionReferences(int32_t delta)
{
    const CFormula6* formula = FormulaRecord();
    if (!formula || !formula->expression || formula->expression->IsEmpty()) {
        return;
    }
    XPtr<XIterator> listed;
    // The result is not a success flag. When it is true, the formula is also entered in a tally
    // kept by the services, in addition to the fields that the iterator lists. The iterator itself
    // may be null.
    const bool anyField = formula->expression->GetReferencedFields(listed);
    CFieldDefSet fields;
    XPtr<XObj> next;
    while (listed && listed->Next(next)) {
        if (XChFieldDef* field = next ? next->AsFieldDef() : nullptr) {
            fields.insert(field);
        }
        next.ResetObjectPtr();
    }
    CountOn(fields, this, delta);
    if (anyField) {
        if (XFieldDefServices* services = Services()) {
            services->AddAnyFieldFormulas(delta);
        }
    }
}

// ---- Formula properties ----

bool CFieldDef::SetFormulaProperty(int32_t propertyId, const void* value, int32_t count)
{
    // This first switch only settles whether the id belongs to the formula. It has to come before
    // the test for a formula record, because false tells the caller that the id is foreign, while
    // true means just that the id was recognised: a value ignored as damaged or too short also
    // ends in true.
    switch (propertyId) {
        case kFormulaPropOption1:
        case kFormulaPropOption2:
        case kFormulaPropSwitch1:
        case kFormulaPropSwitch2:
        case kFormulaPropSwitch3:
        case kFormulaPropBounds:
        case kFormulaPropPair:
        case kFormulaPropExpression:
        case kFormulaPropArguments:
        case kFormulaPropMapFlag:
        case kFormulaPropMapEntry:
        case kFormulaPropValueMap:
        case kFormulaPropOldFunction:
        case kFormulaPropOldEquals:
        case kFormulaPropOldExpression:
        case kFormulaPropOldArgument:
            break;
        default:
            return false;
    }
    CFormula6* formula = FormulaRecord();
    // A formula property of a field without a formula (a damaged file, or one that names the
    // kind after the formula) has nothing to change.
    if (!formula) {
        return true;
    }
    // Handled before the null test below, because here the value is a map object and not bytes,
    // and null is a meaningful value that takes the mapping away.
    if (propertyId == kFormulaPropValueMap) {
        SetValueMapProperty(static_cast<CMapsTo6*>(const_cast<void*>(value)));
        return true;
    }
    if (!value) {
        return true;
    }
    const auto* bytes = static_cast<const uint8_t*>(value);
    switch (propertyId) {
        case kFormulaPropOption1:
            SetFormulaMember(propertyId, formula->option1, static_cast<int32_t>(bytes[0]));
            break;
        case kFormulaPropOption2:
            SetFormulaMember(propertyId, formula->option2, static_cast<int32_t>(bytes[0]));
            break;
        case kFormulaPropSwitch1:
            // Any nonzero byte becomes 1, so setting a switch from 1 to 0xFF counts as no change
            // and leaves no undo entry.
            SetFormulaMember(propertyId, formula->flagA, static_cast<uint8_t>(bytes[0] != 0));
            break;
        case kFormulaPropSwitch2:
            SetFormulaMember(propertyId, formula->flagB, static_cast<uint8_t>(bytes[0] != 0));
            break;
        case kFormulaPropSwitch3:
            SetFormulaMember(propertyId, formula->flagC, static_cast<uint8_t>(bytes[0] != 0));
            break;
        case kFormulaPropBounds:
            SetFormulaBounds(static_cast<const double*>(value), count);
            break;
        case kFormulaPropPair:
            SetFormulaPair(LoadValue<int32_t>(value));
            break;
        case kFormulaPropExpression:
            SetFormulaExpression(bytes, count);
            break;
        case kFormulaPropArguments:
            SetFormulaArguments(bytes, count);
            break;
        case kFormulaPropMapFlag:
            // The map flag and the map entries need a map to go into. It comes into being when
            // SetFormulaArguments takes arguments with the map function, so the arguments property
            // has to arrive before these two; WriteFormulaProperties keeps that order.
            if (formula->maps) {
                formula->maps->SetCaseSensitive((bytes[0] & kValueMapCaseSensitive) != 0);
            }
            break;
        case kFormulaPropMapEntry:
            if (formula->maps && count > 0) {
                formula->maps->AddPackedEntry(bytes, count);
            }
            break;
        default:
            SetOlderFormula(propertyId, value, count);
            break;
    }
    return true;
}

// Shared setter for the two option bytes and the three switches. An equal value returns early, so
// a repeated set costs neither an undo entry nor a recalculation.
template <class T>
void CFieldDef::SetFormulaMember(int32_t propertyId, T& member, T value)
{
    if (member == value) {
        return;
    }
    // Option bytes and switches are recorded as the bytes they are stored as.
    const auto oldByte = static_cast<uint8_t>(member);
    const auto newByte = static_cast<uint8_t>(value);
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, propertyId, &oldByte, &newByte, 0, 0);
    }
    member = value;
    RecalculationNotice();
    // Among the members set here, this switch alone also feeds the project's group flags. They are
    // not refreshed from here while undo or redo is replaying.
    if (propertyId == kFormulaPropSwitch1 && !IsReplaying()) {
        if (CProject* project = OwningProject()) {
            project->RefreshGroupFlags();
        }
    }
}

// Takes both bounds as one property, so that they change and are undone together. Fewer than two
// doubles are ignored, and values beyond the second are not read.
void CFieldDef::SetFormulaBounds(const double* values, int32_t count)
{
    CFormula6* formula = FormulaRecord();
    if (count < kBoundsCount) {
        return;
    }
    const double fresh[kBoundsCount] = {LoadValue<double>(values), LoadValue<double>(values + 1)};
    const double old[kBoundsCount] = {formula->range.first, formula->range.second};
    // The comparison is by bytes rather than by value: a NaN bound set again with the same bits
    // counts as unchanged, whereas 0.0 and -0.0 count as different.
    if (std::memcmp(old, fresh, sizeof old) == 0) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kFormulaPropBounds, old, fresh, kBoundsCount,
                                   kBoundsCount);
    }
    formula->range = {fresh[0], fresh[1]};
    RecalculationNotice();
}

// Splits one 32-bit word into two signed halves: 0x0002FFFF gives pairLow -1 and pairHigh 2.
void CFieldDef::SetFormulaPair(int32_t packed)
{
    CFormula6* formula = FormulaRecord();
    const auto low = static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xFFFF);
    const auto high = static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16);
    if (formula->pairLow == low && formula->pairHigh == high) {
        return;
    }
    // Each half goes through uint16_t before it is joined. A pairLow of -1 widened directly would
    // fill the upper 16 bits as well and hide pairHigh; this way 2 and -1 give 0x0002FFFF again.
    const int32_t old = static_cast<int32_t>(
        (static_cast<uint32_t>(static_cast<uint16_t>(formula->pairHigh)) << 16) |
        static_cast<uint16_t>(formula->pairLow));
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kFormulaPropPair, &old, &packed, 0, 0);
    }
    formula->pairLow = low;
    formula->pairHigh = high;
    RecalculationNotice();
}

// The bytes are a flag byte followed by the stored expression. A count of 1 therefore means a flag
// without an expression and clears the present one, while a count below 1 lacks even the flag and
// is ignored.
void CFieldDef::SetFormulaExpression(const uint8_t* bytes, int32_t count)
{
    CFormula6* formula = FormulaRecord();
    if (count < 1) {
        return;
    }
    // Expressions are compared by their stored form, which also serves as the old value of the
    // undo entry.
    const std::vector<uint8_t> current = StoredExpression(*formula);
    if (current.size() == static_cast<size_t>(count) &&
        std::memcmp(current.data(), bytes, current.size()) == 0) {
        return;
    }
    XPtr<CExpression> expression;
    if (count > 1) {
        ywxutils::CFieldDefHolder holder(dynamic_cast<XChProject*>(ProjectObject()));
        const uint8_t* cursor = bytes + 1;
        uint8_t ok = 1;
        CExpression::ReadFromBuffer(expression, cursor, bytes + count, &holder, &ok);
        if (!ok) {
            // A damaged expression leaves the formula as it was.
            return;
        }
    }
    // Reached only after the new expression has been read successfully. The references of the old
    // expression are taken off while the formula still holds it, and those of the new one are
    // added once it is in place.
    ChangeExpressionReferences(-1);
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kFormulaPropExpression, current.data(), bytes,
                                   static_cast<int32_t>(current.size()), count);
    }
    formula->exprKind = bytes[0];
    formula->expression = expression;
    ChangeExpressionReferences(1);
    AfterFormulaChange(true);
}

// Replaces the function, its scope and its argument list as one packed value. The new state is
// built in a scratch record, so damaged bytes leave the formula untouched. The steps after that
// depend on their order: the old map and old references go first, then the record is filled, the
// type word derived, the new references counted and a new map made.
void CFieldDef::SetFormulaArguments(const uint8_t* bytes, int32_t count)
{
    CFormula6* formula = FormulaRecord();
    const bool replaying = IsReplaying();
    const QByteArray before = PackFormulaArguments(*formula);
    CFormula6 scratch(0);
    if (UnpackFormulaArguments(scratch, bytes, count, dynamic_cast<XChProject*>(ProjectObject())) ==
        kFormulaArgsDamaged) {
        return;
    }
    // The second call, with true, runs only if the first one rejects the arguments. Bytes that
    // undo or redo brings back are taken as they are, without this check.
    if (!replaying && !ValidateFormula(scratch, false)) {
        ValidateFormula(scratch, true);
    }
    // Packed after validation, so the comparison and the undo entry see the arguments that will
    // really be stored and not the bytes that were passed in.
    const QByteArray after = PackFormulaArguments(scratch);
    if (SameBytes(before, after)) {
        return;
    }
    const bool wasMap = formula->listKind == kFormulaMap;
    const bool isMap = scratch.listKind == kFormulaMap;
    // When the function stops being a map, the mapping goes too. The entry must be recorded before
    // the reset, since it picks up the map that the formula holds now. It acts on undo alone: a
    // redo has no map to put back.
    if (wasMap && !isMap) {
        if (!replaying) {
            RecordValueMapChange(kValueMapOnUndo, XPtr<CMapsTo6>());
        }
        formula->maps.ResetObjectPtr();
    }
    ChangeArgumentReferences(-1);
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kFormulaPropArguments, before.constData(),
                                   after.constData(), static_cast<int32_t>(before.size()),
                                   static_cast<int32_t>(after.size()));
    }
    // The list bit is cleared first so that the arguments count as unset when FillFrom merges the
    // scratch record in; TakeConvertedFormula prepares its record in the same way.
    formula->mask &= ~static_cast<uint32_t>(CFormula6::kMaskList);
    formula->FillFrom(scratch);
    if (!replaying) {
        // The result type follows from the new arguments, and the formula bit is added so that the
        // word still marks a computed field: a result type of 0x103 becomes 0x10103. The hook may
        // be unset, in which case the type word stays as it is.
        if (const auto resultType = GetFieldDefFormulaChecks().formulaResultType) {
            const uint32_t word =
                static_cast<uint32_t>(resultType(*formula, static_cast<int32_t>(m_flags))) |
                kTypeWordFormulaBit;
            SetProperty(kFieldPropTypeWord, &word, 0);
        }
    }
    // The type change above may have given the formula back; it is asked for again.
    formula = FormulaRecord();
    if (!formula) {
        return;
    }
    ChangeArgumentReferences(1);
    // Has to come after the record is filled and the type word is set, because MakeValueMap takes
    // the source field from the new arguments and the result type from m_flags.
    if (isMap && !wasMap) {
        MakeValueMap();
    }
    AfterFormulaChange(true);
    if (!replaying && !IsAggregateOverAll(*formula)) {
        // Only an aggregate over the whole chart has a summary; the field's goes once the edit
        // ends.
        if (CProject* project = OwningProject()) {
            // The pending action captures the id and not this object, since it runs later, when
            // the field may no longer exist. It looks the summary item up again and does nothing
            // if there is none.
            const int32_t id = CDataUnknown::GetId();
            project->AddPendingAction([id](CProject& owner) {
                XPtr<CDataUnknown> item;
                if (owner.FindObject(kTypeSummaryItem, id, &item) && item) {
                    owner.DeleteObject(item.Get());
                }
            });
        }
    }
}

// Gives the formula a new map without entries. The source field is taken from the main argument;
// if that argument is missing or holds no field, the map is left without a source, key type or
// result type. No undo entry is recorded here.
void CFieldDef::MakeValueMap()
{
    CFormula6* formula = FormulaRecord();
    XPtr<CMapsTo6> map(new CMapsTo6(ProjectObject()));
    XChFieldDef* source = nullptr;
    for (const CFormulaListEntry& entry : formula->entries) {
        if (entry.key == kArgMain) {
            source = FieldOf(entry.value);
        }
    }
    if (source) {
        map->SetSourceField(source);
        // The keys are values of the source field and take its type, while the results are values
        // of this field and take the type from its own word.
        map->SetKeyType(static_cast<int32_t>(source->GetTypeWord()));
        map->SetResultType(static_cast<int32_t>(m_flags), source);
    }
    formula->maps = map;
}

void CFieldDef::SetValueMapProperty(CMapsTo6* map)
{
    CFormula6* formula = FormulaRecord();
    // Maps are compared by identity, not by content. Whoever wants to change a mapping must pass
    // another object, as OnFieldWordChanged does with its clone; an edit made to the same object
    // would be seen as no change.
    if (formula->maps.Get() == map) {
        return;
    }
    XPtr<CMapsTo6> fresh(map);
    // Recorded before the assignment, because the undo side keeps the map that the formula holds
    // at this moment.
    RecordValueMapChange(kValueMapOnBoth, fresh);
    formula->maps = fresh;
    RecalculationNotice();
}

// The recalculation notice is given during undo and redo as well. Sorting the fields by
// dependency, which the changed references may require, and the refresh of the group flags are
// left out then.
void CFieldDef::AfterFormulaChange(bool refreshGroups)
{
    RecalculationNotice();
    if (IsReplaying()) {
        return;
    }
    if (CProject* project = OwningProject()) {
        project->SortFieldDefsByDependency();
        if (refreshGroups) {
            project->RefreshGroupFlags();
        }
    }
}

// ---- Older formula properties ----

void CFieldDef::SetOlderFormula(int32_t propertyId, const void* value, int32_t count)
{
    // Only a reader of an older file gives these.
    if (!IsSuspended()) {
        return;
    }
    CFormula6* formula = FormulaRecord();
    switch (propertyId) {
        case kFormulaPropOldFunction:
        case kFormulaPropOldEquals: {
            if (count < kOlderWords) {
                return;
            }
            const auto* words = static_cast<const int32_t*>(value);
            CFormulaStyle style(CFormulaStyle::kMaskOperation);
            // Word 0 is the function, word 1 the scope and word 3 the field id; word 2 is not
            // used.
            style.operation = LoadValue<int32_t>(words);
            style.operationArg = LoadValue<int32_t>(words + 1);
            const int32_t fieldId = LoadValue<int32_t>(words + 3);
            if (fieldId != kNoFieldId) {
                XPtr<XChFieldDef> field;
                if (auto* project = dynamic_cast<XChProject*>(ProjectObject())) {
                    project->FindFieldDef(fieldId, field);
                }
                style.operand = XPtr<XObj>(field.Get());
            }
            TakeConvertedFormula(style, CFormula6::kMaskList);
            return;
        }
        case kFormulaPropOldExpression: {
            CFormulaStyle style(CFormulaStyle::kMaskExpression);
            if (count > 0) {
                ywxutils::CFieldDefHolder holder(dynamic_cast<XChProject*>(ProjectObject()));
                const auto* cursor = static_cast<const uint8_t*>(value);
                uint8_t ok = 1;
                CExpression::ReadFromBuffer(style.expression, cursor,
                                            static_cast<const uint8_t*>(value) + count, &holder,
                                            &ok);
                if (!ok) {
                    return;
                }
            }
            // An empty expression is turned into none. A count of 0 arrives here with none
            // already, so the conversion below then clears the formula's expression.
            if (style.expression && style.expression->IsEmpty()) {
                style.expression.ResetObjectPtr();
            }
            TakeConvertedFormula(style, CFormula6::kMaskExpression);
            return;
        }
        case kFormulaPropOldArgument: {
            if (count < kOlderWords) {
                return;
            }
            const auto* doubles = static_cast<const double*>(value);
            const double number = LoadValue<double>(doubles);
            CFormulaStyle style(CFormulaStyle::kMaskOperation | CFormulaStyle::kMaskRange);
            // This property adds a number and bounds to a function that was read earlier. As the
            // conversion drops the whole argument list, the present function, scope and first
            // operand are carried over into the style or they would be lost. The function property
            // must therefore precede this one, as it does in the writer.
            style.operation = formula->listKind;
            style.operationArg = formula->listCount;
            if (!formula->entries.empty()) {
                style.operand = XPtr<XObj>(formula->entries.front().value.GetObject());
            }
            // The argument number is stored as a double and rounded: 1.9999 gives 2. NaN and
            // infinity give 0, and so does 7, which lies outside 1 to 4. The range is tested
            // before the cast, because converting a double that does not fit an int32_t is
            // undefined.
            const double rounded = std::isfinite(number) ? std::floor(number + 0.5) : 0;
            style.rangeKind = rounded >= kOlderFirstArgument && rounded <= kOlderLastArgument
                                  ? static_cast<int32_t>(rounded)
                                  : 0;
            style.rangeValue = LoadValue<double>(doubles + 1);
            style.rangeMin = LoadValue<double>(doubles + 2);
            style.rangeMax = LoadValue<double>(doubles + 3);
            TakeConvertedFormula(style, CFormula6::kMaskList | CFormula6::kMaskRange);
            return;
        }
        default:
            return;
    }
}

// Merges a style converted from an older property into the formula. The dropped mask names the
// parts that the style replaces and also decides which reference counts move: those of the
// expression if its bit is set, otherwise those of the arguments. If the conversion fails, the
// formula stays as it was.
void CFieldDef::TakeConvertedFormula(const CFormulaStyle& style, uint32_t dropped)
{
    CFormula6 scratch(0);
    if (!CopyFormulaStyle(scratch, style)) {
        return;
    }
    CFormula6* formula = FormulaRecord();
    const bool expression = (dropped & CFormula6::kMaskExpression) != 0;
    if (expression) {
        ChangeExpressionReferences(-1);
    } else {
        ChangeArgumentReferences(-1);
        formula->entries.clear();
    }
    formula->mask &= ~dropped;
    formula->FillFrom(scratch);
    if (expression) {
        ChangeExpressionReferences(1);
    } else {
        ChangeArgumentReferences(1);
    }
    RecalculationNotice();
    if (CProject* project = OwningProject()) {
        project->SortFieldDefsByDependency();
    }
}

// ---- Applying a formula style ----

void CFieldDef::ApplyFormulaStyle(const CFormula6& style, uint32_t mask)
{
    // Every part of the style goes through SetProperty instead of being written into the record,
    // so the individual setters do their comparison, undo recording and reference counting. Parts
    // outside the mask are not touched.
    auto setByte = [&](uint32_t bit, int32_t propertyId, int32_t value) {
        if (mask & bit) {
            const auto byte = static_cast<uint8_t>(value);
            SetProperty(propertyId, &byte, 0);
        }
    };
    setByte(CFormula6::kMaskOption1, kFormulaPropOption1, style.option1);
    setByte(CFormula6::kMaskOption2, kFormulaPropOption2, style.option2);
    setByte(CFormula6::kMaskFlagA, kFormulaPropSwitch1, style.flagA);
    setByte(CFormula6::kMaskFlagB, kFormulaPropSwitch2, style.flagB);
    setByte(CFormula6::kMaskFlagC, kFormulaPropSwitch3, style.flagC);
    if (mask & CFormula6::kMaskExpression) {
        // A record with just the expression members is enough for StoredExpression. If the style
        // has no expression, the result is the flag byte alone, which makes the setter clear the
        // present one.
        CFormula6 expressionOnly(0);
        expressionOnly.exprKind = style.exprKind;
        expressionOnly.expression = style.expression;
        const std::vector<uint8_t> stored = StoredExpression(expressionOnly);
        SetProperty(kFormulaPropExpression, stored.data(), static_cast<int32_t>(stored.size()));
    }
    // The arguments go before the map. Switching to the map function makes an empty map, which
    // would overwrite the style's map if that had been set first.
    if (mask & CFormula6::kMaskList) {
        const QByteArray packed = PackFormulaArguments(style);
        SetProperty(kFormulaPropArguments, packed.constData(), static_cast<int32_t>(packed.size()));
    }
    if (mask & CFormula6::kMaskRange) {
        const double bounds[kBoundsCount] = {style.range.first, style.range.second};
        SetProperty(kFormulaPropBounds, bounds, kBoundsCount);
    }
    if (mask & CFormula6::kMaskPair) {
        const auto packed = static_cast<int32_t>(
            (static_cast<uint32_t>(static_cast<uint16_t>(style.pairHigh)) << 16) |
            static_cast<uint16_t>(style.pairLow));
        SetProperty(kFormulaPropPair, &packed, 0);
    }
    // A style without a map leaves the present mapping alone, even when the mask names it. The
    // type word is set first, taken from the map's result type with the formula bit added.
    if ((mask & CFormula6::kMaskMaps) && style.maps) {
        const uint32_t word =
            static_cast<uint32_t>(style.maps->GetResultType()) | kTypeWordFormulaBit;
        SetProperty(kFieldPropTypeWord, &word, 0);
        SetProperty(kFormulaPropValueMap, style.maps.Get(), 0);
    }
}

// ---- Writing ----

void CFieldDef::WriteFormulaProperties(XAction& action)
{
    CFormula6* formula = FormulaRecord();
    if (!formula) {
        return;
    }
    if (WrittenFormatVersion(action) < kFormatVersion6) {
        WriteOlderFormulaProperties(action);
        return;
    }
    const uint8_t bytes[] = {static_cast<uint8_t>(formula->option1),
                             static_cast<uint8_t>(formula->option2), formula->flagA, formula->flagB,
                             formula->flagC};
    // The ids run parallel to the bytes above: entry i of one belongs to entry i of the other, so
    // a new member has to be added at the same place in both.
    const int32_t ids[] = {kFormulaPropOption1, kFormulaPropOption2, kFormulaPropSwitch1,
                           kFormulaPropSwitch2, kFormulaPropSwitch3};
    for (size_t i = 0; i < std::size(ids); ++i) {
        action.OnProperty(ids[i], &bytes[i], 0);
    }
    const std::vector<uint8_t> stored = StoredExpression(*formula);
    action.OnProperty(kFormulaPropExpression, stored.data(), static_cast<int32_t>(stored.size()));
    // Must be written before the map flag and the map entries below, because reading the arguments
    // is what creates the map that those two fill.
    const QByteArray packed = PackFormulaArguments(*formula);
    action.OnProperty(kFormulaPropArguments, packed.constData(),
                      static_cast<int32_t>(packed.size()));
    const auto pair = static_cast<int32_t>(
        (static_cast<uint32_t>(static_cast<uint16_t>(formula->pairHigh)) << 16) |
        static_cast<uint16_t>(formula->pairLow));
    action.OnProperty(kFormulaPropPair, &pair, 0);
    const double bounds[kBoundsCount] = {formula->range.first, formula->range.second};
    action.OnProperty(kFormulaPropBounds, bounds, kBoundsCount);
    if (formula->maps) {
        const uint8_t flag = formula->maps->IsCaseSensitive() ? kValueMapCaseSensitive : 0;
        action.OnProperty(kFormulaPropMapFlag, &flag, 0);
        for (const CValueMapEntry& entry : formula->maps->GetEntries()) {
            const QByteArray entryBytes = CMapsTo6::PackEntry(entry);
            action.OnProperty(kFormulaPropMapEntry, entryBytes.constData(),
                              static_cast<int32_t>(entryBytes.size()));
        }
    }
}

// Reduces the formula to what the older properties can express: a function with a scope and one
// field, one numeric argument, two bounds and an expression. What does not fit is replaced by a
// reference to the field or by a count.
void CFieldDef::WriteOlderFormulaProperties(XAction& action)
{
    const CFormula6* formula = FormulaRecord();
    auto* saveInfo = dynamic_cast<XSaveInfo*>(&action);
    std::array<int32_t, kOlderWords> record = {formula->listKind, formula->listCount, 0,
                                               kNoFieldId};
    // The older form has no mapping, so a map is written as a plain reference to its source field.
    // The mapping entries are not written.
    if (record[0] == kFormulaMap) {
        record[0] = kFormulaRef;
    }
    bool numeric = false;
    // The first argument that holds a field supplies the id and decides whether the formula counts
    // as numeric; later fields are not looked at.
    for (const CFormulaListEntry& entry : formula->entries) {
        XChFieldDef* field = FieldOf(entry.value);
        if (!field) {
            continue;
        }
        record[3] = field->GetId();
        // The word the file holds for that field decides; a field not written yet counts with
        // its own word.
        uint32_t word = field->GetTypeWord();
        if (saveInfo) {
            saveInfo->GetWrittenFieldType(record[3], word);
        }
        const uint32_t dataType = word & kDataTypeMask;
        numeric = std::find(std::begin(kOlderNumericTypes), std::end(kOlderNumericTypes),
                            dataType) != std::end(kOlderNumericTypes);
        if (formula->listKind == kFormulaMap) {
            // Written as a reference, a mapped field yields the values of its source, so its own
            // type word must be that of the source plus the formula bit: 0x103 becomes 0x10103.
            // The word is also noted under this field's id, so that formulas written later which
            // refer to this field see the type that the file holds.
            word |= kTypeWordFormulaBit;
            if (saveInfo) {
                saveInfo->SetWrittenFieldType(CDataUnknown::GetId(), word);
            }
            action.OnProperty(kFieldPropTypeWord, &word, 0);
        }
        break;
    }
    const uint8_t switches[] = {formula->flagA, formula->flagB, formula->flagC};
    const int32_t switchIds[] = {kFormulaPropSwitch1, kFormulaPropSwitch2, kFormulaPropSwitch3};
    for (size_t i = 0; i < std::size(switchIds); ++i) {
        action.OnProperty(switchIds[i], &switches[i], 0);
    }
    const bool hasField = record[3] != kNoFieldId;
    const int32_t function = record[0];
    if (function == kFormulaRef || function == kFormulaCnt || function == kFormulaNone ||
        IsAggregate(function)) {
        // A reference without a field and an aggregate without a numeric field are turned into a
        // count. A sum over a field of data type 1, for instance, is written as kFormulaCnt and
        // keeps the field's id in the last word.
        if ((function == kFormulaRef && !hasField) ||
            (IsAggregate(function) && !(numeric && hasField))) {
            record[0] = kFormulaCnt;
        }
        if (record[1] == kScopeSlf) {
            record[1] = kScopeMgr;
        }
        action.OnProperty(kFormulaPropOldFunction, record.data(), kOlderWords);
    } else {
        // Other functions get a plain substitute: a reference if there is a field, a count if not.
        // For kFormulaEqs over a numeric field the real function and scope follow in a second
        // property.
        const std::array<int32_t, kOlderWords> plain = {hasField ? kFormulaRef : kFormulaCnt,
                                                        kScopeMgr, 0, record[3]};
        action.OnProperty(kFormulaPropOldFunction, plain.data(), kOlderWords);
        if (function == kFormulaEqs && hasField && numeric) {
            action.OnProperty(kFormulaPropOldEquals, record.data(), kOlderWords);
        }
    }
    // Holds the number and value of the first numeric argument, then the bounds. An argument 2
    // with the value 5 gives 2, 5 and the two bounds; without a numeric argument the first two
    // stay 0, which the reader takes as range kind 0.
    double argument[kOlderWords] = {0, 0, formula->range.first, formula->range.second};
    for (const CFormulaListEntry& entry : formula->entries) {
        if (entry.value.Kind() == kVarNumber) {
            argument[0] = entry.key;
            argument[1] = entry.value.GetDouble();
            break;
        }
    }
    action.OnProperty(kFormulaPropOldArgument, argument, kOlderWords);
    if (formula->exprKind != 0 && formula->expression && !formula->expression->IsEmpty()) {
        CExpressionOnDemand onDemand(formula->expression, kFormulaPropOldExpression);
        action.OnPropertyOnDemand(onDemand);
    } else {
        // A property with a count of 0 stands for no expression; it is also written when exprKind
        // is 0, even if an expression is present.
        action.OnProperty(kFormulaPropOldExpression, nullptr, 0);
    }
}

// ---- Following other objects ----

void CFieldDef::OnObjectDeleted(CDataUnknown* object)
{
    CFormula6* formula = FormulaRecord();
    auto* deleted = dynamic_cast<CFieldDef*>(object);
    if (!formula || !deleted || deleted == this) {
        return;
    }
    XPtr<XProperty> property;
    auto* typed = TypedProperty<CFormula6>(property, kPropFormula6);
    if (!typed) {
        return;
    }
    CFormula6& arguments = typed->GetRecord();
    // The change is made on a copy and applied through SetStyle, so that it takes the usual path
    // through the property setters instead of altering the live record behind their back.
    arguments.CopyFrom(*formula);
    bool changed = false;
    for (CFormulaListEntry& entry : arguments.entries) {
        if (entry.value.GetObject() == static_cast<XObj*>(static_cast<XChFieldDef*>(deleted))) {
            // An empty value of the kind the argument gave.
            const int32_t kind = FormulaArgumentValueKind(entry.value);
            entry.value.Clear();
            XChFieldDef* field = deleted;
            XVariant empty;
            if (field->GetEmptyValue(empty) && empty.Kind() == kind) {
                entry.value = empty;
            }
            changed = true;
        }
    }
    if (changed) {
        typed->SetMask(CFormula6::kMaskList);
        SetStyle(*property);
    }
}

// Brings the arguments up to date when a field they name gets another type word. Fields that
// appear only in the expression do not lead to a change here, since the references are collected
// from the arguments.
void CFieldDef::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t /*oldWord*/)
{
    CFormula6* formula = FormulaRecord();
    if (!formula || !fieldDef || fieldDef == static_cast<XChFieldDef*>(this)) {
        return;
    }
    CFieldDefSet referred;
    CollectFieldReferences(referred, formula, false, true, false, nullptr);
    if (referred.count(fieldDef) == 0) {
        return;
    }
    XPtr<XProperty> property;
    auto* typed = TypedProperty<CFormula6>(property, kPropFormula6);
    if (!typed) {
        return;
    }
    CFormula6& copy = typed->GetRecord();
    copy.CopyFrom(*formula);
    ValidateFormula(copy, true);
    uint32_t mask = CFormula6::kMaskList;
    if (copy.listKind == kFormulaMap && copy.maps) {
        // The keys follow the new type of the field they come from.
        XPtr<CMapsTo6> map = copy.maps->Clone(true);
        map->SetKeyType(static_cast<int32_t>(fieldDef->GetTypeWord()));
        copy.maps = map;
        mask |= CFormula6::kMaskMaps;
    }
    typed->SetMask(mask);
    SetStyle(*property);
}

void CFieldDef::OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t /*oldKind*/)
{
    CFormula6* formula = FormulaRecord();
    // Acts only when the changed field is now a formula field, and only on the expression. The
    // field need not occur in it: that is left to ChangeFieldType, and an expression whose stored
    // form stays the same is dropped by the setter's comparison.
    if (!formula || !fieldDef || fieldDef == static_cast<XChFieldDef*>(this) ||
        fieldDef->GetKind() != kFieldDefKindFormula || !formula->expression ||
        formula->expression->IsEmpty()) {
        return;
    }
    // The expression learns that the field now computes its values.
    XPtr<XProperty> property;
    auto* typed = TypedProperty<CFormula6>(property, kPropFormula6);
    if (!typed) {
        return;
    }
    CFormula6& copy = typed->GetRecord();
    copy.CopyFrom(*formula);
    copy.expression->ChangeFieldType(static_cast<XObj*>(fieldDef),
                                     static_cast<int32_t>(fieldDef->GetTypeWord()));
    typed->SetMask(CFormula6::kMaskExpression);
    SetStyle(*property);
}

void CFieldDef::OnReferencesReplaced(const std::map<CDataUnknown*, CDataUnknown*>& replaced)
{
    for (const auto& [object, replacement] : replaced) {
        FollowReference(object, replacement == nullptr);
    }
}

// Handles the expression and the arguments separately. Objects that are neither a field nor a
// constant are ignored.
void CFieldDef::FollowReference(CDataUnknown* object, bool removed)
{
    CFormula6* formula = FormulaRecord();
    auto* constant = dynamic_cast<XChConstant*>(object);
    auto* field = dynamic_cast<CFieldDef*>(object);
    if (!formula || (!constant && !field)) {
        return;
    }
    XObj* named =
        field ? static_cast<XObj*>(static_cast<XChFieldDef*>(field)) : static_cast<XObj*>(constant);
    const bool replaying = IsReplaying();
    if (formula->expression && !formula->expression->IsEmpty()) {
        bool refers = false;
        XPtr<XIterator> fields;
        XPtr<XIterator> constants;
        formula->expression->GetReferencedFields(fields);
        formula->expression->GetReferencedConstants(constants);
        // Either iterator may be null. Once the object is found in the fields, the constants are
        // not searched.
        for (XIterator* listed : {fields.Get(), constants.Get()}) {
            XPtr<XObj> next;
            while (!refers && listed && listed->Next(next)) {
                refers = next.Get() == named;
                next.ResetObjectPtr();
            }
        }
        if (refers) {
            RecalculationNotice();
            XPtr<XProperty> property;
            // During undo or redo no property is created, so the formula gets just the
            // recalculation notice and the expression is not edited.
            auto* typed = replaying ? nullptr : TypedProperty<CFormula6>(property, kPropFormula6);
            if (typed) {
                CFormula6& copy = typed->GetRecord();
                copy.CopyFrom(*formula);
                if (field && removed) {
                    copy.expression->RemoveField(named);
                } else if (constant) {
                    XVariant value;
                    constant->GetConstantValue(value);
                    copy.expression->ReplaceConstant(constant, value, removed);
                }
                // Taking out a field or constant can leave nothing behind. The expression is then
                // dropped and its flag set to 0, so the stored form shrinks to the single byte 0
                // and the setter clears the expression.
                if (copy.expression->IsEmpty()) {
                    copy.expression.ResetObjectPtr();
                    copy.exprKind = 0;
                }
                typed->SetMask(CFormula6::kMaskExpression);
                SetStyle(*property);
            }
        }
    }
    // Arguments hold the constant itself and read its value when the formula is evaluated:
    // a change only makes the formula evaluate again.
    formula = FormulaRecord();
    if (constant && formula &&
        std::any_of(
            formula->entries.begin(), formula->entries.end(),
            [&](const CFormulaListEntry& entry) { return entry.value.GetObject() == named; })) {
        RecalculationNotice();
    }
}

}  // namespace ywx
