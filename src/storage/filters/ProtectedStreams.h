#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/io/ByteStream.h"
#include "storage/filters/XPasswordPrompt.h"

namespace ywx {

// Opens an enciphered object stream of a project in place. keyLength is the protection kind
// (-1 stands for 16); name is the access list of kind 48. Without a password the password
// stored in the settings (kStoredPasswordSettingKey) is tried first, then the prompt asks.
// result: 0 when the stream opened, 200 when it stays protected.
void OpenProtectedStream(XPasswordPrompt* prompt, qvplatform::ByteStream& stream, int& result,
                         std::string_view password, int keyLength, const QString& name);

// Opens a protected project handed over as bytes (a copy) in place, as a password-protected
// stream (kind 16) with no access list; without a password as OpenProtectedStream does. Answers
// 0 when the bytes are plain now, 200 when they stay protected (unchanged).
int OpenProtectedStreamForCopy(XPasswordPrompt* prompt, std::vector<uint8_t>& data,
                               std::string_view password);

}  // namespace ywx
