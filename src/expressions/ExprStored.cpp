// The stored form of expression trees: sizes, writing and reading.
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/ExprFunctions.h"
#include "expressions/ExprNodes.h"
#include "expressions/ExprSupport.h"
#include "expressions/IFieldDefHolder.h"

namespace expression {

namespace {
// These sizes must match what WriteByte, WriteInt32 and WriteDouble put out. The writers get a
// bare cursor without an end, so a size that is too small here makes Write run past a buffer
// allocated from GetStoredSize.
constexpr int32_t kTagSize = 1;
constexpr int32_t kByteSize = 1;
constexpr int32_t kInt32Size = 4;
constexpr int32_t kDoubleSize = 8;
// A length of this byte or more is written as the byte 0xFF and an int32.
constexpr uint8_t kLongLengthMark = 0xFF;
constexpr int32_t kShortLengthLimit = 0xFF;
// The int32 after 0xFF that marks a wide string.
constexpr int32_t kWideMark = -1;
// Code units below this fit in one byte. A text made only of them is stored with one byte per
// character, any other text with two.
constexpr uint16_t kNarrowLimit = 0x100;
// The first four bytes of the level names as older files store them: the length 8, then "ABS"
// or "REL"; five more letters and the value kind follow.
constexpr int32_t kStoredAbsLevelStart = 0x53424108;
// Read as a little-endian int32, the bytes 08 52 45 4C are the length 8 and the letters R, E and
// L.
constexpr int32_t kStoredRelLevelStart = 0x4C455208;
// The name has eight letters, and three of them are already consumed with the length as the first
// int32.
constexpr int32_t kStoredLevelNameRest = 5;

// An empty text counts as narrow and is stored as the single length byte 0. GetStringStoredSize
// and WriteString both ask this function, so size and layout follow the same choice.
bool IsNarrow(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= kNarrowLimit) {
            return false;
        }
    }
    return true;
}

// Must choose the same form as WriteLength: 254 takes one byte, 255 takes five.
int32_t LengthSize(qsizetype length)
{
    return length < kShortLengthLimit ? kByteSize : kByteSize + kInt32Size;
}

void WriteLength(uint8_t*& cursor, qsizetype length)
{
    if (length < kShortLengthLimit) {
        WriteByte(cursor, static_cast<uint8_t>(length));
        return;
    }
    WriteByte(cursor, kLongLengthMark);
    WriteInt32(cursor, static_cast<int32_t>(length));
}

// A stored length must be a count that the remaining data can hold.
qsizetype CheckedLength(int64_t length, const uint8_t* cursor, const uint8_t* end, int64_t unitSize)
{
    // Dividing the remaining bytes, instead of multiplying the length, keeps a huge stored length
    // from overflowing. With 5 bytes left and a unit of 2, a length of 2 passes and 3 throws. The
    // check also bounds the memory that ReadString asks for.
    if (length < 0 || length > (end - cursor) / unitSize) {
        throw CStoredFormDamage();
    }
    return static_cast<qsizetype>(length);
}

// A new kind of node must be added here to be readable. An unknown tag gives null, which a
// parent's Read sees as a missing operand.
XExprPtr MakeNode(uint8_t tag)
{
    switch (tag) {
        case kNodeLogical:
            return XExprPtr(new CExprLogNode());
        case kNodeNot:
            return XExprPtr(new CExprNotNode());
        case kNodeBinary:
            return XExprPtr(new CExprBinaryNode());
        case kNodeField:
            return XExprPtr(new CExprValueNode());
        case kNodeConstant:
            return XExprPtr(new CExprConstNode());
        case kNodeIsTest:
            return XExprPtr(new CExprIsHiddenNode());
        case kNodeVariable:
            return XExprPtr(new CExprVarNode());
        case kNodeMember:
            return XExprPtr(new CExprDotNode());
        case kNodeAnyField:
            return XExprPtr(new CExprAnyFieldNode());
        case kNodeLevel:
            return XExprPtr(new CExprLevelNode());
        case kNodeToText:
            return XExprPtr(new CExprToTextNode());
        case kNodeIsCountExcluded:
            return XExprPtr(new CExprIsCountExcludedNode());
        case kNodeIsCalculateExcluded:
            return XExprPtr(new CExprIsCalculateExcludedNode());
        default:
            return XExprPtr();
    }
}

