#pragma once
// The managed side of every engine-interface member row (ScriptingAPI/Members): per row the native
// function type ICallFn_<native>, its cache slot kICallSlot_<native> and ICall_<native>, the call
// through the slot with the native types (what the forwarders use and what the binding tests call).
#include "ScriptingAPI/InternalCallMarshal.h"
#include "ScriptingAPI/MemberRows.h"

#define VEXRA_ROW(Static, Class, Ret, Member, Native, FullName, Params)                                   \
    using ICallFn_##Native = ::MemberRows::NativeFunction<Static, Ret VEXRA_ROW_TAIL Params>;             \
    inline constinit cv::InternalCallSlot kICallSlot_##Native = {                                         \
        FullName, VEXRA_ROW_TAG(Ret, Params), nullptr};                                                   \
    template <class... A>                                                                                 \
    decltype(auto) ICall_##Native(A&&... args)                                                            \
    {                                                                                                     \
        return ::MemberRows::CallSlot<ICallFn_##Native>(kICallSlot_##Native, static_cast<A&&>(args)...);  \
    }
#include "ScriptingAPI/Members/AllMembers.h"
#undef VEXRA_ROW
