#pragma once

#include <QString>

#include "print/CSpinEdit.h"

namespace ywx {

// An edit of a whole number in a fixed range (a percentage, a page count).
class CDigitalEdit : public CSpinEdit {
public:
    CDigitalEdit(int value, int minimum, int maximum, QWidget* parent = nullptr);

    int Value() const { return m_value; }
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }

    // Takes n and shows it when it lies in the range; otherwise nothing changes.
    void SetValue(int n);
    // Reads the text. A number in the range becomes the value. Out of range: with messages the
    // range message is shown, without them the value becomes the nearer bound (the text stays).
    // Anything else is not an integer. Answers whether the text held a number in the range.
    bool Validate(bool showMessages);
    bool GetValue(int& n);
    // The message for a number out of range, formatted with the minimum and the maximum; empty
    // gives the standard one.
    void SetRangeMessage(const QString& text) { m_rangeMessage = text; }
    void SpinUp(int step);
    void SpinDown(int step);

private:
    void ShowRangeMessage();

    int m_value;
    int m_minimum;
    int m_maximum;
    QString m_rangeMessage;
};

}  // namespace ywx
