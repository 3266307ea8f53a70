#include "Runtime/Player/LogoSplash.h"

#include <algorithm>

#include "Runtime/BatchRendering/ImmediateGraphics.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr ColorRGBAf kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr ColorRGBAf kDarkLogoColor{34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f};
constexpr double kFadeOutSeconds = 0.5;
constexpr float kLogoFadeSeconds = 0.8f;
constexpr float kMinimumLogoSeconds = 2.0f;
constexpr uint32_t kSplashMaterialHideFlags = 61;

struct LogoSplashRecord
{
    LogoSplashState state = kLogoSplashNotStarted;
    double phaseStart = 0.0;
    double splashStart = 0.0;
    double pauseStart = 0.0;
    bool paused = false;
    double phaseDuration = 0.0;
    float totalDuration = 0.0f;
    uint32_t logoIndex = 0;
    bool engineLogoBelow = false;
    float backgroundZoom = 0.0f;
    float logoZoom = 0.0f;
    int32_t engineLogoID = 0;
    float engineLogoAspect = 1.0f;
    Texture* logoTexture = nullptr;
    ColorRGBAf logoColor = kWhite;
    Rectf logoUV{0.0f, 0.0f, 0.0f, 0.0f};
    float logoAspect = 1.0f;
};
LogoSplashRecord s_Splash;
LogoSplashClock s_Clock = nullptr;
LogoSplashResourceLookup s_Lookup = nullptr;
int32_t s_MaterialID = 0;
int32_t s_WatermarkID = 0;
bool s_WatermarkLooked = false;
bool s_HeldForFirstScene = false;

double Now()
{
    return s_Clock != nullptr ? s_Clock() : GetTimeSinceStartup();
}

Object* LookUpResource(const ClassType* type, const char* name)
{
    if (s_Lookup != nullptr)
        return s_Lookup(type, name);
    BuiltinResourceManager* manager = GetBuiltinResourceManagerIfExists();
    return manager != nullptr ? manager->GetResource(type, name) : nullptr;
}

const SplashScreenSettings* Settings()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr ? &settings->GetSplashScreen() : nullptr;
}

