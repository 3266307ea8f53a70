#pragma once
// The UI kit's panel, as far as the game's fades use it: the alpha (0 to 1) its widgets are drawn
// with. Until the kit's widgets are built, the widgets are the renderers below the panel (inactive
// ones too): writing the alpha sets the alpha of each one's material colour ("_Color"). Main
// thread only.
#include "Kits/Corvic/Class.h"
#include "Kits/NGUI/NGUINamespace.h"
#include "ScriptingAPI/EngineClasses.h"

namespace NGUI
{
class UIPanel : public VexraEngine::MonoBehaviour
{
public:
    float mAlpha = 1.0f;

    float get_alpha() const { return mAlpha; }
    // Clamped to 0..1 and passed to the renderers below.
    void set_alpha(float value);
    // The stored alpha reaches the renderers when the panel starts.
    void Start() { set_alpha(mAlpha); }

    CV_CLASS(UIPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(mAlpha), CV_METHODS(get_alpha, set_alpha, Start));
};
}  // namespace NGUI
