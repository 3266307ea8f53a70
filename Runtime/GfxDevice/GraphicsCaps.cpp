/*
 * Keeps the single capability record and works on it as a whole: the start-up support check, the
 * derived rendering-path flags and the release of its texts. The back end writes the fields
 * through GetGraphicsCaps and then calls PostInitialize, which reads them, so that order matters.
 * CheckGPUSupported only reads the record and answers with an empty string or a reason. The stereo
 * property names are file statics too, handed out as one bundle of references.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
// Resolved before the record is made, in this order.
FastPropertyName s_StereoGlobals("VexraStereoGlobals");
FastPropertyName s_StereoGlobalsLeftRight("VexraStereoGlobals_LeftRight");
FastPropertyName s_StereoEyeIndex("VexraStereoEyeIndex");
FastPropertyName s_EyeIndexLeft("VexraEyeIndex_Left");
FastPropertyName s_EyeIndexRight("VexraEyeIndex_Right");
FastPropertyName s_StereoEyeIndices("VexraStereoEyeIndices");
FastPropertyName s_StereoEyeIndicesLeftRight("VexraStereoEyeIndices_LeftRight");
FastPropertyName s_DrawCallInfo("VexraDrawCallInfo");

GraphicsCaps s_GraphicsCaps;

// Render-texture format codes the constructor marks usable: the 32-bit colour format, the depth
// format and the default colour format.
constexpr int32_t kDefaultRenderTextureFormats[] = {0, GraphicsCaps::kRenderTextureFormatDepth, 7};

core::string VersionRequired(const char* required, const char* drivers, const core::string& name, int32_t major,
                             int32_t minor)
{
    return Format("%s is required. Your GPU (%s) or %s drivers only supports OpenGL %i.%i", required, name.c_str(),
                  drivers, major, minor);
}
}  // namespace

GraphicsCaps::GraphicsCaps()
{
    for (int32_t format : kDefaultRenderTextureFormats)
        supportsRenderTextureFormat[format] = true;
}

core::string GraphicsCaps::CheckGPUSupported(int32_t renderer, int32_t colorSpace) const
{
    const core::string& name = rendererString;
    // This test comes before the version tests, so a device failing both is reported for linear
    // rendering. The null renderer is exempt.
    if (!hasSRGBReadWrite && renderer != kGfxRendererNull && colorSpace == kLinearColorSpace)
        return Format("Your GPU (%s) or driver doesn't support linear rendering", name.c_str());
    // Major and minor fold into one number, so 3.1 becomes 31 and can be compared with a plain
    // less-than. This holds while the minor version is a single digit.
    const int32_t version = glMajorVersion * 10 + glMinorVersion;
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
    {
        // The minimum follows the device level, not which of the two ES renderer kinds is running.
        // Levels outside 1 to 4 pass without a version test.
        switch (gles.level)
        {
            case 3:
            case 4:
                if (version < 31)
                    return VersionRequired("OpenGL ES 3.1", "OpenGL ES", name, glMajorVersion, glMinorVersion);
                break;
            case 1:
                if (version < 20)
                    return VersionRequired("OpenGL ES 2.0", "OpenGL ES", name, glMajorVersion, glMinorVersion);
                break;
            case 2:
                // Zero means neither version field was filled; caught here, it avoids a message
                // claiming support for 0.0.
                if (version == 0)
                    return Format("Your GPU (%s) or driver doesn't support OpenGL ES 3", name.c_str());
                if (version < 30)
                    return VersionRequired("OpenGL ES 3.0", "OpenGL ES", name, glMajorVersion, glMinorVersion);
                break;
            default: break;
        }
    }
    else if (renderer == kGfxRendererOpenGLCore && version < 32)
        return VersionRequired("OpenGL 3.2", "OpenGL", name, glMajorVersion, glMinorVersion);
    return core::string();
}

void GraphicsCaps::PostInitialize(int32_t physicalMemoryMB)
{
    // A negative memory size counts as unknown and passes; otherwise 449 MB fails and 450 MB is
    // enough.
    hasPrePassRendering = graphicsShaderLevel >= 30 && supportsRenderTextureFormat[kRenderTextureFormatDepth] &&
                          (physicalMemoryMB < 0 || physicalMemoryMB >= 450);
    // The deferred path as the back end found it, on a device that also runs path 2 and draws
    // into four colour targets at once.
    hasDeferredPasses = hasDeferredPasses && hasPrePassRendering && maxRenderTargets >= 4;
    // Raised last, so that callbacks reading the record see the final flags.
    GetGlobalCallbackArrays().graphicsDeviceReady.Invoke();
}

void GraphicsCaps::ReleaseStrings()
{
    core::string* texts[] = {&apiString, &deviceVersionString, &driverVersionString, &vendorString, &rendererString};
    for (core::string* text : texts)
    {
        text->clear();
        text->shrink_to_fit();
    }
}

GraphicsCaps& GetGraphicsCaps()
{
    return s_GraphicsCaps;
}

const StereoPropertyNames& GetStereoPropertyNames()
{
    // Initialisation is by position and the members share one type, so a swapped pair would still
    // compile; keep this order equal to the struct's.
    static const StereoPropertyNames s_Names{s_StereoGlobals, s_StereoGlobalsLeftRight, s_StereoEyeIndex,
                                             s_EyeIndexLeft,  s_EyeIndexRight,         s_StereoEyeIndices,
                                             s_StereoEyeIndicesLeftRight, s_DrawCallInfo};
    return s_Names;
}
