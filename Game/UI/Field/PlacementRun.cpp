/*
 * Drives a placement board through a scripted sequence keyed to the engine's frame counter, so
 * that a run can be read back from its log. Each Update compares the current frame with the
 * configured ones: the opening step fills the panel field, and the reopening, logging and closing
 * request below it need that field. When steps share a frame they run in that order, so a log line
 * shows the board after an opening on the same frame.
 */
#include "Game/UI/Field/PlacementRun.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Utf8Text.h"
#include "Game/Player/Stores/PlacementRecordStore.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/UI/Field/DragPlacePanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Units/UnitListRun.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"

namespace Game
{
namespace
{
// A null string gives empty text, so an unset logFrames matches no frame.
std::string RunUtf8(cv::Str text)
{
    std::string out;
    if (!text.IsNull())
        AppendUTF8(out, text.Chars(), text.Length());
    return out;
}

// Whether the comma-separated frame list names the frame.
bool ListsFrame(const std::string& list, int32_t frame)
{
    // Whole pieces are compared, so frame 12 does not match "120". Blanks are not trimmed: " 120"
    // does not match either.
    const std::string wanted = std::to_string(frame);
    size_t start = 0;
    // The bound includes list.size() so that an empty last piece also ends normally. With "60,120"
    // and frame 120, the first piece spans 0 to 2 and fails, start becomes 3, and the second piece
    // matches.
    while (start <= list.size())
    {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (list.compare(start, end - start, wanted) == 0)
            return true;
        start = end + 1;
    }
    return false;
}
}  // namespace

void PlacementRun::Awake() { UnitListRun::PrepareProfile(kUnitCapacity); }

void PlacementRun::Update()
{
    const int32_t frame = VexraEngine::Time::get_frameCount();
    // The null test keeps a board that already exists from being made twice.
    if (frame == openFrame && panel == nullptr)
    {
        VexraEngine::GameObject* root = VexraEngine::GameObject::FindWithTag(cv::Str(UIManager::kRootTag));
        auto* source = VexraEngine::Resources::Load<VexraEngine::GameObject>(prefab);
        // A missing root or prefab leaves made null, as does no AddChild result, so the one error
        // below covers these cases and a prefab without a DragPlacePanel.
        VexraEngine::GameObject* made = VexraEngine::Object::op_Implicit(root) && VexraEngine::Object::op_Implicit(source)
                                            ? NGUI::NGUITools::AddChild(root, source)
                                            : nullptr;
        panel = made != nullptr ? made->GetComponent<DragPlacePanel>() : nullptr;
        if (panel == nullptr)
        {
            GameLog::Error(cv::Format(CV_LIT(u"PlacementRun: no interface root or no placement board \"{0}\""), prefab));
            return;
        }
        // Initialize comes once, before the first Open; the reopening calls Open alone on the same
        // panel.
        panel->Initialize();
        panel->Open();
        GameLog::Info(cv::Str(CV_LIT(u"PlacementRun: opened")));
    }
    if (panel == nullptr)
        return;
    if (frame == reopenFrame)
    {
        panel->Open();
        GameLog::Info(cv::Str(CV_LIT(u"PlacementRun: opened again")));
    }
    if (ListsFrame(RunUtf8(logFrames), frame))
        LogBoard(panel, frame);
    // Equality with the frame makes this a single attempt: a request that is not sent is logged
    // and not tried again. An endCode of 0 or less turns the step off.
    if (frame == endFrame && endCode > 0)
    {
        const bool sent = ServerCallGate::Send(endCode, cv::New<ParamBag>(), false, static_cast<ResultHandler*>(nullptr), nullptr);
        GameLog::Info(cv::Format(sent ? CV_LIT(u"PlacementRun: the closing request {0} sent")
                                      : CV_LIT(u"PlacementRun: the closing request {0} was not sent"),
                                 endCode));
    }
}

void PlacementRun::LogBoard(DragPlacePanel* panel, int32_t frame)
{
    std::string line = "PlacementRun: frame " + std::to_string(frame) + ": layout " + std::to_string(panel->layoutLevel) +
                       ", icons on";
    for (int32_t i = 0; i < panel->icons->get_Count(); ++i)
    {
        VexraEngine::Transform* icon = panel->IconAt(i);
        // An icon counts as standing on whatever its parent is, and the parent's name is logged. A
        // hidden or parentless icon is logged as "-", which keeps the entries in icon order.
        VexraEngine::Transform* tile = icon->get_gameObject()->get_activeSelf() ? icon->get_parent() : nullptr;
        line += " " + (tile != nullptr ? RunUtf8(tile->get_gameObject()->get_name()) : std::string("-"));
    }
    // The marker stands on a tile's local position in the tiles' container.
    VexraEngine::Transform* marker = panel->dropMarker;
    if (marker != nullptr && marker->get_gameObject()->get_activeSelf())
    {
        std::string at = "no tile";
        const Vector3f place = marker->get_localPosition();
        for (int32_t t = 0; panel->tileContainer != nullptr && t < panel->tileContainer->get_childCount(); ++t)
        {
            VexraEngine::Transform* tile = panel->tileContainer->GetChild(t);
            const Vector3f tilePlace = tile->get_localPosition();
            // The match is exact on x and y and ignores z, so a marker even slightly off a tile is
            // logged as "no tile".
            if (tilePlace.x == place.x && tilePlace.y == place.y)
            {
                at = RunUtf8(tile->get_gameObject()->get_name());
                break;
            }
        }
        line += ", marker on " + at;
    }
    else
        line += ", marker hidden";
    line += panel->HasChanges() ? ", a close would save, " : ", a close would send nothing, ";
    PlacementRecord* record = PlacementRecordStore::get_Instance()->GetPlacementRecord();
    line += "record " + RunUtf8(record->ToJson());
    GameLog::Info(cv::Str(cv::NewStringUTF8(line.data(), line.size())));
}
}  // namespace Game
