// The declarative list of internal calls: one line per native method of the managed interface,
//   VEXRA_ICALL(full managed name with parameter list, C++ implementation, return type, (parameter types))
// Included by InternalCalls.h (declarations, cache slots and managed-side callers) and
// InternalCalls.cpp (the registration table). The registered name is the part before "(".
VEXRA_ICALL("VexraEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", Object_GetOffsetOfInstanceIDInCPlusPlusObject,
            int32_t, ())
