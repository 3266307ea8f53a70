// The scene manager's start-up, display settings, resources, busy indicator and scene changes
// through the loading scene, with the fade routines.
#include <set>
#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Data/Model/GameDataContainers.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UIPanel.h"
#include "ScriptingAPI/ManagedAssert.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
FlowScreenLink& ScreenLink()
{
    static FlowScreenLink link;  // function pointers only: plain static storage
    return link;
}

void RefreshPopups()
{
    if (ScreenLink().refreshAllPopups != nullptr)
        ScreenLink().refreshAllPopups();
}

int32_t MaskOf(std::initializer_list<const char16_t*> names)
{
    int32_t mask = 0;
    for (const char16_t* name : names)
    {
        int32_t length = 0;
        while (name[length] != 0)
            ++length;
        const int32_t layer = VexraEngine::LayerMask::NameToLayer(cv::Str(cv::NewString(name, length)));
        if (layer >= 0 && layer < 32)
            mask |= 1 << layer;
    }
    return mask;
}

bool SessionReady()
{
    ServerSession* session = ServerSession::get_Instance();
    return session != nullptr && session->IsReady();
}

int32_t ActiveBuildIndex()
{
    return VexraEngine::SceneManagement::SceneManager::GetActiveScene().get_buildIndex();
}

// A fade of one second at a steady frame rate ends on its last frame: summing 60 frame times of
// 1/60 s in floats gives 0.99999994, which would cost a 61st frame; the fades allow that rounding.
constexpr float kFadeRounding = 1e-5f;

// One colour of a fade: black at the alpha.
// Nothing without the fade quad (a bundle without its prefab: the fades keep their time unseen).
void WriteFade(VexraEngine::Renderer* renderer, float alpha)
{
    if (renderer == nullptr)
        return;
    cv::Ref<VexraEngine::Renderer>(renderer)->get_material()->SetColorImpl(HashedNames::Get(HashedNames::kColor),
                                                                           ColorRGBAf(0.0f, 0.0f, 0.0f, alpha));
}

// The scene change's routine: what it leaves set when it does not hand over to the loading scene.
class SceneChangeRoutine final : public PlayRoutine
{
public:
    GameSceneManager* manager = nullptr;
    void OnEnd() override
    {
        if (!completed && manager != nullptr)
            manager->isTransitioning = false;
    }
    CV_CLASS(SceneChangeRoutine, PlayRoutine, CV_NONSERIALIZED(manager));
};
}  // namespace

void FlowScreenLink::Set(const FlowScreenLink& link) { ScreenLink() = link; }
const FlowScreenLink& FlowScreenLink::Get() { return ScreenLink(); }

GameSceneManager::LayoutSize GameSceneManager::FitLayoutSize(int32_t width, int32_t height)
{
    LayoutSize size{kReferenceWidth, kReferenceHeight};
    if (width <= 0 || height <= 0)
        return size;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    if (aspect > 1.6f)
        size.width = static_cast<int32_t>(aspect * static_cast<float>(size.height));
    else
        size.height = static_cast<int32_t>(static_cast<float>(size.width) / aspect);
    return size;
}

void GameSceneManager::Awake()
{
    VexraEngine::Object::DontDestroyOnLoad(this);
    const LayoutSize size = FitLayoutSize(VexraEngine::Screen::get_width(), VexraEngine::Screen::get_height());
    screenWidth = size.width;
    screenHeight = size.height;
    uiMaskUnlocked = MaskOf({FlowNames::kUiLayerA, FlowNames::kUiLayerB});
    uiMaskLocked = MaskOf({FlowNames::kUiLayerB});
}

void GameSceneManager::Start()
{
    restrictedCullingMask = MaskOf({FlowNames::kSceneryLayer, FlowNames::kFieldLayerA, FlowNames::kFieldLayerB});
    VexraEngine::Screen::set_sleepTimeout(-1);
    screenResolution = VexraEngine::Screen::get_currentResolution();
    ApplyFrameRate();
    ApplyResolution();
    AdsHelper::Initialise();
    StartConnection();
    StartCoroutine(PlayRoutine::Make([](GameSceneManager* self) -> cv::Coroutine {
        co_yield cv::New<VexraEngine::WaitForSeconds>(self->startupCheckSeconds);
        self->RunStartupCheck();
    }(this)));
}

