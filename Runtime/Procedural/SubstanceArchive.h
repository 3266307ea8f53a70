#pragma once
// SubstanceArchive (class 184): a procedural-texture package asset, its bytes as the kit reads
// them (Kits/Substance/SubstancePackage.h). Stored: "m_PackageData" (an "Array" of "UInt8", then
// aligned). The materials made from it share the bytes and the linked blocks of their prototypes.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Objects/NamedObject.h"

class SubstanceArchive : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(SubstanceArchive, NamedObject)
public:
    SubstanceArchive(MemoryLabel label, ObjectCreationMode mode);
    ~SubstanceArchive() override;

    bool HasPersistentData() const override { return true; }

    const std::vector<uint8_t>& GetPackageData() const { return m_PackageData; }
    void SetPackageData(std::vector<uint8_t> data)
    {
        m_PackageData = std::move(data);
        m_Shared.reset();
    }
    // The bytes shared with generation requests (made once, on the main thread).
    std::shared_ptr<const std::vector<uint8_t>> GetSharedPackageData()
    {
        if (m_Shared == nullptr)
            m_Shared = std::make_shared<const std::vector<uint8_t>>(m_PackageData);
        return m_Shared;
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    std::vector<uint8_t> m_PackageData;
    std::shared_ptr<const std::vector<uint8_t>> m_Shared;
};
