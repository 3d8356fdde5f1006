/*
 * Turns a report's criteria tree into a flat run of tagged nodes and back. Measuring goes first:
 * it adds up the bytes, fails on whatever has no packed form and swaps nodes and constant values
 * in place, so that packing meets only forms it can write. Packing then walks the same tree,
 * parents first, and must put out exactly the bytes counted. Fields travel as ids, taken from the
 * field map when writing and looked up in the project when reading. Reading recurses likewise and
 * puts TRUE or no node where a part cannot be resolved.
 */
#include "reports/CReportCriteriaPacker.h"

#include <QLocale>

#include "core/XChProject.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/ExprCodes.h"
#include "expressions/ExprNodes.h"
#include "expressions/IFieldMap.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

using expression::XExprPtr;

// Tags of packed nodes.
enum EPackedTag : int32_t {
    // These numbers are stored in the data, so a changed one makes existing lists unreadable.
    // kTagNone has no case in Unpack: it falls to the default there and gives an empty pointer.
    kTagNone = 0,
    kTagLogical = 1,
    kTagNot = 2,
    kTagBinary = 3,
    kTagField = 4,
    kTagConstant = 5,
    kTagIsTest = 6,
};

// Value types of packed constants (the automation variant types).
enum EPackedValueType : int16_t {
    kPackedDouble = 5,
    kPackedText = 8,
    kPackedBool = 11,
    kPackedInt64 = 20,
};

// The operator codes a packed comparison may carry when read (up to "+", which reads as a
// comparison node like the others).
constexpr int32_t kLastReadableOperator = expression::kOpPlus;
constexpr int32_t kLogicalOr = 0;
constexpr int32_t kLogicalAnd = 1;
// Amounts are whole ten-thousandths: 125000 stands for 12.5.
constexpr int64_t kAmountScale = 10000;

// A null node or one of another class fails the cast and throws, so callers use the result without
// a check. The node kind and the class asked for must therefore agree.
template <class T>
T* NodeAs(expression::IExprNode* node)
{
    auto* typed = dynamic_cast<T*>(node);
    CReportCriteriaPacker::RequireNode(typed);
    return typed;
}

// Stands in for a comparison or hidden test that cannot be rebuilt. Under AND it leaves the other
// side to decide; under OR it makes the whole true.
XExprPtr TrueConstant()
{
    return XExprPtr(new expression::CExprConstNode(XVariant::InitBool(true), false));
}

}  // namespace

// ---- Measuring ----

int32_t CReportCriteriaPacker::MeasureNode(XExprPtr& node, bool containsOperand)
{
    return Measure(node, containsOperand, 0);
}

// Returns the bytes of this node plus, by recursion, those of its children; each case must count
// what the same case in Pack writes. A field compared with the text "ab" takes 28: 8 for tag and
// operator, 8 for tag and field id, and 12 for the constant (tag 4, value type 2, two characters
// and the closing zero 6).
int32_t CReportCriteriaPacker::Measure(XExprPtr& node, bool containsOperand, int depth)
{
    // The root has depth 0. Replacing a node below also passes depth + 1, so a chain of
    // conversions uses up the limit like real nesting.
    if (depth > expression::kMaxNodeDepth) {
        throw CConvertReportError();
    }
    const int32_t kind = node ? node->GetNodeKind() : 0;
    // The pattern of CONTAINS can only be a constant.
    if (containsOperand && (!node || kind != expression::kNodeConstant)) {
        throw CConvertReportError();
    }
    if (!node) {
        return PackSizeOfInt32;
    }
    switch (kind) {
        case expression::kNodeLogical: {
            auto* logical = NodeAs<expression::CExprLogNode>(node.Get());
            // Left() and Right() give the holders themselves, so a child that is replaced while
            // being measured is replaced in this node too.
            return 2 * PackSizeOfInt32 + Measure(logical->Left(), false, depth + 1) +
                   Measure(logical->Right(), false, depth + 1);
        }
        case expression::kNodeNot:
            return PackSizeOfInt32 +
                   Measure(NodeAs<expression::CExprNotNode>(node.Get())->Operand(), false,
                           depth + 1);
        case expression::kNodeField:
            // A field the written file will not know makes the report one that cannot be
            // written: found here, it is left out of the list instead of written half.
            StoredFieldId(NodeAs<expression::CExprValueNode>(node.Get())->GetField());
            return 2 * PackSizeOfInt32;
        case expression::kNodeBinary: {
            auto* binary = NodeAs<expression::CExprBinaryNode>(node.Get());
            const int32_t code = binary->GetCode();
            if (code < expression::kOpEqual || code > expression::kOpContains) {
                // Arithmetic has no packed form.
                throw CConvertReportError();
            }
            return 2 * PackSizeOfInt32 + Measure(binary->Left(), false, depth + 1) +
                   Measure(binary->Right(), code == expression::kOpContains, depth + 1);
        }
        case expression::kNodeConstant:
            return PackSizeOfInt32 + MeasureConstNode(node.Get(), containsOperand);
        case expression::kNodeIsTest: {
            auto* test = NodeAs<expression::CExprIsHiddenNode>(node.Get());
            switch (test->GetTest()) {
                case expression::kIsHidden:
                case expression::kIsNotHidden:
                    StoredFieldId(test->GetField());
                    return PackSizeOfInt32 + PackSizeOfByte + PackSizeOfInt32;
                case expression::kIsEmpty:
                case expression::kIsNotEmpty: {
                    // Emptiness is a comparison with the empty text.
                    const int32_t code = test->GetTest() == expression::kIsEmpty
                                             ? expression::kOpEqual
                                             : expression::kOpNotEqual;
                    // The old test node may go with this assignment, so its field and test are
                    // read before it and not touched after. The comparison measures 24 bytes: 8
                    // for the operator node, 8 for the field and 8 for the empty text.
                    node = XExprPtr(new expression::CExprBinaryNode(
                        new expression::CExprValueNode(test->GetField()),
                        new expression::CExprConstNode(XVariant::InitString(QString()), false),
                        code));
                    return Measure(node, false, depth + 1);
                }
                default:
                    throw CConvertReportError();
            }
        }
        case expression::kNodeToText: {
            // The conversion is not stored: its operand stands in its place.
            XExprPtr inner = NodeAs<expression::CExprToTextNode>(node.Get())->Operand();
            node = inner;
            return Measure(node, containsOperand, depth + 1);
        }
        default:
            throw CConvertReportError();
    }
}

