/*
 * Turns the text lines of a controller block into a controller object and adds that object to a
 * serialized file writer. The maker picks the class by its name, and the matching reader splits
 * each line into words and fills the object, mapping path ids to instance ids through the
 * resolver. For a controller, the asset's own statements are handled here, while the state
 * machine's lines are gathered and handed in one batch to ReadControllerSource, whose constant is
 * set last. A controller read without error stays in a global list until ReleaseSourceControllers;
 * one that failed is deleted at once.
 */
#include "Runtime/AnimationSource/AnimatorControllerSource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/ClipSource/AnimationClipSource.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Takes decimal digits only, because strtoull alone would also accept leading blanks and a sign,
// and would turn "-1" into the largest 64-bit number. Twenty digits is the length of that number;
// a larger one such as 99999999999999999999 makes strtoull return the maximum, which is above the
// limits used in this file. value may be overwritten even when the result is false.
bool ParseUnsigned(const std::string& word, uint64_t limit, uint64_t& value)
{
    if (word.empty() || word.size() > 20 || !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    char* end = nullptr;
    value = std::strtoull(word.c_str(), &end, 10);
    return *end == '\0' && value <= limit;
}

// String table keys and the state ids of ranges both come from this hash, so a range given by full
// path matches the table's entry for that path.
uint32_t Hash(const std::string& name)
{
    return CRC32::Compute(name.c_str(), name.size());
}

// The rest of the line after its first word.
std::string Rest(const std::string& line)
{
    // Leading blanks are skipped first, so "  name Walk Fast" gives "Walk Fast" with its inner
    // blank kept. Without a second word the searches end in npos and the result is empty.
    const size_t start = line.find_first_not_of(" \t");
    const size_t gap = line.find_first_of(" \t", start);
    const size_t rest = gap == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", gap);
    return rest == std::string::npos ? std::string() : line.substr(rest);
}

// A reference statement's path id as an instance id (0 for path id 0).
bool ReadReference(const std::string& word, SourceReferenceResolver resolve, void* user, int32_t& instanceID)
{
    // The INT64_MAX limit keeps the cast to a signed path id from going negative. On failure
    // instanceID is left as it was; with a null resolver each valid id becomes 0.
    uint64_t pathID = 0;
    if (!ParseUnsigned(word, INT64_MAX, pathID))
        return false;
    instanceID = pathID == 0 || resolve == nullptr ? 0 : resolve(static_cast<int64_t>(pathID), user);
    return true;
}

core::string LineError(int line, const char* problem)
{
    return Format("line %d: %s", line, problem);
}
}  // namespace