void GameSceneManager::ApplyFrameRate()
{
    VexraEngine::Application::set_targetFrameRate(
        TargetFrameRateFor(VexraEngine::PlayerPrefs::GetInt(CV_LIT(FlowNames::kLowFrameRateKey), 0)));
}

void GameSceneManager::ApplyResolution()
{
    const bool half = VexraEngine::PlayerPrefs::GetInt(CV_LIT(FlowNames::kLowResolutionKey), 0) != 0;
    const int32_t w = screenResolution.m_Width, h = screenResolution.m_Height;
    VexraEngine::Screen::SetResolution(half ? w / 2 : w, half ? h / 2 : h, true, 0);
}

void GameSceneManager::RunStartupCheck()
{
    startupCheckDone = true;
    if (!SessionReady())
        return;
    const int32_t index = ActiveBuildIndex();
    if (index != 2 && index != 1)
        return;
    // The start-up report: request 1225 with the value 0, answered by its default handler.
    ServerResultHandlers::Send1225(kStartupReportValue, nullptr, nullptr);
}

namespace
{
// A kit panel adds its canvas when it is first enabled, and the canvas needs a RectTransform, which
// takes the place of the object's Transform (the engine destroys the old one). So every panel object
// of a new copy takes its RectTransform at once: the transforms handed out from the copy (and kept
// by their callers) stay alive when the copy, made inactive, is shown later.
void GiveCopyPanelsTheirRects(VexraEngine::GameObject* copy)
{
    auto* panels = cv::New<cv::List<NGUI::UIPanel*>>();
    copy->GetComponentsInChildren<NGUI::UIPanel>(true, panels);
    for (NGUI::UIPanel* panel : *panels)
    {
        VexraEngine::GameObject* owner = panel->get_gameObject();
        if (owner->GetComponent<VexraEngine::RectTransform>() == nullptr)
            owner->AddComponent<VexraEngine::RectTransform>();
    }
}
}  // namespace

VexraEngine::Transform* GameSceneManager::InstantiateResource(VexraEngine::Transform* parent, cv::Str path)
{
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(path);
    if (prefab == nullptr)
    {
        // Once a path: the busy indicator asks again at every request.
        static std::set<std::u16string> reported;  // main thread only
        const std::u16string key = path.IsNull() ? std::u16string() : std::u16string(path.Chars(), path.Length());
        if (reported.insert(key).second)
            VexraEngine::Debug::LogError(cv::Str("GameSceneManager: no prefab at the resource path \"") + path +
                                         cv::Str("\"."));
        return nullptr;
    }
    VexraEngine::Transform* source = prefab->get_transform();
    auto* copy = cv::As<VexraEngine::Transform>(
        VexraEngine::Object::Instantiate(source, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)));
    if (copy == nullptr)
    {
        VexraEngine::Debug::LogError(cv::Str("GameSceneManager: the prefab at \"") + path +
                                     cv::Str("\" could not be instantiated."));
        return nullptr;
    }
    VexraEngine::GameObject* copyObject = copy->get_gameObject();
    GiveCopyPanelsTheirRects(copyObject);
    copy = copyObject->get_transform();
    if (parent != nullptr)
        copy->set_parent(parent);
    copy->set_localPosition(source->get_localPosition());
    copy->set_localRotation(source->get_localRotation());
    return copy;
}

void GameSceneManager::SetCommunicating(bool value)
{
    isCommunicating = value;
    if (isProcessing && !value)
        return;
    SetUiLockOverride(value);
    UpdateBusyIndicator(value);
}

void GameSceneManager::SetProcessing(bool value)
{
    isProcessing = value;
    if (isCommunicating && !value)
        return;
    SetUiLockOverride(value);
    UpdateBusyIndicator(value);
}

void GameSceneManager::UpdateBusyIndicator(bool visible)
{
    if (cv::Ref<VexraEngine::Transform>(busyIndicator).IsNull())
        busyIndicator = InstantiateResource(nullptr, CV_LIT(FlowNames::kBusyIndicatorPrefab));
    if (!cv::Ref<VexraEngine::Transform>(busyIndicator).IsNull())
        busyIndicator->get_gameObject()->SetActive(visible);
}

