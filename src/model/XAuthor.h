#pragma once

#include <cstdint>

#include <QString>

#include "core/XObj.h"

namespace ywx {

// One entry of a project's history of the people who saved it; the last is the current author.
// Page headers and footers show its name and e-mail address.
class XAuthor : public virtual XObj {
public:
    // Never null: an empty text for an empty value.
    virtual const char16_t* GetName() = 0;
    virtual const char16_t* GetEmail() = 0;
    // Days since 1899-12-30.
    virtual double GetTime() = 0;
    virtual const char16_t* GetThirdText() = 0;
    // Values of the project's style, not of the author: the 32-bit payloads of its values 2
    // and 1, and the text of its value 3 (0 and empty when the project has no style).
    virtual int32_t GetProjectStyleInt2() = 0;
    virtual int32_t GetProjectStyleInt1() = 0;
    virtual QString GetProjectStyleText3() = 0;

protected:
    ~XAuthor() override = default;
};

}  // namespace ywx