// Gives the size of value type and value; the caller adds the tag. It must run once per tree: a
// second measuring would wrap a CONTAINS pattern in wildcards again, since the comparison keeps
// its CONTAINS code.
int32_t CReportCriteriaPacker::MeasureConstNode(expression::IExprNode* node, bool containsOperand)
{
    auto* constant = NodeAs<expression::CExprConstNode>(node);
    // A constant marked as text is turned into text first: a true then counts as "TRUE", 2 + 2 * 5
    // = 12 bytes, not as the 3 bytes of a packed bool.
    if (constant->IsAsText() && constant->GetValue().Kind() != kVarText) {
        QString text;
        FormatPackedValue(constant->GetValue(), text);
        constant->SetValue(XVariant::InitString(text));
    }
    // Each kind that has no packed form becomes one that has; at most two rounds.
    for (;;) {
        const XVariant& value = constant->GetValue();
        switch (value.Kind()) {
            case kVarText: {
                QString text = value.Text();
                if (containsOperand) {
                    // The pattern "ab" becomes "%ab%", which suits the LIKE that Pack writes for
                    // CONTAINS. It is 2 + 2 * 5 = 12 bytes instead of 8.
                    text = QStringLiteral("%") + text + QStringLiteral("%");
                    constant->SetValue(XVariant::InitString(text));
                    containsOperand = false;
                }
                return PackSizeOfInt16 + PackSizeOfInt16 * static_cast<int32_t>(text.size() + 1);
            }
            case kVarBool:
                return PackSizeOfInt16 + PackSizeOfByte;
            case kVarInt:
            case kVarNumber:
                return PackSizeOfInt16 + PackSizeOfDouble;
            case kVarAmount:
                constant->SetValue(XVariant::InitTypedDouble(
                    static_cast<double>(value.GetAmount()) / kAmountScale, kVarNumber));
                break;
            case kVarDate: {
                QString text;
                FormatPackedValue(value, text);
                constant->SetValue(XVariant::InitString(text));
                break;
            }
            // The remaining kinds are replaced by the empty text: 4 bytes, or 8 as "%%" under
            // CONTAINS.
            default:
                constant->SetValue(XVariant::InitString(QString()));
                break;
        }
    }
}

