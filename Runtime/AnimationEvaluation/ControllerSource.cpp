/*
 * Compiles a line-based text description of an animator controller into the blob form, and prints
 * a blob back as text. Reading has two passes: Parse fills plain structs that still refer to
 * states and selectors by name, then Builder makes the blob records, turning names into CRC-32 ids
 * and destinations into indexes. The split lets a line name a state that is written further down.
 * Both passes report into the same error string, and a failed one ends the read with a null
 * result. The dump walks the blob itself and shows ids as hashes, since the names are not stored.
 */
#include "Runtime/AnimationEvaluation/ControllerSource.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/Core/Utilities/CRC32.h"

namespace orvane::animation
{
namespace
{
// Hashes the exact bytes of the name, so case and spelling must match what the run-time side
// hashes.
uint32_t Id(const std::string& name) { return CRC32::Compute(name.data(), name.size()); }

// The exit time of a ConditionConstant has no counterpart here; Builder leaves that field as the
// new record has it.
struct SourceCondition
{
    uint32_t mode = kConditionIf;
    std::string parameter;
    float threshold = 0.0f;
};

// Serves state transitions, any-state transitions and selector choices alike. For a choice only
// the destination and the conditions reach the blob, as SelectorTransitionConstant has no room for
// the timing options.
struct SourceTransition
{
    // Kept because destinations are resolved after parsing, when the line at hand is long gone;
    // Builder::Destination puts it in its error.
    int line = 0;
    std::string destination;
    bool hasExit = false;
    // Stored even when hasExit is false; the default is the same 0.9 that TransitionConstant has.
    float exit = 0.9f;
    float duration = 0.0f;
    float offset = 0.0f;
    bool fixed = false;
    int32_t interrupt = 0;
    bool ordered = true;
    bool self = false;
    std::vector<SourceCondition> conditions;
};

// Leaf and blend node in one struct. Tree reads the clip fields only when leaf is set and the
// blend fields only when it is not.
struct SourceNode
{
    bool leaf = false;
    uint32_t type = 0;
    uint32_t clip = kNoClip;
    float duration = 1.0f;
    float cycle = 0.0f;
    bool mirror = false;
    std::string x, y;
    // Positions in the tree's own node list, counted from 0 in the order the node lines are
    // written, so a parent can name nodes that follow it.
    std::vector<uint32_t> children;
    std::vector<float> thresholds;
    std::vector<Vector2f> positions;
    // One name per child for a direct blend; "-" stands for a child without a parameter.
    std::vector<std::string> parameters;
    bool normalized = false;
};

struct SourceState
{
    std::string name;
    bool loop = false, mirror = false, footIK = true;
    float speed = 1.0f, cycle = 0.0f;
    std::string tag;
    // One entry per "tree" or "nomotion" line: the position in trees, or -1 for no motion. The
    // lines tree, nomotion, tree give 0, -1, 1 with two entries in trees.
    std::vector<int32_t> treeIndexes;
    std::vector<std::vector<SourceNode>> trees;
    std::vector<SourceTransition> transitions;
};

struct SourceSelector
{
    std::string name;
    bool entry = false;
    std::vector<SourceTransition> choices;
};

struct SourceMachine
{
    std::string name;
    uint32_t motionSets = 1;
    // Held as a name because the states come later in the text; Builder::Machine turns it into an
    // index while it walks them.
    std::string defaultState;
    std::vector<SourceState> states;
    std::vector<SourceTransition> any;
    std::vector<SourceSelector> selectors;
};

struct SourceLayer
{
    std::string name;
    // Both are plain indexes, not names: machine counts the "machine" lines from 0, so a layer can
    // be written before the machine it plays.
    uint32_t machine = 0, motionSet = 0;
    float weight = 1.0f;
    bool additive = false, ik = true, synced = false;
    uint32_t mask[3] = {};
    std::vector<std::pair<std::string, float>> skeleton;
};

struct SourceParameter
{
    std::string name;
    uint32_t type = kFloatType;
    // Read as a float for every type; Controller converts it when it fills the section of that
    // type.
    float value = 0.0f;
};

// The order in these lists is the order in the blob, so a machine's or layer's position here is
// its final index.
struct Source
{
    std::vector<SourceParameter> parameters;
    std::vector<SourceMachine> machines;
    std::vector<SourceLayer> layers;
};

// A cursor over the words of one line. A refused Number or Unsigned leaves the cursor in place,
// which the parsers rely on: the word stays to be read as something else or to make the line fail
// as left over. Words are split at white space, so no name can hold a space.
class Tokens
{
public:
    explicit Tokens(const std::string& line)
    {
        // Without a '#', find gives npos and substr keeps the whole line. With one, the rest is
        // dropped wherever it stands, so a name cannot contain '#'.
        std::istringstream in(line.substr(0, line.find('#')));
        std::string word;
        while (in >> word)
            m_Words.push_back(word);
    }
    bool Empty() const { return m_Next >= m_Words.size(); }
    // An empty string means the line has run out; callers test for it where a name is required.
    std::string Word() { return Empty() ? std::string() : m_Words[m_Next++]; }
    bool Number(float& value)
    {
        if (Empty())
            return false;
        char* end = nullptr;
        const std::string& w = m_Words[m_Next];
        // The value is written before the word is judged, so after a refusal it no longer holds
        // what the caller put there.
        value = std::strtof(w.c_str(), &end);
        // The whole word has to be a number: "1.5x" stops at the x and is refused.
        if (end == w.c_str() || *end != '\0')
            return false;
        ++m_Next;
        return true;
    }
    // A whole number of 32 bits, read as an integer (a float holds only 24 bits exactly, so a
    // mask word read through one lost its low bits or, at 2^32 - 1, became 2^32).
    bool Unsigned(uint32_t& value)
    {
        if (Empty())
            return false;
        const std::string& w = m_Words[m_Next];
        // Only digits get through, because strtoull itself would take "-1" and wrap it. Ten digits
        // at most keep the result inside 64 bits, so the range test below sees the true value;
        // leading zeros count towards the ten.
        if (w.empty() || w.size() > 10 || w.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long long v = std::strtoull(w.c_str(), nullptr, 10);
        if (v > 4294967295ull)
            return false;
        value = static_cast<uint32_t>(v);
        ++m_Next;
        return true;
    }
    // Numbers up to the next word that is not one.
    template <class T>
    void Numbers(std::vector<T>& out)
    {
        float f;
        // The read that fails ends the list and leaves its word for the caller. In "children 1 2
        // thresholds 0 1" the first list takes 1 and 2 and the next word is "thresholds". Values
        // are added to what out already holds, so a repeated keyword extends its list.
        while (Number(f))
            out.push_back(static_cast<T>(f));
    }

private:
    std::vector<std::string> m_Words;
    size_t m_Next = 0;
};

// Returns false so that a caller can set the message and leave in one statement.
bool Fail(std::string& error, int line, const std::string& what)
{
    error = "line " + std::to_string(line) + ": " + what;
    return false;
}

bool ConditionMode(const std::string& word, uint32_t& mode)
{
    static const std::pair<const char*, uint32_t> kModes[] = {{"if", kConditionIf},         {"ifnot", kConditionIfNot},
                                                              {"greater", kConditionGreater}, {"less", kConditionLess},
                                                              {"equals", kConditionEquals},   {"notequal", kConditionNotEqual}};
    for (const auto& [name, value] : kModes)
        if (word == name)
        {
            mode = value;
            return true;
        }
    // A word that is not in the table may be a plain number, which is taken as it stands. This
    // lets a source hold a mode the table has no word for, such as 5.
    char* end = nullptr;
    const unsigned long number = std::strtoul(word.c_str(), &end, 10);
    mode = static_cast<uint32_t>(number);
    // For an empty word end points at the terminator as well, so the test on *end alone would
    // accept it as 0.
    return !word.empty() && *end == '\0';
}

// The destination comes first, then options in any order; a repeated option overwrites the earlier
// one. An option whose number is missing matches no other branch and falls through to the final
// refusal.
bool TransitionOptions(Tokens& t, SourceTransition& transition)
{
    transition.destination = t.Word();
    if (transition.destination.empty())
        return false;
    while (!t.Empty())
    {
        const std::string option = t.Word();
        float value = 0.0f;
        if (option == "exit" && t.Number(value))
        {
            // Giving a time is what turns the exit time on; there is no separate word for it.
            transition.hasExit = true;
            transition.exit = value;
        }
        else if (option == "duration" && t.Number(value))
            transition.duration = value;
        else if (option == "offset" && t.Number(value))
            transition.offset = value;
        else if (option == "interrupt" && t.Number(value))
            transition.interrupt = static_cast<int32_t>(value);
        else if (option == "fixed")
            transition.fixed = true;
        else if (option == "unordered")
            transition.ordered = false;
        else if (option == "self")
            transition.self = true;
        else
            return false;
    }
    return true;
}

// Reads the rest of a node line, whose first word is kind. Only the form is judged here: list
// lengths are not compared with each other, and child and clip indexes are not compared with what
// they index.
bool ParseNode(Tokens& t, const std::string& kind, SourceNode& node)
{
    if (kind == "leaf")
    {
        node.leaf = true;
        // The clip index is required and stands before the options. It is read as an integer so
        // that large values stay exact.
        if (!t.Unsigned(node.clip))
            return false;
        while (!t.Empty())
        {
            const std::string option = t.Word();
            if (option == "duration" && t.Number(node.duration))
                continue;
            if (option == "cycle" && t.Number(node.cycle))
                continue;
            if (option == "mirror")
            {
                node.mirror = true;
                continue;
            }
            return false;
        }
        return true;
    }
    if (kind == "blend1d")
    {
        node.type = kBlendSimple1D;
        // A forgotten name makes the next word the parameter: in "blend1d children 1 2" the name
        // becomes "children", then "1" is no list keyword and the line is refused.
        node.x = t.Word();
    }
    else if (kind == "blend2d")
    {
        const std::string form = t.Word();
        // 99 only marks an unknown form and is refused by the next test.
        node.type = form == "simple" ? kBlendSimpleDirectional2D : form == "freeform" ? kBlendFreeformDirectional2D
                                                               : form == "cartesian"  ? kBlendFreeformCartesian2D
                                                                                      : 99u;
        if (node.type == 99u)
            return false;
        node.x = t.Word();
        node.y = t.Word();
    }
    else if (kind == "direct")
    {
        node.type = kBlendDirect;
        const std::string form = t.Word();
        if (form != "normalized" && form != "plain")
            return false;
        node.normalized = form == "normalized";
    }
    else
        return false;
    // The lists may come in any order, except that "parameters" takes every word left on the line
    // and so has to be the last.
    while (!t.Empty())
    {
        const std::string list = t.Word();
        if (list == "children")
            t.Numbers(node.children);
        else if (list == "thresholds")
            t.Numbers(node.thresholds);
        else if (list == "positions")
        {
            // Read as one flat list and then paired: 0 1 1 0 becomes (0, 1) and (1, 0). An odd
            // count has a coordinate without its partner and is refused.
            std::vector<float> xy;
            t.Numbers(xy);
            if (xy.size() % 2 != 0)
                return false;
            for (size_t i = 0; i < xy.size(); i += 2)
                node.positions.push_back(Vector2f(xy[i], xy[i + 1]));
        }
        else if (list == "parameters")
            while (!t.Empty())
                node.parameters.push_back(t.Word());
        else
            return false;
    }
    return true;
}

// Reads one statement per line and attaches it to the record last opened. On failure source is
// left partly filled and error names the line.
bool Parse(const std::vector<std::pair<int, std::string>>& lines, Source& source, std::string& error)
{
    // These point at the last elements of vectors that may move their elements when they grow, so
    // each is taken again right after its own vector gets a new element. A new state also clears
    // transition and tree, which belonged to the state before it.
    SourceMachine* machine = nullptr;
    SourceState* state = nullptr;
    std::vector<SourceNode>* tree = nullptr;
    SourceTransition* transition = nullptr;
    SourceSelector* selector = nullptr;
    SourceLayer* layer = nullptr;
    for (const auto& [number, text] : lines)
    {
        Tokens t(text);
        if (t.Empty())
            continue;
        const std::string keyword = t.Word();
        // A statement in the right place that cannot be read clears ok and gets the common message
        // at the end of the loop. A statement without its owner mostly returns at once with a
        // message of its own, before the null pointer is used.
        bool ok = true;
        if (keyword == "parameter")
        {
            SourceParameter parameter;
            parameter.name = t.Word();
            const std::string type = t.Word();
            // 0 marks an unknown type word, which relies on none of the type constants being 0.
            parameter.type = type == "float" ? kFloatType : type == "int" ? kInt32Type : type == "bool" ? kBoolType
                                                                       : type == "trigger"            ? kTriggerType
                                                                                                      : 0u;
            ok = !parameter.name.empty() && parameter.type != 0u;
            // The default value is optional and stays 0 without it.
            if (!t.Empty())
                ok = ok && t.Number(parameter.value);
            source.parameters.push_back(parameter);
        }
        else if (keyword == "machine")
        {
            source.machines.emplace_back();
            machine = &source.machines.back();
            machine->name = t.Word();
            // A new machine starts with nothing open, so a transition, tree, choice or condition
            // line directly after it is refused instead of landing in the machine before.
            state = nullptr;
            selector = nullptr;
            transition = nullptr;
        }
        else if (keyword == "motionsets" || keyword == "default")
        {
            // Outside a machine ok turns false here, and the tests on ok below keep the null
            // pointer from being used.
            ok = machine != nullptr;
            if (ok && keyword == "motionsets")
                ok = t.Unsigned(machine->motionSets);
            else if (ok)
                machine->defaultState = t.Word();
        }
        else if (keyword == "state")
        {
            if (machine == nullptr)
                return Fail(error, number, "a state outside a machine");
            machine->states.emplace_back();
            state = &machine->states.back();
            state->name = t.Word();
            // A state closes the selector, and a selector closes the state, so at most one of the
            // two is open at a time.
            selector = nullptr;
            transition = nullptr;
            tree = nullptr;
            // Options may come in any order; the loop ends at the first one it cannot read, and
            // that fails the line.
            while (ok && !t.Empty())
            {
                const std::string option = t.Word();
                if (option == "loop")
                    state->loop = true;
                else if (option == "mirror")
                    state->mirror = true;
                else if (option == "nofootik")
                    state->footIK = false;
                else if (option == "speed")
                    ok = t.Number(state->speed);
                else if (option == "cycle")
                    ok = t.Number(state->cycle);
                else if (option == "tag")
                    state->tag = t.Word();
                else
                    ok = false;
            }
        }
        else if (keyword == "tree" || keyword == "nomotion")
        {
            if (state == nullptr)
                return Fail(error, number, "a tree outside a state");
            // Takes a place in the index list without adding a tree, so the entries after it keep
            // their positions.
            if (keyword == "nomotion")
                state->treeIndexes.push_back(-1);
            else
            {
                // The size before the tree is added is the index the new tree will have, so this
                // has to come before emplace_back.
                state->treeIndexes.push_back(static_cast<int32_t>(state->trees.size()));
                state->trees.emplace_back();
                tree = &state->trees.back();
            }
        }
        else if (keyword == "leaf" || keyword == "blend1d" || keyword == "blend2d" || keyword == "direct")
        {
            if (tree == nullptr)
                return Fail(error, number, "a node outside a tree");
            // The place in this vector is the number by which the child lists refer to the node.
            tree->emplace_back();
            ok = ParseNode(t, keyword, tree->back());
        }
        else if (keyword == "transition" || keyword == "anystate" || keyword == "choice")
        {
            // The keyword picks the owner and a null list means that owner is not open. "anystate"
            // needs only a machine, so it can stand among the lines of a state or selector without
            // closing it.
            std::vector<SourceTransition>* list = keyword == "transition" ? (state != nullptr ? &state->transitions : nullptr)
                                                  : keyword == "anystate" ? (machine != nullptr ? &machine->any : nullptr)
                                                                          : (selector != nullptr ? &selector->choices : nullptr);
            if (list == nullptr)
                return Fail(error, number, "a " + keyword + " outside its owner");
            list->emplace_back();
            transition = &list->back();
            transition->line = number;
            ok = TransitionOptions(t, *transition);
        }
        else if (keyword == "when")
        {
            // Conditions go to the latest transition, any-state transition or choice, whichever
            // was written last.
            if (transition == nullptr)
                return Fail(error, number, "a condition outside a transition");
            SourceCondition condition;
            ok = ConditionMode(t.Word(), condition.mode);
            condition.parameter = t.Word();
            ok = ok && !condition.parameter.empty();
            // The threshold may be left out, as for "if" and "ifnot"; it then stays 0.
            if (!t.Empty())
                ok = ok && t.Number(condition.threshold);
            transition->conditions.push_back(condition);
        }
        else if (keyword == "selector")
        {
            if (machine == nullptr)
                return Fail(error, number, "a selector outside a machine");
            machine->selectors.emplace_back();
            selector = &machine->selectors.back();
            selector->name = t.Word();
            const std::string kind = t.Word();
            // The kind is required; another word, or none, fails the line.
            ok = kind == "entry" || kind == "exit";
            selector->entry = kind == "entry";
            state = nullptr;
            transition = nullptr;
        }
        else if (keyword == "layer")
        {
            // Opening a layer leaves the machine pointers as they are, so a layer can be written
            // between the lines of a machine.
            source.layers.emplace_back();
            layer = &source.layers.back();
            layer->name = t.Word();
            while (ok && !t.Empty())
            {
                // "mask" takes three whole numbers, one for each word of the body mask, and all
                // three are required.
                const std::string option = t.Word();
                if (option == "machine")
                    ok = t.Unsigned(layer->machine);
                else if (option == "motionset")
                    ok = t.Unsigned(layer->motionSet);
                else if (option == "weight")
                    ok = t.Number(layer->weight);
                else if (option == "additive")
                    layer->additive = true;
                else if (option == "noik")
                    layer->ik = false;
                else if (option == "synced")
                    layer->synced = true;
                else if (option == "mask")
                    ok = t.Unsigned(layer->mask[0]) && t.Unsigned(layer->mask[1]) && t.Unsigned(layer->mask[2]);
                else
                    ok = false;
            }
        }
        else if (keyword == "skeleton")
        {
            if (layer == nullptr)
                return Fail(error, number, "a skeleton mask outside a layer");
            std::pair<std::string, float> element;
            // The bone path is a single word and its weight is required.
            element.first = t.Word();
            ok = t.Number(element.second);
            layer->skeleton.push_back(element);
        }
        else
            return Fail(error, number, "unknown statement \"" + keyword + "\"");
        // Words left over fail the line too, which is how "tree 3" or an extra number after a
        // threshold is caught.
        if (!ok || !t.Empty())
            return Fail(error, number, "cannot read \"" + text + "\"");
    }
    return true;
}

// The blob of a parsed source.
class Builder
{
public:
    // Keeps references to both arguments, so they have to outlive the builder. It frees nothing:
    // when a build stops early, the records made so far stay with the allocator.
    Builder(memory::Allocator& allocator, std::string& error) : m_Allocator(allocator), m_Error(error) {}

