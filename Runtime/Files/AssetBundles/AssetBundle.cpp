/*
 * Implements AssetBundle's class and its transfer, which passes on only the base class's data.
 */
#include "Runtime/Files/AssetBundles/AssetBundle.h"

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(AssetBundle)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(AssetBundle)

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
