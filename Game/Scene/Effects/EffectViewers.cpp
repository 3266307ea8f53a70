/*
 * Runs two on-screen viewers that let a user step through effect prefabs while the application
 * plays. Each keeps one effect clone and replaces it when a button drawn in OnGUI moves an index.
 * In EffectSpawner the effect clone is a child of the model clone, so a model must exist before an
 * effect is shown, and the buttons swap the model first. Its slider value passes through SetHue to
 * ApplyHue, which recolours the current effect clone in place. Start makes the first clones and
 * saves the light values that SwitchDayNight later returns to.
 */
#include "Game/Scene/Effects/EffectViewers.h"

#include "Game/Scene/Support/MeshEmitterEffect.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/DebugClasses.h"

namespace Game
{
namespace
{
// Collects the components of class T at and below the root. The array is typed by the base
// Component, so callers cast each element, and they test the array for null before reading its
// length.
template <class T>
cv::Array<VexraEngine::Component*>* ViewerComponentsBelow(VexraEngine::GameObject* root)
{
    return root->GetComponentsInChildren(cv::TypeObjectForClass(T::StaticClass()));
}
}  // namespace

void EffectPreviewCycler::Start()
{
    if (!VexraEngine::Application::get_isPlaying())
        return;
    // ShowPrevious steps down before it shows, so starting from 1 lands on index 0. Starting from
    // 0 would hit the lower stop and show nothing.
    previewIndex = 1;
    ShowPrevious();
}

void EffectPreviewCycler::Show()
{
    // The index is not checked here: ShowPrevious and ShowNext call this only after comparing it
    // with Count().
    VexraEngine::GameObject* prefab = (*previewPrefabs)[previewIndex];
    // An empty slot is reported and leaves the clone and name already on screen, because the
    // return comes before the old clone is destroyed.
    if (!VexraEngine::Object::op_Implicit(prefab))
    {
        VexraEngine::Debug::LogError(cv::Str("EffectPreviewCycler: no prefab at the shown index"), this);
        return;
    }
    if (currentPreview != nullptr)
        VexraEngine::Object::Destroy(currentPreview);
    currentPreview = VexraEngine::Object::Instantiate<VexraEngine::GameObject>(prefab);
    previewName = currentPreview->get_name();
}

void EffectPreviewCycler::ShowPrevious()
{
    previewIndex -= 1;
    // At the lower end the index goes back to 0 and the clone is left alone instead of being made
    // again.
    if (previewIndex < 0)
    {
        previewIndex = 0;
        return;
    }
    if (previewIndex < Count())
        Show();
}

void EffectPreviewCycler::ShowNext()
{
    // With three prefabs, a step from index 2 gives 3, which is put back to 2 without a new clone.
    previewIndex += 1;
    if (previewIndex < Count())
        Show();
    else
        previewIndex = Count() - 1;
}

void EffectPreviewCycler::OnGUI()
{
    using VexraEngine::GUI;
    if (!VexraEngine::Application::get_isPlaying())
        return;
    if (GUI::Button(Rectf(0.0f, 25.0f, 80.0f, 50.0f), cv::Str(kPreviousCaption)))
        ShowPrevious();
    if (GUI::Button(Rectf(90.0f, 25.0f, 80.0f, 50.0f), cv::Str(kNextCaption)))
        ShowNext();
    GUI::Label(Rectf(5.0f, 0.0f, 350.0f, 50.0f), previewName);
}

void EffectPreviewCycler::Update()
{
    if (VexraEngine::Application::get_isPlaying() && lookAtPreview && VexraEngine::Object::op_Implicit(currentPreview))
        get_transform()->LookAt(currentPreview->get_transform()->get_position());
}

// Unlike the other callbacks this does not ask whether the application plays, so a clone that
// still exists is removed either way.
void EffectPreviewCycler::OnDestroy()
{
    if (VexraEngine::Object::op_Implicit(currentPreview))
        VexraEngine::Object::DestroyImmediate(currentPreview);
}

void EffectSpawner::Start()
{
    const float dpi = VexraEngine::Screen::get_dpi();
    // Screens below 200 dpi use the layout at its plain size; denser ones enlarge it in
    // proportion. At 300 dpi the scale is 1.5 and the font size 22, since 22.5 is cut to a whole
    // number.
    guiScale = dpi < 200.0f ? 1.0f : dpi / 200.0f;
    labelStyle = VexraEngine::GUIStyle::Create();
    labelStyle->set_fontSize(static_cast<int32_t>(guiScale * 15.0f));
    labelStyle->get_normal()->set_textColor(ColorRGBAf(0.15f, 0.15f, 0.15f, 1.0f));
    if (modelPrefabs == nullptr || modelPrefabs->Length() == 0 || effectPrefabs == nullptr || effectPrefabs->Length() == 0)
    {
        VexraEngine::Debug::LogError(cv::Str("EffectSpawner: it needs at least one effect and one model"), this);
        return;
    }
    if (modelIndex < 0 || modelIndex >= modelPrefabs->Length())
        modelIndex = 0;
    currentModel = VexraEngine::Object::Instantiate<VexraEngine::GameObject>((*modelPrefabs)[modelIndex]);
    // A step of 0 shows the effect at the current index. The model must have been made by now,
    // because ShowEffect returns at once without one.
    ShowEffect(0);
    savedAmbient = VexraEngine::RenderSettings::INTERNAL_get_ambientLight();
    if (VexraEngine::Object::op_Implicit(sceneLight))
        savedLightIntensity = sceneLight->get_intensity();
}

void EffectSpawner::SwapModel(int32_t step)
{
    if (modelPrefabs == nullptr || modelPrefabs->Length() == 0)
        return;
    if (VexraEngine::Object::op_Implicit(currentModel))
        VexraEngine::Object::Destroy(currentModel);
    modelIndex += step;
    // Stepping past the last model returns to the first. A step of 0 rebuilds the same model,
    // which is how the effect buttons get a fresh one.
    if (modelIndex >= modelPrefabs->Length() || modelIndex < 0)
        modelIndex = 0;
    currentModel = VexraEngine::Object::Instantiate<VexraEngine::GameObject>((*modelPrefabs)[modelIndex]);
}

void EffectSpawner::ShowEffect(int32_t step)
{
    if (effectPrefabs == nullptr || effectPrefabs->Length() == 0 || !VexraEngine::Object::op_Implicit(currentModel))
        return;
    const int32_t last = effectPrefabs->Length() - 1;
    effectIndex += step;
    // The index wraps at both ends: with five effects, a step of -1 from 0 gives 4.
    if (effectIndex > last)
        effectIndex = 0;
    else if (effectIndex < 0)
        effectIndex = last;
    if (VexraEngine::Object::op_Implicit(currentEffect))
        VexraEngine::Object::Destroy(currentEffect);
    currentEffect = VexraEngine::Object::Instantiate<VexraEngine::GameObject>(
        (*effectPrefabs)[effectIndex], get_transform()->get_position(), VexraEngine::Quaternion::get_identity());
    VexraEngine::Transform* effect = currentEffect->get_transform();
    effect->SetParent(currentModel->get_transform());
    // A plain mesh renderer is preferred, and a skinned one is looked for only when there is none.
    // The centre of its bounds places the effect on the body rather than at the model's origin.
    VexraEngine::Renderer* body = currentModel->GetComponentInChildren<VexraEngine::MeshRenderer>();
    if (body == nullptr)
        body = currentModel->GetComponentInChildren<VexraEngine::SkinnedMeshRenderer>();
    if (body != nullptr)
        effect->set_position(body->get_bounds().GetCenter());
    else
        VexraEngine::Debug::LogError(cv::Str("EffectSpawner: the model has no mesh renderer to place the effect on"), this);
    // Set after parenting, so the effect stands unrotated in the world whatever way the model
    // faces, while its local scale of 1 makes it follow the model's scale.
    effect->set_rotation(VexraEngine::Quaternion::get_identity());
    effect->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
}

void EffectSpawner::SwitchDayNight()
{
    if (VexraEngine::Object::op_Implicit(sceneLight))
    {
        // Until the last line flips it, night still holds the state being left, so the first value
        // of each choice is the day value and the second the night one.
        sceneLight->set_intensity(night ? savedLightIntensity : 0.0f);
        // 400 degrees is the same angle as 40, and 350 the same as -10.
        sceneLight->get_transform()->set_rotation(
            VexraEngine::Quaternion::Euler(night ? 400.0f : 350.0f, 30.0f, 90.0f));
    }
    VexraEngine::RenderSettings::INTERNAL_set_ambientLight(night ? savedAmbient : ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
    // Both intensities switch between fixed day and night levels; nothing saved in Start feeds
    // them.
    VexraEngine::RenderSettings::set_ambientIntensity(night ? 0.5f : 0.01f);
    VexraEngine::RenderSettings::set_reflectionIntensity(night ? 0.5f : 0.01f);
    night = !night;
}

void EffectSpawner::SetHue(float value)
{
    const float old = hue;
    // Stored before the comparison because ApplyHue reads the field. An untouched slider hands
    // back the same number on each OnGUI call, so the materials are not rewritten then.
    hue = value;
    if (VexraEngine::Mathf::Abs(value - old) > kHueStep)
        ApplyHue();
}

void EffectSpawner::OnGUI()
{
    using VexraEngine::GUI;
    const float s = guiScale;
    if (GUI::Button(Rectf(10.0f * s, 15.0f * s, 135.0f * s, 37.0f * s), cv::Str(kPreviousCaption)))
        PressPrevious();
    if (GUI::Button(Rectf(160.0f * s, 15.0f * s, 135.0f * s, 37.0f * s), cv::Str(kNextCaption)))
        PressNext();
    if (GUI::Button(Rectf(10.0f * s, 63.0f * s, 285.0f * s, 37.0f * s), cv::Str(kNextModelCaption)))
        PressNextModel();
    if (GUI::Button(Rectf(10.0f * s, 110.0f * s, 285.0f * s, 37.0f * s), cv::Str(kDayNightCaption)))
        SwitchDayNight();
    if (effectPrefabs != nullptr && effectIndex >= 0 && effectIndex < effectPrefabs->Length() &&
        VexraEngine::Object::op_Implicit((*effectPrefabs)[effectIndex]))
    {
        const cv::Str name = (*effectPrefabs)[effectIndex]->get_name();
        GUI::Label(Rectf(400.0f * s, 15.0f * s, 100.0f * s, 20.0f * s),
                   cv::Concat({cv::Str(kLabelPrefix), name, cv::Str(kLabelSuffix)}), labelStyle);
    }
    if (VexraEngine::Object::op_Implicit(hueBarTexture))
        GUI::DrawTexture(Rectf(12.0f * s, 160.0f * s, 285.0f * s, 15.0f * s), hueBarTexture, 0, false);
    // The slider covers 0 to 360 inclusive, so HsvToColor has to accept a full turn.
    SetHue(GUI::HorizontalSlider(Rectf(12.0f * s, 180.0f * s, 285.0f * s, 15.0f * s), hue, 0.0f, 360.0f));
}

void EffectSpawner::ShiftHolderMaterial(VexraEngine::Material* material)
{
    if (!VexraEngine::Object::op_Implicit(material))
        return;
    for (const char* name : kColorProperties)
        if (material->HasProperty(cv::Str(name)))
            ShiftMaterialHue(material, cv::Str(name), hue);
}

// Gives every colour it reaches the hue of the slider. The hue is replaced rather than added to,
// so repeated calls do not accumulate.
void EffectSpawner::ApplyHue()
{
    if (!VexraEngine::Object::op_Implicit(currentEffect))
        return;
    cv::Array<VexraEngine::Component*>* renderers = ViewerComponentsBelow<VexraEngine::Renderer>(currentEffect);
    for (int32_t i = 0; renderers != nullptr && i < renderers->Length(); ++i)
        ShiftHolderMaterial(cv::As<VexraEngine::Renderer>((*renderers)[i])->get_material());
    cv::Array<VexraEngine::Component*>* holders = ViewerComponentsBelow<EffectMaterialSettings>(currentEffect);
    for (int32_t i = 0; holders != nullptr && i < holders->Length(); ++i)
        ShiftHolderMaterial(cv::As<EffectMaterialSettings>((*holders)[i])->material);
    cv::Array<VexraEngine::Component*>* projectors = ViewerComponentsBelow<VexraEngine::Projector>(currentEffect);
    for (int32_t i = 0; projectors != nullptr && i < projectors->Length(); ++i)
    {
        auto* projector = cv::As<VexraEngine::Projector>((*projectors)[i]);
        VexraEngine::Material* material = projector->get_material();
        if (VexraEngine::Object::op_Implicit(material) && material->HasProperty(cv::Str(kColorProperties[0])))
            projector->set_material(ShiftMaterialHue(material, cv::Str(kColorProperties[0]), hue));
    }
    // Only the first light found is changed. Its colour is not normalised as material colours are,
    // so HsvToColor limits its channels to 1.
    if (auto* light = currentEffect->GetComponentInChildren<VexraEngine::Light>())
    {
        const ColorRGBAf color = light->get_color();
        HsvColor hsv = ColorToHsv(color.r, color.g, color.b, color.a);
        hsv.h = hue / 360.0f;
        light->set_color(HsvToColor(hsv));
    }
}

VexraEngine::Material* EffectSpawner::ShiftMaterialHue(VexraEngine::Material* material, cv::Str name, float degrees)
{
    const ColorRGBAf c = material->GetColor(name);
    // Dividing by the largest channel keeps bright colours from being cut by HsvToColor's clamp.
    // With (4, 2, 0) and 120 degrees, m is 4, the normalised colour (1, 0.5, 0) becomes (0, 1, 0),
    // and (0, 4, 0) is written. The small floor avoids dividing by zero for black, which stays
    // black.
    const float m = VexraEngine::Mathf::Max(VexraEngine::Color::get_maxColorComponent(c), 0.0001f);
    const HsvColor h = ColorToHsv(c.r / m, c.g / m, c.b / m, c.a / m);
    const ColorRGBAf out = HsvToColor(HsvColor{degrees / 360.0f, h.s, h.v, h.a});
    material->SetColor(name, ColorRGBAf(out.r * m, out.g * m, out.b * m, c.a));
    return material;
}

HsvColor EffectSpawner::ColorToHsv(float r, float g, float b, float a)
{
    const float max = VexraEngine::Mathf::Max(VexraEngine::Mathf::Max(r, g), b);
    // Black has no saturation to compute, and d / max below would divide by zero.
    if (max <= 0.0f)
        return HsvColor{0.0f, 0.0f, 0.0f, a};
    const float min = VexraEngine::Mathf::Min(VexraEngine::Mathf::Min(r, g), b);
    const float d = max - min;
    float degrees = 0.0f;
    if (max > min)
    {
        // The largest channel picks the base angle: 0 or 360 for red, 120 for green, 240 for blue.
        // The difference of the other two moves it by up to 60 degrees. For (1, 0, 0.5) red is
        // largest and blue exceeds green, giving -30 + 360 = 330. Greys skip this and keep hue 0.
        if (g == max)
            degrees = (b - r) / d * 60.0f + 120.0f;
        else if (b == max)
            degrees = (r - g) / d * 60.0f + 240.0f;
        else
            degrees = (g - b) / d * 60.0f + (b > g ? 360.0f : 0.0f);
        if (degrees < 0.0f)
            degrees += 360.0f;
    }
    return HsvColor{degrees * 0.0027777778f, d / max, max, a};
}

ColorRGBAf EffectSpawner::HsvToColor(const HsvColor& hsv)
{
    float r = hsv.v, g = hsv.v, b = hsv.v;
    // Without saturation the three channels stay equal to the value, so a hue change leaves greys
    // and white as they are.
    if (hsv.s != 0.0f)
    {
        // Here c is the spread between the largest and smallest channel and m the smallest. In
        // each 60 degree sector one channel is v, one is m and the third ramps between them. Hue
        // 30 degrees, saturation 0.5 and value 1 give c = 0.5, m = 0.5 and the colour (1, 0.75,
        // 0.5).
        const float H = hsv.h * 360.0f, c = hsv.v * hsv.s, m = hsv.v - c, v = hsv.v;
        if (H < 60.0f)
            r = v, g = m + H * c / 60.0f, b = m;
        else if (H < 120.0f)
            r = m + (120.0f - H) * c / 60.0f, g = v, b = m;
        else if (H < 180.0f)
            r = m, g = v, b = m + (H - 120.0f) * c / 60.0f;
        else if (H < 240.0f)
            r = m, g = m + (240.0f - H) * c / 60.0f, b = v;
        else if (H < 300.0f)
            r = m + (H - 240.0f) * c / 60.0f, g = m, b = v;
        else if (H <= 360.0f)
            r = v, g = m, b = m + (360.0f - H) * c / 60.0f;
        else
            r = 0.0f, g = 0.0f, b = 0.0f;
    }
    using VexraEngine::Mathf;
    return ColorRGBAf(Mathf::Clamp01(r), Mathf::Clamp01(g), Mathf::Clamp01(b), hsv.a);
}
}  // namespace Game