    // The one place where this class takes blob memory, so every record and array of a constant
    // comes from the same allocator.
    template <class T>
    T* New(uint64_t count = 1)
    {
        return blob::NewBlobElements<T>(&m_Allocator, count);
    }

    template <class T>
    void Array(OffsetPtr<T>& ptr, uint32_t& count, const std::vector<T>& values)
    {
        count = static_cast<uint32_t>(values.size());
        T* elements = New<T>(values.size());
        // Copies bytes, so T has to be plain data such as numbers, vectors or id records. Records
        // with OffsetPtr members go through Records and are filled in place. A std::vector<bool>
        // cannot be passed either, having no addressable elements.
        for (size_t i = 0; i < values.size(); ++i)
            std::memcpy(static_cast<void*>(elements + i), &values[i], sizeof(T));
        ptr.Set(elements);
    }

    // Makes a list in the two levels the blob uses: one block of n pointers and a separate new
    // record behind each. For n = 3 that is one block and three records. The caller fills the
    // records through the returned block.
    template <class T>
    BlobRecordPtr<T>* Records(OffsetPtr<BlobRecordPtr<T>>& list, uint32_t& count, size_t n)
    {
        count = static_cast<uint32_t>(n);
        BlobRecordPtr<T>* elements = New<BlobRecordPtr<T>>(n);
        list.Set(elements);
        for (size_t i = 0; i < n; ++i)
            elements[i].Set(New<T>());
        return elements;
    }

