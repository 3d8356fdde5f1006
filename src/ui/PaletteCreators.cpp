#include "ui/PaletteCreators.h"

#include <map>

namespace ywx {

namespace {

std::map<int, PaletteCreator>& Creators()
{
    static std::map<int, PaletteCreator> creators;
    return creators;
}

}  // namespace

void RegisterPaletteCreator(int paletteId, PaletteCreator creator)
{
    Creators()[paletteId] = std::move(creator);
}

void ClearPaletteCreators()
{
    Creators().clear();
}

const PaletteCreator* FindPaletteCreator(int paletteId)
{
    const auto it = Creators().find(paletteId);
    return it != Creators().end() && it->second ? &it->second : nullptr;
}

}  // namespace ywx
