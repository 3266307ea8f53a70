#pragma once
// The binding areas' internal calls: implementations, cache slots and the managed-side callers
// (ICall_<implementation>) from BindingsCallList.h, and the installer of their registration rows.
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Objects/Transform/RectTransform.h"

#define VEXRA_ICALL VEXRA_ICALL_DECLARE
#include "Bindings/BindingsCallList.h"
#undef VEXRA_ICALL

// Registers every entry of BindingsCallList.h; one of InstallInternalCallTable's installers.
void InstallBindingsInternalCalls();
