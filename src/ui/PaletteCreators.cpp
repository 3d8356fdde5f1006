#include "ui/PaletteCreators.h"

#include <map>

#include "panels/common/CQVPalette.h"
#include "panels/tree/CTreeFrame.h"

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

void RegisterPanelCreators()
{
    RegisterPaletteCreator(CQVPalette::kTree, &CreateTreePanel);
}

}  // namespace ywx
