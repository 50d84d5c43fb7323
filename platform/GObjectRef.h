// Owning references to GLib objects, let go with g_object_unref: Adopt takes
// over the reference a call returned, Referenced takes one of its own.
#pragma once

#include <glib-object.h>

#include <memory>

namespace platform {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template <class T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

template <class T>
GObjectRef<T> Adopt(T* object)
{
    return GObjectRef<T>(object);
}

template <class T>
GObjectRef<T> Referenced(T* object)
{
    return GObjectRef<T>(static_cast<T*>(g_object_ref(object)));
}

} // namespace platform
