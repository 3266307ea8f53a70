#pragma once
// The managed side's plumbing of internal calls: the signature tag, the call through a cache slot,
// and the marshalling of the member rows (MemberRows.h) between the managed-facing C++ types and
// the types the native bodies take. Included by the forwarders and the bindings, not by the
// classes' header.
#include <cstdint>
#include <type_traits>

#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "ScriptingAPI/EngineClasses.h"

// The signature tag of an entry: a hash of its return and parameter types, checked against the
// registered one at resolution in debug builds.
constexpr uint32_t InternalCallSignatureTag(const char* text)
{
    uint32_t hash = 2166136261u;
    for (; *text != '\0'; ++text)
        hash = (hash ^ static_cast<uint8_t>(*text)) * 16777619u;
    return hash | 1u;
}

// A slot's function: once resolved it is read here, without a call into the runtime; the first
// call of a slot resolves it (and raises for a missing entry) as ResolveSlot does.
inline cv::InternalFunction SlotFunction(cv::InternalCallSlot& slot)
{
    const cv::InternalFunction cached = __atomic_load_n(&slot.cached, __ATOMIC_ACQUIRE);
    return cached != nullptr ? cached : cv::ResolveSlot(slot);
}

// A call through a cache slot with the caller's argument types.
template <class R, class... A>
R CallInternal(cv::InternalCallSlot& slot, A... args)
{
    return reinterpret_cast<R (*)(A...)>(SlotFunction(slot))(args...);
}