// Lists the tags whose Read calls ReadNode again. A new node with operands must be added here too,
// or ReadNode would not stop its recursion at the depth cap.
bool HasOperands(uint8_t tag)
{
    switch (tag) {
        case kNodeLogical:
        case kNodeNot:
        case kNodeBinary:
        case kNodeMember:
        case kNodeToText:
            return true;
        default:
            return false;
    }
}

// The size of a required operand; a missing operand cannot be stored.
int32_t OperandSize(const XExprPtr& node, int32_t format)
{
    if (!node) {
        throw CExprGeneralError();
    }
    return node->GetStoredSize(format);
}

// Refuses a missing operand just as OperandSize does, so a caller that asks for the size first
// gets the error before any byte is written.
void WriteOperand(const XExprPtr& node, uint8_t*& cursor, int32_t format)
{
    if (!node) {
        throw CExprGeneralError();
    }
    node->Write(cursor, format);
}

// The flag is inverted: 0 means as-text is on. The Read methods therefore test the byte for
// equality with 0.
uint8_t StoredTextFlag(bool asText)
{
    return asText ? 0 : kStoredNotAsText;
}
}  // namespace

// Strings.

int32_t GetStringStoredSize(const QString& text)
{
    // The length counts UTF-16 units. Three narrow characters take 1 + 3 = 4 bytes; three
    // characters of which one is wide take 5 for the wide mark, 1 for the length and 6 for the
    // units, 12 in all.
    const qsizetype length = text.size();
    if (IsNarrow(text)) {
        return LengthSize(length) + static_cast<int32_t>(length);
    }
    return kByteSize + kInt32Size + LengthSize(length) + static_cast<int32_t>(2 * length);
}

void WriteString(uint8_t*& cursor, const QString& text)
{
    const bool narrow = IsNarrow(text);
    // The wide mark uses the same 0xFF byte as a long length. The int32 after it tells them apart:
    // -1 for a wide text, 255 or more for a long narrow one. The real length of a wide text
    // follows in its own short or long form.
    if (!narrow) {
        WriteByte(cursor, kLongLengthMark);
        WriteInt32(cursor, kWideMark);
    }
    WriteLength(cursor, text.size());
    for (const QChar c : text) {
        const uint16_t unit = c.unicode();
        // Low byte first; ReadString puts the two halves together in the same order.
        WriteByte(cursor, static_cast<uint8_t>(unit));
        if (!narrow) {
            WriteByte(cursor, static_cast<uint8_t>(unit >> 8));
        }
    }
}

// Undoes WriteString by reading the first byte, then the int32 after 0xFF, then for a wide text a
// second length. Running out of bytes in the prefix throws from ReadByte or ReadInt32, a bad
// length throws CStoredFormDamage.
void ReadString(const uint8_t*& cursor, const uint8_t* end, QString& out)
{
    out.clear();
    int64_t length = ReadByte(cursor, end);
    bool wide = false;
    if (length == kLongLengthMark) {
        length = ReadInt32(cursor, end);
        if (length == kWideMark) {
            wide = true;
            length = ReadByte(cursor, end);
            if (length == kLongLengthMark) {
                length = ReadInt32(cursor, end);
            }
        }
    }
    // Any negative length other than the first -1 ends here, including a second -1 after the wide
    // mark.
    const qsizetype count = CheckedLength(length, cursor, end, wide ? 2 : 1);
    out.resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        // The cursor moves without a bounds check, which is allowed because CheckedLength has
        // proved that count units remain.
        uint16_t unit = *cursor++;
        if (wide) {
            unit = static_cast<uint16_t>(unit | (*cursor++ << 8));
        }
        out[i] = QChar(unit);
    }
}

