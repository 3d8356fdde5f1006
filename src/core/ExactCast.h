#pragma once

#include <type_traits>
#include <typeinfo>

namespace ywx {

// The object as a T, found by comparing its class with T first: a dynamic_cast searches the
// whole hierarchy of the object's class on every call, and across the virtual bases of the
// model interfaces that costs far more than the work around it on the hot paths that open a
// chart. For a final T a different class cannot be a T, so nothing else is tried; otherwise
// a class derived from T still takes the dynamic_cast. From must be a polymorphic, non-virtual
// base of T.
template <class T, class From>
T* ExactCast(From* object)
{
    static_assert(std::is_polymorphic_v<From> && std::is_base_of_v<From, T>);
    if (!object) {
        return nullptr;
    }
    if (typeid(*object) == typeid(T)) {
        return static_cast<T*>(object);
    }
    if constexpr (std::is_final_v<T>) {
        return nullptr;
    } else {
        return dynamic_cast<T*>(object);
    }
}

// The object as the interface I, through the class C that nearly always implements it: one
// class comparison for a C, the dynamic_cast to I only for any other class.
template <class C, class I, class From>
I* CastVia(From* object)
{
    static_assert(std::is_convertible_v<C*, I*>);
    if (object && typeid(*object) == typeid(C)) {
        return static_cast<C*>(object);
    }
    return object ? dynamic_cast<I*>(object) : nullptr;
}

}  // namespace ywx
