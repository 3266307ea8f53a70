#pragma once
// Renderers hold their materials by object reference. The material class sits above the
// renderer's callers that only store and stream such references, so its stored type name is given
// here: a PPtr<Material> streams as "PPtr<Material>" without the class being complete.
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Material;

template <>
struct SerializeTraits<PPtr<Material> > : SerializeTraitsBase<PPtr<Material> >
{
    static const char* GetTypeString(const void* = nullptr) { return "PPtr<Material>"; }
    template <class TransferFunction>
    static void Transfer(PPtr<Material>& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};