// Reads one subtree: the tag selects the class, the node's own Read takes the rest and calls back
// here for its operands. When a node's Read fails, out is null, or the constant FALSE for a binary
// node, and *ok is cleared. CStoredFormDamage passes through all levels up to the caller.
void ReadNode(XExprPtr& out, const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder,
              uint32_t header, uint8_t* ok)
{
    out = nullptr;
    // Stands outside the try block, so a missing tag byte is raised to the caller. If that is a
    // parent's Read, the parent's ReadNode handles it as damage of the parent.
    const uint8_t tag = ReadByte(cursor, end);
    // Only nodes with operands count, as for every other walk, so that whatever the writer can
    // store reads back.
    const CDepthScope depth;
    // A leaf one level below the cap is still accepted, because leaf nodes open no depth scope
    // when they are sized or written.
    if (depth.Exceeded() && HasOperands(tag)) {
        throw CStoredFormDamage();
    }
    XExprPtr node = MakeNode(tag);
    if (!node) {
        return;
    }
    try {
        // A Read that returns false is treated like one that throws, so both kinds of failure take
        // the same path below.
        if (!node->Read(cursor, end, holder, header, ok)) {
            throw CExprGeneralError();
        }
    } catch (const CStoredFormDamage&) {
        // Without this rethrow the handler below would swallow the error, and a comparison further
        // up would turn unreadable data into FALSE.
        throw;
    } catch (...) {
        // A damaged comparison becomes false in place, so that the rest of the tree survives.
        if (tag == kNodeBinary) {
            out = XExprPtr(new CExprConstNode(ywx::XVariant::InitBool(false), false));
        }
        // The flag is optional. Nothing in the read sets it back, so one damaged node marks the
        // whole expression; the caller has to set it before the start.
        if (ok) {
            *ok = 0;
        }
        return;
    }
    out = std::move(node);
}

// Base: the tag alone.

int32_t CExprNode::GetStoredSize(int32_t)
{
    return kTagSize;
}

void CExprNode::Write(uint8_t*& cursor, int32_t)
{
    WriteByte(cursor, static_cast<uint8_t>(GetNodeKind()));
}

bool CExprNode::Read(const uint8_t*&, const uint8_t*, IFieldDefHolder*, uint32_t, uint8_t*)
{
    // ReadNode has already consumed the tag, so nothing is left to read.
    return true;
}

// Field holders.

bool CExprFieldHolderNode::ReadField(const uint8_t*& cursor, const uint8_t* end,
                                     IFieldDefHolder* holder)
{
    const int32_t id = ReadInt32(cursor, end);
    XPtr<ywx::XChFieldDef> field;
    // Without a holder no id can be resolved. The field stays null, the result is false, and
    // ReadNode then treats the node as damaged.
    if (holder) {
        holder->GetFieldDef(id, field);
    }
    m_field = XPtr<ywx::XObj>(field.Get());
    return static_cast<bool>(m_field);
}

// AND/OR.

int32_t CExprLogNode::GetStoredSize(int32_t format)
{
    // Adds up the tag, the operator byte and both operands. Two field references of 6 bytes each
    // give 1 + 1 + 6 + 6 = 14. GetStoredSize and Write walk the tree in the same way, so a tree
    // that is too deep fails in both.
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    return kTagSize + kByteSize + OperandSize(m_left, format) + OperandSize(m_right, format);
}

void CExprLogNode::Write(uint8_t*& cursor, int32_t format)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    WriteByte(cursor, kNodeLogical);
    WriteByte(cursor, IsAnd() ? 1 : 0);
    WriteOperand(m_left, cursor, format);
    WriteOperand(m_right, cursor, format);
}

