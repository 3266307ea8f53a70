/*
 * Assembles ready-made control hierarchies in code. Each builder makes a root object, hangs named
 * children under it, lays them out through anchors and size deltas, then adds or wires the control
 * component and hands back the root. The small Factory helpers hold the shared steps for rects,
 * images, attached bars and viewports, and the drop-down and scroll view reuse the scrollbar
 * builder through them. Nothing is kept between calls, so the order inside a builder is what
 * matters: a part must exist before the control is given a reference to it.
 */
#include "UI/Controls/DefaultControlFactory.h"

#include "UI/Controls/Button.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/RawImage.h"
#include "UI/Masking/Mask.h"

namespace VexraEngine::UI
{
namespace
{
// The drop-down's first option, also shown by the list template's row.
System::String* FactoryFirstOption()
{
    return CV_LIT(u"Option A");
}

// The cast is unchecked. It holds because the objects passed in come from NewRootObject or
// NewChildObject, which add a RectTransform at once; an object with some other transform would
// make the result invalid.
RectTransform* FactoryRect(GameObject* object)
{
    return static_cast<RectTransform*>(object->get_transform());
}

void FactoryAnchors(RectTransform* rect, Vector2f min, Vector2f max)
{
    rect->set_anchorMin(min);
    rect->set_anchorMax(max);
}

// A graphic of type T with the canvas renderer that draws it.
template <class T>
T* FactoryGraphic(GameObject* object)
{
    // The renderer is looked up first so that an object which already has one does not get a
    // second. It is in place before the graphic itself is added.
    if (object->GetComponent<CanvasRenderer>() == nullptr)
        object->AddComponent<CanvasRenderer>();
    return object->AddComponent<T>();
}

Image* FactoryImage(GameObject* object, Sprite* sprite, bool sliced, ColorRGBAf tint)
{
    Image* image = FactoryGraphic<Image>(object);
    image->set_sourceSprite(sprite);
    // When sliced is false the image keeps the draw mode it was created with, as the slider's knob
    // does.
    if (sliced)
        image->set_drawMode(ImageDrawMode::NineSlice);
    image->set_Tint(tint);
    return image;
}

// The item's and the scroll view's bars: a scrollbar attached under parent, turned upright when
// vertical, then stretched along the parent's edge.
Scrollbar* FactoryAttachedBar(DefaultControlFactory::Resources resources, cv::Str name, GameObject* parent,
                              bool vertical)
{
    GameObject* object = DefaultControlFactory::BuildScrollbar(resources);
    object->set_name(name);
    DefaultControlFactory::AttachAndAlign(object, parent);
    Scrollbar* bar = object->GetComponent<Scrollbar>();
    RectTransform* rect = FactoryRect(object);
    if (vertical)
    {
        // The turn must come before the anchors, pivot and size below, because it flips the rect's
        // layout too and would otherwise turn the values just set. It also makes the bar's 160 by
        // 20 rect 20 wide, and that width is what the size delta below keeps.
        bar->ChangeDirection(ScrollbarDirection::TowardTop, true);
        FactoryAnchors(rect, Vector2f(1.0f, 0.0f), Vector2f(1.0f, 1.0f));
        rect->set_pivot(Vector2f(1.0f, 1.0f));
        rect->set_sizeDelta(Vector2f(rect->get_sizeDelta().x, 0.0f));
    }
    else
    {
        // The bar lies along the parent's bottom edge. A width delta of 0 makes it exactly as wide
        // as the parent, while its height of 20 from the scrollbar builder is kept.
        FactoryAnchors(rect, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f));
        rect->set_pivot(Vector2f(0.0f, 0.0f));
        rect->set_sizeDelta(Vector2f(0.0f, rect->get_sizeDelta().y));
    }
    return bar;
}

// A viewport with an invisible mask and its content, for the scroll view and the drop-down list.
GameObject* FactoryViewport(DefaultControlFactory::Resources resources, GameObject* parent)
{
    GameObject* view = DefaultControlFactory::NewChildObject(CV_LIT(u"Viewport"), parent);
    view->AddComponent<Mask>()->set_drawsMaskGraphic(false);
    FactoryImage(view, resources.viewMask, true, DefaultControlFactory::kSelectableColor);
    RectTransform* rect = FactoryRect(view);
    FactoryAnchors(rect, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    // The pivot is the top left corner, so a negative size delta takes space from the right and
    // bottom only. The size delta is left to the callers, and both set it right after this
    // returns.
    rect->set_pivot(Vector2f(0.0f, 1.0f));
    return view;
}
}  // namespace

GameObject* DefaultControlFactory::NewRootObject(cv::Str name, Vector2f size)
{
    GameObject* object = cv::New<GameObject>();
    object->Construct(name);
    object->AddComponent<RectTransform>()->set_sizeDelta(size);
    return object;
}

// The RectTransform is added before attaching, so the object is already laid out as a rect when it
// goes under its parent. With a missing parent the new object is still returned, just unattached.
GameObject* DefaultControlFactory::NewChildObject(cv::Str name, GameObject* parent)
{
    GameObject* object = cv::New<GameObject>();
    object->Construct(name);
    object->AddComponent<RectTransform>();
    AttachAndAlign(object, parent);
    return object;
}

void DefaultControlFactory::AttachAndAlign(GameObject* child, GameObject* parent)
{
    if (cv::Ref<GameObject>(parent) == nullptr || child == nullptr)
        return;
    child->get_transform()->SetParent(parent->get_transform(), false);
    // The layer is copied at this moment, so a later change of the parent's layer does not reach
    // the child. The whole subtree is walked because a finished control, such as a scrollbar with
    // its area and thumb, may be attached in one go.
    SetLayerTree(child, parent->get_layer());
}

// Recurses parent first, one call per object, so the depth of the calls equals the depth of the
// hierarchy. The child count is read once for each level, which relies on no child being added or
// removed during the walk.
void DefaultControlFactory::SetLayerTree(GameObject* object, int32_t layer)
{
    object->set_layer(layer);
    Transform* transform = object->get_transform();
    const int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i)
        SetLayerTree(transform->GetChild(i)->get_gameObject(), layer);
}

