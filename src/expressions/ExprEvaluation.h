#pragma once

// Helpers of expression evaluation: text comparison, LIKE, CONTAINS, ANYFIELD and the operand
// rules of binary nodes.

#include <QString>
#include <cstdint>

#include "core/XVariant.h"

namespace expression {

class ICountContext;

// The name format in which person's names are compared: last name first.
constexpr int kCompareNameFormat = 15;

// The text options of one comparison.
struct CTextOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

// Comparison codes 0 to 8 on two texts; raises CExprGeneralError for any other code.
bool TextCompare(const QString& left, const QString& right, int32_t code,
                 const CTextOptions& options);
// LIKE: "%" any run of characters, "_" one character, "[...]" a set of characters.
bool LikeMatch(const QString& text, const QString& pattern, bool matchCase);
// Whether the character belongs to the set that starts at pattern[pos], just after its "[";
// a leading "^" negates the set.
bool MatchCharSet(const QString& pattern, qsizetype pos, QChar c);
// The first position from "from" on where part occurs in text; -1 when there is none. Only
// positions where the text still has a character are tried.
qsizetype FindText(const QString& text, const QString& part, qsizetype from, bool matchCase);
bool IsNonWordChar(QChar c);
// ANYFIELD compared with a text by the comparison code: true when any searched field matches.
void CompareAnyField(ICountContext* context, const ywx::XVariant& right, int32_t code,
                     ywx::XVariant& out);
// Brings two operands to one kind: an empty value becomes the zero of the other's kind, currency
// meets a number as a number. False when the values cannot be brought together.
bool UnifyOperands(ywx::XVariant& left, ywx::XVariant& right, ICountContext* context);
// The zero value of a kind; false (value untouched) for kinds without one, dates included.
bool SetZeroValue(ywx::XVariant& value, int32_t tag);

}  // namespace expression
