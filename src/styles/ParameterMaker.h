#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;

// Makes the option object of an option code (0 to 4000, 10000 and above) with the id under
// the owner, not yet attached; on success out holds the only reference. The object answers its
// value through GetValue and takes a new one through SetName.
using ParameterMaker = bool (*)(CDataUnknown* owner, int32_t id, int32_t code,
                                XPtr<CDataUnknown>& out);

inline ParameterMaker& ParameterMakerSlot()
{
    static ParameterMaker maker = nullptr;
    return maker;
}

// Installed once at start-up by the option objects; answers the maker installed before.
inline ParameterMaker SetParameterMaker(ParameterMaker maker)
{
    const ParameterMaker old = ParameterMakerSlot();
    ParameterMakerSlot() = maker;
    return old;
}

inline bool MakeParameter(CDataUnknown* owner, int32_t id, int32_t code, XPtr<CDataUnknown>& out)
{
    out.ResetObjectPtr();
    const ParameterMaker maker = ParameterMakerSlot();
    return maker && maker(owner, id, code, out) && out;
}

}  // namespace ywx
