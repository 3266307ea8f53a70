#pragma once
// The generic encoding of a device operation's arguments, shared by the client (which writes
// them) and the worker (which reads them back and calls the real device): both expand it from
// the operation's own parameter types, so the two sides cannot disagree. Only the threaded
// device's own units include it.
//
// Per parameter: a string (const char*) as a string; any other pointer as a pointer (client
// objects are turned into real ones when read); a value, or a const reference to a trivially
// copyable value, copied as one unit (8-aligned when its alignment is 8). Output references and
// references to objects that cannot be copied travel as the caller's address, which only a
// command the caller waits for (REPLY) may do; every const reference does so there as well.
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxThreadedObjects.h"

namespace GfxCommandCodec
{
template <class A>
using Bare = std::remove_cv_t<std::remove_reference_t<A>>;

template <class A>
constexpr bool kIsString = std::is_same_v<Bare<A>, const char*> || std::is_same_v<Bare<A>, char*>;
template <class A>
constexpr bool kIsPointer = std::is_pointer_v<A> && !std::is_function_v<std::remove_pointer_t<A>> && !kIsString<A>;
// Travels as the caller's address.
template <class A, bool Reply>
constexpr bool ByAddress()
{
    if constexpr (!std::is_reference_v<A>)
        return false;
    else if constexpr (!std::is_const_v<std::remove_reference_t<A>> || Reply)
        return true;
    else
        return !std::is_trivially_copyable_v<Bare<A>>;
}
template <class A, bool Reply>
constexpr bool kByAddress = ByAddress<A, Reply>();

template <class A, bool Reply>
void Encode(GfxCommandWriter& writer, const Bare<A>& value)
{
    if constexpr (kIsString<A>)
        writer.WriteString(value);
    else if constexpr (kIsPointer<A>)
        writer.WritePointer(value);
    else if constexpr (kByAddress<A, Reply>)
    {
        static_assert(Reply, "an output or uncopyable argument needs a command the client waits for");
        writer.WritePointer(&value);
    }
    else
        writer.WriteValue(value);
}

// What the worker keeps of an argument between reading and the call.
template <class A, bool Reply>
using Stored = std::conditional_t<kIsString<A>, const char*,
                                  std::conditional_t<kByAddress<A, Reply> && !kIsPointer<A>, Bare<A>*, Bare<A>>>;

template <class A, bool Reply>
Stored<A, Reply> Decode(GfxCommandReader& reader)
{
    if constexpr (kIsString<A>)
        return reader.ReadString();
    else if constexpr (kIsPointer<A> || kByAddress<A, Reply>)
        return static_cast<Stored<A, Reply>>(reader.ReadPointer<void>());
    else
    {
        Bare<A> value{};
        reader.ReadValue(value);
        return value;
    }
}

// The argument as the real device takes it.
template <class A, bool Reply>
decltype(auto) Use(Stored<A, Reply>& stored)
{
    if constexpr (kIsString<A>)
        return static_cast<Bare<A>>(stored);
    else if constexpr (kIsPointer<A>)
        return ResolveRealObject(stored);
    else if constexpr (std::is_same_v<Bare<A>, GPUSkinJob>)
        return ResolveRealObject(*stored);   // a copy naming the real buffers
    else if constexpr (kByAddress<A, Reply>)
        return static_cast<A>(*stored);
    else
        return static_cast<Bare<A>&>(stored);
}

// Operations with a data block (form STREAM): the first parameter that points at bytes is sent as
// a data block of the size the first size_t parameter gives, after every other argument.
template <class A>
constexpr bool kIsBytes = std::is_same_v<A, const uint8_t*> || std::is_same_v<A, const void*>;
template <class... A>
constexpr int DataIndex()
{
    int index = 0, found = -1;
    ((found = found < 0 && kIsBytes<A> ? index : found, ++index), ...);
    return found;
}
template <class... A>
constexpr int SizeIndex()
{
    int index = 0, found = -1;
    ((found = found < 0 && std::is_same_v<A, size_t> ? index : found, ++index), ...);
    return found;
}

// The same for a call of the real device on the calling thread.
template <class A, class P>
decltype(auto) Forward(P&& value)
{
    if constexpr (kIsPointer<A>)
        return ResolveRealObject(value);
    else if constexpr (std::is_same_v<Bare<A>, GPUSkinJob>)
        return ResolveRealObject(value);   // a copy naming the real buffers
    else
        return std::forward<P>(value);
}
}  // namespace GfxCommandCodec