void DefaultControlFactory::ApplyTextDefaults(Text* text)
{
    text->set_Tint(kTextColor);
    // The text's default font.
    text->Reset();
}

void DefaultControlFactory::ApplyColorDefaults(Selectable* selectable)
{
    // The colours are edited in a local record, so nothing reaches the selectable until set_colors
    // writes it back. Starting from the present record is what preserves the fields not named
    // here, such as the fade duration that a button's submit feedback waits for.
    TransitionColors colors = selectable->get_colors();
    colors.highlightedColor = ColorRGBAf(0.882f, 0.882f, 0.882f, 1.0f);
    colors.pressedColor = ColorRGBAf(0.698f, 0.698f, 0.698f, 1.0f);
    colors.disabledColor = ColorRGBAf(0.521f, 0.521f, 0.521f, 1.0f);
    selectable->set_colors(colors);
}

DefaultControlFactory::Resources DefaultControlFactory::BuiltinResources()
{
    Resources resources;
    // The engine's resource class needs its namespace here, since inside this class the plain name
    // Resources means the nested sprite record.
    resources.standard = VexraEngine::Resources::GetBuiltinResource<Sprite>(CV_LIT(u"UIControls/Standard.png"));
    resources.backdrop = VexraEngine::Resources::GetBuiltinResource<Sprite>(CV_LIT(u"UIControls/Backdrop.png"));
    resources.inputBox = VexraEngine::Resources::GetBuiltinResource<Sprite>(CV_LIT(u"UIControls/InputBox.png"));
    resources.handle = VexraEngine::Resources::GetBuiltinResource<Sprite>(CV_LIT(u"UIControls/Handle.png"));
    resources.tick = VexraEngine::Resources::GetBuiltinResource<Sprite>(CV_LIT(u"UIControls/Tick.png"));
    resources.arrow = VexraEngine::Resources::GetBuiltinResource<Sprite>(CV_LIT(u"UIControls/Arrow.png"));
    resources.viewMask = VexraEngine::Resources::GetBuiltinResource<Sprite>(CV_LIT(u"UIControls/ViewMask.png"));
    return resources;
}

