#pragma once

#include <QString>

#include "print/CSpinEdit.h"
#include "print/CUnit.h"
#include "util/NumberParsers.h"

class QWidget;

namespace ywx {

// An edit of a length with decimals, shown in a measurement unit with the user's decimal
// separator. Keys that would leave text that is not a number are refused with a beep.
class CDblEd : public CSpinEdit {
public:
    explicit CDblEd(QWidget* parent = nullptr);

    // Shows x with the unit's decimals and the user's decimal separator.
    void SetValue(double x);
    // The number the text holds; 0 when it holds none.
    double GetValue();
    void SetUnit(const CUnit& unit) { m_unit = unit; }
    const CUnit& Unit() const { return m_unit; }
    // Writes "[name]" of the unit into the parent's control of that id, when there is one.
    void SetUnitLabel(QWidget* parent, int id) const;
    virtual bool AllowsNegative() const { return false; }

    const QString& DecimalSeparator() const { return m_decimal; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool PassesFirstTest(QKeyEvent* event) const;
    // Completes a partly typed separator and checks that the text is an allowed number.
    bool CheckText();

    CQVAmountParser m_parser;
    QString m_decimal;
    CUnit m_unit;
};

}  // namespace ywx
