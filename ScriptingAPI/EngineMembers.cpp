// The forwarding bodies of every engine-interface member row (ScriptingAPI/Members): each converts
// its arguments, calls the native body through the row's cache slot and converts the result.
#include "ScriptingAPI/EngineInternalCalls.h"

#define VEXRA_ROW(Static, Class, Ret, Member, Native, FullName, Params)                                   \
    Ret VEXRA_ROWS_SCOPE::Class::Member(VEXRA_ROW_NAMED Params)                                           \
    {                                                                                                     \
        return ::MemberRows::Forward<Static, Ret, ICallFn_##Native>(                                      \
            kICallSlot_##Native, VEXRA_ROW_SELF_##Static VEXRA_ROW_NAMES Params);                         \
    }
#include "ScriptingAPI/Members/AllMembers.h"
#undef VEXRA_ROW
