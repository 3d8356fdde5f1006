#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "find/FindEnums.h"
#include "find/FindUtils.h"
#include "find/Property.h"

class QComboBox;

namespace ywx {
class XChFieldDef;
}

namespace nsFind {

class CProviderFieldDefs;
class FindInfoSettings;
class IComboInit;

namespace Utils {

// Sets the target field to the definition of the same name among the provider's list: each
// chart has definitions of its own. A name the list lacks, or one differing in case, gives
// "Any Field".
class FieldDefSynhronizer final : public BaseDelegate<ywx::XChFieldDef*> {
public:
    FieldDefSynhronizer(nsProp::CProperty<ywx::XChFieldDef*>* source,
                        nsProp::CProperty<ywx::XChFieldDef*>* target,
                        nsProp::CProperty<std::shared_ptr<CProviderFieldDefs>>* provider);
    bool OnChanging(ywx::XChFieldDef* const* oldValue, ywx::XChFieldDef* const* newValue) override;

private:
    nsProp::CProperty<std::shared_ptr<CProviderFieldDefs>>* m_provider;
    nsProp::CProperty<ywx::XChFieldDef*>* m_target;
};

// Copies each new value of the source into the target.
template <class T>
class PropertySynhronizerHandler : public BaseDelegate<T> {
public:
    PropertySynhronizerHandler(nsProp::CProperty<T>* source, nsProp::CProperty<T>* target)
        : BaseDelegate<T>(source), m_target(target)
    {
    }
    bool OnChanging(const T* /*oldValue*/, const T* newValue) override
    {
        if (m_target != nullptr) {
            m_target->Set(Translate(*newValue));
        }
        return true;
    }

protected:
    virtual T Translate(const T& value) const { return value; }

private:
    nsProp::CProperty<T>* m_target;
};

// Copies a comparison, replaced by the target row's first offered one when that row does not
// offer it.
class ConditionSynhronizer final : public PropertySynhronizerHandler<ECondition> {
public:
    ConditionSynhronizer(nsProp::CProperty<ECondition>* source,
                         nsProp::CProperty<ECondition>* target,
                         nsProp::CProperty<std::shared_ptr<IComboInit>>* targetList)
        : PropertySynhronizerHandler<ECondition>(source, target), m_list(targetList)
    {
    }

protected:
    ECondition Translate(const ECondition& value) const override;

private:
    nsProp::CProperty<std::shared_ptr<IComboInit>>* m_list;
};

// Copies the source's value into the target after each change.
template <class T>
class ValueCopierHandler final : public BaseDelegate<T> {
public:
    ValueCopierHandler(nsProp::CProperty<T>* source, nsProp::CProperty<T>* target)
        : BaseDelegate<T>(source), m_target(target)
    {
    }
    bool OnChanged(const T* /*oldValue*/, const T* newValue) override
    {
        if (m_target != nullptr) {
            m_target->Set(*newValue);
        }
        return true;
    }

private:
    nsProp::CProperty<T>* m_target;
};

// Makes the settings it belongs to follow the current chart's settings: the field, and each
// row's field, operator, contents and comparison. The current settings follow nobody.
class FindInfoSynhronizer final : public BaseDelegate<std::shared_ptr<FindInfoSettings>> {
public:
    FindInfoSynhronizer(nsProp::CProperty<std::shared_ptr<FindInfoSettings>>* current,
                        FindInfoSettings* owner);
    ~FindInfoSynhronizer() override;
    bool OnChanging(const std::shared_ptr<FindInfoSettings>* oldValue,
                    const std::shared_ptr<FindInfoSettings>* newValue) override;

private:
    void Clear();

    FindInfoSettings* m_owner;
    std::vector<std::shared_ptr<nsProp::IDelegate<ywx::XChFieldDef*>>> m_fields;
    std::vector<std::shared_ptr<nsProp::IDelegate<EAdvOperation>>> m_operations;
    std::vector<std::shared_ptr<nsProp::IDelegate<QString>>> m_contents;
    std::vector<std::shared_ptr<nsProp::IDelegate<ECondition>>> m_conditions;
};

// Fills a combo box with a field list: "Any Field" for the null entry, then the names of the
// definitions the filter accepts, each with its definition as item data.
class FieldDefProviderHandler final : public BaseDelegate<std::shared_ptr<CProviderFieldDefs>> {
public:
    class IFieldsFilter {
    public:
        virtual ~IFieldsFilter() = default;
        virtual bool Accept(ywx::XChFieldDef* field) = 0;
    };

    FieldDefProviderHandler(nsProp::CProperty<std::shared_ptr<CProviderFieldDefs>>* provider,
                            QComboBox* combo, std::shared_ptr<IFieldsFilter> filter);
    bool OnChanging(const std::shared_ptr<CProviderFieldDefs>* oldValue,
                    const std::shared_ptr<CProviderFieldDefs>* newValue) override;

    // The definition an item of a combo box filled this way stands for; null for "Any Field".
    static ywx::XChFieldDef* FieldOfItem(const QComboBox& combo, int index);

private:
    QPointer<QComboBox> m_combo;
    std::shared_ptr<IFieldsFilter> m_filter;
};

}  // namespace Utils
}  // namespace nsFind