template <class T>
T* Resolve(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

Sprite* EngineLogo()
{
    return Resolve<Sprite>(s_Splash.engineLogoID);
}

Rectf ToRect(const SplashRect& r)
{
    return Rectf(r.x, r.y, r.width, r.height);
}

float AspectOf(const Sprite& sprite)
{
    const Rectf& rect = sprite.GetRect();
    return rect.height != 0.0f ? rect.width / rect.height : 1.0f;
}

Rectf GetSpriteUVRect(const Sprite& sprite)
{
    const SpriteRenderData& data = sprite.GetRenderData();
    const Texture2D* texture = data.texture;
    if (texture == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const float w = static_cast<float>(std::max(texture->GetDataWidth(), 1));
    const float h = static_cast<float>(std::max(texture->GetDataHeight(), 1));
    const Rectf& r = data.textureRect;
    return Rectf(r.x / w, r.y / h, r.width / w, r.height / h);
}

void SelectEngineSplashLogo(const SplashScreenLogo* entry)
{
    const SplashScreenSettings* settings = Settings();
    s_Splash.phaseDuration = std::max(entry != nullptr ? entry->duration : 0.0f, kMinimumLogoSeconds);
    s_Splash.logoAspect = s_Splash.engineLogoAspect;
    Sprite* logo = EngineLogo();
    s_Splash.logoTexture = logo != nullptr ? static_cast<Texture2D*>(logo->GetRenderData().texture) : nullptr;
    s_Splash.logoColor = settings != nullptr && settings->logoStyle == 0 ? kDarkLogoColor : kWhite;
    s_Splash.logoUV = logo != nullptr ? GetSpriteUVRect(*logo) : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

bool SelectSplashLogo(uint32_t index)
{
    const SplashScreenSettings* settings = Settings();
    if (settings == nullptr || index >= settings->logos.size())
    {
        s_Splash.logoTexture = nullptr;
        return false;
    }
    const SplashScreenLogo& entry = settings->logos[index];
    Sprite* sprite = Resolve<Sprite>(entry.logo.instanceID);
    if (sprite != nullptr && sprite->GetInstanceID() == s_Splash.engineLogoID)
    {
        SelectEngineSplashLogo(&entry);
        return true;
    }
    if (sprite != nullptr)
    {
        s_Splash.logoAspect = AspectOf(*sprite);
        s_Splash.logoTexture = static_cast<Texture2D*>(sprite->GetRenderData().texture);
        s_Splash.logoColor = kWhite;
        s_Splash.logoUV = GetSpriteUVRect(*sprite);
    }
    else
    {
        s_Splash.logoTexture = nullptr;   // the slot still lasts its duration, showing nothing
    }
    s_Splash.phaseDuration = std::max(entry.duration, kMinimumLogoSeconds);
    return true;
}

Texture2D* SelectSplashBackgroundTexture(const SplashScreenSettings& settings, float width, float height)
{
    Texture2D* landscape = Resolve<Texture2D>(settings.backgroundLandscape.instanceID);
    if (landscape == nullptr)
        return nullptr;   // a portrait texture alone is never used
    Texture2D* portrait = Resolve<Texture2D>(settings.backgroundPortrait.instanceID);
    return portrait != nullptr && width < height ? portrait : landscape;
}

// One logo fitted into the box, fading in and out over 0.8 s between start and end.
bool SplashLogoQuad(const Rectf& box, Texture* texture, const Rectf& uv, bool zoom, ColorRGBAf color, float aspect,
                    float scale, double now, double start, double end, SplashQuad& out)
{
    if (texture == nullptr)
        return false;
    const float alpha = std::clamp(static_cast<float>(std::min(end - now, now - start)) / kLogoFadeSeconds, 0.0f, 1.0f);
    if (alpha <= 0.0f)
        return false;
    color.a = alpha;
    const float f = scale * (zoom ? 1.0f / (1.0f + 0.05f * s_Splash.logoZoom * static_cast<float>(end - now)) : 1.0f);
    const float bw = f * box.width, bh = f * box.height;
    float width = bw, height = bw / aspect;
    if (bh * aspect < bw)
    {
        width = bh * aspect;
        height = bh;
    }
    out.rect = Rectf(box.x + box.width * 0.5f - width * 0.5f, box.y + box.height * 0.5f - height * 0.5f, width, height);
    out.texture = texture;
    out.color = color;
    out.uv = uv;
    return true;
}

Material* SplashMaterial()
{
    if (Material* existing = Resolve<Material>(s_MaterialID))
        return existing;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(core::string("Hidden/Internal-GUITexture")) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kSplashMaterialHideFlags);
    s_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// A textured screen quad with the GUI-texture shader (the drawing colour halved as the vertex
// colour; the shader doubles it).
void DrawSplashQuad(const SplashQuad& quad)
{
    Material* material = SplashMaterial();
    if (material == nullptr)
        return;
    static const int32_t s_MainTex = ShaderPropertyName::Find("_MainTex");
    material->SetTexture(s_MainTex, quad.texture != nullptr ? quad.texture : GetWhiteTexture());
    const int32_t mask = material->SetPass(0, GetDefaultPassContext());
    if (mask == -1)
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    const Rectf& r = quad.rect;
    const Rectf& uv = quad.uv;
    device.ImmediateBegin(kPrimitiveQuads, mask);
    device.ImmediateColor(quad.color.r * 0.5f, quad.color.g * 0.5f, quad.color.b * 0.5f, quad.color.a * 0.5f);
    device.ImmediateTexCoordAll(uv.x, uv.y, 0.0f);
    device.ImmediateVertex(r.x, r.y, 0.0f);
    device.ImmediateTexCoordAll(uv.x, uv.y + uv.height, 0.0f);
    device.ImmediateVertex(r.x, r.y + r.height, 0.0f);
    device.ImmediateTexCoordAll(uv.x + uv.width, uv.y + uv.height, 0.0f);
    device.ImmediateVertex(r.x + r.width, r.y + r.height, 0.0f);
    device.ImmediateTexCoordAll(uv.x + uv.width, uv.y, 0.0f);
    device.ImmediateVertex(r.x + r.width, r.y, 0.0f);
    device.ImmediateEnd();
}

float ScreenWidth()
{
    return static_cast<float>(GetScreenManager().GetWidth());
}

float ScreenHeight()
{
    return static_cast<float>(GetScreenManager().GetHeight());
}
}  // namespace

void SetLogoSplashClock(LogoSplashClock clock)
{
    s_Clock = clock;
}

void SetLogoSplashResourceLookup(LogoSplashResourceLookup lookup)
{
    s_Lookup = lookup;
}

void ResetLogoSplash()
{
    if (Material* material = Resolve<Material>(s_MaterialID))
        Object::DestroySingleObject(material->GetInstanceID());
    s_MaterialID = 0;
    s_Splash = LogoSplashRecord();
    s_WatermarkID = 0;
    s_WatermarkLooked = false;
    s_HeldForFirstScene = false;
}

LogoSplashState GetLogoSplashState()
{
    return s_Splash.state;
}

bool IsLogoSplashEnabled()
{
    const SplashScreenSettings* settings = Settings();
    return settings != nullptr && settings->showSplashScreen;
}

void BeginLogoSplash()
{
    const SplashScreenSettings* settings = Settings();
    const double now = Now();
    s_Splash.state = kLogoSplashShowingLogos;
    s_Splash.phaseStart = s_Splash.splashStart = now;
    const int32_t animation = settings != nullptr ? settings->animation : 0;
    if (animation == 2)
    {
        s_Splash.backgroundZoom = settings->backgroundAnimationZoom;
        s_Splash.logoZoom = settings->logoAnimationZoom;
    }
    else if (animation == 1)
    {
        s_Splash.backgroundZoom = 0.2f;
        s_Splash.logoZoom = 0.6f;
    }
    else
    {
        s_Splash.backgroundZoom = s_Splash.logoZoom = 0.0f;
    }
    Object* logo = LookUpResource(Sprite::GetClassTypeStatic(), "VexraSplash-cube.png");
    if (logo == nullptr || !logo->Is<Sprite>() || settings == nullptr)
        return;
    s_Splash.engineLogoID = logo->GetInstanceID();
    s_Splash.engineLogoAspect = AspectOf(*static_cast<Sprite*>(logo));
    float total = 0.0f;
    bool engineLogoListed = false;
    for (const SplashScreenLogo& entry : settings->logos)
    {
        total += std::max(entry.duration, kMinimumLogoSeconds);
        engineLogoListed = engineLogoListed || entry.logo.instanceID == s_Splash.engineLogoID;
    }
    s_Splash.totalDuration = std::max(total, kMinimumLogoSeconds);
    const bool showEngineLogo = settings->showLogo;
    s_Splash.engineLogoBelow = showEngineLogo && !engineLogoListed;
    s_Splash.logoIndex = 0;
    if (SelectSplashLogo(0) || !showEngineLogo)
        return;
    // No entries, the engine logo shown: it shows alone for 2 s.
    s_Splash.engineLogoBelow = false;
    SelectEngineSplashLogo(nullptr);
}

void AdvanceLogoSplash()
{
    if (s_Splash.paused)
        return;
    if (s_Splash.state == kLogoSplashNotStarted)
        BeginLogoSplash();
    if (s_Splash.state == kLogoSplashFinished)
        return;
    const double now = Now();
    const float elapsed = static_cast<float>(now - s_Splash.phaseStart);
    if (elapsed < s_Splash.phaseDuration)
        return;
    if (s_Splash.state == kLogoSplashShowingLogos)
    {
        ++s_Splash.logoIndex;
        if (!SelectSplashLogo(s_Splash.logoIndex))
        {
            s_Splash.state = kLogoSplashFadingOut;
            s_Splash.phaseDuration = kFadeOutSeconds;
        }
    }
    else if (s_Splash.state == kLogoSplashFadingOut)
    {
        s_Splash.state = kLogoSplashFinished;
    }
    s_Splash.phaseStart = now;
}

bool IsLogoSplashFinished()
{
    if (s_Splash.state == kLogoSplashNotStarted)
        return !IsLogoSplashEnabled();
    AdvanceLogoSplash();
    return s_Splash.state == kLogoSplashFinished;
}

bool IsLogoSplashFadingOut()
{
    return s_Splash.state > kLogoSplashShowingLogos;
}

void BeginLogoSplashFadeOut()
{
    s_Splash.state = kLogoSplashFadingOut;
    s_Splash.phaseDuration = kFadeOutSeconds;
    s_Splash.phaseStart = Now();
}

void PauseLogoSplash(bool pause)
{
    const double now = Now();
    if (pause)
    {
        s_Splash.pauseStart = now;
        s_Splash.paused = true;
        return;
    }
    if (s_Splash.paused)
        s_Splash.phaseStart += now - s_Splash.pauseStart;
    s_Splash.paused = false;
}

void StartLogoSplashAtPlayerStart()
{
    if (IsLogoSplashEnabled())
        BeginLogoSplash();
}

void HoldLogoSplashForFirstScene(bool firstSceneLoaded)
{
    if (firstSceneLoaded)
    {
        if (s_HeldForFirstScene)
            PauseLogoSplash(false);
        s_HeldForFirstScene = false;
        return;
    }
    if (s_HeldForFirstScene || s_Splash.state != kLogoSplashFadingOut)
        return;
    BeginLogoSplashFadeOut();
    PauseLogoSplash(true);
    s_HeldForFirstScene = true;
}

ColorRGBAf GetSplashBackgroundColor(const SplashScreenSettings& settings, float width, float height)
{
    if (SelectSplashBackgroundTexture(settings, width, height) != nullptr)
        return kWhite;
    ColorRGBAf c = settings.backgroundColor;
    const float opacity = settings.overlayOpacity;
    if (opacity <= 0.0f)
        return c;
    float t = 0.0f;
    bool adjusted = false;
    if (settings.logoStyle == 1)
    {
        const float m = std::max({c.r, c.g, c.b});
        if (m > 0.5f)
        {
            t = (1.0f - 0.5f / m) * opacity;
            c.r *= 1.0f - t;
            c.g *= 1.0f - t;
            c.b *= 1.0f - t;
            adjusted = true;
        }
    }
    else
    {
        const float m = std::min({c.r, c.g, c.b});
        if (m < 0.5f)
        {
            t = (1.0f - 0.5f / (1.0f - m)) * opacity;
            c.r = t + c.r * (1.0f - t);
            c.g = t + c.g * (1.0f - t);
            c.b = t + c.b * (1.0f - t);
            adjusted = true;
        }
    }
    if (adjusted)
        c.a = t + c.a * (1.0f - t);
    return c;
}

Rectf GetSplashBackgroundUVRect(const SplashScreenSettings& settings, float width, float height)
{
    const bool portrait = Resolve<Texture2D>(settings.backgroundPortrait.instanceID) != nullptr && width < height;
    const float aspect = portrait ? settings.backgroundPortraitAspect : settings.backgroundLandscapeAspect;
    const Rectf u = ToRect(portrait ? settings.backgroundPortraitUvs : settings.backgroundLandscapeUvs);
    float fx = 1.0f, fy = 1.0f;
    if (aspect * height < width)
        fy = 1.0f - (width / aspect - height) / (width / aspect);
    else
        fx = 1.0f - (aspect * height - width) / (aspect * height);
    return Rectf(u.x + (u.width - fx * u.width) * 0.5f, u.y + (u.height - fy * u.height) * 0.5f, fx * u.width,
                 fy * u.height);
}

int32_t BuildLogoSplashQuads(double now, float width, float height, SplashQuad* out)
{
    const SplashScreenSettings* settings = Settings();
    if (settings == nullptr || s_Splash.state == kLogoSplashFinished)
        return 0;
    int32_t count = 0;
    ColorRGBAf color = GetSplashBackgroundColor(*settings, width, height);
    if (s_Splash.state == kLogoSplashFadingOut && !s_Splash.paused)
    {
        const float e = static_cast<float>(std::min(now - s_Splash.phaseStart, kFadeOutSeconds));
        const float t = std::clamp(2.0f * e, 0.0f, 1.0f);
        color.a = 1.0f - (3.0f * t * t - 2.0f * t * t * t);
    }
    const Rectf screen(0.0f, 0.0f, width, height);
    SplashQuad& background = out[count++];
    background.rect = screen;
    background.color = color;
    if (Texture2D* texture = SelectSplashBackgroundTexture(*settings, width, height))
    {
        const Rectf u = GetSplashBackgroundUVRect(*settings, width, height);
        const float z = 0.05f * s_Splash.backgroundZoom;
        const float k = (z * (s_Splash.totalDuration - static_cast<float>(now - s_Splash.splashStart)) + 1.0f) /
                        (z * s_Splash.totalDuration + 1.0f);
        background.texture = texture;
        background.uv = Rectf(u.x + (u.width - k * u.width) * 0.5f, u.y + (u.height - k * u.height) * 0.5f,
                              k * u.width, k * u.height);
    }
    else
    {
        background.texture = nullptr;
        background.uv = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    }
    if (s_Splash.state != kLogoSplashShowingLogos)
        return count;
    const float m = std::min(width, height);
    const Rectf area((width - m) * 0.25f, (height - m) * 0.25f, (width + m) * 0.5f, (height + m) * 0.5f);
    const double end = s_Splash.phaseStart + s_Splash.phaseDuration;
    if (s_Splash.engineLogoBelow)
    {
        if (SplashLogoQuad(Rectf(area.x, area.y + area.height * 0.25f, area.width, area.height * 0.75f),
                           s_Splash.logoTexture, s_Splash.logoUV, true, s_Splash.logoColor, s_Splash.logoAspect, 0.8f,
                           now, s_Splash.phaseStart, end, out[count]))
            ++count;
        Sprite* logo = EngineLogo();
        Texture* texture = logo != nullptr ? static_cast<Texture2D*>(logo->GetRenderData().texture) : nullptr;
        if (logo != nullptr &&
            SplashLogoQuad(Rectf(area.x, area.y + area.height * 0.15f, area.width, area.height * 0.1f), texture,
                           GetSpriteUVRect(*logo), false, settings->logoStyle == 0 ? kDarkLogoColor : kWhite,
                           s_Splash.engineLogoAspect, 1.0f, now, s_Splash.splashStart,
                           s_Splash.splashStart + s_Splash.totalDuration, out[count]))
            ++count;
        return count;
    }
    if (SplashLogoQuad(area, s_Splash.logoTexture, s_Splash.logoUV, true, s_Splash.logoColor, s_Splash.logoAspect, 0.8f,
                       now, s_Splash.phaseStart, end, out[count]))
        ++count;
    return count;
}

void DrawLogoSplash(bool clear)
{
    AdvanceLogoSplash();
    if (!IsGfxDevice())
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    const bool insideFrame = device.IsInsideFrame();
    if (!device.IsValidState())
    {
        device.HandleInvalidState();
        return;
    }
    if (!insideFrame)
        device.BeginFrame();
    const SplashScreenSettings* settings = Settings();
    if (clear && settings != nullptr)
        GL::Clear(7, settings->backgroundColor, 0, GetDefaultPassContext().m_GlobalProperties, 1.0f);
    {
        DeviceMatricesState savedMatrices(device);
        LoadScreenPixelMatrix(device);
        SplashQuad quads[3];
        const int32_t count = BuildLogoSplashQuads(Now(), ScreenWidth(), ScreenHeight(), quads);
        for (int32_t i = 0; i < count; ++i)
            DrawSplashQuad(quads[i]);
    }
    if (!insideFrame)
        device.EndFrame();
}

Rectf GetWatermarkRect(float y, float textureWidth, float textureHeight, float width, float height)
{
    const float top = y >= 0.0f ? y : y + 1.0f + height - textureHeight;
    return Rectf(width - textureWidth - 1.0f, top + textureHeight, textureWidth, -textureHeight);
}

int32_t DrawWatermark(float y)
{
    if (!s_WatermarkLooked || Resolve<Texture2D>(s_WatermarkID) == nullptr)
    {
        Object* texture = LookUpResource(Texture2D::GetClassTypeStatic(), "VexraWaterMark-dev.png");
        s_WatermarkID = texture != nullptr && texture->Is<Texture2D>() ? texture->GetInstanceID() : 0;
        s_WatermarkLooked = true;
    }
    Texture2D* texture = Resolve<Texture2D>(s_WatermarkID);
    if (texture == nullptr || !IsGfxDevice())
        return 0;
    GfxDevice& device = CurrentGraphicsDevice();
    DeviceMatricesState savedMatrices(device);
    LoadScreenPixelMatrix(device);
    const float tw = static_cast<float>(texture->GetDataWidth()), th = static_cast<float>(texture->GetDataHeight());
    SplashQuad quad;
    // The rectangle runs downwards from its top edge: drawn as the same area from its bottom edge.
    const Rectf rect = GetWatermarkRect(y, tw, th, ScreenWidth(), ScreenHeight());
    quad.rect = Rectf(rect.x, rect.y + rect.height, rect.width, -rect.height);
    quad.texture = texture;
    quad.uv = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    quad.color = kWhite;
    DrawSplashQuad(quad);
    return texture->GetDataHeight();
}

void DrawFrameOverlays()
{
    const BuildSettings* build = GetBuildSettingsIfExists();
    if (build != nullptr && build->IsDebugBuild())
        DrawWatermark(3.0f);
    // The splash shows once the player's start has begun it.
    if (s_Splash.state != kLogoSplashNotStarted && !IsLogoSplashFinished())
        DrawLogoSplash(s_Splash.state < kLogoSplashFadingOut);
}
