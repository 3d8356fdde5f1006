#pragma once

#include <QString>
#include <cstdint>

#include "core/XVariant.h"
#include "expressions/IExprNode.h"

namespace ywx {
class XAmountParser;
class XChConstant;
class XLocaleInfo;
}  // namespace ywx

namespace expression {

// Kinds and the type rule.
int32_t ValueTagToKind(int32_t tag);
int32_t FieldTypeToKind(int32_t fieldType);
// The kind of the object a field reference names: a field definition's kind by its (possibly
// overridden) type code; text for any other object.
int32_t GetObjectKind(ITypeHolder* holder, ywx::XObj* object);
bool IsOperatorApplicable(int32_t leftKind, int32_t rightKind, int32_t code);
// The variant kind of a constant's values: the low four bits of its type word.
int32_t GetConstantValueTag(ywx::XChConstant* constant);
bool IsFormulaField(ywx::XObj* object);
// The parser's next grammar level.
int32_t LowerLevel(int32_t level);
int32_t GetFieldTypeOf(ywx::XObj* object);

// Conversions between kinds.
bool CanConvertTo(IExprNode* node, int32_t kind, ITypeHolder* holder);
XExprPtr ConvertTo(IExprNode* node, int32_t kind, ITypeHolder* holder);
bool IsTruthy(const ywx::XVariant& value);

// Reads a text as a number with the user's amount format; false when there is no parser or the
// text is no number. The parser is registered at start-up by the layer that owns it.
bool ParseAmountText(const QString& text, double& out);
void RegisterAmountParser(ywx::XAmountParser* parser);

// Text form.
void WriteNodeText(IExprNode* node, QString& text, ywx::XLocaleInfo* locale, int32_t outerLevel);
bool ValueToText(const ywx::XVariant& value, QString& out, ywx::XLocaleInfo* locale, bool quoted);
bool IsMonthFirstLocale();
// The date form of expression text: month first or day first, with a time when there is one.
QString DateToText(double date, bool monthFirst);
// The quoted amount of a currency count, as the text form writes it after "$ ".
QString AmountToText(int64_t count);

// Stored form.
void WriteString(uint8_t*& cursor, const QString& text);
int32_t GetStringStoredSize(const QString& text);
void ReadString(const uint8_t*& cursor, const uint8_t* end, QString& out);
void ReadNode(XExprPtr& out, const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder,
              uint32_t header, uint8_t* ok);

}  // namespace expression
