#pragma once

#include <QLineEdit>
#include <QPointer>

#include "print/CSpinButton.h"

namespace ywx {

// A numeric edit with up-down buttons beside it. The buttons follow the edit's enabling, so that
// a disabled edit never shows live arrows.
class CSpinEdit : public QLineEdit {
public:
    explicit CSpinEdit(QWidget* parent = nullptr);

    void SetBuddySpin(CSpinButton* spin);
    CSpinButton* BuddySpin() const { return m_spin; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QPointer<CSpinButton> m_spin;
};

}  // namespace ywx