// Kinds without a case leave the text empty, as it is cleared first. Without a locale, numbers and
// amounts get the C locale's form, so an amount of 125000 reads "12.5".
void CReportCriteriaPacker::FormatPackedValue(const XVariant& value, QString& out)
{
    out.clear();
    switch (value.Kind()) {
        case kVarText:
            out = value.Text();
            return;
        case kVarBool:
            out = value.GetBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            return;
        case kVarInt:
            out = QString::number(value.GetInt());
            return;
        case kVarAmount:
            if (m_locale) {
                m_locale->FormatMoney(out, value.GetAmount(), nullptr);
            } else {
                out = QLocale::c().toString(static_cast<double>(value.GetAmount()) / kAmountScale);
            }
            return;
        case kVarNumber:
            if (m_locale) {
                m_locale->FormatAmount(out, value.GetDouble(), nullptr);
            } else {
                out = QLocale::c().toString(value.GetDouble());
            }
            return;
        case kVarDate:
            if (m_locale) {
                m_locale->FormatDate(out, value.GetDouble(), QString());
            } else {
                out = QLocale::c().toString(value.GetDouble());
            }
            return;
        default:
            return;
    }
}

// ---- Writing ----

int32_t CReportCriteriaPacker::StoredFieldId(XObj* field)
{
    XChFieldDef* definition = field ? field->AsFieldDef() : nullptr;
    const int32_t id = m_fieldMap && definition ? m_fieldMap->GetFieldId(definition) : -1;
    if (id < 0) {
        throw CConvertReportError();
    }
    return id;
}

void CReportCriteriaPacker::PackNode(expression::IExprNode* node, CPackWriter& writer)
{
    Pack(node, writer, 0);
}

void CReportCriteriaPacker::Pack(expression::IExprNode* node, CPackWriter& writer, int depth)
{
    if (depth > expression::kMaxNodeDepth) {
        throw CConvertReportError();
    }
    if (!node) {
        writer.PackPutInt32(kTagNone);
        return;
    }
    switch (node->GetNodeKind()) {
        case expression::kNodeLogical: {
            auto* logical = NodeAs<expression::CExprLogNode>(node);
            writer.PackPutInt32(kTagLogical);
            writer.PackPutInt32(logical->IsAnd() ? kLogicalAnd : kLogicalOr);
            Pack(logical->Left().Get(), writer, depth + 1);
            Pack(logical->Right().Get(), writer, depth + 1);
            return;
        }
        case expression::kNodeNot:
            writer.PackPutInt32(kTagNot);
            Pack(NodeAs<expression::CExprNotNode>(node)->Operand().Get(), writer, depth + 1);
            return;
        case expression::kNodeBinary: {
            auto* binary = NodeAs<expression::CExprBinaryNode>(node);
            const int32_t code = binary->GetCode();
            writer.PackPutInt32(kTagBinary);
            // CONTAINS is not stored as such: its pattern already has wildcards from measuring, so
            // LIKE does its work, and a reread tree holds LIKE.
            writer.PackPutInt32(code == expression::kOpContains ? expression::kOpLike : code);
            Pack(binary->Left().Get(), writer, depth + 1);
            Pack(binary->Right().Get(), writer, depth + 1);
            return;
        }
        case expression::kNodeField:
            writer.PackPutInt32(kTagField);
            writer.PackPutInt32(
                StoredFieldId(NodeAs<expression::CExprValueNode>(node)->GetField()));
            return;
        case expression::kNodeConstant: {
            const XVariant& value = NodeAs<expression::CExprConstNode>(node)->GetValue();
            writer.PackPutInt32(kTagConstant);
            switch (value.Kind()) {
                case kVarText: {
                    writer.PackPutInt16(kPackedText);
                    const QString& text = value.Text();
                    for (const QChar c : text) {
                        writer.PackPutInt16(static_cast<int16_t>(c.unicode()));
                    }
                    writer.PackPutInt16(0);
                    return;
                }
                case kVarBool:
                    writer.PackPutInt16(kPackedBool);
                    writer.PackPutBool(value.GetBool());
                    return;
                case kVarInt:
                    writer.PackPutInt16(kPackedDouble);
                    writer.PackPutDouble(static_cast<double>(value.GetInt()));
                    return;
                case kVarNumber:
                    writer.PackPutInt16(kPackedDouble);
                    writer.PackPutDouble(value.GetDouble());
                    return;
                // Measuring turns the other kinds into text or a number, so they arrive here only
                // when it was left out.
                default:
                    throw CConvertReportError();
            }
        }
        case expression::kNodeIsTest: {
            auto* test = NodeAs<expression::CExprIsHiddenNode>(node);
            writer.PackPutInt32(kTagIsTest);
            // One bool tells two tests apart. Emptiness tests must have become comparisons by now,
            // or they would be stored as IS NOT HIDDEN.
            writer.PackPutBool(test->GetTest() == expression::kIsHidden);
            writer.PackPutInt32(StoredFieldId(test->GetField()));
            return;
        }
        case expression::kNodeToText:
            Pack(NodeAs<expression::CExprToTextNode>(node)->Operand().Get(), writer, depth + 1);
            return;
        default:
            throw CConvertReportError();
    }
}

