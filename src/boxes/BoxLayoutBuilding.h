#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CBoxStyle;
class CL6PosStyle;
class CL6Root;

// Applies an added field (add) or a deleted field definition, profile or criteria object to
// the two layouts of a position style: the first (field bit 1) through a copy, the second
// (field bit 2) through the layout derived from it, whose sub-box takes an added field. Each
// layout that changed is replaced in the style by its changed copy. Answers the bits of the
// replaced layouts; firstKey and secondKey (when given) receive the cell key where the field
// went in each, -1 for none.
int32_t FindLayoutItemPosition(CL6PosStyle* posStyle, XObj* object, bool add, int32_t* firstKey,
                               int32_t* secondKey);

// Turns the row and column separators of a layout read from an older file into item borders in
// the colour of the box style's frame; a box style without a frame colour keeps them.
void ConvertSeparatorsToBorders(CL6Root* layout, const CBoxStyle* boxStyle);

// The box layer's start-up: the value cache makes box content layouts (type 4010) and older box
// layouts (type -19), each with its default layout of id 0, the parts of older layouts are made
// by type code, and the box layout service answers the model. Call once before
// projects are made; later calls do nothing.
void StartBoxLayer();

}  // namespace ywx
