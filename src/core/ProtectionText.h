#pragma once

#include <cstdint>

namespace ywx {

class XObj;

// Resets the protection the project remembers: its protection key is dropped and its remembered
// text emptied; for a password-protected stream (kind 48) the text given is remembered. The
// project reader calls it after opening a file, the document before saving. False when the
// object is no project.
bool ResetProtectionText(XObj* project, int32_t kind, const char16_t* text);

}  // namespace ywx
