#pragma once

#include <QString>
#include <cstdint>

namespace ywx {

// Status bits of an amount parse.
enum EAmountParseStatus : uint32_t {
    kAmountParsedNumber = 0x04,  // a number was read
    kAmountParsedMask = 0x3C,    // any of these bits: the parse succeeded
};

inline bool IsParseSuccess(uint32_t status)
{
    return (status & kAmountParsedMask) != 0;
}

// Reads amounts typed by the user, set up for the user's default locale.
class XAmountParser {
public:
    // Reads the text into out; answers status bits (EAmountParseStatus).
    virtual uint32_t Parse(const QString& text, double& out) = 0;

protected:
    ~XAmountParser() = default;
};

}  // namespace ywx
