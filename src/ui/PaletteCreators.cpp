#include "ui/PaletteCreators.h"

#include <map>

#include "panels/directory/CPersonsPalette.h"
#include "panels/directory/CXFindByPhoto.h"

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

void RegisterSidePanelCreators()
{
    RegisterPaletteCreator(CQVPalette::kDirectory, &CreatePersonsPalette);
    RegisterPaletteCreator(CQVPalette::kFindByPhoto, &CreateFindByPhoto);
}

const PaletteCreator* FindPaletteCreator(int paletteId)
{
    const auto it = Creators().find(paletteId);
    return it != Creators().end() && it->second ? &it->second : nullptr;
}

}  // namespace ywx