    // Turns a written destination into its stored number. It searches the parsed machine, not the
    // blob, so a state whose record is not filled yet can be named. When a name occurs twice, the
    // first one is taken.
    bool Destination(const SourceMachine& machine, const SourceTransition& transition, uint32_t& destination)
    {
        const std::string& name = transition.destination;
        // This is tested before the states, so "none" is a reserved word.
        if (name == "none")
        {
            destination = kNoDestination;
            return true;
        }
        // Reading the first character is fine because TransitionOptions refuses an empty
        // destination. An '@' name without a matching selector goes on to the state search, so a
        // state whose own name starts with '@' can still be found.
        if (name[0] == '@')
        {
            for (size_t k = 0; k < machine.selectors.size(); ++k)
                if (machine.selectors[k].name == name.substr(1))
                {
                    // The third selector, k = 2, is stored as 30002, which DecodeDestination's
                    // numbering keeps apart from state indexes.
                    destination = kSelectorStateEncodeBase + static_cast<uint32_t>(k);
                    return true;
                }
        }
        for (size_t s = 0; s < machine.states.size(); ++s)
            if (machine.states[s].name == name)
            {
                destination = static_cast<uint32_t>(s);
                return true;
            }
        return Fail(m_Error, transition.line, "no state or selector \"" + name + "\"");
    }