bool CExprLogNode::Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder,
                        uint32_t header, uint8_t* ok)
{
    // Any byte other than 0 reads as AND.
    SetAnd(ReadByte(cursor, end) != 0);
    ReadNode(m_left, cursor, end, holder, header, ok);
    // Without a left operand the node is lost anyway; the false result makes ReadNode raise the
    // error for this node.
    if (m_left) {
        ReadNode(m_right, cursor, end, holder, header, ok);
    }
    return m_left && m_right;
}

// NOT and TEXT: the kind byte, then the operand.

int32_t CExprUnaryNode::GetStoredSize(int32_t format)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    return kTagSize + OperandSize(m_operand, format);
}

void CExprUnaryNode::Write(uint8_t*& cursor, int32_t format)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    // The tag comes from the virtual kind, since NOT and TEXT share this code. MakeNode must map
    // each of these kinds back to its class.
    WriteByte(cursor, static_cast<uint8_t>(GetNodeKind()));
    WriteOperand(m_operand, cursor, format);
}

bool CExprUnaryNode::Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder,
                          uint32_t header, uint8_t* ok)
{
    ReadNode(m_operand, cursor, end, holder, header, ok);
    return static_cast<bool>(m_operand);
}

// Binary.

int32_t CExprBinaryNode::GetStoredSize(int32_t format)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    return kTagSize + kByteSize + OperandSize(m_left, format) + OperandSize(m_right, format);
}

void CExprBinaryNode::Write(uint8_t*& cursor, int32_t format)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    WriteByte(cursor, kNodeBinary);
    // The operator is stored in one byte, so a new operator code must stay below 256.
    WriteByte(cursor, static_cast<uint8_t>(m_code));
    WriteOperand(m_left, cursor, format);
    WriteOperand(m_right, cursor, format);
}

bool CExprBinaryNode::Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder,
                           uint32_t header, uint8_t* ok)
{
    m_code = ReadByte(cursor, end);
    ReadNode(m_left, cursor, end, holder, header, ok);
    if (m_left) {
        ReadNode(m_right, cursor, end, holder, header, ok);
    }
    return m_left && m_right;
}

// Member access.

int32_t CExprDotNode::GetStoredSize(int32_t format)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    // No byte stands between the tag and the operands, unlike in the other nodes with two
    // operands.
    return kTagSize + OperandSize(m_left, format) + OperandSize(m_right, format);
}

void CExprDotNode::Write(uint8_t*& cursor, int32_t format)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    WriteByte(cursor, kNodeMember);
    WriteOperand(m_left, cursor, format);
    WriteOperand(m_right, cursor, format);
}

bool CExprDotNode::Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder,
                        uint32_t header, uint8_t* ok)
{
    ReadNode(m_left, cursor, end, holder, header, ok);
    if (m_left) {
        ReadNode(m_right, cursor, end, holder, header, ok);
    }
    return m_left && m_right;
}

// Field reference.

int32_t CExprValueNode::GetStoredSize(int32_t)
{
    return kTagSize + kInt32Size + kByteSize;
}

void CExprValueNode::Write(uint8_t*& cursor, int32_t)
{
    WriteByte(cursor, kNodeField);
    WriteInt32(cursor, FieldId());
    WriteByte(cursor, StoredTextFlag(m_asText));
}

bool CExprValueNode::Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder,
                          uint32_t, uint8_t*)
{
    // The result is kept until the text flag is read too, so that the cursor leaves the node at
    // its end even when the field is unknown.
    const bool found = ReadField(cursor, end, holder);
    m_asText = ReadByte(cursor, end) == 0;
    return found;
}

// Constant.

