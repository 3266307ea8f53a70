#pragma once
// What a clip's curves animate: one GenericBinding per animated property in clip curve order
// (streamed, dense, then constant curves), and the objects its object-reference curves select.
// A Transform binding covers 3 curves for position (1), scale (3) and Euler rotation (4) and 4 for
// a quaternion rotation (2); every other binding one curve.
//
// Stored form ("AnimationClipBindingConstant"): "genericBindings" (vector of "GenericBinding"),
// "pptrCurveMapping" (vector of "PPtr<Object>").
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/PPtr.h"

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{MemLabel::Animation};
    dynamic_array<PPtr<Object>> pptrCurveMapping{MemLabel::Animation};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

// 3, 4 or 1 (see above).
uint32_t GetBindingCurveCount(const GenericBinding& binding);
// The curves all bindings cover.
uint64_t GetBindingsCurveCount(const AnimationClipBindingConstant& constant);