    // Shared by transitions and selector choices, whose condition lists have the same form.
    void Conditions(OffsetPtr<BlobRecordPtr<ConditionConstant>>& list, uint32_t& count, const std::vector<SourceCondition>& conditions)
    {
        BlobRecordPtr<ConditionConstant>* records = Records(list, count, conditions.size());
        for (size_t i = 0; i < conditions.size(); ++i)
        {
            records[i]->m_ConditionMode = conditions[i].mode;
            // The name is hashed without looking for a declared parameter; a condition on an
            // unknown id only fails its test at run time.
            records[i]->m_EventID = Id(conditions[i].parameter);
            records[i]->m_EventThreshold = conditions[i].threshold;
        }
    }

    // Fills one transition list; from is the text that stands for the owner in the ids. Returns
    // false at the first destination that cannot be resolved, with the error already set.
    bool Transitions(const SourceMachine& machine, OffsetPtr<BlobRecordPtr<TransitionConstant>>& list, uint32_t& count,
                     const std::vector<SourceTransition>& transitions, const std::string& from)
    {
        BlobRecordPtr<TransitionConstant>* records = Records(list, count, transitions.size());
        for (size_t i = 0; i < transitions.size(); ++i)
        {
            const SourceTransition& s = transitions[i];
            TransitionConstant& t = *records[i];
            if (!Destination(machine, s, t.m_DestinationState))
                return false;
            // Ids come from the names as written, '@' included. From state Idle of machine Base to
            // Run, the id hashes "Idle -> Run" and the full path "Base.Idle -> Run". Two
            // transitions between the same pair therefore share both ids.
            const std::string name = from + " -> " + s.destination;
            t.m_ID = Id(name);
            t.m_FullPathID = Id(machine.name + "." + name);
            t.m_UserID = 0;
            t.m_HasExitTime = s.hasExit;
            t.m_ExitTime = s.exit;
            t.m_TransitionDuration = s.duration;
            t.m_TransitionOffset = s.offset;
            t.m_HasFixedDuration = s.fixed;
            t.m_InterruptionSource = s.interrupt;
            t.m_OrderedInterruption = s.ordered;
            t.m_CanTransitionToSelf = s.self;
            Conditions(t.m_ConditionConstantArray, t.m_ConditionConstantCount, s.conditions);
        }
        return true;
    }

