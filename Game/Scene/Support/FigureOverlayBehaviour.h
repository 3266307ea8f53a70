#pragma once
// A unit figure's overlay copy: at start the figure's animator gets a random attack-blend value
// (HashedNames::kAttack, uniform in [0, 1]) and its body child ("Body") a copy under the figure
// drawn with its own instance of the overlay material (UiPanelRegistry::kOverlayMaterial) set from
// the four fields: `overlayFloatById` to HashedNames::kBlend, `overlayFloatA` and `overlayFloatB`
// to `kFloatPropertyA` and `kFloatPropertyB`, `overlayTint` to `kTintProperty`. Without the
// overlay material or a body child no copy is made (logged); without an animator only the random
// value is left out. Main thread only.
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class FigureOverlayBehaviour final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char kFloatPropertyA[] = "_OverlayStrength";
    static constexpr char kFloatPropertyB[] = "_OverlayRim";
    static constexpr char kTintProperty[] = "_OverlayColor";

    float overlayFloatA = 0.0f;
    float overlayFloatB = 0.0f;
    float overlayFloatById = 0.0f;
    ColorRGBAf overlayTint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // The copy made at start (null before, or when none could be made).
    VexraEngine::Transform* overlayCopy = nullptr;

    void Start() { Setup(); }
    void Setup();

    CV_CLASS(FigureOverlayBehaviour, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(overlayFloatA, overlayFloatB, overlayFloatById, overlayTint), CV_NONSERIALIZED(overlayCopy),
             CV_METHODS(Start, Setup));
};
}  // namespace Game
