#pragma once

#include <QString>
#include <memory>

#include "find/FindEnums.h"
#include "find/FindUtils.h"
#include "find/Property.h"

namespace ywx {
class XChFieldDef;
}

namespace nsFind {

class CProviderFieldDefs;
class FindInfoSettings;

// The comparisons an advanced row offers for its field, in display order.
class IComboInit {
public:
    virtual ~IComboInit() = default;
    // The number of conditions and, through table, a fixed table of them.
    virtual int GetConditions(const ECondition** table) const = 0;
    virtual void GetConditionText(ECondition condition, QString& out) const = 0;
};

// The display texts every list shares.
class BaseComboInit : public IComboInit {
public:
    void GetConditionText(ECondition condition, QString& out) const override;
    // Whether the list offers the condition.
    bool Offers(ECondition condition) const;
};

// Every comparison: the fields whose values are numbers, dates and the like.
class NumericComboInit final : public BaseComboInit {
public:
    int GetConditions(const ECondition** table) const override;
};

// "contains" and the tests: text fields.
class TextComboInit final : public BaseComboInit {
public:
    int GetConditions(const ECondition** table) const override;
};

// Only the tests: picture fields.
class PictureComboInit final : public BaseComboInit {
public:
    int GetConditions(const ECondition** table) const override;
};

// The list that a field's type offers; null stands for "Any Field" and gets every comparison.
std::shared_ptr<IComboInit> MakeConditionList(ywx::XChFieldDef* field);

namespace Utils {

// Offers the comparisons of the row's field: every change of the field installs a new list.
class ComboFillerDelegate final : public BaseDelegate<ywx::XChFieldDef*> {
public:
    ComboFillerDelegate(nsProp::CProperty<ywx::XChFieldDef*>* field,
                        nsProp::CProperty<std::shared_ptr<IComboInit>>* list);
    bool OnChanging(ywx::XChFieldDef* const* oldValue, ywx::XChFieldDef* const* newValue) override;

private:
    nsProp::CProperty<std::shared_ptr<IComboInit>>* m_list;
};

// Keeps the row's field one of the offered definitions: a field the new list lacks becomes
// "Any Field".
class CurrentFieldHandler final : public BaseDelegate<std::shared_ptr<CProviderFieldDefs>> {
public:
    CurrentFieldHandler(nsProp::CProperty<std::shared_ptr<CProviderFieldDefs>>* provider,
                        nsProp::CProperty<ywx::XChFieldDef*>* field);
    bool OnChanging(const std::shared_ptr<CProviderFieldDefs>* oldValue,
                    const std::shared_ptr<CProviderFieldDefs>* newValue) override;

private:
    nsProp::CProperty<ywx::XChFieldDef*>* m_field;
};

// Keeps the row's comparison one of the offered ones: otherwise the list's first.
class CurrentConditionHandler final : public BaseDelegate<std::shared_ptr<IComboInit>> {
public:
    CurrentConditionHandler(nsProp::CProperty<std::shared_ptr<IComboInit>>* list,
                            nsProp::CProperty<ECondition>* condition);
    bool OnChanging(const std::shared_ptr<IComboInit>* oldValue,
                    const std::shared_ptr<IComboInit>* newValue) override;

private:
    nsProp::CProperty<ECondition>* m_condition;
};

}  // namespace Utils

// One row of the advanced search: how it joins the rows above, a field, a comparison and the
// contents compared with. A row is usable only once the row above it has an operator.
class CAdvFindExpression {
public:
    // previous is the row above (null for the first row); owner holds the rows and the field
    // list they choose from.
    CAdvFindExpression(CAdvFindExpression* previous, FindInfoSettings* owner);
    ~CAdvFindExpression();
    CAdvFindExpression(const CAdvFindExpression&) = delete;
    CAdvFindExpression& operator=(const CAdvFindExpression&) = delete;

    FindInfoSettings* GetOwner() const { return m_owner; }

private:
    FindInfoSettings* m_owner;
    std::shared_ptr<Utils::ChangePropertyHandler<EAdvOperation>> m_previousOperation;
    std::shared_ptr<Utils::ComboFillerDelegate> m_fieldWatcher;
    std::shared_ptr<Utils::CurrentFieldHandler> m_providerWatcher;
    std::shared_ptr<Utils::CurrentConditionHandler> m_listWatcher;

public:
    nsProp::CProperty<bool> Enabled{true};
    nsProp::CProperty<std::shared_ptr<IComboInit>> ConditionList{nullptr};
    nsProp::CProperty<EAdvOperation> Operation;
    nsProp::CProperty<ywx::XChFieldDef*> Field{nullptr};
    nsProp::CProperty<ECondition> Condition{kConditionNone};
    nsProp::CProperty<QString> Contents{QString()};
};

}  // namespace nsFind
