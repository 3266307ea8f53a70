/*
 * Swaps a label whose text is too wide for a scrolling pair. ApplyTickerText puts a new text on a
 * plain label; SetupTicker then measures that label and, if needed, builds the root, fills in its
 * LayoutPositioner and starts it. When the object already carries a positioner, ApplyTickerText
 * has it create a fresh plain label, runs that through SetupTicker and destroys the old root. The
 * marker in the copy's name stops SetupTicker from wrapping the label under it a second time.
 */
#include "Game/UI/Widgets/TickerSetup.h"

#include <cstdlib>

#include "Game/UI/Widgets/LayoutPositioner.h"
#include "Kits/Corvic/Object.h"
#include "Kits/NGUI/UIPanel.h"

namespace Game
{
namespace
{
template <class T>
T* Live(T* object)
{
    return cv::Ref<T>(object).IsNull() ? nullptr : object;
}

bool NameHasMarker(VexraEngine::Transform* transform)
{
    return transform != nullptr && TickerName(transform->get_gameObject()).find(LayoutPositioner::kTickerMarker) !=
                                       std::string::npos;
}

LayoutPositioner* TickerOf(VexraEngine::Transform* transform)
{
    return transform != nullptr ? Live(transform->get_gameObject()->GetComponent<LayoutPositioner>()) : nullptr;
}
}  // namespace

std::string TickerName(VexraEngine::Object* object)
{
    if (Live(object) == nullptr)
        return std::string();
    // The UTF-8 buffer is malloc'd and has to be freed here, so it is copied into the string
    // first.
    char* bytes = cv::StringToUTF8Malloc(object->get_name().Get());
    std::string name = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return name;
}

void RestartTicker(NGUI::UILabel* label)
{
    VexraEngine::Transform* parent = label->get_transform()->get_parent();
    LayoutPositioner* ticker = TickerOf(parent);
    // The label sits under the copy and the copy under the root, so from the label the positioner
    // is two levels up.
    if (ticker == nullptr && parent != nullptr)
        ticker = TickerOf(parent->get_parent());
    if (ticker != nullptr)
        ticker->Layout();
}

void SetupTicker(NGUI::UILabel* label)
{
    if (Live(label) == nullptr)
        return;
    VexraEngine::Transform* transform = label->get_transform();
    VexraEngine::Transform* parent = transform->get_parent();
    if (NameHasMarker(parent) || (parent != nullptr && NameHasMarker(parent->get_parent())))
    {
        RestartTicker(label);
        return;
    }
    const int32_t pivot = label->get_pivot();
    if (label->get_overflowMethod() != NGUI::UILabel::kTicker ||
        (pivot != NGUI::UILabel::kPivotLeft && pivot != NGUI::UILabel::kPivotCenter))
        return;
    const int32_t w0 = label->get_width();
    const int32_t h0 = label->get_height();
    // MakePixelPerfect resizes the label itself to fit its text, so the old size is put back once
    // the width is read. A label 100 wide whose text needs 160 goes on to become a ticker; one
    // whose text needs 90 is left as it was.
    label->MakePixelPerfect();
    const int32_t w1 = label->get_width();
    label->SetDimensions(w0, h0);
    int32_t index = 0;
    if (parent != nullptr)
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
            if (parent->GetChild(i) == transform)
            {
                index = i;
                break;
            }
    if (w0 >= w1)
        return;

    VexraEngine::GameObject* labelObject = label->get_gameObject();
    auto* root = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(root, labelObject->get_name());
    auto* ticker = root->AddComponent<LayoutPositioner>();
    auto* panel = root->AddComponent<NGUI::UIPanel>();
    panel->set_depth(label->get_depth());
    panel->set_clipping(NGUI::UIPanel::kSoftClip);
    panel->set_clipSoftness(Vector2f(0.0f, 0.0f));
    // For a label 100 by 20 the window is 100 by 24, and the offset moves its centre 50 to the
    // right, so it begins at the root's origin, where the left-pivoted label starts.
    panel->SetRect(0.0f, 0.0f, static_cast<float>(w0), static_cast<float>(h0) * 1.2f);
    panel->set_clipOffset(Vector2f(static_cast<float>(w0) * 0.5f, 0.0f));
    if (auto* body = root->AddComponent<VexraEngine::Rigidbody>())
        body->set_isKinematic(true);
    const int32_t layer = VexraEngine::LayerMask::NameToLayer(cv::Str(kTickerLayerName));
    if (layer >= 0)
        root->set_layer(layer);
    VexraEngine::Transform* rootTransform = root->get_transform();
    LayoutPositioner::ResetUnder(parent, rootTransform);
    rootTransform->SetSiblingIndex(index);
    auto* proxy = root->AddComponent<NGUI::UILabel>();
    proxy->overflowMethod = NGUI::UILabel::kTicker;
    proxy->set_enabled(false);
    ticker->labelWidth = w0;
    ticker->siblingIndex = index;
    // Position and pivot are recorded before set_pivot, which can move the transform; the root is
    // then placed from the position read again after it.
    ticker->labelPosition = transform->get_localPosition();
    ticker->labelPivot = pivot;
    if (pivot != NGUI::UILabel::kPivotLeft)
        label->set_pivot(NGUI::UILabel::kPivotLeft);
    const Vector3f at = transform->get_localPosition();
    rootTransform->set_localPosition(Vector3f(at.x, at.y, 0.0f));
    auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(labelObject));
    if (copy == nullptr)
        return;
    copy->set_name(labelObject->get_name() + cv::Str(LayoutPositioner::kTickerMarker));
    // Copy and label are each switched off while they change parent, so that they are enabled
    // again under the root's panel.
    copy->SetActive(false);
    LayoutPositioner::ResetUnder(rootTransform, copy->get_transform());
    copy->SetActive(true);
    labelObject->SetActive(false);
    LayoutPositioner::ResetUnder(copy->get_transform(), transform);
    labelObject->SetActive(true);
    if (auto* copied = Live(copy->GetComponent<NGUI::UILabel>()))
        copied->MakePixelPerfect();
    label->MakePixelPerfect();
    ticker->Items()->Add(copy->get_transform());
    ticker->Items()->Add(transform);
    // Read after MakePixelPerfect, so this is the width of the whole text and not labelWidth.
    if (auto* leading = Live(copy->GetComponent<NGUI::UILabel>()))
        ticker->lastWidth = static_cast<float>(leading->get_width());
    ticker->Layout();
}