int32_t GameSceneManager::SceneNumber(cv::Str name)
{
    if (name.IsNull())
        return 0;
    const cv::Str numbered[] = {CV_LIT(FlowNames::kScene1), CV_LIT(FlowNames::kScene2), CV_LIT(FlowNames::kScene3),
                                CV_LIT(FlowNames::kScene4), CV_LIT(FlowNames::kScene5)};
    for (int32_t i = 0; i < 5; ++i)
        if (name == numbered[i])
            return i + 1;
    return 0;
}

void GameSceneManager::ChangeScene(cv::Str name, bool immediate, cv::Delegate<void()>* onFadedOut)
{
    VEXRA_ASSERT_MAIN_THREAD();
    currentSceneName = name;
    UserProfile::get_Instance()->SetCurrentScene(SceneNumber(name));
    RefreshPopups();
    if (immediate)
    {
        VexraEngine::SceneManagement::SceneManager::LoadScene(currentSceneName);
    }
    else
    {
        StartCoroutine(ChangeSceneRoutine(onFadedOut));
        ShowLoadingCover(true);
    }
    RefreshLanguageName();
}

bool GameSceneManager::IsTitleScene() { return ActiveBuildIndex() == 0; }

void GameSceneManager::ProceedFromTitle()
{
    if (!IsTitleScene() || !ServerRequestManager::GetInstance()->CanSend())
        return;
    cv::Str target = CV_LIT(FlowNames::kScene2);
    ServerSession* session = ServerSession::get_Instance();
    // The session holds an account once it has a login kind.
    if (session->GetAccountKind() != 0)
    {
        UserProfile* profile = UserProfile::get_Instance();
        UserProfileData* data = profile->levelInfo != nullptr ? profile->levelInfo->record : nullptr;
        const bool profileNamesPlayer = data != nullptr && data->PlayerId != 0;
        if (!session->IsReady() && profileNamesPlayer)
            return;
        if (!session->IsReady())
        {
            PlayerStateManager::get_Instance()->Reset();
            GameDataContainer::get_Instance()->Reset();
            SecondDataContainer::get_Instance()->Reset();
        }
        GameDataContainer* container = GameDataContainer::get_Instance();
        const int32_t playMode = profile->get_IsLoaded() ? profile->GetStateCode() : 0;
        if (playMode == 1 && container->GetFlag() && session->IsReady() && !container->IsComplete())
            target = CV_LIT(FlowNames::kScene4);
    }
    ChangeScene(target, false, nullptr);
}

void GameSceneManager::ShowLoadingCover(bool show)
{
    if (!SessionReady())
        return;
    if (cv::Ref<VexraEngine::Transform>(loadingCover).IsNull())
    {
        loadingCover = InstantiateResource(get_transform(), CV_LIT(FlowNames::kLoadingCoverPrefab));
        if (loadingCover == nullptr)
            return;
        loadingCover->set_localScale(Vector3f(0.0025f, 0.0025f, 0.0025f));
        loadingCover->get_gameObject()->set_layer(12);
        loadingCover->set_localPosition(Vector3f(0.0f, 20.0f, 0.0f));
    }
    if (show && loadingCover->get_childCount() > 0)
    {
        VexraEngine::Transform* pictures = loadingCover->GetChild(0);
        const int32_t count = pictures->get_childCount();
        const int32_t chosen = VexraEngine::Random::Range(0, count);
        for (int32_t i = 0; i < count; ++i)
            pictures->GetChild(i)->get_gameObject()->SetActive(i == chosen);
    }
    auto* panel = loadingCover->GetComponent<NGUI::UIPanel>();
    if (panel == nullptr)
    {
        loadingCover->get_gameObject()->SetActive(show);
        return;
    }
    // The routine itself is ended (disposed), not the engine's record of it: a finished fade's
    // record may already serve another coroutine.
    if (loadingCoverFade != nullptr)
        loadingCoverFade->Dispose();
    loadingCoverFade = show ? FadeInPanelRoutine(panel, 1, 0.0f) : FadeOutPanelRoutine(panel, 1, 0.0f);
    StartCoroutine(loadingCoverFade);
}

void GameSceneManager::ShowLoadingCoverThen(cv::Delegate<void()>* then)
{
    ShowLoadingCover(true);
    StartCoroutine(CoverThenRoutine(then));
}

