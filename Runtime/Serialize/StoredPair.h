#pragma once
// One entry of a stored map: a "pair" record with the fields "first" and "second", for classes
// that keep a map in another form in memory and transfer it as a vector of these.
//
//     std::vector<StoredPair<core::string, float>> stored;   // written in the order wanted
//     transfer.TransferWithTypeString(stored, "m_Floats", "map");
//
// Readers bound a stored count by the bytes the two fields take at least.
#include <cstdint>

#include "Runtime/Serialize/SerializeTraits.h"

template <class First, class Second>
struct StoredPair
{
    First first{};
    Second second{};

    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainPPtr =
        SerializeTraits<First>::kMightContainPPtr || SerializeTraits<Second>::kMightContainPPtr;
    static constexpr uint32_t kMinimumStreamedSize =
        SerializeTraits<First>::kMinimumStreamedSize + SerializeTraits<Second>::kMinimumStreamedSize;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Whether the last field was found in the stored data (only the checked reader can miss one).
template <class TransferFunction>
bool FoundLastField(TransferFunction& transfer)
{
    if constexpr (requires { transfer.DidReadLastField(); })
        return transfer.DidReadLastField();
    else
        return true;
}