namespace MemberRows
{
// The struct values that cross by pointer, with the native type of the same layout.
template <class T>
struct StructOf
{
    static constexpr bool kIsStruct = false;
};
template <class T>
struct SameStruct
{
    static constexpr bool kIsStruct = true;
    using Native = T;
};
template <>
struct StructOf<Vector2f> : SameStruct<Vector2f>
{
};
template <>
struct StructOf<Vector3f> : SameStruct<Vector3f>
{
};
template <>
struct StructOf<Vector4f> : SameStruct<Vector4f>
{
};
template <>
struct StructOf<Quaternionf> : SameStruct<Quaternionf>
{
};
template <>
struct StructOf<Matrix4x4f> : SameStruct<Matrix4x4f>
{
};
template <>
struct StructOf<Rectf> : SameStruct<Rectf>
{
};
template <>
struct StructOf<AABB> : SameStruct<AABB>
{
};
template <>
struct StructOf<VexraEngine::Touch> : SameStruct<VexraEngine::Touch>
{
};
template <>
struct StructOf<ColorRGBAf> : SameStruct<ColorRGBAf>
{
};
template <>
struct StructOf<Ray> : SameStruct<Ray>
{
};
template <>
struct StructOf<VexraEngine::RenderBuffer> : SameStruct<VexraEngine::RenderBuffer>
{
};
template <>
struct StructOf<VexraEngine::Internal_DrawTextureArguments> : SameStruct<VexraEngine::Internal_DrawTextureArguments>
{
};
template <>
struct StructOf<VexraEngine::Keyframe> : SameStruct<VexraEngine::Keyframe>
{
};
template <>
struct StructOf<VexraEngine::Resolution> : SameStruct<VexraEngine::Resolution>
{
};
template <>
struct StructOf<VexraEngine::LocationInfo> : SameStruct<VexraEngine::LocationInfo>
{
};
template <>
struct StructOf<VexraEngine::AnimatorStateInfo> : SameStruct<VexraEngine::AnimatorStateInfo>
{
};
template <>
struct StructOf<VexraEngine::AnimatorTransitionInfo> : SameStruct<VexraEngine::AnimatorTransitionInfo>
{
};
// A scene crosses as its handle.
template <>
struct StructOf<VexraEngine::SceneManagement::Scene>
{
    static constexpr bool kIsStruct = true;
    using Native = int32_t;
};
static_assert(sizeof(VexraEngine::SceneManagement::Scene) == sizeof(int32_t));

template <class T>
inline constexpr bool kIsStruct = StructOf<T>::kIsStruct;

// One argument or result: its native type, and the conversions. Values and pointers the native
// side takes as they are by default.
template <class T, class = void>
struct Marshal
{
    using Native = T;
    static Native ToNative(T value) { return value; }
    static T FromNative(Native value) { return value; }
};
template <>
struct Marshal<void>
{
    using Native = void;
};
template <>
struct Marshal<bool>
{
    using Native = int32_t;
    static Native ToNative(bool value) { return value ? 1 : 0; }
    static bool FromNative(Native value) { return value != 0; }
};
template <class T>
struct Marshal<T, std::enable_if_t<std::is_enum_v<T>>>
{
    using Native = int32_t;
    static Native ToNative(T value) { return static_cast<int32_t>(value); }
    static T FromNative(Native value) { return static_cast<T>(value); }
};
template <>
struct Marshal<cv::Str>
{
    using Native = System::String*;
    static Native ToNative(const cv::Str& value) { return value.Get(); }
    static cv::Str FromNative(Native value) { return cv::Str(value); }
};
// Managed references other than strings, types and arrays cross as the object; arrays as arrays.
template <class T>
struct Marshal<T*, std::enable_if_t<cv::kIsManagedClass<T> && !std::is_same_v<T, System::Object> &&
                                    !std::is_same_v<T, System::String> && !std::is_same_v<T, System::Type>>>
{
    using Native = std::conditional_t<std::is_base_of_v<System::Array, T>, System::Array*, System::Object*>;
    static Native ToNative(T* value)
    {
        if constexpr (std::is_base_of_v<System::Array, T>)
            return value;
        else
            return cv::ObjectOf(value);
    }
    static T* FromNative(Native value) { return static_cast<T*>(value); }
};

template <class T, bool = kIsStruct<T>>
struct ArgOf
{
    using Type = typename Marshal<T>::Native;
};
template <class T>
struct ArgOf<T, true>
{
    using Type = const typename StructOf<T>::Native*;
};
template <class T>
using NativeArg = typename ArgOf<T>::Type;

template <class T>
NativeArg<T> ToNative(const T& value)
{
    if constexpr (kIsStruct<T>)
        return reinterpret_cast<const typename StructOf<T>::Native*>(&value);
    else
        return Marshal<T>::ToNative(value);
}

// The native body's function type: `this` first for an instance row, a struct result through a
// trailing out-parameter.
template <bool kStatic, bool kStructResult, class R, class... A>
struct Function;
template <class R, class... A>
struct Function<true, false, R, A...>
{
    using Type = typename Marshal<R>::Native(NativeArg<A>...);
};
template <class R, class... A>
struct Function<false, false, R, A...>
{
    using Type = typename Marshal<R>::Native(System::Object*, NativeArg<A>...);
};
template <class R, class... A>
struct Function<true, true, R, A...>
{
    using Type = void(NativeArg<A>..., typename StructOf<R>::Native*);
};
template <class R, class... A>
struct Function<false, true, R, A...>
{
    using Type = void(System::Object*, NativeArg<A>..., typename StructOf<R>::Native*);
};
template <bool kStatic, class R, class... A>
using NativeFunction = typename Function<kStatic, kIsStruct<R>, R, A...>::Type;

// A struct result: the native body writes it through the out-parameter straight into the caller's
// result (a function of its own, so that the one named result is the function's return slot).
template <bool kStatic, class R, class Fn, class... A>
R ForwardStructResult(Fn* function, System::Object* self, const A&... args)
{
    R result{};
    auto* out = reinterpret_cast<typename StructOf<R>::Native*>(&result);
    if constexpr (kStatic)
        function(ToNative(args)..., out);
    else
        function(self, ToNative(args)..., out);
    return result;
}

// The forwarding body of a row: converts the arguments, calls through the slot, converts back.
template <bool kStatic, class R, class Fn, class... A>
R Forward(cv::InternalCallSlot& slot, System::Object* self, const A&... args)
{
    Fn* function = reinterpret_cast<Fn*>(SlotFunction(slot));
    if constexpr (kIsStruct<R>)
        return ForwardStructResult<kStatic, R>(function, self, args...);
    else if constexpr (std::is_void_v<R>)
    {
        if constexpr (kStatic)
            function(ToNative(args)...);
        else
            function(self, ToNative(args)...);
    }
    else if constexpr (kStatic)
        return Marshal<R>::FromNative(function(ToNative(args)...));
    else
        return Marshal<R>::FromNative(function(self, ToNative(args)...));
}

// The call through a slot with the native types (the tests' and the benchmarks' entry).
template <class Fn, class... A>
decltype(auto) CallSlot(cv::InternalCallSlot& slot, A&&... args)
{
    return reinterpret_cast<Fn*>(cv::ResolveSlot(slot))(static_cast<A&&>(args)...);
}
}  // namespace MemberRows
