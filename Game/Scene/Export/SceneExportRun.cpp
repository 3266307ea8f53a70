/*
 * Runs one fixed sequence on a chosen frame: export, parse and show values, export into a second
 * folder, parse a second asset. The steps do not depend on each other's success, so a failed
 * export or parse still lets the later ones run. Outcomes go to the log through RunLine, and
 * TreeOf turns a missing or malformed asset into null.
 */
#include "Game/Scene/Export/SceneExportRun.h"

#include "Game/Scene/Export/SceneFbxExporter.h"
#include "Game/Scene/Json/JsonElement.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/AssetClasses.h"
#include "ScriptingAPI/DebugClasses.h"

namespace Game
{
namespace
{
void RunLine(cv::Str text) { VexraEngine::Debug::Log(cv::Concat({CV_LIT(u"SceneExportRun: "), text})); }
}  // namespace

void SceneExportRun::Update()
{
    // Counting first and testing for equality makes the sequence run once; an `exportFrame` of 1
    // means the first Update, and 0 is already passed by then.
    if (++frames == exportFrame)
        Run();
}

JsonElement* SceneExportRun::TreeOf(cv::Str resource)
{
    auto* asset = VexraEngine::Resources::Load<VexraEngine::TextAsset>(resource);
    if (!VexraEngine::Object::op_Inequality(asset, nullptr))
    {
        VexraEngine::Debug::LogError(cv::Concat({CV_LIT(u"SceneExportRun: no text asset "), resource}));
        return nullptr;
    }
    try
    {
        // Parse reports bad text by throwing; the catch below turns that into a log line and null,
        // so Run can go on to its next step.
        return JsonElement::Parse(asset->get_text());
    }
    catch (System::Exception* fault)
    {
        VexraEngine::Debug::LogError(
            cv::Concat({CV_LIT(u"SceneExportRun: "), resource, CV_LIT(u" does not parse: "), fault->message}));
        return nullptr;
    }
}

void SceneExportRun::Run()
{
    const cv::Str documents = VexraEngine::Application::get_persistentDataPath();
    const cv::Str path = cv::Concat({documents, CV_LIT(u"/"), fileName});
    const bool exported = SceneFbxExporter::ExportToFile(target, path, false, false);
    RunLine(cv::Concat({exported ? CV_LIT(u"exported ") : CV_LIT(u"could not export "), fileName}));

    if (JsonElement* tree = TreeOf(valuesResource))
    {
        // The values shown come from the tree's binary form read back.
        JsonElement* back = JsonElement::ReadFromBase64(tree->WriteToBase64());
        // The asset must hold every key named here, since each element found is used directly. For
        // `tags` the text shows the number of entries, not a value.
        const cv::Str text = cv::Format(
            CV_LIT(u"{0}: {1} objects, scale {2}, {3} tags, {4} red, ok {5}"),
            JsonElement::TextOf(back->GetByKey(CV_LIT(u"title"))), back->GetByKey(CV_LIT(u"objects"))->get_IntValue(),
            back->GetByKey(CV_LIT(u"scale"))->get_FloatValue(), back->GetByKey(CV_LIT(u"tags"))->get_Count(),
            back->GetByKey(CV_LIT(u"materials"))->GetByKey(CV_LIT(u"red"))->get_IntValue(),
            back->GetByKey(CV_LIT(u"nested"))->GetByKey(CV_LIT(u"ok"))->get_BoolValue() ? CV_LIT(u"yes") : CV_LIT(u"no"));
        // The label is optional; the same text is logged either way.
        if (VexraEngine::Object::op_Inequality(label, nullptr))
            label->set_text(text);
        RunLine(cv::Concat({CV_LIT(u"values "), text}));
        RunLine(cv::Concat({CV_LIT(u"tree "), back->ToText()}));
    }

    // The same target and file name as the first export, so only the folder differs between the
    // two outcomes.
    const cv::Str locked = cv::Concat({documents, CV_LIT(u"/"), lockedFolder, CV_LIT(u"/"), fileName});
    const bool again = SceneFbxExporter::ExportToFile(target, locked, false, false);
    RunLine(
        cv::Concat({again ? CV_LIT(u"exported ") : CV_LIT(u"could not export "), lockedFolder, CV_LIT(u"/"), fileName}));
    // Null is the expected answer here, and TreeOf has already logged the reason; this line
    // records that the step came out so.
    if (TreeOf(brokenResource) == nullptr)
        RunLine(cv::Concat({CV_LIT(u"no tree from "), brokenResource}));
}
}  // namespace Game
