/*
 * Picks one code page for a text from the set that GetStringCodePages finds for its first run,
 * then looks up the matching character set.
 */
#include "util/TextCodePage.h"

#include "platform/text/CodePages.h"
#include "util/TextEncodings.h"

namespace ywx {

int DetectTextCodePage(QStringView text, uint8_t* charset)
{
    // Zeroed first, so the early return for kCodePageNone still leaves a defined value.
    if (charset != nullptr) {
        *charset = 0;
    }
    const uint32_t set = GetStringCodePages(text, nullptr, nullptr);
    const int codePage = qvplatform::CodePageOfSet(set, qvplatform::kCodePageWestern);
    if (codePage == qvplatform::kCodePageNone || charset == nullptr) {
        return codePage;
    }
    bool found = false;
    const uint8_t cs = qvplatform::CharsetOfCodePage(codePage, &found);
    *charset = found ? cs : 0;
    return codePage;
}

uint8_t DetectTextCharset(QStringView text)
{
    uint8_t charset = 0;
    DetectTextCodePage(text, &charset);
    return charset;
}

}  // namespace ywx
