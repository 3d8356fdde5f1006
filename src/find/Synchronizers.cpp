/*
 * Carries values from one set of find settings to another and fills a combo box from a field list.
 * FindInfoSynhronizer watches which settings object is current and ties the properties of its
 * owner to those of that object, row by row. Fields are carried over by name and conditions by way
 * of the target's own list, because the two sides may offer different entries. A property reports
 * only changes, so constructors here call OnChanging themselves to bring in the value it already
 * holds.
 */
#include "find/Synchronizers.h"

#include <QComboBox>
#include <QVariant>
#include <algorithm>

#include "definitions/XChFieldDef.h"
#include "find/AdvFindExpression.h"
#include "find/FindSettings.h"
#include "util/ObjectNames.h"

namespace nsFind {
namespace Utils {

using namespace ywx;

namespace {

// The item text of the null entry of a field list.
const char* const kAnyFieldText = "Any Field";

}  // namespace

FieldDefSynhronizer::FieldDefSynhronizer(
    nsProp::CProperty<XChFieldDef*>* source, nsProp::CProperty<XChFieldDef*>* target,
    nsProp::CProperty<std::shared_ptr<CProviderFieldDefs>>* provider)
    : BaseDelegate<XChFieldDef*>(source), m_provider(provider), m_target(target)
{
    // At the start only an "Any Field" target takes the source's field.
    if (source != nullptr && m_target != nullptr && m_target->Get() == nullptr) {
        XChFieldDef* const current = source->Get();
        OnChanging(&current, &current);
    }
}

bool FieldDefSynhronizer::OnChanging(XChFieldDef* const* /*oldValue*/, XChFieldDef* const* newValue)
{
    if (m_target == nullptr) {
        return true;
    }
    // The result stays null, which stands for "Any Field", when the source has no field, when
    // there is no list, or when the list has no field of that name.
    XChFieldDef* result = nullptr;
    XChFieldDef* const wanted = *newValue;
    const std::shared_ptr<CProviderFieldDefs> list =
        m_provider != nullptr ? m_provider->Get() : nullptr;
    if (wanted != nullptr && list) {
        const QString name = GetInterfaceObjectName(wanted);
        // Compared by name and not by address, so the target always receives a definition out of
        // its own list. The first one of that name wins.
        for (XChFieldDef* candidate : list->GetFieldDefs()) {
            if (candidate != nullptr && GetInterfaceObjectName(candidate) == name) {
                result = candidate;
                break;
            }
        }
    }
    m_target->Set(result);
    return true;
}

// Keeps a condition that the target's list offers and otherwise falls back to the first in the
// list: with a table of A and B, B stays B and C becomes A. Without a list or with an empty table
// the answer is kConditionNone.
ECondition ConditionSynhronizer::Translate(const ECondition& value) const
{
    const std::shared_ptr<IComboInit> list = m_list != nullptr ? m_list->Get() : nullptr;
    if (!list) {
        return kConditionNone;
    }
    const ECondition* table = nullptr;
    const int count = list->GetConditions(&table);
    if (table == nullptr || count <= 0) {
        return kConditionNone;
    }
    return std::find(table, table + count, value) != table + count ? value : table[0];
}

FindInfoSynhronizer::FindInfoSynhronizer(
    nsProp::CProperty<std::shared_ptr<FindInfoSettings>>* current, FindInfoSettings* owner)
    : BaseDelegate<std::shared_ptr<FindInfoSettings>>(current), m_owner(owner)
{
    if (current != nullptr) {
        const std::shared_ptr<FindInfoSettings> now = current->Get();
        OnChanging(&now, &now);
    }
}

FindInfoSynhronizer::~FindInfoSynhronizer()
{
    Clear();
}

void FindInfoSynhronizer::Clear()
{
    m_fields.clear();
    m_operations.clear();
    m_contents.clear();
    m_conditions.clear();
}

bool FindInfoSynhronizer::OnChanging(const std::shared_ptr<FindInfoSettings>* /*oldValue*/,
                                     const std::shared_ptr<FindInfoSettings>* newValue)
{
    // The old synchronizers are tied to properties of the previous settings. OnChanging runs while
    // the property still holds those settings, so they are dropped here before their source can go
    // away.
    Clear();
    const std::shared_ptr<FindInfoSettings>& source = *newValue;
    // When the owner itself becomes current there is nothing to follow, as it would only feed its
    // own properties. It keeps the values it took over before.
    if (!source || source.get() == m_owner || m_owner == nullptr) {
        return true;
    }
    // The owner's field list is passed, since the name has to be looked up among the fields the
    // owner can show.
    m_fields.push_back(std::make_shared<FieldDefSynhronizer>(&source->FieldDef, &m_owner->FieldDef,
                                                             &m_owner->FieldDefs));
    for (int i = 0; i < FindInfoSettings::kRowCount; ++i) {
        const std::shared_ptr<CAdvFindExpression>& from = source->GetRow(i);
        const std::shared_ptr<CAdvFindExpression>& to = m_owner->GetRow(i);
        if (!from || !to) {
            continue;
        }
        m_fields.push_back(
            std::make_shared<FieldDefSynhronizer>(&from->Field, &to->Field, &m_owner->FieldDefs));
        if (i > 0) {
            // The first row has no joining operator.
            m_operations.push_back(std::make_shared<PropertySynhronizerHandler<EAdvOperation>>(
                &from->Operation, &to->Operation));
        }
        m_contents.push_back(
            std::make_shared<PropertySynhronizerHandler<QString>>(&from->Contents, &to->Contents));
        // The condition list is that of the target row, so a condition this row does not offer
        // turns into its first one.
        m_conditions.push_back(std::make_shared<ConditionSynhronizer>(
            &from->Condition, &to->Condition, &to->ConditionList));
    }
    return true;
}

FieldDefProviderHandler::FieldDefProviderHandler(
    nsProp::CProperty<std::shared_ptr<CProviderFieldDefs>>* provider, QComboBox* combo,
    std::shared_ptr<IFieldsFilter> filter)
    : BaseDelegate<std::shared_ptr<CProviderFieldDefs>>(provider),
      m_combo(combo),
      m_filter(std::move(filter))
{
    if (provider != nullptr) {
        const std::shared_ptr<CProviderFieldDefs> current = provider->Get();
        OnChanging(&current, &current);
    }
}

bool FieldDefProviderHandler::OnChanging(const std::shared_ptr<CProviderFieldDefs>* /*oldValue*/,
                                         const std::shared_ptr<CProviderFieldDefs>* newValue)
{
    const std::shared_ptr<CProviderFieldDefs>& list = *newValue;
    // Without a new list the combo box keeps the items it has.
    if (!list || m_combo.isNull()) {
        return true;
    }
    QComboBox& combo = *m_combo;
    combo.clear();
    for (XChFieldDef* field : list->GetFieldDefs()) {
        // The null entry is added without asking the filter, so a filtered list still offers "Any
        // Field". Its data of 0 reads back as a null pointer in FieldOfItem.
        if (field == nullptr) {
            combo.addItem(QString::fromLatin1(kAnyFieldText),
                          QVariant::fromValue<quintptr>(quintptr(0)));
            continue;
        }
        if (m_filter && !m_filter->Accept(field)) {
            continue;
        }
        // The item data is an in-memory handle for the dialog; it is never stored.
        combo.addItem(GetInterfaceObjectName(field),
                      QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(field)));
    }
    return true;
}

// Null means either the "Any Field" item or an index outside the list, such as the -1 of a combo
// box without a selection. Otherwise the address stored by OnChanging is turned back into a
// pointer, which holds only as long as the definition exists. The combo box must have been filled
// by this class.
XChFieldDef* FieldDefProviderHandler::FieldOfItem(const QComboBox& combo, int index)
{
    if (index < 0 || index >= combo.count()) {
        return nullptr;
    }
    return reinterpret_cast<XChFieldDef*>(combo.itemData(index).value<quintptr>());
}

}  // namespace Utils
}  // namespace nsFind
