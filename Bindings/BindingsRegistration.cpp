#include "Bindings/BindingsCalls.h"

namespace
{
#define VEXRA_ICALL VEXRA_ICALL_ROW
const InternalCallRow kBindingCalls[] = {
#include "Bindings/BindingsCallList.h"
};
#undef VEXRA_ICALL
}  // namespace

void InstallBindingsInternalCalls()
{
    RegisterInternalCallRows(kBindingCalls, sizeof(kBindingCalls) / sizeof(kBindingCalls[0]));
}
