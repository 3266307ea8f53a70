#pragma once
// The kit's interface root: the reference size the interface is laid out in (the game's 1280 x
// 800), fitted to the screen by height, by width, or by whichever keeps the whole reference size
// visible when both are set. The enabled roots are listed class-wide (`list`, a static field the
// collector sees), and Broadcast sends a message by method name through each live root's whole
// hierarchy (no receiver required): the language change reaches every label that way. Main
// thread only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/NGUINamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{
class UIRoot : public VexraEngine::MonoBehaviour
{
public:
    int32_t manualWidth = 1280;
    int32_t manualHeight = 800;
    bool fitWidth = false;
    bool fitHeight = true;

    // The enabled roots, in the order they were enabled (null before the first).
    static cv::List<UIRoot*>* list;

    void OnEnable();
    void OnDisable();
    // Sends the message to every live listed root and all its descendants, from a copy of the list
    // (a receiver may enable or disable roots).
    static void Broadcast(cv::Str methodName);
    static void Broadcast(cv::Str methodName, System::Object* parameter);

    // The interface height the screen shows, in interface units.
    int32_t GetActiveHeight(int32_t screenWidth, int32_t screenHeight) const;
    // Interface units per screen pixel (1 for a screen without height).
    float GetPixelSizeAdjustment(int32_t screenWidth, int32_t screenHeight) const;

    CV_CLASS(UIRoot, VexraEngine::MonoBehaviour, CV_SERIALIZED(manualWidth, manualHeight, fitWidth, fitHeight),
             CV_BUILDER(cvBuilder.StaticField("list", &UIRoot::list)),
             CV_METHODS(GetActiveHeight, GetPixelSizeAdjustment));
};
}  // namespace NGUI
