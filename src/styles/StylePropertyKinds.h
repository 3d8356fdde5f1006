#pragma once

#include <new>

#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

// A creator makes the empty property of one kind on the heap with a count of 0; null when the
// allocation fails.
using PropertyCreator = XProperty* (*)();

// Stores the creator of a kind in the property creator table (kinds that cannot be created are
// refused). Only start-up registration calls this, before other threads exist.
void RegisterPropertyCreator(int kind, PropertyCreator creator);

// Puts a creator in place of the kind's creator and answers the one it replaced (null for a
// kind that cannot be created): for tests that stand a record class in for another and put the
// old creator back afterwards.
PropertyCreator ReplacePropertyCreator(int kind, PropertyCreator creator);

namespace detail {
template <class P>
XProperty* CreatePropertyOf()
{
    return new (std::nothrow) P();
}
}  // namespace detail

// Registers the property of each listed kind over the record class T. A record file calls this
// once from its own Register…Kinds() with every kind its record serves.
template <class T, int... Kinds>
void RegisterPropertyKinds()
{
    static_assert(sizeof...(Kinds) > 0, "a record serves at least one kind");
    static_assert((IsCreatablePropertyKind(Kinds) && ...), "kind cannot be created by kind");
    (RegisterPropertyCreator(Kinds, &detail::CreatePropertyOf<CPropT<T, Kinds>>), ...);
}

// Fills the property creator table with every record's kinds. Called once at program start
// before anything is created by kind; calling it again changes nothing.
void RegisterStylePropertyKinds();

}  // namespace ywx