    // Works out the values a freeform blend needs for pairs of children, so they need not be
    // computed at run time. It reads the count and positions back from data, so those have to be
    // stored first. With polar the pairs hold angle and magnitude differences, otherwise plain
    // offsets.
    void Precompute(Blend2dDataConstant& data, bool polar)
    {
        const uint32_t n = data.m_ChildCount;
        std::vector<float> magnitudes, inverses;
        std::vector<Vector2f> pairs;
        for (uint32_t i = 0; i < n; ++i)
        {
            const Vector2f& p = data.m_ChildPositionArray[i];
            magnitudes.push_back(std::sqrt(p.x * p.x + p.y * p.y));
        }
        // The pair from child i to child j lands at j * n + i. Swapping the loops would exchange
        // the two directions of every pair.
        for (uint32_t j = 0; j < n; ++j)
            for (uint32_t i = 0; i < n; ++i)
            {
                const Vector2f& a = data.m_ChildPositionArray[i];
                const Vector2f& c = data.m_ChildPositionArray[j];
                if (polar)
                {
                    // The cross and dot products give the signed angle from a to c; the second
                    // part is the change in length. For a = (1, 0) and c = (0, 2) that is atan2(2,
                    // 0), a quarter turn, and 2 - 1 = 1. A child at the origin makes both products
                    // 0 and so the angle 0.
                    pairs.push_back(Vector2f(std::atan2(a.x * c.y - a.y * c.x, a.x * c.x + a.y * c.y), magnitudes[j] - magnitudes[i]));
                    const float average = 0.5f * (magnitudes[i] + magnitudes[j]);
                    // For lengths 1 and 2 the average is 1.5 and about 0.667 is stored. Two
                    // children at the origin give 0 instead of a division by zero.
                    inverses.push_back(average > 0.0f ? 1.0f / average : 0.0f);
                }
                else
                {
                    const Vector2f d(c.x - a.x, c.y - a.y);
                    pairs.push_back(d);
                    // In this form the inverse array holds one over the squared distance: from (0,
                    // 0) to (3, 4) that is 1 / 25 = 0.04. A child paired with itself has distance
                    // 0 and stores 0.
                    const float squared = d.x * d.x + d.y * d.y;
                    inverses.push_back(squared > 0.0f ? 1.0f / squared : 0.0f);
                }
            }
        Array(data.m_ChildMagnitudeArray, data.m_ChildMagnitudeCount, magnitudes);
        Array(data.m_ChildPairVectorArray, data.m_ChildPairVectorCount, pairs);
        Array(data.m_ChildPairAvgMagInvArray, data.m_ChildPairAvgMagInvCount, inverses);
        // Each child lists all the others, with no pair left out: for n = 3, child 1 gets 0 and 2.
        // The lists are made in the blob first and filled there, because each holds an OffsetPtr.
        MotionNeighborList* lists = New<MotionNeighborList>(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            std::vector<uint32_t> others;
            for (uint32_t j = 0; j < n; ++j)
                if (j != i)
                    others.push_back(j);
            Array(lists[i].m_NeighborArray, lists[i].m_Count, others);
        }
        data.m_ChildNeighborListArray.Set(lists);
        data.m_ChildNeighborListCount = n;
    }

    // Makes one record per parsed node in the same order, which is what keeps the written child
    // indexes valid in the blob.
    void Tree(BlendTreeConstant& tree, const std::vector<SourceNode>& nodes)
    {
        BlobRecordPtr<BlendTreeNodeConstant>* records = Records(tree.m_NodeArray, tree.m_NodeCount, nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const SourceNode& s = nodes[i];
            BlendTreeNodeConstant& node = *records[i];
            // Every node carries its three data records, as the stored form writes them.
            node.m_Blend1dData.Set(New<Blend1dDataConstant>());
            node.m_Blend2dData.Set(New<Blend2dDataConstant>());
            node.m_BlendDirectData.Set(New<BlendDirectDataConstant>());
            // A leaf ends here; its blend fields and the three data records stay as they were
            // made.
            if (s.leaf)
            {
                node.m_ClipID = s.clip;
                node.m_Duration = s.duration;
                node.m_CycleOffset = s.cycle;
                node.m_Mirror = s.mirror;
                continue;
            }
            node.m_BlendType = s.type;
            // 0xFFFFFFFF stands for no parameter. Only a 2D blend has a y name, so other nodes get
            // that value in the second field.
            node.m_BlendEventID = s.x.empty() ? 0xFFFFFFFFu : Id(s.x);
            node.m_BlendEventYID = s.y.empty() ? 0xFFFFFFFFu : Id(s.y);
            Array(node.m_ChildIndices, node.m_ChildCount, s.children);
            Array(node.m_Blend1dData->m_ChildThresholdArray, node.m_Blend1dData->m_ChildCount, s.thresholds);
            // A node without positions keeps its 2D record untouched.
            if (!s.positions.empty())
            {
                Array(node.m_Blend2dData->m_ChildPositionArray, node.m_Blend2dData->m_ChildCount, s.positions);
                // The simple directional form stores its positions alone; only the two freeform
                // forms get the pair tables.
                if (s.type != kBlendSimpleDirectional2D)
                    Precompute(*node.m_Blend2dData, s.type == kBlendFreeformDirectional2D);
            }
            // Built in the order written so that entry i belongs to child i; "-" keeps the place
            // of a child without a parameter.
            std::vector<uint32_t> ids;
            for (const std::string& name : s.parameters)
                ids.push_back(name == "-" ? 0xFFFFFFFFu : Id(name));
            Array(node.m_BlendDirectData->m_ChildBlendEventIDArray, node.m_BlendDirectData->m_ChildCount, ids);
            node.m_BlendDirectData->m_NormalizedBlendValues = s.normalized;
        }
    }

