#pragma once
// The UI kit's event camera, as far as the game's scene manager uses it: the component beside the
// UI camera whose event receiver mask picks the layers whose widgets receive touches (a layer
// mask; -1, every layer, until someone narrows it). The kit's touch dispatch, hover and selection
// are not built yet. Main thread only.
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/NGUI/NGUINamespace.h"
#include "ScriptingAPI/EngineClasses.h"

namespace NGUI
{
class UICamera : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kEveryLayer = -1;
    VexraEngine::LayerMask eventReceiverMask{kEveryLayer};

    // The layers whose widgets receive events.
    bool ReceivesLayer(int32_t layer) const
    {
        return layer >= 0 && layer < 32 && ((eventReceiverMask.m_Mask >> layer) & 1) != 0;
    }

    CV_CLASS(UICamera, VexraEngine::MonoBehaviour, CV_SERIALIZED(eventReceiverMask));
};

// Registers the kit's classes into the image of the assembly that carries them.
void RegisterClasses(cv::Image* image);
}  // namespace NGUI
