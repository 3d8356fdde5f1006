#pragma once

#include "scene/ModelObjectLists.h"

namespace ywx {

// Persons carried between the panels and the chart view. The array holds a reference on each
// person, so that it can never outlive what it lists; duplicates are kept, in insertion order.
using CPersonArray = CXHeldList<XChPerson>;

}  // namespace ywx
