#pragma once

#include "view/EditValidators.h"

namespace ywx {

// The validator of fields whose values are computed elsewhere: the control is locked, every
// character and key is swallowed, and its text can only be copied.
class CSmartEditValidator final : public CQVEditValidator {
public:
    CSmartEditValidator() { m_locked = true; }

    bool IsLocked() override { return true; }
    bool FilterChar(char32_t, int, int) override { return true; }
    bool FilterKey(int, int, int) override { return true; }
    bool CanCopy() override { return true; }
};

}  // namespace ywx
