#pragma once
// The kit's interface root: the content size the interface is laid out in (the game's 1280 x 800
// interface units) and how it meets the screen. Constrained (the default), the root shows
// `manualHeight` units top to bottom, fitted by height, by width (`manualWidth` across), or by
// whichever keeps the whole content size visible when both are set; flexible, one unit is one
// screen pixel. The root applies that to the screen in Start and again in every Update that finds
// the screen's size changed: each orthographic camera at or below it shows the active height (its
// orthographic size is half of it, the root's own scale being one), and every label below prints
// again at the new pixel density. The enabled roots are listed class-wide (`list`, a static field
// the collector sees), and Broadcast sends a message by method name through each live root's whole
// hierarchy (no receiver required): the language change reaches every label that way. Main thread
// only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/NGUINamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{
class UIRoot : public VexraEngine::MonoBehaviour
{
public:
    enum Scaling : int32_t
    {
        kFlexible,
        kConstrained,
    };
    int32_t scalingStyle = kConstrained;
    int32_t manualWidth = 1280;
    int32_t manualHeight = 800;
    bool fitWidth = false;
    bool fitHeight = true;
    // The screen size last applied (0 x 0 before the first).
    int32_t appliedWidth = 0;
    int32_t appliedHeight = 0;

    // The enabled roots, in the order they were enabled (null before the first).
    static cv::List<UIRoot*>* list;

    void OnEnable();
    void OnDisable();
    void Start();
    void Update();
    // Applies the screen's current size when it differs from the one last applied.
    void UpdateScale();
    // Sends the message to every live listed root and all its descendants, from a copy of the list
    // (a receiver may enable or disable roots).
    static void Broadcast(cv::Str methodName);
    static void Broadcast(cv::Str methodName, System::Object* parameter);

    // The interface height the screen shows, in interface units.
    int32_t GetActiveHeight(int32_t screenWidth, int32_t screenHeight) const;
    // Interface units per screen pixel (1 for a screen without height).
    float GetPixelSizeAdjustment(int32_t screenWidth, int32_t screenHeight) const;
    // Screen pixels per interface unit at the screen's current size.
    float GetPixelDensity() const;
    // How often any root applied a new screen size (labels print again when it moved).
    static int32_t GetScaleChangeCount();

    CV_CLASS(UIRoot, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(scalingStyle, manualWidth, manualHeight, fitWidth, fitHeight),
             CV_NONSERIALIZED(appliedWidth, appliedHeight), CV_BUILDER(cvBuilder.StaticField("list", &UIRoot::list)),
             CV_METHODS(GetActiveHeight, GetPixelSizeAdjustment, GetPixelDensity, UpdateScale));
};
}  // namespace NGUI