    // Fills one machine record: the states with their trees and transitions, then the any-state
    // transitions, then the selectors. Returns false as soon as a destination cannot be resolved.
    bool Machine(StateMachineConstant& constant, const SourceMachine& machine)
    {
        constant.m_MotionSetCount = machine.motionSets;
        BlobRecordPtr<StateConstant>* states = Records(constant.m_StateConstantArray, constant.m_StateConstantCount, machine.states.size());
        for (size_t s = 0; s < machine.states.size(); ++s)
        {
            const SourceState& source = machine.states[s];
            StateConstant& state = *states[s];
            state.m_NameID = Id(source.name);
            // State Idle of machine Base has the name id of "Idle" and the path id of "Base.Idle".
            // The source has no deeper nesting, so the full path is the same id.
            state.m_PathID = Id(machine.name + "." + source.name);
            state.m_FullPathID = state.m_PathID;
            // A state without a tag stores 0.
            state.m_TagID = source.tag.empty() ? 0 : Id(source.tag);
            state.m_Speed = source.speed;
            state.m_CycleOffset = source.cycle;
            state.m_Loop = source.loop;
            state.m_Mirror = source.mirror;
            state.m_IKOnFeet = source.footIK;
            // The name becomes an index here; without a match the record keeps the default state
            // it was made with.
            if (machine.defaultState == source.name)
                constant.m_DefaultState = static_cast<uint32_t>(s);
            Array(state.m_BlendTreeConstantIndexArray, state.m_BlendTreeConstantIndexCount, source.treeIndexes);
            BlobRecordPtr<BlendTreeConstant>* trees = Records(state.m_BlendTreeConstantArray, state.m_BlendTreeCount, source.trees.size());
            for (size_t t = 0; t < source.trees.size(); ++t)
                Tree(*trees[t], source.trees[t]);
            if (!Transitions(machine, state.m_TransitionConstantArray, state.m_TransitionConstantCount, source.transitions, source.name))
                return false;
        }
        // The fixed text stands in for a state name, so the id of such a transition is the hash
        // of, for example, "Any State -> Run".
        if (!Transitions(machine, constant.m_AnyStateTransitionConstantArray, constant.m_AnyStateTransitionConstantCount, machine.any,
                         "Any State"))
            return false;
        BlobRecordPtr<SelectorStateConstant>* selectors =
            Records(constant.m_SelectorStateConstantArray, constant.m_SelectorStateConstantCount, machine.selectors.size());
        for (size_t k = 0; k < machine.selectors.size(); ++k)
        {
            const SourceSelector& source = machine.selectors[k];
            SelectorStateConstant& selector = *selectors[k];
            // Formed in the same way as a state's path id, so a selector and a state with the same
            // name in one machine have the same id.
            selector.m_FullPathID = Id(machine.name + "." + source.name);
            selector.m_IsEntry = source.entry;
            BlobRecordPtr<SelectorTransitionConstant>* choices =
                Records(selector.m_TransitionConstantArray, selector.m_TransitionConstantCount, source.choices.size());
            for (size_t c = 0; c < source.choices.size(); ++c)
            {
                if (!Destination(machine, source.choices[c], choices[c]->m_Destination))
                    return false;
                Conditions(choices[c]->m_ConditionConstantArray, choices[c]->m_ConditionConstantCount, source.choices[c].conditions);
            }
        }
        return true;
    }

    // Builds the whole constant: parameters and their defaults, then machines, then layers.
    // Returns null when a machine has a destination that cannot be resolved, with the error
    // already set.
    ControllerConstant* Controller(const Source& source)
    {
        ControllerConstant* controller = New<ControllerConstant>();
        auto* values = New<ValueArrayConstant>();
        std::vector<ValueConstant> entries;
        uint32_t floats = 0, ints = 0, bools = 0;
        // The index counts within the section of the type, and triggers share the bool section.
        // Speed float, Jump bool, Turn float, Fire trigger get 0, 0, 1, 1.
        for (const SourceParameter& p : source.parameters)
            entries.push_back({Id(p.name), p.type, p.type == kFloatType ? floats++ : p.type == kInt32Type ? ints++ : bools++});
        Array(values->m_ValueArray, values->m_Count, entries);
        controller->m_Values.Set(values);
        ValueArray* defaults = New<ValueArray>();
        std::vector<float> floatValues;
        std::vector<int32_t> intValues;
        std::vector<bool> boolValues;
        // Has to sort the types exactly as the loop above does, in the same order, or an index
        // would point at another parameter's default.
        for (const SourceParameter& p : source.parameters)
        {
            // Ints drop the fraction, so 2.7 becomes 2; for bools and triggers any value other
            // than 0 is true.
            if (p.type == kFloatType)
                floatValues.push_back(p.value);
            else if (p.type == kInt32Type)
                intValues.push_back(static_cast<int32_t>(p.value));
            else
                boolValues.push_back(p.value != 0.0f);
        }
        Array(defaults->m_FloatValues, defaults->m_FloatCount, floatValues);
        Array(defaults->m_IntValues, defaults->m_IntCount, intValues);
        // std::vector<bool> packs its elements, so the byte copy in Array cannot be used; the
        // count and the flags are set by hand.
        defaults->m_BoolCount = static_cast<uint32_t>(boolValues.size());
        bool* flags = New<bool>(boolValues.size());
        for (size_t i = 0; i < boolValues.size(); ++i)
            flags[i] = boolValues[i];
        defaults->m_BoolValues.Set(flags);
        controller->m_DefaultValues.Set(defaults);

        BlobRecordPtr<StateMachineConstant>* machines =
            Records(controller->m_StateMachineArray, controller->m_StateMachineCount, source.machines.size());
        for (size_t m = 0; m < source.machines.size(); ++m)
            if (!Machine(*machines[m], source.machines[m]))
                return nullptr;
        BlobRecordPtr<LayerConstant>* layers = Records(controller->m_LayerArray, controller->m_LayerCount, source.layers.size());
        for (size_t l = 0; l < source.layers.size(); ++l)
        {
            const SourceLayer& s = source.layers[l];
            LayerConstant& layer = *layers[l];
            // Both indexes are stored as written; CheckControllerConstant is what compares them
            // with the machines and motion sets.
            layer.m_StateMachineIndex = s.machine;
            layer.m_StateMachineMotionSetIndex = s.motionSet;
            layer.m_BodyMask = {s.mask[0], s.mask[1], s.mask[2]};
            layer.m_Binding = Id(s.name);
            layer.m_LayerBlendingMode = s.additive ? 1 : 0;
            layer.m_DefaultWeight = s.weight;
            layer.m_IKPass = s.ik;
            layer.m_SyncedLayerAffectsTiming = s.synced;
            // Made even when the layer has no "skeleton" line, with a count of 0, so that the
            // record is present.
            SkeletonMask* mask = New<SkeletonMask>();
            std::vector<SkeletonMaskElement> elements;
            for (const auto& [path, weight] : s.skeleton)
                elements.push_back({Id(path), weight});
            Array(mask->m_Data, mask->m_Count, elements);
            layer.m_SkeletonMask.Set(mask);
        }
        return controller;
    }

private:
    memory::Allocator& m_Allocator;
    std::string& m_Error;
};
}  // namespace

// Numbers start at 1 and count blank lines, so they match what an editor shows. Each number
// travels with its line, so a caller can pass on only some of the lines and errors still name the
// right place.
std::vector<std::pair<int, std::string>> SplitSourceLines(const std::string& text)
{
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line))
        lines.emplace_back(++number, line);
    return lines;
}