int32_t CExprConstNode::StoredSizeOf(const ywx::XVariant& value)
{
    // Must agree case by case with WriteValue. The text "abc" takes tag 1, kind 1, text 4 and flag
    // 1, which is 7 bytes; a number takes 11, and a kind without payload takes 3. Objects and
    // pairs have no stored form.
    int32_t payload = 0;
    switch (value.Kind()) {
        case ywx::kVarObject:
        case ywx::kVarPair:
            throw CExprGeneralError();
        case ywx::kVarText:
            payload = GetStringStoredSize(value.Text());
            break;
        case ywx::kVarBool:
            payload = kByteSize;
            break;
        case ywx::kVarInt:
            payload = kInt32Size;
            break;
        case ywx::kVarAmount:
            payload = 2 * kInt32Size;
            break;
        case ywx::kVarNumber:
        case ywx::kVarDate:
            payload = kDoubleSize;
            break;
        default:
            break;
    }
    return kTagSize + kByteSize + payload + kByteSize;
}

void CExprConstNode::WriteValue(uint8_t*& cursor, const ywx::XVariant& value, bool asText)
{
    const int32_t kind = value.Kind();
    if (kind == ywx::kVarObject || kind == ywx::kVarPair) {
        throw CExprGeneralError();
    }
    WriteByte(cursor, kNodeConstant);
    WriteByte(cursor, static_cast<uint8_t>(kind));
    switch (kind) {
        case ywx::kVarText:
            WriteString(cursor, value.Text());
            break;
        case ywx::kVarBool:
            WriteByte(cursor, value.GetBool() ? 1 : 0);
            break;
        case ywx::kVarInt:
            WriteInt32(cursor, value.GetInt());
            break;
        case ywx::kVarAmount:
            // The low half goes first; Read hands the halves to AssignAmount in the same order.
            WriteInt32(cursor, static_cast<int32_t>(value.Low()));
            WriteInt32(cursor, static_cast<int32_t>(value.High()));
            break;
        case ywx::kVarNumber:
        case ywx::kVarDate:
            WriteDouble(cursor, value.GetDouble());
            break;
        default:
            break;
    }
    WriteByte(cursor, StoredTextFlag(asText));
}

int32_t CExprConstNode::GetStoredSize(int32_t)
{
    return StoredSizeOf(m_value);
}

void CExprConstNode::Write(uint8_t*& cursor, int32_t)
{
    WriteValue(cursor, m_value, m_asText);
}

bool CExprConstNode::Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder*, uint32_t,
                          uint8_t*)
{
    // This is the value's kind, not the node tag, which ReadNode has consumed. It decides how many
    // payload bytes follow.
    const uint8_t tag = ReadByte(cursor, end);
    switch (tag) {
        case ywx::kVarObject:
        case ywx::kVarPair:
            throw CExprGeneralError();
        case ywx::kVarText: {
            QString text;
            ReadString(cursor, end, text);
            m_value = ywx::XVariant::InitString(text);
            break;
        }
        case ywx::kVarBool:
            m_value = ywx::XVariant::InitBool(ReadByte(cursor, end) != 0);
            break;
        case ywx::kVarInt:
            m_value = ywx::XVariant::InitInt(ReadInt32(cursor, end));
            break;
        case ywx::kVarAmount: {
            const uint32_t low = static_cast<uint32_t>(ReadInt32(cursor, end));
            const uint32_t high = static_cast<uint32_t>(ReadInt32(cursor, end));
            m_value.Clear();
            m_value.AssignAmount(low, high);
            break;
        }
        case ywx::kVarNumber:
        case ywx::kVarDate:
            // Numbers and dates have the same eight payload bytes, so the kind must be passed on
            // to keep them apart.
            m_value = ywx::XVariant::InitTypedDouble(ReadDouble(cursor, end),
                                                     static_cast<ywx::EVariantKind>(tag));
            break;
        default:
            // WriteValue writes no payload for these kinds. The value becomes empty, and the flag
            // byte still follows.
            m_value.Clear();
            break;
    }
    m_asText = ReadByte(cursor, end) == 0;
    return true;
}

// IS tests.

