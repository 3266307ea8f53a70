/*
 * Builds a tree of linked records in memory from the leaves up: each record is allocated first,
 * and lists then point at records that already exist. ControllerBuilder supplies the allocation
 * and linking steps, and BuildLocomotionController runs them in order, from parameters to trees,
 * states, transitions, state machine and layer. All records come from the one allocator passed in,
 * and nothing here frees them, so the controller is usable as long as that allocator is. Records
 * refer to each other by position in a list or by name hash, so the order of list entries and the
 * spelling of names must agree across calls.
 */
#pragma once
// Controller constants built in memory for the tests: lists of records, plain arrays and the
// locomotion controller (a 1D blend tree of idle, walk and run, a jump by trigger from any state).
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/AnimationEvaluation/ControllerConstant.h"
#include "Runtime/AnimationEvaluation/Tests/BlobTestSupport.h"
#include "Runtime/Core/Utilities/CRC32.h"

// The terminator is not hashed. The same name gives the same ID wherever it appears, which is what
// ties a condition or a blend tree to its parameter.
inline uint32_t NameId(const char* name) { return CRC32::Compute(name, std::strlen(name)); }

// Holds the allocator by reference, so a builder can be a short-lived local while the records it
// made live on.
struct ControllerBuilder
{
    orvane::memory::Allocator& allocator;

    template <class T>
    T* New()
    {
        return orvane::blob::NewBlobElements<T>(&allocator, 1);
    }

    // Allocates an array of record pointers and sets each one to an existing record, keeping the
    // order given. That order matters, since other records refer to entries by index.
    template <class T>
    void List(OffsetPtr<BlobRecordPtr<T>>& list, uint32_t& count, std::initializer_list<T*> records)
    {
        count = static_cast<uint32_t>(records.size());
        BlobRecordPtr<T>* elements = orvane::blob::NewBlobElements<BlobRecordPtr<T>>(&allocator, count);
        list.Set(elements);
        uint32_t i = 0;
        for (T* record : records)
            elements[i++].Set(record);
    }

    template <class T>
    void Array(OffsetPtr<T>& ptr, uint32_t& count, const std::vector<T>& values)
    {
        FillBlobArray(allocator, ptr, count, values);
    }

    // The parameter is stored as a hash and not looked up here, so a misspelt name raises no error
    // at this point.
    orvane::animation::ConditionConstant* Condition(uint32_t mode, const char* parameter, float threshold)
    {
        auto* condition = New<orvane::animation::ConditionConstant>();
        condition->m_ConditionMode = mode;
        condition->m_EventID = NameId(parameter);
        condition->m_EventThreshold = threshold;
        return condition;
    }

    orvane::animation::BlendTreeNodeConstant* Leaf(uint32_t clip, float duration = 1.0f)
    {
        auto* node = New<orvane::animation::BlendTreeNodeConstant>();
        node->m_ClipID = clip;
        node->m_Duration = duration;
        return node;
    }

    // A state playing one tree in its only motion set.
    orvane::animation::StateConstant* State(const char* name, orvane::animation::BlendTreeConstant* tree, bool loop)
    {
        auto* state = New<orvane::animation::StateConstant>();
        state->m_NameID = NameId(name);
        // The prefix must spell the layer's name: "Jump" is hashed as "Base Layer.Jump", and the
        // layer below is bound to "Base Layer".
        state->m_PathID = NameId((std::string("Base Layer.") + name).c_str());
        state->m_FullPathID = state->m_PathID;
        state->m_Loop = loop;
        List(state->m_BlendTreeConstantArray, state->m_BlendTreeCount, {tree});
        // One entry for the single motion set, holding index 0 of the tree list filled just above.
        Array(state->m_BlendTreeConstantIndexArray, state->m_BlendTreeConstantIndexCount, {0});
        return state;
    }

    // A node's position in this list is the index that a parent's child indices use, so the root
    // goes first and its children follow.
    orvane::animation::BlendTreeConstant* Tree(std::initializer_list<orvane::animation::BlendTreeNodeConstant*> nodes)
    {
        auto* tree = New<orvane::animation::BlendTreeConstant>();
        List(tree->m_NodeArray, tree->m_NodeCount, nodes);
        return tree;
    }