void ApplyTickerText(VexraEngine::Transform* transform, cv::Str text)
{
    if (transform == nullptr || Live(transform) == nullptr)
        return;
    NGUI::UILabel* label = Live(transform->get_gameObject()->GetComponent<NGUI::UILabel>());
    LayoutPositioner* ticker = TickerOf(transform);
    if (ticker == nullptr)
    {
        if (label != nullptr)
        {
            // The text has to be set first, because SetupTicker measures what the label holds.
            label->set_text(text);
            SetupTicker(label);
        }
        return;
    }
    // The positioner is a component of the root, so the root must outlive this call. It is
    // destroyed last, together with the copy and the old label under it; if no label is created,
    // the old ticker stays.
    NGUI::UILabel* plain = ticker->CreateLabel();
    if (plain == nullptr)
        return;
    plain->set_text(text);
    SetupTicker(plain);
    VexraEngine::Object::DestroyImmediate(transform->get_gameObject());
}

const NGUI::UILabel::TickerHooks* GetTickerHooks()
{
    static constexpr NGUI::UILabel::TickerHooks kHooks = {&ApplyTickerText, &SetupTicker};
    return &kHooks;
}

void RegisterTickerClasses(cv::Image* image) { cv::RegisterClass<LayoutPositioner>(image); }
}  // namespace Game