// Returns the new constant, which lives in allocator, or null with the reason in error. Index
// ranges are not compared here, so run CheckControllerConstant before anything walks the result.
ControllerConstant* ReadControllerSource(const std::vector<std::pair<int, std::string>>& lines, memory::Allocator& allocator,
                                         std::string& error)
{
    Source source;
    if (!Parse(lines, source, error))
        return nullptr;
    Builder builder(allocator, error);
    return builder.Controller(source);
}

namespace
{
// Gathers the output line by line in text; nested records are shown by a greater depth.
class Dump
{
public:
    std::string text;

    // The attribute lets the compiler compare the arguments with the format. Its positions are 3
    // and 4 because the hidden this argument counts as the first.
    void Line(int depth, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        // vsnprintf stays inside the buffer and ends the text, so at most 511 characters are
        // printed per line, not counting the indent.
        char buffer[512];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(buffer, sizeof(buffer), format, arguments);
        va_end(arguments);
        text.append(static_cast<size_t>(depth) * 2, ' ');
        text += buffer;
        text += '\n';
    }

    void Conditions(int depth, const OffsetPtr<BlobRecordPtr<ConditionConstant>>& list, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const ConditionConstant& c = *list[i];
            Line(depth, "condition mode %u event %08x threshold %.6g exit %.6g", c.m_ConditionMode, c.m_EventID, c.m_EventThreshold,
                 c.m_ExitTime);
        }
    }

    // The text in what names the kind of list, as state and any-state transitions have the same
    // records.
    void Transitions(int depth, const char* what, const OffsetPtr<BlobRecordPtr<TransitionConstant>>& list, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const TransitionConstant& t = *list[i];
            // The bools become ints when passed as variable arguments, so %d fits them. The
            // destination is printed as stored: 30001 is selector 1 and 4294967295 is none.
            Line(depth,
                 "%s %u destination %u full %08x id %08x user %08x duration %.6g offset %.6g exit %.6g has-exit %d fixed %d "
                 "interrupt %d ordered %d self %d",
                 what, i, t.m_DestinationState, t.m_FullPathID, t.m_ID, t.m_UserID, t.m_TransitionDuration, t.m_TransitionOffset,
                 t.m_ExitTime, t.m_HasExitTime, t.m_HasFixedDuration, t.m_InterruptionSource, t.m_OrderedInterruption,
                 t.m_CanTransitionToSelf);
            Conditions(depth + 1, t.m_ConditionConstantArray, t.m_ConditionConstantCount);
        }
    }

    // Puts a space before each value, so {1, 2} gives " 1 2" and an empty list gives nothing;
    // callers can append it straight after a label. The format is for one value and has to suit T,
    // which the compiler does not compare here as it does for Line.
    template <class T>
    std::string List(const T* values, uint32_t count, const char* format)
    {
        std::string out;
        // Enough for the formats in use; the longest, a float with %.6g, takes about a dozen
        // characters.
        char buffer[32];
        for (uint32_t i = 0; i < count; ++i)
        {
            std::snprintf(buffer, sizeof(buffer), format, values[i]);
            out += ' ';
            out += buffer;
        }
        return out;
    }

    void Node(int depth, uint32_t index, const BlendTreeNodeConstant& n)
    {
        // The string from List lives until the whole call has ended, so its c_str can be passed on
        // directly.
        Line(depth, "node %u type %u event %08x event-y %08x clip %u duration %.6g cycle %.6g mirror %d children%s", index,
             n.m_BlendType, n.m_BlendEventID, n.m_BlendEventYID, n.m_ClipID, n.m_Duration, n.m_CycleOffset, n.m_Mirror,
             List(n.m_ChildIndices.Get(), n.m_ChildCount, "%u").c_str());
        // Nodes carry their data records even when unused, so the count decides whether a line is
        // printed; a leaf from the source shows only its node line.
        if (const Blend1dDataConstant* d = n.m_Blend1dData.Get(); d != nullptr && d->m_ChildCount != 0)
            Line(depth + 1, "thresholds%s", List(d->m_ChildThresholdArray.Get(), d->m_ChildCount, "%.6g").c_str());
        if (const Blend2dDataConstant* d = n.m_Blend2dData.Get(); d != nullptr && d->m_ChildCount != 0)
        {
            std::string positions;
            // Reads x and y as two floats in a row, so it depends on y directly following x in
            // Vector2f.
            for (uint32_t i = 0; i < d->m_ChildCount; ++i)
                positions += List(&d->m_ChildPositionArray[i].x, 2, "%.6g");
            Line(depth + 1, "positions%s", positions.c_str());
            Line(depth + 1, "magnitudes%s", List(d->m_ChildMagnitudeArray.Get(), d->m_ChildMagnitudeCount, "%.6g").c_str());
            std::string pairs;
            for (uint32_t i = 0; i < d->m_ChildPairVectorCount; ++i)
                pairs += List(&d->m_ChildPairVectorArray[i].x, 2, "%.6g");
            Line(depth + 1, "pairs%s", pairs.c_str());
            Line(depth + 1, "pair-inverses%s", List(d->m_ChildPairAvgMagInvArray.Get(), d->m_ChildPairAvgMagInvCount, "%.6g").c_str());
            for (uint32_t i = 0; i < d->m_ChildNeighborListCount; ++i)
            {
                const MotionNeighborList& list = d->m_ChildNeighborListArray[i];
                Line(depth + 1, "neighbours %u:%s", i, List(list.m_NeighborArray.Get(), list.m_Count, "%u").c_str());
            }
        }
        if (const BlendDirectDataConstant* d = n.m_BlendDirectData.Get(); d != nullptr && d->m_ChildCount != 0)
            Line(depth + 1, "direct normalized %d%s", d->m_NormalizedBlendValues,
                 List(d->m_ChildBlendEventIDArray.Get(), d->m_ChildCount, "%08x").c_str());
    }
};
}  // namespace