    // Parameters: {name, type} in order, each the next index of its section; defaults zero.
    void Parameters(orvane::animation::ControllerConstant& controller,
                    std::initializer_list<std::pair<const char*, uint32_t>> parameters)
    {
        using namespace orvane::animation;
        auto* values = New<ValueArrayConstant>();
        std::vector<ValueConstant> entries;
        uint32_t floats = 0, ints = 0, bools = 0;
        for (const auto& [name, type] : parameters)
        {
            // Each section counts its own indices, and a type that is neither float nor int falls
            // into the bool section, triggers included. Speed, Jump, Grounded therefore get float
            // 0, bool 0 and bool 1.
            const uint32_t index = type == kFloatType ? floats++ : type == kInt32Type ? ints++ : bools++;
            entries.push_back({NameId(name), type, index});
        }
        Array(values->m_ValueArray, values->m_Count, entries);
        controller.m_Values.Set(values);
        // The default values are laid out from the finished description, so the entries above have
        // to be in place first.
        controller.m_DefaultValues.Set(CreateValueArray(*values, allocator));
    }
};

// Locomotion: parameters "Speed" (float), "Jump" (trigger), "Grounded" (bool, default true);
// state 0 "Locomotion" (looping 1D tree on Speed: idle 0, walk 0.5, run 1 over clips 0, 1, 2),
// state 1 "Jump" (clip 3, exit time 0.9 back to Locomotion); any state to Jump on the trigger.
inline orvane::animation::ControllerConstant* BuildLocomotionController(orvane::memory::Allocator& allocator)
{
    using namespace orvane::animation;
    ControllerBuilder b{allocator};
    auto* controller = b.New<ControllerConstant>();
    b.Parameters(*controller, {{"Speed", kFloatType}, {"Jump", kTriggerType}, {"Grounded", kBoolType}});
    // Grounded is bool 1 because the trigger Jump took bool 0. This must follow Parameters, which
    // creates the default values.
    controller->m_DefaultValues->m_BoolValues[1] = true;

    auto* root = b.New<BlendTreeNodeConstant>();
    root->m_BlendType = kBlendSimple1D;
    root->m_BlendEventID = NameId("Speed");
    // Positions in the node list passed to Tree below: the root is 0 and the three leaves are 1, 2
    // and 3.
    b.Array(root->m_ChildIndices, root->m_ChildCount, {1u, 2u, 3u});
    auto* data = b.New<Blend1dDataConstant>();
    // One threshold per child, in the same order as the child indices and ascending.
    b.Array(data->m_ChildThresholdArray, data->m_ChildCount, {0.0f, 0.5f, 1.0f});
    root->m_Blend1dData.Set(data);
    auto* locomotion = b.State("Locomotion", b.Tree({root, b.Leaf(0), b.Leaf(1), b.Leaf(2)}), true);
    auto* jump = b.State("Jump", b.Tree({b.Leaf(3)}), false);

    auto* land = b.New<TransitionConstant>();
    // An index into the machine's state list, where locomotion is entry 0. This transition gets no
    // conditions, just an exit time.
    land->m_DestinationState = 0;
    land->m_HasExitTime = true;
    land->m_ExitTime = 0.9f;
    land->m_TransitionDuration = 0.1f;
    b.List(jump->m_TransitionConstantArray, jump->m_TransitionConstantCount, {land});

    auto* toJump = b.New<TransitionConstant>();
    toJump->m_DestinationState = 1;
    toJump->m_TransitionDuration = 0.05f;
    toJump->m_InterruptionSource = kInterruptDestination;
    // The hash of "Jump" matches the trigger declared in Parameters.
    b.List(toJump->m_ConditionConstantArray, toJump->m_ConditionConstantCount, {b.Condition(kConditionIf, "Jump", 0.0f)});

    auto* machine = b.New<StateMachineConstant>();
    machine->m_MotionSetCount = 1;
    // This order fixes the state indices that the two transitions above already use: 0 for
    // locomotion, 1 for jump.
    b.List(machine->m_StateConstantArray, machine->m_StateConstantCount, {locomotion, jump});
    b.List(machine->m_AnyStateTransitionConstantArray, machine->m_AnyStateTransitionConstantCount, {toJump});

    auto* layer = b.New<LayerConstant>();
    layer->m_Binding = NameId("Base Layer");
    layer->m_DefaultWeight = 1.0f;
    b.List(controller->m_LayerArray, controller->m_LayerCount, {layer});
    b.List(controller->m_StateMachineArray, controller->m_StateMachineCount, {machine});
    return controller;
}
