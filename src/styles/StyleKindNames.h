#pragma once

#include <QString>
#include <cstdint>

namespace ywx {

// The display name of a style kind, plural or singular; empty for a kind that has none.
QString GetStyleKindName(int kind, bool plural);

// The kinds that have a display name (kind 6 with an empty one): the only kinds that a design
// item held by the project itself may show. Their count, and the list in out.
int GetNamedPropIds(const int32_t** out);

// The name of a level group: "Groups" for -1, "Assistant Boxes" for 0, "Level<n> Boxes" for a
// level n above 0, "Invalid level" below -1.
QString GetLevelGroupName(int level);

// The long or short name of a field type word; empty for a word that names no field type.
QString GetFieldTypeName(uint32_t typeWord, bool shortForm);

}  // namespace ywx