// ---- Reading ----

XPtr<XObj> CReportCriteriaPacker::FieldOfId(int32_t id)
{
    XPtr<XChFieldDef> field;
    if (m_project) {
        m_project->FindFieldDef(id, field);
    }
    return XPtr<XObj>(field.Root());
}

XExprPtr CReportCriteriaPacker::UnpackNode(CPackReader& reader)
{
    return Unpack(reader, 0);
}

// What a missing part does depends on its parent. A comparison whose field is unknown becomes
// TRUE, and an AND around it survives; a none directly under AND, OR or NOT makes that node none
// as well.
XExprPtr CReportCriteriaPacker::Unpack(CPackReader& reader, int depth)
{
    if (depth >= kMaxUnpackDepth) {
        throw CConvertReportError();
    }
    switch (reader.PackGetInt32()) {
        case kTagLogical: {
            const int32_t op = reader.PackGetInt32();
            // Read in separate statements: C++ leaves the order of arguments open, and the left
            // side comes first in the data. Both are read before the check, so a dropped node does
            // not leave its second child unread.
            XExprPtr left = Unpack(reader, depth + 1);
            XExprPtr right = Unpack(reader, depth + 1);
            if (!left || !right || (op != kLogicalOr && op != kLogicalAnd)) {
                return XExprPtr();
            }
            return XExprPtr(new expression::CExprLogNode(left.Get(), right.Get(), op));
        }
        case kTagNot: {
            XExprPtr operand = Unpack(reader, depth + 1);
            return operand ? XExprPtr(new expression::CExprNotNode(operand.Get())) : XExprPtr();
        }
        case kTagBinary: {
            const int32_t op = reader.PackGetInt32();
            XExprPtr left = Unpack(reader, depth + 1);
            XExprPtr right = Unpack(reader, depth + 1);
            if (!left || !right || op < expression::kOpEqual || op > kLastReadableOperator) {
                return TrueConstant();
            }
            return XExprPtr(new expression::CExprBinaryNode(left.Get(), right.Get(), op));
        }
        case kTagField: {
            const XPtr<XObj> field = FieldOfId(reader.PackGetInt32());
            return field ? XExprPtr(new expression::CExprValueNode(field.Get())) : XExprPtr();
        }
        case kTagConstant: {
            XVariant value;
            switch (reader.PackGetInt16()) {
                case kPackedDouble:
                    value = XVariant::InitTypedDouble(reader.PackGetDouble(), kVarNumber);
                    break;
                case kPackedText: {
                    // The characters up to the first zero character, which the data must hold.
                    const int64_t units = reader.Remaining() / PackSizeOfInt16;
                    // Only looked at here; Take below moves the reader. The unit count is rounded
                    // down, so with 7 bytes left 3 characters are searched.
                    const uint8_t* at = reader.Position();
                    int64_t length = 0;
                    // A character ends the text only when both its bytes are zero. The bound is
                    // tested first, so nothing past the data is read.
                    while (length < units && (at[2 * length] | at[2 * length + 1]) != 0) {
                        ++length;
                    }
                    if (length == units) {
                        throw CConvertReportError();
                    }
                    QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
                    for (int64_t i = 0; i < length; ++i) {
                        // Low byte first, put together by hand, so neither alignment nor the
                        // machine's byte order matters: 0x41, 0x01 gives 0x0141.
                        text[i] = QChar(static_cast<char16_t>(at[2 * i] | (at[2 * i + 1] << 8)));
                    }
                    // One more than the length, to step over the closing zero: "ab" takes 6 bytes.
                    reader.Take((length + 1) * PackSizeOfInt16);
                    value = XVariant::InitString(text);
                    break;
                }
                case kPackedBool:
                    value = XVariant::InitBool(reader.PackGetByte() != 0);
                    break;
                case kPackedInt64:
                    // Values have no 64-bit integer kind: the number stands in.
                    value = XVariant::InitTypedDouble(static_cast<double>(reader.PackGetInt64()),
                                                      kVarNumber);
                    break;
                default:
                    return XExprPtr();
            }
            return XExprPtr(new expression::CExprConstNode(value, false));
        }
        case kTagIsTest: {
            // The writer stores 1 for IS HIDDEN, and so it reads back.
            const uint8_t hidden = reader.PackGetByte();
            const XPtr<XObj> field = FieldOfId(reader.PackGetInt32());
            if (!field) {
                return TrueConstant();
            }
            return XExprPtr(new expression::CExprIsHiddenNode(
                field.Get(), hidden != 0 ? expression::kIsHidden : expression::kIsNotHidden));
        }
        default:
            return XExprPtr();
    }
}

}  // namespace ywx
