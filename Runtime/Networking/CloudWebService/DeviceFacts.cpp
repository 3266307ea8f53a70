#include "Runtime/Networking/CloudWebService/DeviceFacts.h"

#include <cstring>

#include "Runtime/Core/Containers/Format.h"

namespace VexraEngine
{
namespace CloudWebService
{
const char* InstallModeText(int32_t installKind)
{
    switch (installKind)
    {
        case 1: return "store";
        case 2: return "dev_release";
        case 3: return "adhoc";
        case 4: return "enterprise";
        case 5: return "editor";
        default: return "";
    }
}

const char* InstallStoreText(int32_t installKind) { return installKind == 1 ? "Apple Store" : ""; }

core::string GraphicsVersionText(const core::string& version, const core::string& driver)
{
    if (driver.empty())
        return version;
    const std::string_view text(version.data(), version.size());
    const size_t at = text.find(std::string_view(driver.data(), driver.size()));
    if (at == std::string_view::npos || at < 2)
        return version;
    core::string out(MemLabel::CloudService);
    out.append(version.data(), at - 1);
    out.append(version.data() + at + driver.size(), version.size() - at - driver.size());
    return out;
}

uint32_t DeviceFlagBits(bool renderTextureFormat1, bool renderTextureFormat3)
{
    uint32_t flags = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
    if (renderTextureFormat1)
        flags |= 1u << 24;
    if (renderTextureFormat3)
        flags |= 1u << 25;
    return flags;
}

core::string ScreenText(uint32_t width, uint32_t height) { return Format("%u x %u", width, height); }
}  // namespace CloudWebService
}  // namespace VexraEngine