bool ReadAnimatorControllerSource(const std::vector<std::pair<int, std::string>>& lines, AnimatorController& controller,
                                  SourceReferenceResolver resolve, void* user, core::string& error)
{
    std::vector<std::pair<int, std::string>> machineLines;
    std::map<uint32_t, core::string>& names = controller.GetStringTable();
    StateMachineBehaviourVectorDescription& description = controller.GetDescription();
    std::string machine;
    for (const auto& [number, line] : lines)
    {
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        const std::string& statement = words[0];
        int32_t id = 0;
        if (statement == "name")
        {
            controller.SetName(Rest(line).c_str());
            continue;
        }
        if (statement == "clip" || statement == "behaviour")
        {
            if (words.size() != 2 || !ReadReference(words[1], resolve, user, id))
            {
                error = LineError(number, "expected a path id of this file");
                return false;
            }
            // The order of the statements is the order of the list: the third behaviour statement
            // has index 2, the number an indices statement must use. A reference of 0 still takes
            // up a place.
            if (statement == "clip")
                controller.GetClipList().push_back(PPtr<AnimationClip>::FromInstanceID(id));
            else
                controller.GetBehaviourList().push_back(PPtr<MonoBehaviour>::FromInstanceID(id));
            continue;
        }
        if (statement == "multithreaded")
        {
            if (words.size() != 2 || (words[1] != "0" && words[1] != "1"))
            {
                error = LineError(number, "expected multithreaded 0 or 1");
                return false;
            }
            controller.SetMultiThreadedStateMachine(words[1] == "1");
            continue;
        }
        if (statement == "range")
        {
            uint64_t layer = 0, first = 0, count = 0, key = 0;
            // The layer is stored as a signed 32-bit number, hence its smaller limit.
            if (words.size() != 5 || !ParseUnsigned(words[2], INT32_MAX, layer) || !ParseUnsigned(words[3], UINT32_MAX, first) ||
                !ParseUnsigned(words[4], UINT32_MAX, count))
            {
                error = LineError(number, "expected range <state> <layer> <first> <count>");
                return false;
            }
            StateMachineBehaviourVectorDescription::Entry entry;
            // A word of digits that fits 32 bits is the state id itself, so "7" means id 7; other
            // words, such as "Base.Walk", are hashed as a full path.
            entry.first.m_StateID = ParseUnsigned(words[1], UINT32_MAX, key) ? static_cast<uint32_t>(key) : Hash(words[1]);
            entry.first.m_LayerIndex = static_cast<int32_t>(layer);
            entry.second.m_StartIndex = static_cast<uint32_t>(first);
            entry.second.m_Count = static_cast<uint32_t>(count);
            description.m_StateMachineBehaviourRanges.push_back(entry);
            continue;
        }
        if (statement == "indices")
        {
            // Several indices lines add to one list, and the first and count of a range refer to
            // positions in that joined list.
            for (size_t i = 1; i < words.size(); ++i)
            {
                uint64_t index = 0;
                if (!ParseUnsigned(words[i], UINT32_MAX, index))
                {
                    error = LineError(number, "expected behaviour indexes");
                    return false;
                }
                description.m_StateMachineBehaviourIndices.push_back(static_cast<uint32_t>(index));
            }
            continue;
        }
        // The state machine's statements; their names go to the string table.
        if ((statement == "parameter" || statement == "layer" || statement == "machine" || statement == "state") && words.size() >= 2)
        {
            names.emplace(Hash(words[1]), core::string(words[1].c_str()));
            if (statement == "machine")
                machine = words[1];
            if (statement == "state" && !machine.empty())
            {
                const std::string path = machine + "." + words[1];
                names.emplace(Hash(path), core::string(path.c_str()));
            }
        }
        // Words not known here are no error yet; ReadControllerSource gets them with their
        // original line number and decides.
        machineLines.emplace_back(number, line);
    }
    // Sorting by key makes the result independent of the order of range statements with different
    // keys. The indices list must not be reordered with it, since ranges point into it by
    // position.
    std::sort(description.m_StateMachineBehaviourRanges.begin(), description.m_StateMachineBehaviourRanges.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // The constant is built in the controller's own allocator because it is handed to the
    // controller below. Up to here the name, lists and string table are already filled, so a
    // controller that fails at this step is only partly read.
    std::string reason;
    orvane::animation::ControllerConstant* constant =
        orvane::animation::ReadControllerSource(machineLines, controller.GetAllocator(), reason);
    if (constant == nullptr)
    {
        error = reason.c_str();
        return false;
    }
    controller.SetControllerConstant(constant, 4096);
    return true;
}

bool ReadAnimatorOverrideControllerSource(const std::vector<std::pair<int, std::string>>& lines,
                                          AnimatorOverrideController& controller, SourceReferenceResolver resolve, void* user,
                                          core::string& error)
{
    // Unlike the controller reader, this one passes nothing on: a wrong word count or a bad path
    // id falls through the conditions to the one error at the end.
    for (const auto& [number, line] : lines)
    {
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        int32_t first = 0, second = 0;
        if (words[0] == "name")
            controller.SetName(Rest(line).c_str());
        else if (words[0] == "controller" && words.size() == 2 && ReadReference(words[1], resolve, user, first))
            controller.SetAnimatorController(first);
        else if (words[0] == "override" && words.size() == 3 && ReadReference(words[1], resolve, user, first) &&
                 ReadReference(words[2], resolve, user, second))
        {
            AnimationClipOverride entry;
            entry.m_OriginalClip = PPtr<AnimationClip>::FromInstanceID(first);
            entry.m_OverrideClip = PPtr<AnimationClip>::FromInstanceID(second);
            controller.GetOverrideTable().push_back(entry);
        }
        else
        {
            error = LineError(number, "expected name, controller <path id> or override <path id> <path id>");
            return false;
        }
    }
    return true;
}

namespace
{
// Holds both controller classes through their common base, so that one release call can delete
// them all.
std::vector<Object*> gSourceControllers;
}  // namespace

bool MakeAnimatorControllerFromSource(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                                      SerializedFileWriter& writer, core::string& error)
{
    Object* made = nullptr;
    bool read = false;
    if (std::strcmp(className, "AnimatorController") == 0)
    {
        AnimatorController* controller = Object::Produce<AnimatorController>();
        made = controller;
        read = ReadAnimatorControllerSource(lines, *controller, &MapWrittenObjectReference, &writer, error);
    }
    else if (std::strcmp(className, "AnimatorOverrideController") == 0)
    {
        AnimatorOverrideController* controller = Object::Produce<AnimatorOverrideController>();
        made = controller;
        read = ReadAnimatorOverrideControllerSource(lines, *controller, &MapWrittenObjectReference, &writer, error);
    }
    else
    {
        error = Format("no maker for engine objects of class %s", className);
        return false;
    }
    // A failed controller has not been listed or given to the writer yet, so deleting it here
    // leaves no pointer behind.
    if (!read)
    {
        Object::Delete(made);
        return false;
    }
    gSourceControllers.push_back(made);
    writer.AddObject(pathID, *made);
    return true;
}

// Clearing the list makes a second call harmless to objects already deleted. References to the
// listed controllers are dead after this call.
void ReleaseSourceControllers()
{
    for (Object* controller : gSourceControllers)
        Object::Delete(controller);
    gSourceControllers.clear();
}