namespace
{
// The fade quad's state in a fade routine: the manager's first child, shown by SetUpFade, and the
// alpha last written. Without the quad (its prefab was missing, which GetInstance logged) both are
// null and the fade only counts its time, so that the scene change still runs.
struct Fade
{
    VexraEngine::Transform* quad;
    VexraEngine::Renderer* renderer;
    float alpha;
    // One frame of the fade toward opaque (rate above 0) or clear (below): the alpha moved by
    // the frame time times the rate and written; false, writing nothing, once it got there.
    bool Step(float rate)
    {
        if (rate > 0.0f ? alpha >= 1.0f - kFadeRounding : alpha <= kFadeRounding)
            return false;
        alpha += VexraEngine::Time::get_deltaTime() * rate;
        WriteFade(renderer, alpha);
        return true;
    }
};

Fade SetUpFade(GameSceneManager* manager, float alpha)
{
    VexraEngine::Transform* own = manager->get_transform();
    if (own->get_childCount() == 0)
        return Fade{nullptr, nullptr, alpha};
    VexraEngine::Transform* quad = own->GetChild(0);
    auto* renderer = cv::Ref<VexraEngine::Transform>(quad)->GetComponent<VexraEngine::Renderer>();
    quad->get_gameObject()->SetActive(true);
    return Fade{quad, renderer, alpha};
}

void HideFade(const Fade& fade)
{
    if (fade.quad != nullptr)
        fade.quad->get_gameObject()->SetActive(false);
}

cv::Coroutine ChangeSceneSteps(GameSceneManager* manager, cv::Delegate<void()>* onFadedOut)
{
    if (manager->isTransitioning)
        co_return;
    manager->isTransitioning = true;
    RefreshPopups();
    manager->SetUiLock(true);
    Fade fade = SetUpFade(manager, 0.0f);
    while (fade.Step(1.0f))
        co_yield nullptr;
    if (onFadedOut != nullptr)
        onFadedOut->Invoke();
    if (cv::Str::IsNullOrEmpty(manager->currentSceneName))
        co_return;
    manager->loadingSceneStarted = false;
    VexraEngine::SceneManagement::SceneManager::LoadScene(CV_LIT(FlowNames::kLoadingScene));
    if (FlowScreenLink::Get().clearPopups != nullptr)
        FlowScreenLink::Get().clearPopups();
    manager->SetOverlay(manager->currentSceneName, 0.0f);
    // The loading scene loads on the next frame; one that does not (its file damaged or missing)
    // leaves the old scene under the opaque fade, so the change ends here.
    for (int32_t frame = 0; frame < GameSceneManager::kLoadingSceneFrames && !manager->loadingSceneStarted; ++frame)
        co_yield nullptr;
    if (!manager->loadingSceneStarted)
    {
        HideFade(fade);
        manager->EndFailedSceneChange(CV_LIT(FlowNames::kLoadingScene));
    }
}

cv::Coroutine SceneEnterSteps(GameSceneManager* manager)
{
    while (!GameSceneManager::IsNetworkIdle())
        co_yield nullptr;
    VexraEngine::Resources::UnloadUnusedAssets();
    manager->fadeFinished = false;
    Fade fade = SetUpFade(manager, 1.0f);
    manager->ShowLoadingCover(false);
    while (fade.Step(-1.0f))
        co_yield nullptr;
    manager->SetUiLock(false);
    HideFade(fade);
    manager->fadeFinished = true;
}

cv::Coroutine CoverThenSteps(GameSceneManager* manager, cv::Delegate<void()>* then)
{
    manager->SetUiLock(true);
    Fade fade = SetUpFade(manager, 0.0f);
    while (fade.Step(1.0f))
        co_yield nullptr;
    if (then != nullptr)
        then->Invoke();
}

cv::Coroutine FlashSteps(GameSceneManager* manager)
{
    Fade fade = SetUpFade(manager, 0.0f);
    while (fade.Step(2.0f))
        co_yield nullptr;
    co_yield nullptr;  // held one frame
    fade.alpha = 1.0f;
    while (fade.Step(-2.0f))
        co_yield nullptr;
    HideFade(fade);
}

cv::Coroutine UnloadNextFrame()
{
    co_yield nullptr;
    VexraEngine::Resources::UnloadUnusedAssets();
}
}  // namespace

