/*
 * Converts text between UTF-16 and a code page, leaving the conversion itself to the platform
 * functions. The variant functions go through WideToMultiByteString, while WideToNarrow stands
 * alone: it fills a raw buffer of the caller in the ANSI code page and counts the terminator.
 */
#include "util/CodePageStrings.h"

#include <cstring>

#include "core/XVariant.h"
#include "platform/text/CodePages.h"

namespace ywx {

const char* WideToMultiByteString(const QString& text, QByteArray& out, int codePage)
{
    if (text.isEmpty()) {
        out.clear();
        return out.constData();
    }
    // QByteArray keeps its own terminator behind the bytes.
    out = qvplatform::TextToBytes(text, codePage);
    // The pointer looks into out and holds only until out is changed or destroyed.
    return out.constData();
}

const QString& MultiByteToWideString(const QByteArray& text, QString& out, int codePage)
{
    if (text.isEmpty()) {
        out.clear();
        return out;
    }
    out = qvplatform::BytesToText(text, codePage);
    return out;
}

int WideToNarrow(char* buffer, const char16_t* text, int size)
{
    if (size < 0 || (size == 0 && buffer)) {
        return 0;
    }
    const QString wide = text ? QString::fromUtf16(text) : QString();
    const QByteArray bytes = qvplatform::TextToBytes(wide, qvplatform::AnsiCodePage());
    // A null text counts as empty and needs 1 byte; "abc" in a single-byte code page needs 4.
    const int needed = static_cast<int>(bytes.size()) + 1;
    if (size == 0) {
        return needed;
    }
    if (!buffer || needed > size) {
        return 0;
    }
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    return needed;
}

bool GetString(const XVariant& value, QByteArray& out, int codePage)
{
    if (value.Kind() != kVarText) {
        out.clear();
        return false;
    }
    WideToMultiByteString(value.Text(), out, codePage);
    return true;
}

QByteArray VariantToString(const XVariant& value, int codePage)
{
    QByteArray text;
    GetString(value, text, codePage);
    return text;
}

}  // namespace ywx