GameObject* DefaultControlFactory::BuildPanel(Resources resources)
{
    GameObject* root = NewRootObject(CV_LIT(u"Panel"), kLargeElementSize);
    RectTransform* rect = FactoryRect(root);
    // The anchors span the whole parent and the zero size delta replaces the 160 by 30 given at
    // creation, so the panel ends up exactly as large as whatever it is attached to.
    FactoryAnchors(rect, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    rect->set_anchoredPosition(Vector2f(0.0f, 0.0f));
    rect->set_sizeDelta(Vector2f(0.0f, 0.0f));
    FactoryImage(root, resources.backdrop, true, kPanelColor);
    return root;
}

GameObject* DefaultControlFactory::BuildButton(Resources resources)
{
    GameObject* root = NewRootObject(CV_LIT(u"Button"), kLargeElementSize);
    FactoryImage(root, resources.standard, true, kSelectableColor);
    ApplyColorDefaults(root->AddComponent<Button>());

    GameObject* label = NewChildObject(CV_LIT(u"Text"), root);
    Text* text = FactoryGraphic<Text>(label);
    // The name is read once, so the label says "Button" and stays that way if the root is renamed
    // later.
    text->set_content(root->get_name());
    text->set_anchor(TextAnchor::MiddleCenter);
    ApplyTextDefaults(text);
    RectTransform* rect = FactoryRect(label);
    FactoryAnchors(rect, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    rect->set_sizeDelta(Vector2f(0.0f, 0.0f));
    return root;
}

// The sprite record is unnamed because a plain text draws none; the parameter keeps the signature
// in line with the other builders.
GameObject* DefaultControlFactory::BuildLabel(Resources)
{
    GameObject* root = NewRootObject(CV_LIT(u"Text"), kLargeElementSize);
    Text* text = FactoryGraphic<Text>(root);
    text->set_content(CV_LIT(u"New Text"));
    ApplyTextDefaults(text);
    return root;
}

GameObject* DefaultControlFactory::BuildImage(Resources)
{
    GameObject* root = NewRootObject(CV_LIT(u"Image"), kImageElementSize);
    FactoryGraphic<Image>(root);
    return root;
}

GameObject* DefaultControlFactory::BuildRawImage(Resources)
{
    GameObject* root = NewRootObject(CV_LIT(u"RawImage"), kImageElementSize);
    FactoryGraphic<RawImage>(root);
    return root;
}

GameObject* DefaultControlFactory::BuildSlider(Resources resources)
{
    GameObject* root = NewRootObject(CV_LIT(u"Slider"), kSmallElementSize);

    GameObject* track = NewChildObject(CV_LIT(u"Track"), root);
    FactoryImage(track, resources.backdrop, true, kSelectableColor);
    RectTransform* trackRect = FactoryRect(track);
    // The anchors cover the middle half of the height: on the 20 unit high root the track is 10
    // high, with 5 free above and below.
    FactoryAnchors(trackRect, Vector2f(0.0f, 0.25f), Vector2f(1.0f, 0.75f));
    trackRect->set_sizeDelta(Vector2f(0.0f, 0.0f));

    GameObject* fillArea = NewChildObject(CV_LIT(u"Fill Area"), root);
    RectTransform* fillAreaRect = FactoryRect(fillArea);
    FactoryAnchors(fillAreaRect, Vector2f(0.0f, 0.25f), Vector2f(1.0f, 0.75f));
    // On a 160 wide root the area is 140 wide and, with centred pivots, shifted 5 left, so it runs
    // from 5 to 145. A fill spanning all of it is 10 wider and runs from 0 to 150.
    fillAreaRect->set_anchoredPosition(Vector2f(-5.0f, 0.0f));
    fillAreaRect->set_sizeDelta(Vector2f(-20.0f, 0.0f));
    GameObject* fill = NewChildObject(CV_LIT(u"Fill"), fillArea);
    FactoryImage(fill, resources.standard, true, kSelectableColor);
    FactoryRect(fill)->set_sizeDelta(Vector2f(10.0f, 0.0f));

    GameObject* knobArea = NewChildObject(CV_LIT(u"Knob Area"), root);
    RectTransform* knobAreaRect = FactoryRect(knobArea);
    // The knob area is 140 wide and centred, running from 10 to 150 on a 160 wide root. A knob 20
    // wide centred on either end therefore stays within the root, and at the far end its centre
    // meets the fill's edge at 150.
    knobAreaRect->set_sizeDelta(Vector2f(-20.0f, 0.0f));
    FactoryAnchors(knobAreaRect, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    GameObject* knob = NewChildObject(CV_LIT(u"Knob"), knobArea);
    Image* knobImage = FactoryImage(knob, resources.handle, false, kSelectableColor);
    FactoryRect(knob)->set_sizeDelta(Vector2f(20.0f, 0.0f));

    Slider* slider = root->AddComponent<Slider>();
    slider->set_fillArea(FactoryRect(fill));
    slider->set_knobRect(FactoryRect(knob));
    slider->set_highlightGraphic(knobImage);
    slider->set_growthDirection(SliderDirection::TowardRight);
    ApplyColorDefaults(slider);
    return root;
}

GameObject* DefaultControlFactory::BuildScrollbar(Resources resources)
{
    GameObject* root = NewRootObject(CV_LIT(u"Scrollbar"), kSmallElementSize);
    FactoryImage(root, resources.backdrop, true, kSelectableColor);

    GameObject* area = NewChildObject(CV_LIT(u"Sliding Area"), root);
    RectTransform* areaRect = FactoryRect(area);
    // The area loses 20 on both axes and the thumb adds 20 back. On the 160 by 20 root the area is
    // 140 by 0, so a thumb anchored across all of it measures 160 by 20 and fills the bar, while a
    // very short span still leaves it 20 long.
    areaRect->set_sizeDelta(Vector2f(-20.0f, -20.0f));
    FactoryAnchors(areaRect, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    GameObject* thumb = NewChildObject(CV_LIT(u"Thumb"), area);
    Image* thumbImage = FactoryImage(thumb, resources.standard, true, kSelectableColor);
    FactoryRect(thumb)->set_sizeDelta(Vector2f(20.0f, 20.0f));

    Scrollbar* bar = root->AddComponent<Scrollbar>();
    bar->set_thumbRect(FactoryRect(thumb));
    bar->set_highlightGraphic(thumbImage);
    ApplyColorDefaults(bar);
    return root;
}

GameObject* DefaultControlFactory::BuildToggle(Resources resources)
{
    GameObject* root = NewRootObject(CV_LIT(u"Toggle"), kSmallElementSize);
    Toggle* toggle = root->AddComponent<Toggle>();
    toggle->set_switchedOn(true);

    GameObject* box = NewChildObject(CV_LIT(u"Box"), root);
    Image* boxImage = FactoryImage(box, resources.standard, true, kSelectableColor);
    RectTransform* boxRect = FactoryRect(box);
    // Both anchors sit on the root's top left corner, so the box keeps its size and place when the
    // toggle is resized. Its centre at (10, -10) with a size of 20 puts it over the first 20 units
    // from the left.
    FactoryAnchors(boxRect, Vector2f(0.0f, 1.0f), Vector2f(0.0f, 1.0f));
    boxRect->set_anchoredPosition(Vector2f(10.0f, -10.0f));
    boxRect->set_sizeDelta(Vector2f(20.0f, 20.0f));

    GameObject* tick = NewChildObject(CV_LIT(u"Tick"), box);
    Image* tickImage = FactoryGraphic<Image>(tick);
    tickImage->set_sourceSprite(resources.tick);
    RectTransform* tickRect = FactoryRect(tick);
    FactoryAnchors(tickRect, Vector2f(0.5f, 0.5f), Vector2f(0.5f, 0.5f));
    tickRect->set_anchoredPosition(Vector2f(0.0f, 0.0f));
    tickRect->set_sizeDelta(Vector2f(20.0f, 20.0f));

    GameObject* label = NewChildObject(CV_LIT(u"Label"), root);
    Text* text = FactoryGraphic<Text>(label);
    text->set_content(root->get_name());
    ApplyTextDefaults(text);
    RectTransform* labelRect = FactoryRect(label);
    FactoryAnchors(labelRect, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    // With stretched anchors the offsets act as insets. The label starts at 23, 3 units past the
    // box, and ends 5 before the right edge, giving 132 by 17 on a 160 by 20 root.
    labelRect->set_offsetMin(Vector2f(23.0f, 1.0f));
    labelRect->set_offsetMax(Vector2f(-5.0f, -2.0f));

    toggle->markGraphic = tickImage;
    toggle->set_highlightGraphic(boxImage);
    ApplyColorDefaults(toggle);
    return root;
}

GameObject* DefaultControlFactory::BuildInputField(Resources resources)
{
    GameObject* root = NewRootObject(CV_LIT(u"InputField"), kLargeElementSize);
    FactoryImage(root, resources.inputBox, true, kSelectableColor);
    InputField* field = root->AddComponent<InputField>();
    ApplyColorDefaults(field);

    GameObject* hint = NewChildObject(CV_LIT(u"Placeholder"), root);
    Text* hintText = FactoryGraphic<Text>(hint);
    hintText->set_content(CV_LIT(u"Enter text..."));
    hintText->set_style(2);
    // The default font, as every new text has it where texts are made with their defaults; the
    // colour comes from the text child below.
    hintText->Reset();

    GameObject* shown = NewChildObject(CV_LIT(u"Text"), root);
    Text* shownText = FactoryGraphic<Text>(shown);
    shownText->set_content(CV_LIT(u""));
    shownText->set_markupEnabled(false);
    ApplyTextDefaults(shownText);

    // The hint in the text's colour at half its alpha (it takes no text defaults of its own).
    ColorRGBAf hintColor = shownText->get_Tint();
    // The colour is read back from the shown text, so this has to follow its ApplyTextDefaults
    // call. With that text's alpha of 1 the hint gets 0.5.
    hintColor.a *= 0.5f;
    hintText->set_Tint(hintColor);

    // The hint and the typed text get the same rect, so they line up when one replaces the other.
    // On the 160 by 30 root the insets leave 140 by 17.
    for (GameObject* child : {hint, shown})
    {
        RectTransform* rect = FactoryRect(child);
        FactoryAnchors(rect, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
        rect->set_sizeDelta(Vector2f(0.0f, 0.0f));
        rect->set_offsetMin(Vector2f(10.0f, 6.0f));
        rect->set_offsetMax(Vector2f(-10.0f, -7.0f));
    }
    field->set_textWidget(shownText);
    field->set_hintGraphic(hintText);
    return root;
}

GameObject* DefaultControlFactory::BuildDropdown(Resources resources)
{
    GameObject* root = NewRootObject(CV_LIT(u"Dropdown"), kLargeElementSize);

    GameObject* label = NewChildObject(CV_LIT(u"Label"), root);
    Text* labelText = FactoryGraphic<Text>(label);
    ApplyTextDefaults(labelText);
    labelText->set_anchor(TextAnchor::MiddleLeft);
    RectTransform* labelRect = FactoryRect(label);
    FactoryAnchors(labelRect, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    labelRect->set_offsetMin(Vector2f(10.0f, 6.0f));
    // The right inset of 25 leaves room for the arrow, which is 20 wide with its centre 15 from
    // the right edge and so covers the strip from 5 to 25.
    labelRect->set_offsetMax(Vector2f(-25.0f, -7.0f));

    GameObject* arrow = NewChildObject(CV_LIT(u"Arrow"), root);
    FactoryGraphic<Image>(arrow)->set_sourceSprite(resources.arrow);
    RectTransform* arrowRect = FactoryRect(arrow);
    FactoryAnchors(arrowRect, Vector2f(1.0f, 0.5f), Vector2f(1.0f, 0.5f));
    arrowRect->set_sizeDelta(Vector2f(20.0f, 20.0f));
    arrowRect->set_anchoredPosition(Vector2f(-15.0f, 0.0f));

    GameObject* list = NewChildObject(CV_LIT(u"Template"), root);
    FactoryImage(list, resources.standard, true, kSelectableColor);
    ScrollRect* scroll = list->AddComponent<ScrollRect>();
    RectTransform* listRect = FactoryRect(list);
    // Anchored along the root's bottom edge with its pivot at the top, the list hangs below the
    // control, as wide as the root and 150 high. The position of 2 lifts it to overlap the root
    // slightly.
    FactoryAnchors(listRect, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f));
    listRect->set_pivot(Vector2f(0.5f, 1.0f));
    listRect->set_anchoredPosition(Vector2f(0.0f, 2.0f));
    listRect->set_sizeDelta(Vector2f(0.0f, 150.0f));

    GameObject* view = FactoryViewport(resources, list);
    // Takes 18 units off the right side for the vertical bar, so the view is 142 wide in a 160
    // wide list.
    FactoryRect(view)->set_sizeDelta(Vector2f(-18.0f, 0.0f));

    GameObject* content = NewChildObject(CV_LIT(u"Content"), view);
    RectTransform* contentRect = FactoryRect(content);
    FactoryAnchors(contentRect, Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f));
    contentRect->set_pivot(Vector2f(0.5f, 1.0f));
    contentRect->set_anchoredPosition(Vector2f(0.0f, 0.0f));
    // The content is pinned to the view's top and follows its width. Its height of 28 holds the 20
    // high item with 4 units free above and below.
    contentRect->set_sizeDelta(Vector2f(0.0f, 28.0f));

    GameObject* item = NewChildObject(CV_LIT(u"Item"), content);
    Toggle* itemToggle = item->AddComponent<Toggle>();
    itemToggle->set_switchedOn(true);
    RectTransform* itemRect = FactoryRect(item);
    FactoryAnchors(itemRect, Vector2f(0.0f, 0.5f), Vector2f(1.0f, 0.5f));
    itemRect->set_sizeDelta(Vector2f(0.0f, 20.0f));

    GameObject* itemBack = NewChildObject(CV_LIT(u"Item Background"), item);
    Image* itemBackImage = FactoryGraphic<Image>(itemBack);
    itemBackImage->set_Tint(ColorRGBAf(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f));
    RectTransform* itemBackRect = FactoryRect(itemBack);
    FactoryAnchors(itemBackRect, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    itemBackRect->set_sizeDelta(Vector2f(0.0f, 0.0f));

    GameObject* itemTick = NewChildObject(CV_LIT(u"Item Tick"), item);
    Image* itemTickImage = FactoryGraphic<Image>(itemTick);
    itemTickImage->set_sourceSprite(resources.tick);
    RectTransform* itemTickRect = FactoryRect(itemTick);
    // The tick is centred 10 units in from the row's left edge and is 20 wide, so it ends exactly
    // where the item label's left inset of 20 begins.
    FactoryAnchors(itemTickRect, Vector2f(0.0f, 0.5f), Vector2f(0.0f, 0.5f));
    itemTickRect->set_sizeDelta(Vector2f(20.0f, 20.0f));
    itemTickRect->set_anchoredPosition(Vector2f(10.0f, 0.0f));

    GameObject* itemLabel = NewChildObject(CV_LIT(u"Item Label"), item);
    Text* itemText = FactoryGraphic<Text>(itemLabel);
    ApplyTextDefaults(itemText);
    itemText->set_anchor(TextAnchor::MiddleLeft);
    itemText->set_content(FactoryFirstOption());
    RectTransform* itemLabelRect = FactoryRect(itemLabel);
    FactoryAnchors(itemLabelRect, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    itemLabelRect->set_offsetMin(Vector2f(20.0f, 1.0f));
    itemLabelRect->set_offsetMax(Vector2f(-10.0f, -2.0f));
    itemToggle->set_highlightGraphic(itemBackImage);
    itemToggle->markGraphic = itemTickImage;

    Scrollbar* bar = FactoryAttachedBar(resources, CV_LIT(u"Scrollbar"), list, true);

    // The scroll component was added early but is wired only now, because the content, view and
    // bar it refers to had to be built first. Horizontal scrolling is off, so it gets only a
    // vertical bar.
    scroll->set_scrolledContent(contentRect);
    scroll->set_viewArea(FactoryRect(view));
    scroll->set_scrollsHorizontally(false);
    scroll->set_movement(MovementKind::Bounded);
    scroll->set_verticalBar(bar);
    scroll->set_verticalBarVisibility(BarVisibility::GrowViewWhenHidden);
    scroll->set_verticalBarGap(-3.0f);

    Image* face = FactoryImage(root, resources.standard, true, kSelectableColor);
    Dropdown* dropdown = root->AddComponent<Dropdown>();
    dropdown->set_highlightGraphic(face);
    ApplyColorDefaults(dropdown);
    dropdown->set_listTemplate(listRect);
    dropdown->set_labelText(labelText);
    dropdown->set_rowText(itemText);
    cv::List<cv::Str>* captions = cv::New<cv::List<cv::Str>>();
    captions->Add(FactoryFirstOption());
    captions->Add(CV_LIT(u"Option B"));
    captions->Add(CV_LIT(u"Option C"));
    dropdown->AppendChoices(captions);
    // No text was given to the label above, so it is refreshed here, after the label reference is
    // set and the choices are in the list.
    dropdown->RefreshLabel();

    // Switched off last, once the whole list is built and wired. Only the list's own object is
    // deactivated; the view, content, item and bar are not touched individually.
    list->SetActive(false);
    return root;
}

GameObject* DefaultControlFactory::BuildScrollView(Resources resources)
{
    GameObject* root = NewRootObject(CV_LIT(u"Scroll View"), Vector2f(200.0f, 200.0f));
    FactoryImage(root, resources.backdrop, true, kPanelColor);
    ScrollRect* scroll = root->AddComponent<ScrollRect>();

    GameObject* view = FactoryViewport(resources, root);
    FactoryRect(view)->set_sizeDelta(Vector2f(0.0f, 0.0f));
    GameObject* content = NewChildObject(CV_LIT(u"Content"), view);
    RectTransform* contentRect = FactoryRect(content);
    // The content follows the view's width and is pinned to its top. At 300 high in a 200 high
    // view it leaves 100 units to scroll, while the width delta of 0 leaves nothing to scroll
    // sideways until the content is made wider.
    FactoryAnchors(contentRect, Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f));
    contentRect->set_sizeDelta(Vector2f(0.0f, 300.0f));
    contentRect->set_pivot(Vector2f(0.0f, 1.0f));

    // Both bars are attached to the root, beside the viewport and not inside it, so the mask does
    // not clip them and they do not move with the content.
    Scrollbar* across = FactoryAttachedBar(resources, CV_LIT(u"Horizontal Bar"), root, false);
    Scrollbar* upright = FactoryAttachedBar(resources, CV_LIT(u"Vertical Bar"), root, true);

    scroll->set_scrolledContent(contentRect);
    scroll->set_viewArea(FactoryRect(view));
    scroll->set_horizontalBar(across);
    scroll->set_verticalBar(upright);
    scroll->set_horizontalBarVisibility(BarVisibility::GrowViewWhenHidden);
    scroll->set_verticalBarVisibility(BarVisibility::GrowViewWhenHidden);
    scroll->set_horizontalBarGap(-3.0f);
    scroll->set_verticalBarGap(-3.0f);
    return root;
}
}  // namespace VexraEngine::UI
