#pragma once
// Floating texts over the HUD: each text is a kit label under the behaviour's object that stays
// for its stay time, then rises along `offsetCurve` for half a second and goes back to the pool.
// A number within one second of an earlier number of the same sign adds into that label instead
// (shown rounded half to even, a positive sum with the "+" prefix); 0 shows nothing. Finished
// labels are pooled and reused (depth 101, offset 0); none is ever destroyed here. Everything runs
// on the real clock, so the texts move at time scale 0. The kit has no bitmap font and no label
// gradient or effect: an engine font is the label's font, the other font slot is kept as given,
// and the gradient and effect settings are stored but not drawn. Main thread only.
//
//     hud->Add(cv::BoxValue(10), red, 0.5f, 0, 0, 0);   // "+10"
//     hud->Add(cv::BoxValue(5), red, 0.5f, 0, 0, 0);    // within a second: the same label, "+15"
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/TextClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
// The companion of every label a HUD text makes: it keeps the three values each text comes with
// (for the screens that read them back).
class HudTextValues final : public VexraEngine::MonoBehaviour
{
public:
    float first = 0.0f;
    float second = 0.0f;
    float third = 0.0f;
    void Set(float a, float b, float c);
    CV_CLASS(HudTextValues, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(first, second, third), CV_METHODS(Set));
};

class HudText final : public VexraEngine::MonoBehaviour
{
public:
    // The prefix of a positive number.
    static constexpr const char kPositivePrefix[] = "+";
    // Seconds within which numbers of one sign merge.
    static constexpr float kMergeWindow = 1.0f;
    // Seconds of the rise after the stay.
    static constexpr float kRiseTime = 0.5f;
    static constexpr int32_t kReusedDepth = 101;

    class Entry final : public System::Object
    {
    public:
        float time = 0.0f;
        float stay = 0.0f;
        float offset = 0.0f;
        float value = 0.0f;
        NGUI::UILabel* label = nullptr;
        float MovementStart() const { return time + stay; }
        CV_CLASS(Entry, System::Object, CV_NONSERIALIZED(time, stay, offset, value, label),
                 CV_METHODS(MovementStart));
    };

    System::Object* fontObject = nullptr;
    System::Object* bitmapFont = nullptr;
    VexraEngine::Font* dynamicFont = nullptr;
    int32_t fontSize = 20;
    int32_t fontStyle = 0;
    bool applyGradient = false;
    ColorRGBAf gradientTop = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf gradientBottom = ColorRGBAf(0.7f, 0.7f, 0.7f, 1.0f);
    int32_t effectStyle = 0;
    Vector2f effectDistance = Vector2f(1.0f, 1.0f);
    ColorRGBAf effectColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    // The rise over the seconds since a text started to move; keys (0, 0) and (3, 40) when none.
    VexraEngine::AnimationCurve* offsetCurve = nullptr;
    cv::List<Entry*>* active = nullptr;
    cv::List<Entry*>* pool = nullptr;
    int32_t createdCount = 0;
    bool useDynamicFont = false;

    HudText();
    // Shows a number (boxed float or int) or any other object's text form; null shows nothing.
    void Add(System::Object* object, ColorRGBAf color, float stay, float f1, float f2, float f3);
    bool IsVisible() const { return active->get_Count() > 0; }
    System::Object* GetFont() const;
    // An engine font becomes the font; any other object changes nothing.
    void SetFont(System::Object* font);
    static int32_t CompareEntries(Entry* a, Entry* b);
    // The start of life: the font reference resolved into the font slots.
    void Awake();
    void OnDisable();
    void Update();

    CV_CLASS(HudText, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(fontObject, bitmapFont, dynamicFont, fontSize, fontStyle, applyGradient, gradientTop,
                           gradientBottom, effectStyle, effectDistance, effectColor, offsetCurve),
             CV_NONSERIALIZED(active, pool, createdCount, useDynamicFont),
             CV_METHODS(Add, IsVisible, GetFont, SetFont, CompareEntries, Awake, OnDisable, Update));

private:
    Entry* CreateEntry(float now);
    void DeleteEntry(Entry* entry);
    void SortActive();
    float OffsetAt(float seconds);
};

void RegisterHudTextClasses(cv::Image* image);
}  // namespace Game
