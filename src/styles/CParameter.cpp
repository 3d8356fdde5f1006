/*
 * Holds one value of varying kind beside a type code and moves both in and out as properties.
 * SetValue turns a variant into a typed property and passes it to SetPropertyById, so the checks
 * and limits on stored values sit in one place. WriteProperties goes the other way and picks the
 * property id from the kind the value has.
 */
#include "styles/CParameter.h"

#include <algorithm>

#include "core/ResultCodes.h"
#include "styles/FormatRecordSupport.h"

namespace ywx {

namespace {
// The highest low option code.
constexpr int32_t kLastLowParameterCode = 4000;
constexpr int32_t kFirstHighParameterCode = 10000;
}  // namespace

CParameter::CParameter(CDataUnknown* owner, int32_t id, int32_t typeCode)
    : CDataHolded(owner, id), m_typeCode(typeCode)
{
}

bool CParameter::IsParameterTypeCode(int32_t typeCode)
{
    // 4000 and 10000 pass, while 4001, 9999 and negative codes do not.
    return (typeCode >= 0 && typeCode <= kLastLowParameterCode) ||
           typeCode >= kFirstHighParameterCode;
}

bool CParameter::Create(CDataUnknown* owner, int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    // Cleared first, so that a refused type code does not leave an earlier object in out.
    out.ResetObjectPtr();
    if (!IsParameterTypeCode(typeCode)) {
        return false;
    }
    out = XPtr<CDataUnknown>(new CParameter(owner, id, typeCode));
    return true;
}

bool CParameter::GetValue(XVariant& out)
{
    // Must come before the copy, because the value may still have to be loaded.
    LoadOnDemand(kUserOwnNotLoaded);
    out = m_value;
    return true;
}

void CParameter::SetValue(const XVariant& value)
{
    switch (value.Kind()) {
        case kVarText: {
            const QString& text = value.Text();
            SetPropertyById(kIdText, text.utf16(), static_cast<int32_t>(text.size()));
            break;
        }
        case kVarBool: {
            // Stored under the integer id, so a boolean reads back as the integer 1 or 0.
            const int32_t number = value.GetBool() ? 1 : 0;
            SetPropertyById(kIdInt, &number, 0);
            break;
        }
        case kVarInt: {
            const int32_t number = value.GetInt();
            SetPropertyById(kIdInt, &number, 0);
            break;
        }
        case kVarNumber: {
            const double number = value.GetDouble();
            SetPropertyById(kIdNumber, &number, 0);
            break;
        }
        case kVarBytes: {
            const QByteArray& bytes = value.Bytes();
            SetPropertyById(kIdBytes, bytes.constData(), static_cast<int32_t>(bytes.size()));
            break;
        }
        default:
            // A kind without a case above is refused, and the value held so far stays.
            SetLastError(kErrValueRejected);
            break;
    }
}

int32_t CParameter::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kIdTypeCode:
            // The object is filed under its type code: it stays a parameter object.
            if (value && IsParameterTypeCode(LoadValue<int32_t>(value))) {
                m_typeCode = LoadValue<int32_t>(value);
            }
            break;
        case kIdInt:
            if (value) {
                m_value = XVariant::InitInt(LoadValue<int32_t>(value));
            }
            break;
        case kIdNumber:
            if (value) {
                // The kind is given explicitly so that WriteProperties meets kVarNumber and writes
                // the value under this same id.
                m_value = XVariant::InitTypedDouble(LoadValue<double>(value), kVarNumber);
            }
            break;
        case kIdBytes:
            // A block over the limit is ignored as a whole, not cut as a text is. Null is accepted
            // only for an empty block.
            if (extra >= 0 && extra <= kMaxValueLength && (value || extra == 0)) {
                m_value = XVariant::InitBytes(extra, value);
            }
            break;
        case kIdText: {
            const auto* text = static_cast<const char16_t*>(value);
            qsizetype length = 0;
            // A positive count is used, cut to the limit. With a count of 0 or less the text runs
            // to its terminator: "abc" with 0 gives length 3, and an empty text from SetValue
            // stops at once.
            if (text && extra > 0) {
                length = std::min(extra, kMaxValueLength);
            } else if (text) {
                while (length < kMaxValueLength && text[length] != u'\0') {
                    ++length;
                }
            }
            // Null replaces the value with an empty text, whereas the integer and number ids keep
            // the old value on null.
            m_value = XVariant::InitString(text ? QString::fromUtf16(text, length) : QString());
            break;
        }
        default:
            break;
    }
    return 0;
}

void CParameter::WriteProperties(XAction& action)
{
    // Goes out whatever kind the value has, even one that the switch below does not write.
    action.OnProperty(kIdTypeCode, &m_typeCode, 0);
    switch (m_value.Kind()) {
        case kVarText: {
            const QString& text = m_value.Text();
            action.OnProperty(kIdText, text.utf16(), static_cast<int32_t>(text.size()));
            break;
        }
        case kVarInt: {
            const int32_t number = m_value.GetInt();
            action.OnProperty(kIdInt, &number, 0);
            break;
        }
        case kVarNumber: {
            const double number = m_value.GetDouble();
            action.OnProperty(kIdNumber, &number, 0);
            break;
        }
        case kVarBytes: {
            const QByteArray& bytes = m_value.Bytes();
            action.OnProperty(kIdBytes, bytes.constData(), static_cast<int32_t>(bytes.size()));
            break;
        }
        default:
            break;
    }
    CDataHolded::WriteProperties(action);
}

}  // namespace ywx
