/*
 * Clears a project's remembered protection, then stores the new text as raw UTF-16 bytes, empty
 * unless the kind calls for one.
 */
#include "core/ProtectionText.h"

#include <cstring>
#include <vector>

#include "core/CProject.h"

namespace ywx {

namespace {

constexpr int32_t kPasswordProtectedStream = 48;

}  // namespace

bool ResetProtectionText(XObj* project, int32_t kind, const char16_t* text)
{
    auto* target = dynamic_cast<CProject*>(project);
    if (!target) {
        return false;
    }
    target->SetProperty(CProject::kPropProtectionKey, nullptr, 0);
    std::vector<uint8_t> bytes;
    // Any other kind, or a null text, leaves bytes empty, which overwrites the text remembered
    // before.
    if (kind == kPasswordProtectedStream && text) {
        size_t length = 0;
        while (text[length] != 0) {
            ++length;
        }
        // The terminator is left out: "abc" gives 6 bytes.
        bytes.resize(length * sizeof(char16_t));
        if (length) {
            std::memcpy(bytes.data(), text, bytes.size());
        }
    }
    target->SetProtectionText(qvplatform::CSecretBytes(std::move(bytes)));
    return true;
}

}  // namespace ywx
