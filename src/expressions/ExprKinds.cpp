// Value kinds, the type rule and the conversions between kinds.
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/ExprFunctions.h"
#include "expressions/ExprNodes.h"
#include "expressions/ITypeHolder.h"
#include "platform/locale/SystemLocale.h"
#include "util/XAmountParser.h"

namespace expression {

namespace {
constexpr uint32_t kConstantTagBits = 0xF;
constexpr uint32_t kFieldTypeByte = 0xFF;

// Not owned: nothing here deletes it, so a registered parser must stay alive while it is in use.
// It is null until RegisterAmountParser is called, and ParseAmountText fails until then.
ywx::XAmountParser* g_amountParser = nullptr;

bool IsTextKind(int32_t kind)
{
    return kind == kKindText || kind == kKindNameText;
}
}  // namespace

// Amounts and numbers are one kind for the type rule; UnifyOperands brings them together at
// evaluation. Tags without a case, such as integers, pairs and objects, have no kind, and
// IsOperatorApplicable refuses them.
int32_t ValueTagToKind(int32_t tag)
{
    switch (tag) {
        case ywx::kVarText:
            return kKindText;
        case ywx::kVarBool:
            return kKindBoolean;
        case ywx::kVarAmount:
        case ywx::kVarNumber:
            return kKindNumber;
        case ywx::kVarDate:
            return kKindDate;
        default:
            return kKindNone;
    }
}

int32_t FieldTypeToKind(int32_t fieldType)
{
    switch (fieldType) {
        case kFieldTypeText:
        case kFieldTypePicture:
            return kKindText;
        case kFieldTypeName:
            return kKindNameText;
        case kFieldTypeMoney:
        case kFieldTypeNumber:
            return kKindNumber;
        case kFieldTypeDate:
            return kKindDate;
        default:
            return kKindNone;
    }
}

int32_t GetObjectKind(ITypeHolder* holder, ywx::XObj* object)
{
    if (!object) {
        return kKindNone;
    }
    ywx::XChFieldDef* field = object->AsFieldDef();
    if (!field) {
        return kKindText;
    }
    int32_t code = 0;
    // The holder's answer wins over the field's own base type, which is the fallback when there is
    // no holder or it gives no type.
    if (!holder || !holder->GetFieldType(object, code)) {
        code = field->GetBaseType();
    }
    return FieldTypeToKind(code);
}

bool IsOperatorApplicable(int32_t leftKind, int32_t rightKind, int32_t code)
{
    const int32_t l = leftKind == kKindNameText ? kKindText : leftKind;
    const int32_t r = rightKind == kKindNameText ? kKindText : rightKind;
    // ANYFIELD is tested before the equal-kinds rule, which it could not pass with a text on its
    // right.
    if (l == kKindAnyField) {
        return IsComparisonOp(code) && r == kKindText;
    }
    if (l != r || l == kKindNone) {
        return false;
    }
    // Both sides now have one kind. Truth values pass only for equality, texts for everything but
    // minus, multiply and divide, dates for the six ordered comparisons, and numbers for
    // everything but LIKE, NOT LIKE and CONTAINS.
    switch (code) {
        case kOpEqual:
        case kOpNotEqual:
            return true;
        case kOpLike:
        case kOpNotLike:
        case kOpContains:
            return l == kKindText;
        case kOpLessEqual:
        case kOpLess:
        case kOpGreaterEqual:
        case kOpGreater:
            return l == kKindText || l == kKindNumber || l == kKindDate;
        case kOpPlus:
            return l == kKindNumber || l == kKindText;
        default:
            return l == kKindNumber;
    }
}

int32_t GetConstantValueTag(ywx::XChConstant* constant)
{
    return constant ? static_cast<int32_t>(constant->GetTypeWord() & kConstantTagBits)
                    : ywx::kVarEmpty;
}

bool IsFormulaField(ywx::XObj* object)
{
    ywx::XChFieldDef* field = object ? object->AsFieldDef() : nullptr;
    return field && field->GetKind() == ywx::kFieldDefKindFormula;
}

int32_t LowerLevel(int32_t level)
{
    // Stops at 1, the operand level: 9 gives 8, while 1 and 0 both give 1.
    return level < 2 ? 1 : level - 1;
}

int32_t GetFieldTypeOf(ywx::XObj* object)
{
    ywx::XChFieldDef* field = object ? object->AsFieldDef() : nullptr;
    // Reads the field's own type word and asks no holder for an overriding type, unlike
    // GetObjectKind.
    return field ? static_cast<int32_t>(field->GetTypeWord() & kFieldTypeByte) : kFieldTypeNone;
}

bool CanConvertTo(IExprNode* node, int32_t kind, ITypeHolder* holder)
{
    // Text is possible whatever the node yields, because ConvertTo can wrap it in a
    // CExprToTextNode.
    if (IsTextKind(kind)) {
        return true;
    }
    return node && node->IsOfType(kind, holder);
}

XExprPtr ConvertTo(IExprNode* node, int32_t kind, ITypeHolder* holder)
{
    XExprPtr result;
    if (node) {
        // The node's own cast is tried first; the switch below is reached only when it gives
        // nothing.
        node->CastIfOfType(result, kind, holder);
    }
    if (result) {
        return result;
    }
    // Except for text, the replacement discards the node: a boolean becomes the constant true, a
    // number becomes 0. An object has no replacement, so the result is null and callers must check
    // for it.
    switch (kind) {
        case kKindBoolean:
            return XExprPtr(new CExprConstNode(ywx::XVariant::InitBool(true), false));
        case kKindText:
        case kKindNameText:
            return XExprPtr(new CExprToTextNode(node));
        case kKindAnyField:
            return XExprPtr(new CExprAnyFieldNode());
        case kKindObject:
            return XExprPtr();
        case kKindNumber:
            // A number and a date that carry the asked kinds, so that the replacement fits.
            return XExprPtr(
                new CExprConstNode(ywx::XVariant::InitTypedDouble(0.0, ywx::kVarNumber), false));
        case kKindDate:
            return XExprPtr(new CExprConstNode(
                ywx::XVariant::InitTypedDouble(qvplatform::CurrentOleDate(), ywx::kVarDate),
                false));
        default:
            return XExprPtr(new CExprConstNode(ywx::XVariant(), false));
    }
}

bool IsTruthy(const ywx::XVariant& value)
{
    // Texts and empty values fall to the default and are false whatever they hold. An amount is
    // true as soon as either of its two halves is not 0.
    switch (value.Kind()) {
        case ywx::kVarObject:
            return value.GetObject() != nullptr;
        case ywx::kVarPair:
        case ywx::kVarAmount:
            return value.Low() != 0 || value.High() != 0;
        case ywx::kVarBool:
            return value.GetBool();
        case ywx::kVarInt:
            return value.GetInt() != 0;
        case ywx::kVarNumber:
        case ywx::kVarDate:
            return value.GetDouble() != 0.0;
        case ywx::kVarDoubles:
            return !value.Doubles().isEmpty();
        default:
            return false;
    }
}

bool ParseAmountText(const QString& text, double& out)
{
    if (!g_amountParser) {
        return false;
    }
    // Parsed into a local value so that out is untouched when the text is no number.
    double value = 0;
    const uint32_t status = g_amountParser->Parse(text, value);
    if ((status & ywx::kAmountParsedNumber) == 0) {
        return false;
    }
    out = value;
    return true;
}

void RegisterAmountParser(ywx::XAmountParser* parser)
{
    g_amountParser = parser;
}

}  // namespace expression
