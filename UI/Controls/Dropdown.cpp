// The drop-down: options and label, template preparation, the open list and its rows, the click
// shield, the fades and the delayed destruction.
#include "UI/Controls/Dropdown.h"

#include "ScriptingAPI/YieldInstructions.h"
#include "UI/Controls/Button.h"
#include "UI/Core/Pools.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/Graphics/GraphicRaycaster.h"

namespace VexraEngine::UI
{
namespace
{
// Whether t is below (or is) ancestor.
bool IsAtOrBelow(Transform* t, Transform* ancestor)
{
    // Climbs the parent chain from t, so t itself counts as a match. A null t, or a null ancestor,
    // gives false.
    for (Transform* at = t; at != nullptr; at = at->get_parent())
        if (at == ancestor)
            return true;
    return false;
}

// A transform that is not a RectTransform raises an invalid cast here instead of coming back as
// null, so callers use the result unchecked.
RectTransform* RectOf(Component* component)
{
    Transform* transform = component->get_transform();
    RectTransform* rect = cv::As<RectTransform>(transform);
    if (rect == nullptr)
        cv::ThrowInvalidCast(transform->GetClass(), cv::TypeOf<RectTransform>());
    return rect;
}

// The class's shared state: the option shown without options.
struct NoOptionSlot
{
    // Filled on the first get_NoOption call and shared by every drop-down from then on.
    DropdownOption* option = nullptr;
};

// The image is switched off when there is no sprite, since an enabled Image without one still
// draws a plain rectangle.
void ShowIcon(Image* image, Sprite* sprite)
{
    image->set_sourceSprite(sprite);
    image->set_enabled(cv::Ref<Sprite>(sprite) != nullptr);
}
}  // namespace

DropdownOption* DropdownOption::Create(cv::Str caption, Sprite* icon)
{
    DropdownOption* option = cv::New<DropdownOption>();
    option->caption = caption;
    option->icon = icon;
    return option;
}

// The inner list is made together with its holder, because Dropdown::get_choices hands it out
// without a check and callers add to it directly.
DropdownOptionList* DropdownOptionList::Create()
{
    DropdownOptionList* list = cv::New<DropdownOptionList>();
    list->options = cv::New<cv::List<DropdownOption*>>();
    return list;
}

// Selection follows the pointer, so key navigation carries on from the row last hovered. Without
// an active event system the hover is ignored.
void DropdownRow::OnPointerEnter(EventSystems::PointerData* data)
{
    EventSystems::EventSystem* system = EventSystems::EventSystem::get_ActiveSystem();
    if (system != nullptr)
        system->SelectObject(get_gameObject());
    (void)data;
}

// While the list is open the selected object is usually a row and not the drop-down, so the row
// passes the cancel on. The drop-down is found by walking up the parents, as the list is parented
// beside the template.
void DropdownRow::OnCancel(EventSystems::SystemEventData*)
{
    if (Dropdown* dropdown = get_gameObject()->GetComponentInParent<Dropdown>(); dropdown != nullptr)
        dropdown->Close();
}

// All drop-downs without options get this same object, so a change to its caption or icon would
// show in each of them.
DropdownOption* Dropdown::get_NoOption()
{
    NoOptionSlot& slot = cv::Statics<NoOptionSlot>();
    if (slot.option == nullptr)
        slot.option = DropdownOption::Create();
    return slot.option;
}

// get_choices dereferences m_Choices, and Open clears openRows, both without a null check, so they
// must exist before any other method runs.
void Dropdown::Construct()
{
    m_Selected = 0;
    m_Choices = DropdownOptionList::Create();
    m_OnSelectionChanged = cv::New<DropdownValueEvent>();
    openRows = cv::New<cv::List<DropdownRow*>>();
    templateReady = false;
    Selectable::Construct();
}

void Dropdown::set_listTemplate(RectTransform* value)
{
    m_ListTemplate = value;
    RefreshLabel();
}

void Dropdown::set_labelText(Text* value)
{
    m_LabelText = value;
    RefreshLabel();
}

void Dropdown::set_labelImage(Image* value)
{
    m_LabelImage = value;
    RefreshLabel();
}

// PrepareTemplate copies this reference into the template's DropdownRow, so it has to be set
// before the first Open to reach the rows. The same holds for the row image.
void Dropdown::set_rowText(Text* value)
{
    m_RowText = value;
    RefreshLabel();
}

void Dropdown::set_rowImage(Image* value)
{
    m_RowImage = value;
    RefreshLabel();
}

// The caller's list itself is kept, not a copy. Later edits made directly to that list need a
// RefreshLabel call to reach the label. The chosen index is left as it is.
void Dropdown::set_choices(cv::List<DropdownOption*>* value)
{
    m_Choices->options = value;
    RefreshLabel();
}

void Dropdown::set_selected(int32_t value)
{
    // Outside play this shortcut is skipped, so setting the same index again still refreshes the
    // label.
    if (Application::get_isPlaying() && (value == m_Selected || get_choices()->get_Count() == 0))
        return;
    // With 4 options a value of 9 becomes 3 and a value of -2 becomes 0. The label is refreshed
    // before the event, so listeners already find the new state.
    m_Selected = Mathf::Clamp(value, 0, get_choices()->get_Count() - 1);
    RefreshLabel();
    m_OnSelectionChanged->Invoke(m_Selected);
}

// The three overloads add at the end and refresh the label once after the loop, not per option.
// The chosen index does not move, and selectionChanged is not raised.
void Dropdown::AppendChoices(cv::List<DropdownOption*>* options)
{
    for (int32_t i = 0; i < options->get_Count(); ++i)
        get_choices()->Add((*options)[i]);
    RefreshLabel();
}

void Dropdown::AppendChoices(cv::List<cv::Str>* captions)
{
    for (int32_t i = 0; i < captions->get_Count(); ++i)
        get_choices()->Add(DropdownOption::Create((*captions)[i]));
    RefreshLabel();
}

void Dropdown::AppendChoices(cv::List<Sprite*>* icons)
{
    for (int32_t i = 0; i < icons->get_Count(); ++i)
        get_choices()->Add(DropdownOption::Create(cv::Str(), (*icons)[i]));
    RefreshLabel();
}

void Dropdown::ClearChoices()
{
    get_choices()->Clear();
    RefreshLabel();
}

// Brings the label's text and icon in line with the chosen option. Both label parts are optional
// and are skipped when unset.
void Dropdown::RefreshLabel()
{
    cv::List<DropdownOption*>* options = get_choices();
    DropdownOption* option = get_NoOption();
    // Only the lookup is clamped, m_Selected is not changed: with an index of 5 and 3 options the
    // label shows option 2, while get_selected still returns 5.
    if (options->get_Count() > 0)
        option = (*options)[Mathf::Clamp(m_Selected, 0, options->get_Count() - 1)];
    if (cv::Ref<Text>(m_LabelText) != nullptr)
        m_LabelText->set_content(option == nullptr || option->caption.IsNull() ? cv::Str(CV_LIT(u"")) : option->caption);
    if (cv::Ref<Image>(m_LabelImage) != nullptr)
        ShowIcon(m_LabelImage, option == nullptr ? nullptr : option->icon);
}

void Dropdown::OnPointerClick(EventSystems::PointerData*)
{
    Open();
}

void Dropdown::OnSubmit(EventSystems::SystemEventData*)
{
    Open();
}

void Dropdown::OnCancel(EventSystems::SystemEventData*)
{
    Close();
}

// Makes the fade driver, hides a label image that has no sprite, and switches the template off so
// that it is not seen before or beside the opened list.
void Dropdown::Awake()
{
    Selectable::Awake();
    listFade = TweenDriver<FloatTween>::Create(this);
    if (cv::Ref<Image>(m_LabelImage) != nullptr)
        m_LabelImage->set_enabled(cv::Ref<Sprite>(m_LabelImage->get_sourceSprite()) != nullptr);
    if (cv::Ref<RectTransform>(m_ListTemplate) != nullptr)
        m_ListTemplate->get_gameObject()->SetActive(false);
}

// Checks the template and adds what Open relies on. The outcome is reported through templateReady:
// when it stays false, Open gives up and the next Open tries again.
void Dropdown::PrepareTemplate()
{
    templateReady = false;
    if (cv::Ref<RectTransform>(m_ListTemplate) == nullptr)
    {
        Debug::LogError(CV_LIT(u"The dropdown has no list template: nothing opens."), this);
        return;
    }
    GameObject* templateObject = m_ListTemplate->get_gameObject();
    // The template is active only while it is searched and extended. Both the failing and the
    // successful path switch it off again.
    templateObject->SetActive(true);
    Toggle* toggle = templateObject->GetComponentInChildren<Toggle>();
    templateReady = true;
    const char* fault = nullptr;
    // The order of the tests matters: the later ones dereference the toggle, which this one has
    // shown to exist. Row text and row image are optional and are tested only when set.
    if (toggle == nullptr || toggle->get_transform() == m_ListTemplate)
        fault = "The dropdown's list template has no row: a Toggle below the template is the row.";
    else if (cv::As<RectTransform>(toggle->get_transform()->get_parent()) == nullptr)
        fault = "The dropdown's row toggle has a parent without a RectTransform.";
    else if (cv::Ref<Text>(m_RowText) != nullptr && !IsAtOrBelow(m_RowText->get_transform(), toggle->get_transform()))
        fault = "The dropdown's row text is not on the row toggle's object or below it.";
    else if (cv::Ref<Image>(m_RowImage) != nullptr && !IsAtOrBelow(m_RowImage->get_transform(), toggle->get_transform()))
        fault = "The dropdown's row image is not on the row toggle's object or below it.";
    if (fault != nullptr)
    {
        Debug::LogError(cv::Str(fault), m_ListTemplate);
        templateReady = false;
        templateObject->SetActive(false);
        return;
    }
    // Added to the template so that its clones carry it. Open finds the row through this component
    // and AddRow fills the clone through its fields.
    DropdownRow* row = toggle->get_gameObject()->AddComponent<DropdownRow>();
    row->label = m_RowText;
    row->icon = m_RowImage;
    row->rowToggle = toggle;
    row->rowRect = RectOf(toggle);
    // The list needs its own canvas to be sorted apart from the host. CreateClickShield reads this
    // canvas, and the fades read the canvas group, from the clone without a null check, so neither
    // may be dropped here.
    Canvas* listCanvas = GetOrAddComponent<Canvas>(templateObject);
    listCanvas->set_overrideSorting(true);
    listCanvas->set_sortingOrder(30000);
    GetOrAddComponent<GraphicRaycaster>(templateObject);
    GetOrAddComponent<CanvasGroup>(templateObject);
    templateObject->SetActive(false);
    templateReady = true;
}

// Clones the template, adds one row per option, fits the content and the list to the rows, keeps
// the list inside the host canvas, places the rows, then starts the fade and puts up the shield.
void Dropdown::Open()
{
    // A list still fading out also counts as open, so openList is not overwritten before
    // DestroyListLater has finished with it.
    if (!IsActive() || !CanInteract() || cv::Ref<GameObject>(openList) != nullptr)
        return;
    if (!templateReady)
    {
        PrepareTemplate();
        if (!templateReady)
            return;
    }
    cv::List<Canvas*>* canvases = ListRecycler<Canvas*>::Obtain();
    get_gameObject()->GetComponentsInParent<Canvas>(false, canvases);
    // The host has to be read before the list goes back to the recycler. Without an active canvas
    // above the drop-down nothing is opened.
    Canvas* host = canvases->get_Count() > 0 ? (*canvases)[0] : nullptr;
    ListRecycler<Canvas*>::Recycle(canvases);
    if (host == nullptr)
        return;

    GameObject* templateObject = m_ListTemplate->get_gameObject();
    templateObject->SetActive(true);
    openList = CloneList(templateObject);
    openList->set_name(CV_LIT(u"Dropdown List"));
    openList->SetActive(true);
    RectTransform* listRect = cv::As<RectTransform>(openList->get_transform());
    listRect->SetParent(m_ListTemplate->get_parent(), false);

    // Taken from the clone and not from the template, so the rows are created under the clone's
    // content and the template stays unchanged for the next Open.
    DropdownRow* rowTemplate = openList->GetComponentInChildren<DropdownRow>();
    GameObject* content = rowTemplate->rowRect->get_parent()->get_gameObject();
    RectTransform* contentRect = cv::As<RectTransform>(content->get_transform());
    rowTemplate->get_gameObject()->SetActive(true);

    const Rectf c = contentRect->get_rect();
    const Rectf r = rowTemplate->rowRect->get_rect();
    const Vector3f p = rowTemplate->rowRect->get_localPosition();
    // The gaps between the row's edges and the content's edges. For a content with y -28 and
    // height 28, and a row with y -10, height 20 and local y -14, this gives 4 at the bottom and
    // -4 at the top.
    const float offsetMinY = r.y - c.y + p.y;
    const float offsetMaxY = (r.y + r.height) - (c.y + c.height) + p.y;
    const float rowHeight = r.height;

    openRows->Clear();
    Toggle* previous = nullptr;
    cv::List<DropdownOption*>* options = get_choices();
    for (int32_t i = 0; i < options->get_Count(); ++i)
    {
        DropdownRow* row = AddRow((*options)[i], rowTemplate, openRows);
        if (row == nullptr)
            continue;
        Toggle* toggle = row->rowToggle;
        // Set before the listener is attached, so marking the current option does not run
        // OnRowToggled and close the list while it is being built.
        toggle->set_switchedOn(i == m_Selected);
        Dropdown* self = this;
        toggle->get_switchChanged()->AddListener(
            cv::Delegate<void(bool)>::FromLambda([self, toggle](bool) { self->OnRowToggled(toggle); }));
        if (toggle->get_switchedOn())
            toggle->TakeSelection();
        // Links each row with the one before it: down and right lead forward, up and left lead
        // back. The first row's backward targets and the last row's forward targets are not
        // touched.
        if (previous != nullptr)
        {
            Navigation before = previous->get_navigation();
            Navigation now = toggle->get_navigation();
            before.navigationMode = NavigationMode::FixedTargets;
            now.navigationMode = NavigationMode::FixedTargets;
            before.selectOnDown = toggle;
            before.selectOnRight = toggle;
            now.selectOnLeft = previous;
            now.selectOnUp = previous;
            previous->set_navigation(before);
            toggle->set_navigation(now);
        }
        previous = toggle;
    }

    const Vector2f contentSize = contentRect->get_sizeDelta();
    // With gaps of 4 and -4 and three rows of 20, the content becomes 4 + 60 + 4 = 68 high.
    contentRect->set_sizeDelta(
        Vector2f(contentSize.x, offsetMinY + rowHeight * static_cast<float>(openRows->get_Count()) - offsetMaxY));
    const float extra = listRect->get_rect().height - contentRect->get_rect().height;
    // The list only ever shrinks: 150 high over a content of 68, it loses 82. When the content is
    // taller, the list keeps its height.
    if (extra > 0.0f)
    {
        const Vector2f listSize = listRect->get_sizeDelta();
        listRect->set_sizeDelta(Vector2f(listSize.x, listSize.y - extra));
    }

    // Flipped on each axis on which a corner leaves the host canvas.
    cv::Array<Vector3f>* corners = cv::Array<Vector3f>::New(4);
    // Both axes are tested against the corners read here, before any flip.
    listRect->GetWorldCorners(corners);
    RectTransform* hostRect = cv::As<RectTransform>(host->get_transform());
    const Rectf k = hostRect->get_rect();
    for (int32_t axis = 0; axis < 2; ++axis)
        for (int32_t i = 0; i < 4; ++i)
        {
            const Vector3f local = hostRect->InverseTransformPoint((*corners)[i]);
            const float at = axis == 0 ? local.x : local.y;
            const float low = axis == 0 ? k.x : k.y;
            const float high = axis == 0 ? k.x + k.width : k.y + k.height;
            if (at < low || at > high)
            {
                RectTransformUtility::FlipLayoutOnAxis(listRect, axis, false, false);
                // One corner outside is enough. Going on could flip the same axis a second time
                // and undo the first flip.
                break;
            }
        }

    const int32_t count = openRows->get_Count();
    for (int32_t j = 0; j < count; ++j)
    {
        RectTransform* t = (*openRows)[j]->rowRect;
        // Rows are anchored to the content's bottom edge, so the first option gets the largest
        // offset. With three rows of 20, a bottom gap of 4 and a pivot of 0.5, row 0 sits at 4 +
        // 40 + 10 = 54 and row 2 at 14.
        t->set_anchorMin(Vector2f(t->get_anchorMin().x, 0.0f));
        t->set_anchorMax(Vector2f(t->get_anchorMax().x, 0.0f));
        t->set_anchoredPosition(Vector2f(t->get_anchoredPosition().x,
                                         offsetMinY + rowHeight * static_cast<float>(count - 1 - j) +
                                             rowHeight * t->get_pivot().y));
        t->set_sizeDelta(Vector2f(t->get_sizeDelta().x, rowHeight));
    }

    FadeList(0.15f, 0.0f, 1.0f);
    templateObject->SetActive(false);
    // The row template is hidden but stays in the content as a child, which OnRowToggled counts on
    // when it turns a child position into an option index.
    rowTemplate->get_gameObject()->SetActive(false);
    // Comes after the list exists, because the shield takes its sorting from the list's canvas.
    clickShield = CreateClickShield(host);
}

// Clones the row under the same parent as the row template and fills it from the option. A null
// from CloneRow is passed on, and Open then skips that option.
DropdownRow* Dropdown::AddRow(DropdownOption* option, DropdownRow* rowTemplate, cv::List<DropdownRow*>* rows)
{
    DropdownRow* row = CloneRow(rowTemplate);
    if (row == nullptr)
        return nullptr;
    row->rowRect->SetParent(rowTemplate->rowRect->get_parent(), false);
    row->get_gameObject()->SetActive(true);
    // The count is read before the row is added, so it is the row's own index: the third row,
    // captioned Low, is named "Row 2: Low".
    cv::Str name = cv::Format(CV_LIT(u"Row {0}"), rows->get_Count());
    if (!option->caption.IsNull())
        name = cv::Format(CV_LIT(u"{0}: {1}"), name, option->caption);
    row->get_gameObject()->set_name(name);
    if (cv::Ref<Toggle>(row->rowToggle) != nullptr)
        row->rowToggle->set_switchedOn(false);
    if (cv::Ref<Text>(row->label) != nullptr)
        row->label->set_content(option->caption.IsNull() ? cv::Str(CV_LIT(u"")) : option->caption);
    if (cv::Ref<Image>(row->icon) != nullptr)
        ShowIcon(row->icon, option->icon);
    rows->Add(row);
    return row;
}

GameObject* Dropdown::CreateClickShield(Canvas* hostCanvas)
{
    GameObject* shield = cv::New<GameObject>();
    shield->Construct(CV_LIT(u"Dropdown Click Shield"));
    RectTransform* rect = shield->AddComponent<RectTransform>();
    rect->SetParent(hostCanvas->get_transform(), false);
    // Anchors at opposite corners with a zero size delta stretch the shield over the whole host
    // canvas and keep it so when the canvas is resized.
    rect->set_anchorMin(Vector2f(0.0f, 0.0f));
    rect->set_anchorMax(Vector2f(1.0f, 1.0f));
    rect->set_sizeDelta(Vector2f(0.0f, 0.0f));
    Canvas* canvas = shield->AddComponent<Canvas>();
    canvas->set_overrideSorting(true);
    Canvas* listCanvas = openList->GetComponent<Canvas>();
    canvas->set_sortingLayerID(listCanvas->get_sortingLayerID());
    // One below the list, 29999 for a list at 30000, so rows get their clicks first and the shield
    // gets the rest.
    canvas->set_sortingOrder(listCanvas->get_sortingOrder() - 1);
    shield->AddComponent<GraphicRaycaster>();
    shield->AddComponent<CanvasRenderer>();
    // Fully transparent but needed: the raycaster hits graphics, so without an Image the button
    // would get no clicks.
    shield->AddComponent<Image>()->set_Tint(ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    shield->AddComponent<Button>()->get_clickEvent()->AddListener(cv::Bind<&Dropdown::Close>(this));
    return shield;
}

void Dropdown::DestroyClickShield(GameObject* shield)
{
    Object::Destroy(shield);
}

// Can be overridden together with DestroyList, for example to reuse list objects. Open uses the
// result unchecked, so an override must return an object that has the template's components.
GameObject* Dropdown::CloneList(GameObject* source)
{
    return cv::As<GameObject>(Object::Instantiate(source));
}

void Dropdown::DestroyList(GameObject* list)
{
    Object::Destroy(list);
}

DropdownRow* Dropdown::CloneRow(DropdownRow* source)
{
    return cv::As<DropdownRow>(Object::Instantiate(source));
}

// Also runs with no list open, and then just clears the shield and selects the drop-down.
void Dropdown::Close()
{
    if (cv::Ref<GameObject>(openList) != nullptr)
    {
        FadeList(0.15f, 0.0f);
        // A coroutine needs an active component to run on. The delay equals the fade's length, so
        // the list goes once it is invisible.
        if (IsActive())
            StartCoroutine(DestroyListLater(0.15f));
    }
    // The shield goes at once and not with the list, so the rest of the interface takes clicks
    // again during the fade.
    if (cv::Ref<GameObject>(clickShield) != nullptr)
        DestroyClickShield(clickShield);
    clickShield = nullptr;
    // Hands the selection back from the row, which is about to be destroyed, so key navigation
    // continues from the drop-down.
    TakeSelection();
}

cv::Coroutine Dropdown::DestroyListLater(float delay)
{
    // Real seconds match the unscaled clock of the fade, so the list also goes away while the time
    // scale is zero.
    co_yield cv::New<WaitForRealSeconds>(delay);
    // Rows are offered to DestroyRow before the list goes, so an override can take them out first.
    // The default does nothing, and the rows are then destroyed as children of the list.
    for (int32_t i = 0; i < openRows->get_Count(); ++i)
        if (cv::Ref<DropdownRow>((*openRows)[i]) != nullptr)
            DestroyRow((*openRows)[i]);
    openRows->Clear();
    if (cv::Ref<GameObject>(openList) != nullptr)
        DestroyList(openList);
    // From here on Open may build a new list.
    openList = nullptr;
}

void Dropdown::OnRowToggled(Toggle* toggle)
{
    // Clicking the row already chosen switches its toggle off. It is switched back on, and the
    // click still counts as choosing that row.
    if (!toggle->get_switchedOn())
        toggle->set_switchedOn(true);
    Transform* own = toggle->get_transform();
    Transform* parent = own->get_parent();
    int32_t index = -1;
    for (int32_t k = 0; k < parent->get_childCount(); ++k)
        if (parent->GetChild(k) == own)
        {
            // Child 0 is taken to be the hidden row template, so the row at child 3 stands for
            // option 2. The template itself would give -1 and is ignored below.
            index = k - 1;
            break;
        }
    if (index < 0)
        return;
    set_selected(index);
    Close();
}

void Dropdown::SetListAlpha(float alpha)
{
    // The fade calls this on each step, and the list may be gone by then.
    if (cv::Ref<GameObject>(openList) != nullptr)
        openList->GetComponent<CanvasGroup>()->set_alpha(alpha);
}

// Starts from the present alpha, so a list closed halfway through its fade-in, say at 0.4, fades
// from 0.4 to the end without a jump.
void Dropdown::FadeList(float duration, float end)
{
    if (cv::Ref<GameObject>(openList) == nullptr)
        return;
    FadeList(duration, openList->GetComponent<CanvasGroup>()->get_alpha(), end);
}

void Dropdown::FadeList(float duration, float start, float end)
{
    // Nothing to animate, so no tween is started and the alpha is left as it is.
    if (end == start)
        return;
    FloatTween tween;
    tween.m_From = start;
    tween.m_To = end;
    tween.m_Seconds = duration;
    tween.m_UnscaledTime = true;
    tween.AddChangeListener(cv::Bind<&Dropdown::SetListAlpha>(this));
    // Awake normally makes the driver. This covers a fade asked for before Awake has run.
    if (listFade == nullptr)
        listFade = TweenDriver<FloatTween>::Create(this);
    listFade->Play(tween);
}
}  // namespace VexraEngine::UI
