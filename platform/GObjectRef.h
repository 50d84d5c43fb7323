// Owning references to GLib objects, let go with g_object_unref: Adopt takes
// over the reference a call returned, Referenced takes one of its own.
#pragma once

#include <glib-object.h>

#include <memory>

namespace platform {

template <class T>
using GObjectRef = std::unique_ptr<T, decltype(&g_object_unref)>;

template <class T>
GObjectRef<T> Adopt(T* object)
{
    return GObjectRef<T>(object, &g_object_unref);
}

template <class T>
GObjectRef<T> Referenced(T* object)
{
    return GObjectRef<T>(static_cast<T*>(g_object_ref(object)), &g_object_unref);
}

} // namespace platform
