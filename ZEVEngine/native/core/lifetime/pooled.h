#pragma once

#include "ZEVEngine/native/tools/pool.h"

namespace lifetime {

// The pool that objects of T come from, for classes whose objects go back to a MemoryPool while handles on them
// may still be held; specialised by ZEV_POOLED_CLASS.
template <class T>
struct PoolOf {};

template <class T>
concept Pooled = requires { PoolOf<T>::pool(); };

}  // namespace lifetime

// Declares that handles on objects of Type are checked against PoolGetter()'s generations; at global scope.
#define ZEV_POOLED_CLASS(Type, PoolGetter)                       \
    template <>                                                  \
    struct lifetime::PoolOf<Type> {                              \
        static MemoryPool<Type>& pool() { return PoolGetter(); } \
    }