int32_t CExprIsHiddenNode::GetStoredSize(int32_t)
{
    return kTagSize + kByteSize + kInt32Size;
}

void CExprIsHiddenNode::Write(uint8_t*& cursor, int32_t)
{
    WriteByte(cursor, kNodeIsTest);
    WriteByte(cursor, static_cast<uint8_t>(m_test));
    WriteInt32(cursor, FieldId());
}

bool CExprIsHiddenNode::Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder,
                             uint32_t, uint8_t*)
{
    const uint8_t test = ReadByte(cursor, end);
    // A larger code would have no entry in the table that ToText uses. The exception makes
    // ReadNode drop the node.
    if (test > kIsTestLast) {
        throw CBufferOverflowExcept();
    }
    m_test = test;
    return ReadField(cursor, end, holder);
}

int32_t CExprExcludedNode::GetStoredSize(int32_t)
{
    return kTagSize + kInt32Size;
}

void CExprExcludedNode::Write(uint8_t*& cursor, int32_t)
{
    // Both exclusion tests share this code and differ in the stored form only by their tag.
    WriteByte(cursor, static_cast<uint8_t>(GetNodeKind()));
    WriteInt32(cursor, FieldId());
}

bool CExprExcludedNode::Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder,
                             uint32_t, uint8_t*)
{
    return ReadField(cursor, end, holder);
}

// Variables. Older files have no constant references: they keep the constant's value, and the
// level variables by name.

int32_t CExprVarNode::GetStoredSize(int32_t format)
{
    // The three branches must match those of Write. A reference takes 5 bytes. In the older form a
    // level variable with an eight-letter name takes 1 + 9 + 4 = 14, and any other variable the
    // size of its constant node.
    if (format == kFormat1) {
        return kTagSize + kInt32Size;
    }
    if (m_id == kVarAbsLevel || m_id == kVarRelLevel) {
        return kTagSize + GetStringStoredSize(GetName()) + kInt32Size;
    }
    ywx::XVariant value;
    if (m_constant) {
        m_constant->GetConstantValue(value);
    }
    return CExprConstNode::StoredSizeOf(value);
}

void CExprVarNode::Write(uint8_t*& cursor, int32_t format)
{
    if (format == kFormat1) {
        WriteByte(cursor, kNodeVariable);
        WriteInt32(cursor, m_id);
        return;
    }
    if (m_id == kVarAbsLevel || m_id == kVarRelLevel) {
        WriteByte(cursor, kNodeVariable);
        WriteString(cursor, GetName());
        WriteInt32(cursor, GetValueType(nullptr));
        return;
    }
    ywx::XVariant value;
    if (m_constant) {
        m_constant->GetConstantValue(value);
    }
    // The value goes out under the constant tag, so it reads back as a CExprConstNode and no
    // longer follows changes of the constant.
    CExprConstNode::WriteValue(cursor, value, false);
}

bool CExprVarNode::Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder,
                        uint32_t, uint8_t*)
{
    // Read is not told the format, so the first int32 decides. An older level name begins with the
    // bytes 08 41 42 53 or 08 52 45 4C; anything else is an id. No constant may therefore have one
    // of these two numbers as its id.
    const int32_t first = ReadInt32(cursor, end);
    if (first == kStoredAbsLevelStart || first == kStoredRelLevelStart) {
        m_id = first == kStoredAbsLevelStart ? kVarAbsLevel : kVarRelLevel;
        // The cursor is moved by hand below, so the room must be checked first.
        Require(cursor, end, kStoredLevelNameRest);
        cursor += kStoredLevelNameRest;
        ReadInt32(cursor, end);  // the stored value kind, always a number
        return true;
    }
    m_id = first;
    // Negative ids are not looked up. The outcome of the lookup is not checked either: the node
    // reads as good without its constant, and ToText then shows "[$]".
    if (first >= 0 && holder) {
        holder->GetConstant(first, m_constant);
    }
    return true;
}

}  // namespace expression
