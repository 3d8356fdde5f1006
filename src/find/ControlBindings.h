#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <type_traits>

#include "find/FindPageDlg.h"
#include "find/FindUtils.h"
#include "util/StringTable.h"

namespace nsFind {
namespace Utils {

// The text a button or a label shows; empty for any other control.
inline QString ControlText(const QWidget* control)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    return QString();
}

inline void SetControlText(QWidget* control, const QString& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    }
}

// The item data a combo box of the find window holds for a value: enumerations as their int
// value, field definitions as an in-memory handle (null for "Any Field") that is never stored.
template <class T>
QVariant ComboItemData(const T& value)
{
    if constexpr (std::is_pointer_v<T>) {
        return QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(value));
    } else {
        return QVariant(static_cast<int>(value));
    }
}

template <class T>
T ComboItemValue(const QVariant& data)
{
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(data.value<quintptr>());
    } else {
        return static_cast<T>(data.toInt());
    }
}

// Copies the property into a page's member, and refreshes the page's controls from their
// members when the member changed.
template <class M, class P>
class SimpleValueChangeHandler final : public BaseDelegate<P> {
public:
    SimpleValueChangeHandler(CFindPageDlg* dialog, M* member, nsProp::CProperty<P>* property)
        : BaseDelegate<P>(property), m_dialog(dialog), m_member(member)
    {
        if (property != nullptr) {
            const P current = property->Get();
            OnChanging(&current, &current);
        }
    }
    bool OnChanging(const P* /*oldValue*/, const P* newValue) override
    {
        if (m_member == nullptr) {
            return true;
        }
        const M value = static_cast<M>(*newValue);
        if (*m_member == value) {
            return true;
        }
        *m_member = value;
        if (!m_dialog.isNull()) {
            m_dialog->UpdateData(false);
        }
        return true;
    }

private:
    QPointer<CFindPageDlg> m_dialog;
    M* m_member;
};

// Gives a control a fixed caption while the property holds the trigger value; a pair of them
// gives the control one caption per state.
template <class T>
class SimpleControlRenamerHandler final : public BaseTrigger<T> {
public:
    SimpleControlRenamerHandler(const T& triggerValue, CFindPageDlg* dialog, int controlId,
                                int stringId, nsProp::CProperty<T>* property)
        : BaseTrigger<T>(triggerValue, property),
          m_dialog(dialog),
          m_controlId(controlId),
          m_text(ywx::LoadResString(stringId))
    {
        if (property != nullptr) {
            const T current = property->Get();
            OnChanging(&this->TriggerValue(), &current);
        }
    }
    bool OnChanging(const T* /*oldValue*/, const T* newValue) override
    {
        if (!(*newValue == this->TriggerValue()) || m_dialog.isNull()) {
            return true;
        }
        QWidget* control = m_dialog->GetDlgItem(m_controlId);
        // An equal caption is not written again, so the control does not flicker.
        if (control != nullptr && ControlText(control) != m_text) {
            SetControlText(control, m_text);
        }
        return true;
    }

private:
    QPointer<CFindPageDlg> m_dialog;
    int m_controlId;
    QString m_text;
};

// Selects the item of a combo box whose data is the property's value; a value no item
// carries leaves the selection as it was.
template <class T>
class ComboSelSetterHandler final : public BaseDelegate<T> {
public:
    ComboSelSetterHandler(nsProp::CProperty<T>* property, QComboBox* combo)
        : BaseDelegate<T>(property), m_combo(combo)
    {
        if (property != nullptr) {
            const T current = property->Get();
            OnChanging(&current, &current);
        }
    }
    bool OnChanging(const T* /*oldValue*/, const T* newValue) override
    {
        if (m_combo.isNull()) {
            return true;
        }
        const int count = m_combo->count();
        for (int i = 0; i < count; ++i) {
            if (ComboItemValue<T>(m_combo->itemData(i)) == *newValue) {
                if (m_combo->currentIndex() != i) {
                    m_combo->setCurrentIndex(i);
                }
                break;
            }
        }
        return true;
    }

private:
    QPointer<QComboBox> m_combo;
};

}  // namespace Utils
}  // namespace nsFind