PlayRoutine* GameSceneManager::ChangeSceneRoutine(cv::Delegate<void()>* onFadedOut)
{
    auto* routine = cv::New<SceneChangeRoutine>();
    // A routine that finds a change running leaves that change's flag alone.
    routine->manager = isTransitioning ? nullptr : this;
    routine->body = ChangeSceneSteps(this, onFadedOut).AsEnumerator();
    return routine;
}

PlayRoutine* GameSceneManager::SceneEnterFadeRoutine() { return PlayRoutine::Make(SceneEnterSteps(this)); }
PlayRoutine* GameSceneManager::CoverThenRoutine(cv::Delegate<void()>* then)
{
    return PlayRoutine::Make(CoverThenSteps(this, then));
}
PlayRoutine* GameSceneManager::FlashRoutine() { return PlayRoutine::Make(FlashSteps(this)); }

void GameSceneManager::EndFailedSceneChange(cv::Str scene)
{
    const bool title = currentSceneName == cv::Str(CV_LIT(FlowNames::kTitleScene));
    GameLog::Error(cv::Str("GameSceneManager: the scene ") + scene +
                   cv::Str(title ? " could not be loaded; the game ends." : " could not be loaded; back to the title."));
    isTransitioning = false;
    SetUiLock(false);
    ShowMessageDialog(1, Localization::Get(title ? CV_LIT(u"scene.title_failed") : CV_LIT(u"scene.load_failed")),
                      title ? cv::Delegate<void()>::FromLambda([] { GameSceneManager::Quit(); })
                            : cv::Delegate<void()>::FromLambda([] { GameSceneManager::ReturnToTitle(false); }),
                      nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void GameSceneManager::StartSceneEnterFade()
{
    isTransitioning = false;
    StartCoroutine(SceneEnterFadeRoutine());
}

void GameSceneManager::ShowBlackScreen()
{
    if (isTransitioning)
        return;
    WriteFade(SetUpFade(this, 1.0f).renderer, 1.0f);
}

bool GameSceneManager::IsFadeQuadVisible()
{
    VexraEngine::Transform* own = get_transform();
    return own->get_childCount() > 0 && own->GetChild(0)->get_gameObject()->get_activeInHierarchy();
}

void GameSceneManager::PlayFlash() { StartCoroutine(FlashRoutine()); }

bool GameSceneManager::IsNetworkIdle()
{
    ServerRequestManager* requests = ServerRequestManager::GetInstance();
    return requests == nullptr || (!requests->busy && !requests->holdFlag && !requests->mustReconnect);
}

VexraEngine::Coroutine* GameSceneManager::DestroyAndUnload(VexraEngine::Object* target)
{
    VexraEngine::Object::Destroy(target);
    return StartCoroutine(PlayRoutine::Make(UnloadNextFrame()));
}

int32_t GameSceneManager::GetLanguageFontSizeOffset()
{
    // The shipped default of the language comes with its texts; the server's tuning value wins.
    int32_t shipped = 0;
    const cv::Str key(kFontSizeOffsetKey);
    // A cell that is no number counts as 0. The start's rows hold the key, so the first label's
    // print does not read the whole language table.
    cv::Str cell;
    if (Localization::TryGetStartText(key, cell) && !UserValueRecord::TryParseInt(cell, shipped))
        shipped = 0;
    return ModelTable::get_Instance()->GetIntValue(languageName, cv::BoxValue<int32_t>(shipped));
}

void GameSceneManager::BuildLanguageTable()
{
    if (languageTable != nullptr)
        return;
    static constexpr const char* kPairs[][2] = {
        {"Deutsch", "de"}, {"Español", "es"}, {"Français", "fr"}, {"Italiano", "it"}, {"Português", "pt"},
        {"Русский", "ru"}, {"日本語", "ja"},   {"한국어", "ko"},   {"中文", "zh"},       {"English", "en"},
    };
    languageTable = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    for (const auto& pair : kPairs)
        languageTable->Add(cv::Str(pair[0]), cv::Str(pair[1]));
}

PlayRoutine* GameSceneManager::CreateQuitRoutine()
{
    return PlayRoutine::Make([]() -> cv::Coroutine {
        co_yield cv::New<VexraEngine::WaitForSeconds>(1.5f);
        VexraEngine::Application::Quit();
    }());
}

void RegisterSceneFlowRoutines(cv::Image* image) { cv::RegisterClass<SceneChangeRoutine>(image); }
}  // namespace Game
