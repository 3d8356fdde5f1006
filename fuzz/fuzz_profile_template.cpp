// Fuzzes the reading of HTML profile templates: the input is a template file's bytes, decoded by
// byte-order mark or meta charset, cut into pieces and rendered without an item. Whatever it
// holds, parsing ends, and a template that names no known field renders exactly as decoded.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "panels/info/ProfileHtmlTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kMaxInput = 1 << 18;
    if (size > kMaxInput) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = ywx::ProfilePanel::DecodeProfileTemplate(bytes);

    ywx::ProfilePanel::CProfileTemplate unknown;
    ywx::ProfilePanel::ParseProfileTemplate(unknown, text);
    if (ywx::ProfilePanel::RenderProfileTemplate(unknown) != text) {
        std::abort();
    }

    ywx::ProfilePanel::CProfileTemplate known;
    known.AddFieldName(QStringLiteral("Name"), 1);
    known.AddFieldName(QStringLiteral("Mail"), 2);
    known.AddFieldName(QStringLiteral("Photo"), 3);
    known.SetPlaceholderPictureUrl(QStringLiteral("file:///none.gif"));
    ywx::ProfilePanel::ParseProfileTemplate(known, text);
    if (known.GetPlaceholderCount() > text.count(QStringLiteral("[@"))) {
        std::abort();
    }
    ywx::ProfilePanel::RenderProfileTemplate(known);
    return 0;
}