// Prints in index order, so the same constant gives the same text and two dumps can be compared
// line by line. Floats show six significant digits, so a smaller difference does not appear. The
// parameter records and skeleton masks may be null; the records in the lists have to be present
// and the counts have to fit their arrays.
std::string DumpControllerConstant(const ControllerConstant& constant)
{
    Dump d;
    if (const ValueArrayConstant* values = constant.m_Values.Get())
        for (uint32_t i = 0; i < values->m_Count; ++i)
            d.Line(0, "parameter %u id %08x type %u index %u", i, values->m_ValueArray[i].m_ID, values->m_ValueArray[i].m_Type,
                   values->m_ValueArray[i].m_Index);
    if (const ValueArray* defaults = constant.m_DefaultValues.Get())
    {
        // The position of a value in these lists is the index printed on the parameter line of the
        // matching type.
        d.Line(0, "defaults floats%s", d.List(defaults->m_FloatValues.Get(), defaults->m_FloatCount, "%.6g").c_str());
        d.Line(0, "defaults ints%s", d.List(defaults->m_IntValues.Get(), defaults->m_IntCount, "%d").c_str());
        std::string bools;
        for (uint32_t i = 0; i < defaults->m_BoolCount; ++i)
            bools += defaults->m_BoolValues[i] ? " 1" : " 0";
        d.Line(0, "defaults bools%s", bools.c_str());
    }
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& layer = *constant.m_LayerArray[l];
        d.Line(0, "layer %u binding %08x machine %u motion-set %u mask %08x %08x %08x blending %d weight %.6g ik %d synced-timing %d", l,
               layer.m_Binding, layer.m_StateMachineIndex, layer.m_StateMachineMotionSetIndex, layer.m_BodyMask.word0,
               layer.m_BodyMask.word1, layer.m_BodyMask.word2, layer.m_LayerBlendingMode, layer.m_DefaultWeight, layer.m_IKPass,
               layer.m_SyncedLayerAffectsTiming);
        if (const SkeletonMask* mask = layer.m_SkeletonMask.Get())
            for (uint32_t i = 0; i < mask->m_Count; ++i)
                d.Line(1, "skeleton %08x weight %.6g", mask->m_Data[i].m_PathHash, mask->m_Data[i].m_Weight);
    }
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
    {
        const StateMachineConstant& machine = *constant.m_StateMachineArray[m];
        d.Line(0, "machine %u default %u motion-sets %u", m, machine.m_DefaultState, machine.m_MotionSetCount);
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            // The numbers after "trees" refer to the tree lines below, with -1 for no motion.
            d.Line(1,
                   "state %u name %08x path %08x full %08x tag %08x speed-param %08x mirror-param %08x cycle-param %08x speed %.6g "
                   "cycle %.6g ik %d write-defaults %d loop %d mirror %d trees%s",
                   s, state.m_NameID, state.m_PathID, state.m_FullPathID, state.m_TagID, state.m_SpeedParamID, state.m_MirrorParamID,
                   state.m_CycleOffsetParamID, state.m_Speed, state.m_CycleOffset, state.m_IKOnFeet, state.m_WriteDefaultValues,
                   state.m_Loop, state.m_Mirror,
                   d.List(state.m_BlendTreeConstantIndexArray.Get(), state.m_BlendTreeConstantIndexCount, "%d").c_str());
            for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
            {
                const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[t];
                d.Line(2, "tree %u", t);
                for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
                    d.Node(3, n, *tree.m_NodeArray[n]);
            }
            d.Transitions(2, "transition", state.m_TransitionConstantArray, state.m_TransitionConstantCount);
        }
        d.Transitions(1, "anystate", machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount);
        for (uint32_t k = 0; k < machine.m_SelectorStateConstantCount; ++k)
        {
            const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[k];
            // Destinations elsewhere in the same machine refer to this selector as 30000 + k.
            d.Line(1, "selector %u full %08x entry %d", k, selector.m_FullPathID, selector.m_IsEntry);
            for (uint32_t c = 0; c < selector.m_TransitionConstantCount; ++c)
            {
                const SelectorTransitionConstant& choice = *selector.m_TransitionConstantArray[c];
                d.Line(2, "choice %u destination %u", c, choice.m_Destination);
                d.Conditions(3, choice.m_ConditionConstantArray, choice.m_ConditionConstantCount);
            }
        }
    }
    return d.text;
}
}  // namespace orvane::animation
