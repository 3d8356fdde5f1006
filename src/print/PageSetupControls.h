#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace ywx {

// Controls of the page setup dialogs are named "id" and their control id, so that callers and
// tests find them as the dialogs' templates number them.
inline QString ControlName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

template <typename T>
T* FindControl(const QWidget* parent, int id)
{
    return parent ? parent->findChild<T*>(ControlName(id)) : nullptr;
}

// Names a control and places it at a rectangle given in dialog units.
void PlaceControl(QWidget* control, int id, const QRect& dialogUnits);

}  // namespace ywx
