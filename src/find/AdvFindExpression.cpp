/*
 * Keeps the rows of an advanced search consistent while their properties change, and decides which
 * conditions suit which type of field. Changing a row's field puts in a new condition list, and
 * that list may in turn replace the chosen condition. A new set of offered fields may clear the
 * field, which leads into the same chain. The operator of the row above enables or blanks the row.
 * The three delegates defined here also apply themselves once when constructed, so a new row
 * starts out settled.
 */
#include "find/AdvFindExpression.h"

#include <algorithm>
#include <iterator>

#include "definitions/XChFieldDef.h"
#include "find/FindSettings.h"

namespace nsFind {

using namespace ywx;

namespace {

// The condition texts, indexed by the condition value.
constexpr const char* kConditionTexts[] = {
    "contains",
    "equal to",
    "not equal to",
    "greater than",
    "less than",
    "greater than or equal to",
    "less than or equal to",
    "is empty",
    "is not empty",
    "is hidden",
    "excluded from calculation",
    "excluded from counts",
};

// The first entry of a table has a second role: CurrentConditionHandler falls back to it when the
// chosen condition is not offered.
constexpr ECondition kNumericConditions[] = {
    kConditionContains,
    kConditionEqual,
    kConditionNotEqual,
    kConditionGreater,
    kConditionLess,
    kConditionGreaterOrEqual,
    kConditionLessOrEqual,
    kConditionEmpty,
    kConditionNotEmpty,
    kConditionHidden,
    kConditionExcludedFromCalculation,
    kConditionExcludedFromCounts,
};

constexpr ECondition kTextConditions[] = {
    kConditionContains,
    kConditionEmpty,
    kConditionNotEmpty,
    kConditionHidden,
    kConditionExcludedFromCalculation,
    kConditionExcludedFromCounts,
};

// Without kConditionContains here, a row set to it changes to kConditionEmpty once a picture field
// is chosen.
constexpr ECondition kPictureConditions[] = {
    kConditionEmpty,
    kConditionNotEmpty,
    kConditionHidden,
    kConditionExcludedFromCalculation,
    kConditionExcludedFromCounts,
};

// Type groups (the high byte of a field's 16-bit type code) that get the text list, and the
// one that gets the picture list; every other group gets every comparison.
constexpr int32_t kFirstTextGroup = 1;
constexpr int32_t kLastTextGroup = 7;
// This group lies outside the run from 1 to 7 but gets the text list as well.
constexpr int32_t kTextGroupBeyond = 13;
constexpr int32_t kPictureGroup = 12;

int32_t TypeGroupOf(XChFieldDef* field)
{
    constexpr uint32_t kGroupShift = 8;
    constexpr uint32_t kGroupMask = 0xFF;
    // A type word of 0x0C05 gives 0x0C, group 12, and so the picture list. The mask drops whatever
    // the word holds above its low 16 bits.
    return static_cast<int32_t>((field->GetTypeWord() >> kGroupShift) & kGroupMask);
}

}  // namespace

void BaseComboInit::GetConditionText(ECondition condition, QString& out) const
{
    const int index = static_cast<int>(condition);
    // A value outside the table gives an empty text instead of reading past its end.
    out = index >= 0 && index < static_cast<int>(std::size(kConditionTexts))
              ? QString::fromLatin1(kConditionTexts[index])
              : QString();
}

bool BaseComboInit::Offers(ECondition condition) const
{
    const ECondition* table = nullptr;
    const int count = GetConditions(&table);
    return table != nullptr && std::find(table, table + count, condition) != table + count;
}

int NumericComboInit::GetConditions(const ECondition** table) const
{
    // A caller may pass null to learn just the number of conditions.
    if (table != nullptr) {
        *table = kNumericConditions;
    }
    return static_cast<int>(std::size(kNumericConditions));
}

int TextComboInit::GetConditions(const ECondition** table) const
{
    if (table != nullptr) {
        *table = kTextConditions;
    }
    return static_cast<int>(std::size(kTextConditions));
}

int PictureComboInit::GetConditions(const ECondition** table) const
{
    if (table != nullptr) {
        *table = kPictureConditions;
    }
    return static_cast<int>(std::size(kPictureConditions));
}

std::shared_ptr<IComboInit> MakeConditionList(XChFieldDef* field)
{
    if (field != nullptr) {
        const int32_t group = TypeGroupOf(field);
        if ((group >= kFirstTextGroup && group <= kLastTextGroup) || group == kTextGroupBeyond) {
            return std::make_shared<TextComboInit>();
        }
        if (group == kPictureGroup) {
            return std::make_shared<PictureComboInit>();
        }
    }
    // A row without a field also ends here, so it offers all the conditions until a field narrows
    // them.
    return std::make_shared<NumericComboInit>();
}

namespace Utils {

ComboFillerDelegate::ComboFillerDelegate(nsProp::CProperty<XChFieldDef*>* field,
                                         nsProp::CProperty<std::shared_ptr<IComboInit>>* list)
    : BaseDelegate<XChFieldDef*>(field), m_list(list)
{
    if (field != nullptr) {
        XChFieldDef* const current = field->Get();
        // Applies the field already chosen, so that the list is filled before the first change.
        // While the constructor runs, this virtual call reaches the version of this class.
        OnChanging(&current, &current);
    }
}

bool ComboFillerDelegate::OnChanging(XChFieldDef* const* /*oldValue*/, XChFieldDef* const* newValue)
{
    // A new object every time, so that the list's observers always run.
    if (m_list != nullptr) {
        m_list->Set(MakeConditionList(*newValue));
    }
    return true;
}

CurrentFieldHandler::CurrentFieldHandler(
    nsProp::CProperty<std::shared_ptr<CProviderFieldDefs>>* provider,
    nsProp::CProperty<XChFieldDef*>* field)
    : BaseDelegate<std::shared_ptr<CProviderFieldDefs>>(provider), m_field(field)
{
    if (provider != nullptr) {
        const std::shared_ptr<CProviderFieldDefs> current = provider->Get();
        OnChanging(&current, &current);
    }
}

bool CurrentFieldHandler::OnChanging(const std::shared_ptr<CProviderFieldDefs>* /*oldValue*/,
                                     const std::shared_ptr<CProviderFieldDefs>* newValue)
{
    // Without a provider there is nothing to check against, so the chosen field stays as it is.
    if (!*newValue || m_field == nullptr) {
        return true;
    }
    const std::vector<XChFieldDef*>& offered = (*newValue)->GetFieldDefs();
    XChFieldDef* const current = m_field->Get();
    // The search compares addresses and does not follow the current pointer, so it works even if
    // the earlier provider's definitions are gone.
    const bool kept = std::find(offered.begin(), offered.end(), current) != offered.end();
    m_field->Set(kept ? current : nullptr);
    return true;
}

CurrentConditionHandler::CurrentConditionHandler(
    nsProp::CProperty<std::shared_ptr<IComboInit>>* list, nsProp::CProperty<ECondition>* condition)
    : BaseDelegate<std::shared_ptr<IComboInit>>(list), m_condition(condition)
{
    if (list != nullptr) {
        const std::shared_ptr<IComboInit> current = list->Get();
        OnChanging(&current, &current);
    }
}

bool CurrentConditionHandler::OnChanging(const std::shared_ptr<IComboInit>* /*oldValue*/,
                                         const std::shared_ptr<IComboInit>* newValue)
{
    if (!*newValue || m_condition == nullptr) {
        return true;
    }
    const ECondition* table = nullptr;
    const int count = (*newValue)->GetConditions(&table);
    // The fallback below reads the first entry, so an empty list leaves the condition untouched.
    if (table == nullptr || count <= 0) {
        return true;
    }
    // A condition the new list still offers is kept. Going from a numeric to a text field,
    // kConditionEmpty stays, while kConditionGreater becomes kConditionContains.
    if (std::find(table, table + count, m_condition->Get()) == table + count) {
        m_condition->Set(table[0]);
    }
    return true;
}

}  // namespace Utils

// The first row has no row above and gets its own operator value, while later rows start blank.
CAdvFindExpression::CAdvFindExpression(CAdvFindExpression* previous, FindInfoSettings* owner)
    : m_owner(owner), Operation(previous == nullptr ? kOperationFirstRow : kOperationBlank)
{
    if (previous != nullptr) {
        // A row is usable once the row above has an operator; a blank operator above blanks
        // this row too, and so on down.
        m_previousOperation =
            std::make_shared<Utils::ChangePropertyHandler<EAdvOperation>>(&previous->Operation);
        using Enable = Utils::PropValueSetter<bool>;
        // The actions hold plain pointers to this row's properties, so the row must stay at its
        // address while the handler exists.
        m_previousOperation->AddAction(kOperationBlank, std::make_shared<Enable>(false, &Enabled));
        m_previousOperation->AddAction(kOperationOr, std::make_shared<Enable>(true, &Enabled));
        m_previousOperation->AddAction(kOperationAnd, std::make_shared<Enable>(true, &Enabled));
        m_previousOperation->AddAction(kOperationFirstRow,
                                       std::make_shared<Enable>(true, &Enabled));
        m_previousOperation->AddAction(
            kOperationBlank,
            std::make_shared<Utils::PropValueSetter<EAdvOperation>>(kOperationBlank, &Operation));
    }
    // The order matters: the list is filled from the field first, then the provider may clear the
    // field and have the list filled again, and the condition is checked last, against the list
    // that results.
    m_fieldWatcher = std::make_shared<Utils::ComboFillerDelegate>(&Field, &ConditionList);
    // A row without an owner passes null, and the handler then skips its first check.
    m_providerWatcher = std::make_shared<Utils::CurrentFieldHandler>(
        owner != nullptr ? &owner->FieldDefs : nullptr, &Field);
    m_listWatcher = std::make_shared<Utils::CurrentConditionHandler>(&ConditionList, &Condition);
}

CAdvFindExpression::~CAdvFindExpression()
{
    // The observers go while the properties they watch and set still exist.
    m_previousOperation.reset();
    m_fieldWatcher.reset();
    m_listWatcher.reset();
    m_providerWatcher.reset();
}

}  // namespace nsFind
