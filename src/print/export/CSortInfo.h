#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "scene/ModelObjectLists.h"

class QWidget;

namespace ywx {
class XChField;
class XProject;
}  // namespace ywx

// Whether a position's field holds a value: boxes list a field for every definition they
// carry, an unset one with an empty text, which the export treats as no value.
bool HoldsExportValue(ywx::XChField* field);

// The sort keys of a data export: up to three field names or pseudo keys, each with its
// direction, and the field lists the sort dialog offers.
class CSortInfo {
public:
    static constexpr int kKeyCount = 3;

    // Results of the sort dialogs.
    enum EDialogResult : int {
        kDialogOk = 1,
        kDialogNothing = 2,  // cancelled, nothing to sort, or confirmed without a first key
    };

    explicit CSortInfo(ywx::XProject* project);
    virtual ~CSortInfo() = default;
    CSortInfo(const CSortInfo&) = default;
    CSortInfo& operator=(const CSortInfo&) = default;

    // Empties every key (ascending) and refills the field lists from the project.
    void Reset();
    // An index outside 0..2 is ignored.
    void SetKey(int index, const QString& name, bool ascending);
    // The key's name, empty and ascending outside 0..2.
    QString GetKey(int index, bool* ascending = nullptr) const;
    bool HasNoFirstKey() const { return m_keys[0].isEmpty(); }

    // Shows the "Sort" dialog over these settings; titleId 0 keeps the dialog's own title.
    virtual int RunSortDialog(QWidget* parent, int titleId);

    // Orders the positions by the keys: a stable sort, each position's keys read once. Nothing
    // happens without a first key.
    void SortPositionList(ywx::CXPositionList& positions) const;

    ywx::XProject* GetProject() const { return m_project; }
    const QStringList& AvailableFields() const { return m_available; }
    const QStringList& SortableFields() const { return m_sortable; }
    QStringList& AvailableFields() { return m_available; }
    QStringList& SortableFields() { return m_sortable; }
    QStringList& ExtraKeys() { return m_extraKeys; }
    const QStringList& ExtraKeys() const { return m_extraKeys; }

protected:
    // The text the "<Manager>" key compares a position by; false when the position has none
    // (plain sort settings know no relationship field).
    virtual bool GetManagerKeyText(ywx::XChPosition* /*position*/, QString& out) const
    {
        out.clear();
        return false;
    }

    void RefillFieldLists();

    std::array<QString, kKeyCount> m_keys;
    std::array<bool, kKeyCount> m_ascending{true, true, true};
    QStringList m_available;
    QStringList m_extraKeys;
    QStringList m_sortable;
    ywx::XProject* m_project;
};

// Adds the scope of the operation to the sort keys.
class CSortInfoExt : public CSortInfo {
public:
    enum EScope : int {
        kScopeChart = 0,
        kScopeSubChart = 1,
        kScopeSelection = 2,
        kScopeFixed = 3,  // chosen by the caller, not by the user
    };

    explicit CSortInfoExt(ywx::XProject* project) : CSortInfo(project) {}

    // Shows the "Sort Properties" dialog: the keys and the scope.
    virtual int RunSortPropertiesDialog(QWidget* parent);
    // Refills the field lists and drops the keys whose field is gone, moving later keys up.
    void RefreshFieldLists();

    int m_noSelection = 0;  // non-zero when no selection is available
    int m_scope = kScopeChart;
};
