/*
 * Saves and loads a package asset's bytes through one Transfer for both directions.
 */
#include "Runtime/Procedural/SubstanceArchive.h"

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(SubstanceArchive)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(SubstanceArchive)

SubstanceArchive::SubstanceArchive(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

SubstanceArchive::~SubstanceArchive() = default;

template <class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PackageData, "m_PackageData");
    transfer.Align();
    // Newly read bytes make the shared copy stale, so it is dropped; holders of the old pointer
    // keep their bytes.
    if (transfer.IsReading())
        m_Shared.reset();
}
