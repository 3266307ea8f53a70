// The controller constant: its stored form in every read kind, the defaults and conversions of the
// checked read, the look-ups, and the checks that refuse damaged controllers.
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/AnimationEvaluation/BlobRecordPtrTransfer.h"
#include "Runtime/AnimationEvaluation/Tests/ControllerTestSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Serialize/FieldNameConversion.h"

using namespace orvane;
using namespace orvane::animation;
using orvane::memory::ChainedAllocator;

namespace
{
// Copies the bytes into a standard vector, so that two blobs compare by content and gtest can
// print the elements that differ.
std::vector<uint8_t> Plain(const BlobBytes& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

// Reads one written blob in the way a read kind asks for. The caller passes native-order bytes and
// the type tree of the same record; the tree drives both the byte swap and the checked read, while
// the plain read goes by the transfer code alone and takes no tree.
template <class T>
bool ReadAs(const ReadKind& kind, T& value, const BlobBytes& written, const TypeTree& tree, memory::Allocator& allocator)
{
    // This copy ends with the function, yet the tests follow the record's pointers after the
    // return. All the storage behind the record therefore has to come from the allocator and not
    // from the input bytes.
    const BlobBytes bytes = kind.swapped ? Swapped(written, tree) : BlobBytes(written, MemLabel::Test);
    return kind.checked ? ReadBlobChecked(value, bytes, tree, &allocator, kind.options)
                        : ReadBlob(value, bytes, &allocator, kind.options);
}
}  // namespace

TEST(ControllerConstant, AControllerWithoutLayersRoundTripsWithEmptyValueRecords)
{
    ChainedAllocator allocator(MemLabel::Test);
    ControllerConstant empty;
    // Two list counts, one description count and six default counts make nine counts of four
    // bytes, hence the 36 bytes expected next.
    const BlobBytes written = WriteBlob(empty, &allocator);
    // Two list counts, the empty description's count and the six counts of the empty defaults.
    EXPECT_EQ(written.size(), 36u);
    // Looked at after the write, on the source record itself: both value records have to exist
    // there, and not only in the bytes. The write is given an allocator for such storage.
    EXPECT_FALSE(empty.m_Values.IsNull());
    EXPECT_FALSE(empty.m_DefaultValues.IsNull());
    TypeTree tree;
    // One tree, built from the source record, serves every read kind below. It describes the
    // stored layout, which does not depend on how the bytes are read later.
    BlobTypeTree(empty, tree);
    for (const ReadKind& kind : kReadKinds)
    {
        ChainedAllocator readAllocator(MemLabel::Test);
        ControllerConstant read;
        ASSERT_TRUE(ReadAs(kind, read, written, tree, readAllocator)) << kind.name;
        EXPECT_EQ(read.m_LayerCount, 0u) << kind.name;
        EXPECT_EQ(read.m_StateMachineCount, 0u) << kind.name;
        ASSERT_FALSE(read.m_Values.IsNull()) << kind.name;
        EXPECT_EQ(read.m_Values->m_Count, 0u) << kind.name;
        ASSERT_FALSE(read.m_DefaultValues.IsNull()) << kind.name;
        EXPECT_EQ(read.m_DefaultValues->m_BoolCount + read.m_DefaultValues->m_PositionCount, 0u) << kind.name;
        // A clip count of 0 is enough here, because without state machines there is no blend-tree
        // leaf that could name a clip.
        EXPECT_EQ(CheckControllerConstant(read, 0), nullptr) << kind.name;
    }
}

TEST(ControllerConstant, TheLocomotionControllerComesBackFromEveryTransferKind)
{
    ChainedAllocator allocator(MemLabel::Test);
    ControllerConstant& original = *BuildLocomotionController(allocator);
    // The 4 is the number of clips the controller may use, so leaf clip ids 0 to 3 pass and 4 is
    // refused. Checking the source first means that a later failure points at the transfer and not
    // at the builder.
    ASSERT_EQ(CheckControllerConstant(original, 4), nullptr);
    const BlobBytes written = WriteBlob(original, &allocator);
    TypeTree tree;
    BlobTypeTree(original, tree);
    // The type tree names the fields as stored.
    EXPECT_FALSE(tree.Root().FindChild("m_LayerArray").IsNull());
    // Walks from the list to its array node and then past that node's first child to the element.
    // The element is an OffsetPtr whose own child is the record, so a pointed-to record sits one
    // level deeper than the pointer.
    TypeTreeIterator layer = tree.Root().FindChild("m_LayerArray").FirstChild().FirstChild().NextSibling();
    EXPECT_STREQ(layer.Type(), "OffsetPtr");
    EXPECT_STREQ(layer.FirstChild().Type(), "LayerConstant");
    // The cast is part of the stored field name, character for character. The checked read finds
    // fields by name, so a tidier spelling in the transfer code would no longer match trees that
    // hold this one.
    EXPECT_FALSE(layer.FirstChild().FindChild("(int&)m_LayerBlendingMode").IsNull());

    for (const ReadKind& kind : kReadKinds)
    {
        ChainedAllocator readAllocator(MemLabel::Test);
        ControllerConstant read;
        ASSERT_TRUE(ReadAs(kind, read, written, tree, readAllocator)) << kind.name;
        // Fatal on purpose: the lines below index lists and follow pointers without looking, which
        // is sound only once the counts, storage and indexes have passed the check.
        ASSERT_EQ(CheckControllerConstant(read, 4), nullptr) << kind.name;
        const StateMachineConstant& machine = *read.m_StateMachineArray[0];
        ASSERT_EQ(machine.m_StateConstantCount, 2u) << kind.name;
        const StateConstant& locomotion = *machine.m_StateConstantArray[0];
        EXPECT_EQ(locomotion.m_NameID, NameId("Locomotion")) << kind.name;
        EXPECT_TRUE(locomotion.m_Loop) << kind.name;
        // Node 0 is the root of a tree. Its children are given as positions in the same node
        // array, so the three children of this root are nodes 1, 2 and 3, and the last entry reads
        // 3.
        const BlendTreeNodeConstant& root = *locomotion.m_BlendTreeConstantArray[0]->m_NodeArray[0];
        EXPECT_EQ(root.m_Blend1dData->m_ChildThresholdArray[1], 0.5f) << kind.name;
        EXPECT_EQ(root.m_ChildIndices[2], 3u) << kind.name;
        // Every node holds its three data records after a read.
        EXPECT_FALSE(root.m_Blend2dData.IsNull()) << kind.name;
        EXPECT_FALSE(root.m_BlendDirectData.IsNull()) << kind.name;
        const TransitionConstant& toJump = *machine.m_AnyStateTransitionConstantArray[0];
        EXPECT_EQ(toJump.m_ConditionConstantArray[0]->m_EventID, NameId("Jump")) << kind.name;
        EXPECT_EQ(toJump.m_InterruptionSource, kInterruptDestination) << kind.name;
        EXPECT_FLOAT_EQ(machine.m_StateConstantArray[1]->m_TransitionConstantArray[0]->m_ExitTime, 0.9f) << kind.name;
        EXPECT_TRUE(read.m_DefaultValues->m_BoolValues[1]) << kind.name;
        EXPECT_EQ(read.m_Values->m_ValueArray[1].m_Type, kTriggerType) << kind.name;
        // Writing the record again must give the first bytes back, which covers the fields not
        // named above. It holds for the swapped kinds too, since a record in memory is in native
        // order however its bytes were stored.
        EXPECT_EQ(Plain(WriteBlob(read, &readAllocator)), Plain(written)) << kind.name;
    }
}

TEST(ControllerConstant, DestinationsStatesAndLayersAreFoundAsEncoded)
{
    struct Case
    {
        uint32_t stored;
        Destination::Kind kind;
        uint32_t index;
    };
    // The cases sit on the borders of the encoding. 29999 is still a state index, 30000 is
    // selector 0, and 30007 gives selector 30007 - 30000 = 7. 0xFFFFFFFF also lies above 30000 but
    // means no destination, so it has to be told apart from the selectors.
    for (const Case& c : {Case{29999, Destination::kState, 29999}, Case{30000, Destination::kSelector, 0},
                          Case{30007, Destination::kSelector, 7}, Case{0xFFFFFFFFu, Destination::kNone, 0}, Case{0, Destination::kState, 0}})
    {
        const Destination d = DecodeDestination(c.stored);
        EXPECT_EQ(d.kind, c.kind) << c.stored;
        EXPECT_EQ(d.index, c.index) << c.stored;
    }
    ChainedAllocator allocator(MemLabel::Test);
    ControllerConstant& controller = *BuildLocomotionController(allocator);
    StateMachineConstant& machine = *controller.m_StateMachineArray[0];
    EXPECT_EQ(FindStateByHash(machine, NameId("Jump")), 1);
    // A state answers to its full path as well as to its bare name. The path is the machine's
    // name, a dot and the state's name, hashed as one string.
    EXPECT_EQ(FindStateByHash(machine, NameId("Base Layer.Locomotion")), 0);
    EXPECT_EQ(FindStateByHash(machine, NameId("Run")), -1);
    // An earlier state's name id is found before a later state's full path.
    machine.m_StateConstantArray[1]->m_FullPathID = NameId("Locomotion");
    // State 0 matches by name and state 1 by full path. The search goes state by state and tries
    // both ids on each; a search through all the full paths first would answer 1 here.
    EXPECT_EQ(FindStateByHash(machine, NameId("Locomotion")), 0);
    EXPECT_EQ(FindLayerByBinding(controller, NameId("Base Layer")), 0);
    EXPECT_EQ(FindLayerByBinding(controller, NameId("Other")), -1);
}

TEST(ControllerConstant, TheCheckedReadKeepsDefaultsOfAbsentFieldsAndConvertsOldStates)
{
    ChainedAllocator allocator(MemLabel::Test);
    TransitionConstant transition;
    // Both stored values differ from the defaults, 0.9 and true, so a read that took the bytes in
    // spite of the unknown names would show 0.3 and false.
    transition.m_ExitTime = 0.3f;
    transition.m_OrderedInterruption = false;
    const BlobBytes transitionBytes = WriteBlob(transition, &allocator);
    TypeTree transitionTree;
    BlobTypeTree(transition, transitionTree);
    // Renaming the node, rather than removing it, keeps the tree in step with the bytes: the field
    // still takes up its place and is passed over, but no field of the record claims it. The
    // record then keeps what its constructor set.
    transitionTree.SetFieldName(transitionTree.Root().FindChild("m_ExitTime"), "m_Unused");
    transitionTree.SetFieldName(transitionTree.Root().FindChild("m_OrderedInterruption"), "m_Unused2");
    TransitionConstant readTransition;
    ASSERT_TRUE(ReadBlobChecked(readTransition, transitionBytes, transitionTree, &allocator));
    EXPECT_FLOAT_EQ(readTransition.m_ExitTime, 0.9f);
    EXPECT_TRUE(readTransition.m_OrderedInterruption);

    StateConstant state;
    // Again values away from the defaults of 1 for the speed and 0 for the cycle offset, so that a
    // kept default and a value that was read cannot be confused.
    state.m_Speed = 3.0f;
    state.m_CycleOffset = 0.25f;
    const BlobBytes stateBytes = WriteBlob(state, &allocator);
    // The same bytes are read as versions 1, 2 and 3. Only the version in the tree changes, so any
    // difference in the result comes from the conversion and not from the data.
    for (int16_t version : {1, 2, 3})
    {
        TypeTree tree;
        BlobTypeTree(state, tree);
        // Pins the version that the current transfer code writes. Whoever raises it has to extend
        // the loop above and decide what a version 3 state turns into.
        EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
        tree.GetNode(tree.Root()).m_Version = version;
        tree.SetFieldName(tree.Root().FindChild("m_Speed"), "m_Unused");
        StateConstant read;
        ASSERT_TRUE(ReadBlobChecked(read, stateBytes, tree, &allocator)) << version;
        EXPECT_EQ(read.m_Speed, 1.0f) << version;
        // A version 1 state loses its stored cycle offset and gets 0, while versions 2 and 3 keep
        // 0.25. The speed is 1 in all three, because its field was renamed away.
        EXPECT_EQ(read.m_CycleOffset, version == 1 ? 0.0f : 0.25f) << version;
    }
}

namespace
{
// The stored layouts of older versions, written by records of the same type names.
struct OldNode
{
    // Each count belongs to the list declared after it, and the builder's Array sets the two
    // together. The thresholds sit directly in the node here, where the current record keeps them
    // in m_Blend1dData.
    uint32_t childCount = 0;
    OffsetPtr<uint32_t> children;
    uint32_t thresholdCount = 0;
    OffsetPtr<float> thresholds;
    uint32_t clip = kNoClip;

    static constexpr bool kMightContainPPtr = false;
    // Gives the current type's name, so that the checked read takes the tree as an older form of
    // that type and not as a foreign one.
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree, and from there the checked read learns that the
        // thresholds have to be moved into the newer record.
        transfer.SetVersion(1);
        // Plain locals are enough because this record is only written. The event id of 7 is there
        // to be recognised after the read, next to fields left at 0.
        uint32_t type = 0, event = 7, eventY = 0;
        transfer.Transfer(type, "m_BlendType");
        transfer.Transfer(event, "m_BlendEventID");
        transfer.Transfer(eventY, "m_BlendEventYID");
        blob::TransferBlobArray(transfer, children, childCount, "m_ChildIndices");
        blob::TransferBlobArray(transfer, thresholds, thresholdCount, "m_ChildThresholdArray");
        transfer.Transfer(clip, "m_ClipID");
    }
};

struct OldState
{
    // The order of these members has no bearing on the stored form. Transfer alone fixes that, and
    // it puts the index list before the trees.
    uint32_t treeCount = 0;
    OffsetPtr<BlobRecordPtr<BlendTreeConstant>> trees;
    uint32_t indexCount = 0;
    OffsetPtr<int32_t> indexes;
    uint32_t leafInfoCount = 0;
    OffsetPtr<LeafInfoConstant> leafInfos;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 2 is one below the current state version. In this form the clips of the leaves
        // are ids that need the leaf infos below to become indexes.
        transfer.SetVersion(2);
        blob::TransferBlobArray(transfer, indexes, indexCount, "m_BlendTreeConstantIndexArray");
        blob::TransferBlobArray(transfer, trees, treeCount, "m_BlendTreeConstantArray");
        blob::TransferBlobArray(transfer, leafInfos, leafInfoCount, "m_LeafInfoArray");
    }
};
}  // namespace

TEST(ControllerConstant, OldBlendTreesGainTheirThresholdDataAndClipIndexes)
{
    ChainedAllocator allocator(MemLabel::Test);
    ControllerBuilder b{allocator};
    OldNode node;
    // Three children and three thresholds, because a 1D blend pairs them by position. The last
    // threshold, 2, is the one followed into the new record.
    b.Array(node.children, node.childCount, {1u, 2u, 3u});
    b.Array(node.thresholds, node.thresholdCount, {-1.0f, 0.0f, 2.0f});
    const BlobBytes nodeBytes = WriteBlob(node, &allocator);
    TypeTree nodeTree;
    BlobTypeTree(node, nodeTree);
    BlendTreeNodeConstant readNode;
    ASSERT_TRUE(ReadBlobChecked(readNode, nodeBytes, nodeTree, &allocator));
    // The old layout has no such record, so a non-null pointer shows that the conversion made one
    // and moved the thresholds into it. It has to hold before the next lines follow the pointer.
    ASSERT_FALSE(readNode.m_Blend1dData.IsNull());
    ASSERT_EQ(readNode.m_Blend1dData->m_ChildCount, 3u);
    EXPECT_EQ(readNode.m_Blend1dData->m_ChildThresholdArray[2], 2.0f);
    EXPECT_EQ(readNode.m_ChildCount, 3u);
    EXPECT_EQ(readNode.m_BlendEventID, 7u);
    EXPECT_TRUE(readNode.m_Blend2dData.IsNull());  // absent: left null

    // Leaf infos {ids {17, 42}, offset 0} and {ids {99}, offset 2}: leaves 42 and 99 become 1 and 2;
    // 5 matches nothing and stays; the motion-set list keeps its stored length.
    OldState state;
    // Three separate leaves in one tree, without a parent node. Each leaf covers one outcome: an
    // id found in the first info, an id found in the second, and an id found in neither.
    b.List(state.trees, state.treeCount, {b.Tree({b.Leaf(42), b.Leaf(99), b.Leaf(5)})});
    b.Array(state.indexes, state.indexCount, {0});
    // Raw storage from the allocator, so the two records have to be constructed in place before
    // the builder fills their lists. The memory belongs to the allocator, and nothing here frees
    // it.
    auto* infos = static_cast<LeafInfoConstant*>(allocator.Allocate(2 * sizeof(LeafInfoConstant), 8));
    new (infos) LeafInfoConstant[2];
    b.Array(infos[0].m_IDArray, infos[0].m_Count, {17u, 42u});
    b.Array(infos[1].m_IDArray, infos[1].m_Count, {99u});
    // A clip index is the info's offset plus the position of the id in its list. For 42 that is 0
    // + 1 = 1, and for 99 it is 2 + 0 = 2. The offset equals the length of the first list, so the
    // two ranges do not overlap.
    infos[1].m_IndexOffset = 2;
    state.leafInfos.Set(infos);
    state.leafInfoCount = 2;
    const BlobBytes stateBytes = WriteBlob(state, &allocator);
    TypeTree stateTree;
    BlobTypeTree(state, stateTree);
    StateConstant read;
    ASSERT_TRUE(ReadBlobChecked(read, stateBytes, stateTree, &allocator));
    const BlendTreeConstant& tree = *read.m_BlendTreeConstantArray[0];
    EXPECT_EQ(tree.m_NodeArray[0]->m_ClipID, 1u);
    EXPECT_EQ(tree.m_NodeArray[1]->m_ClipID, 2u);
    EXPECT_EQ(tree.m_NodeArray[2]->m_ClipID, 5u);
    EXPECT_EQ(read.m_BlendTreeConstantIndexCount, 1u);
}

TEST(ControllerConstant, DamagedControllersAreRefusedWithTheirReason)
{
    using Damage = std::function<void(ControllerConstant&, ControllerBuilder&)>;
    // One way to break a controller, and the exact text the check must give for it. The damage
    // also receives the builder, for the case that has to add a list.
    struct Case
    {
        const char* name;
        Damage damage;
        const char* reason;
    };
    // The written-out reference return type matters: with a deduced one the lambda would return a
    // copy, and the damage would miss the controller under test. The same goes for the two helpers
    // after it.
    auto machine = [](ControllerConstant& c) -> StateMachineConstant& { return *c.m_StateMachineArray[0]; };
    auto state = [&](ControllerConstant& c, uint32_t i) -> StateConstant& { return *machine(c).m_StateConstantArray[i]; };
    auto rootNode = [&](ControllerConstant& c) -> BlendTreeNodeConstant& {
        return *state(c, 0).m_BlendTreeConstantArray[0]->m_NodeArray[0];
    };
    // Most indexes are set to the first value past the end. With one layer, one machine, two
    // states, four nodes and four clips, that means machine 1, state 2, node 4 and clip 4.
    // Destination 30000 means selector 0, which this machine does not have.
    const Case cases[] = {
        {"layer's machine", [&](ControllerConstant& c, ControllerBuilder&) { c.m_LayerArray[0]->m_StateMachineIndex = 1; },
         "a layer's state machine is past the state machines"},
        {"layer's motion set", [&](ControllerConstant& c, ControllerBuilder&) { c.m_LayerArray[0]->m_StateMachineMotionSetIndex = 1; },
         "a layer's motion set is past its state machine's"},
        {"default state", [&](ControllerConstant& c, ControllerBuilder&) { machine(c).m_DefaultState = 2; },
         "a state machine's default state is past its states"},
        {"transition target", [&](ControllerConstant& c, ControllerBuilder&) { state(c, 1).m_TransitionConstantArray[0]->m_DestinationState = 2; },
         "a transition's destination is past its state machine"},
        {"selector target",
         [&](ControllerConstant& c, ControllerBuilder&) { machine(c).m_AnyStateTransitionConstantArray[0]->m_DestinationState = 30000; },
         "a transition's destination is past its state machine"},
        {"null condition",
         [&](ControllerConstant& c, ControllerBuilder&) { machine(c).m_AnyStateTransitionConstantArray[0]->m_ConditionConstantArray[0].Reset(); },
         "a transition's conditions have no storage"},
        {"blend-tree index", [&](ControllerConstant& c, ControllerBuilder&) { state(c, 0).m_BlendTreeConstantIndexArray[0] = 1; },
         "a state's blend-tree index is past its blend trees"},
        {"motion sets", [&](ControllerConstant& c, ControllerBuilder&) { state(c, 0).m_BlendTreeConstantIndexCount = 0; },
         "a state's motion sets do not match its state machine"},
        {"clip", [&](ControllerConstant& c, ControllerBuilder&) { state(c, 1).m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID = 4; },
         "a blend-tree leaf's clip is past the controller's clips"},
        {"child past the nodes", [&](ControllerConstant& c, ControllerBuilder&) { rootNode(c).m_ChildIndices[2] = 4; },
         "a blend-tree node's child does not come after it in the tree"},
        {"cycle", [&](ControllerConstant& c, ControllerBuilder&) { rootNode(c).m_ChildIndices[0] = 0; },
         "a blend-tree node's child does not come after it in the tree"},
        {"backward child",
         [&](ControllerConstant& c, ControllerBuilder& b) {
             // Turns leaf 2 into a blend whose child is node 1. The index lies inside the tree, so
             // a plain range check would pass it; the rule that a child comes after its parent is
             // what refuses it, and that rule is also what rules out cycles.
             BlendTreeNodeConstant& leaf = *state(c, 0).m_BlendTreeConstantArray[0]->m_NodeArray[2];
             leaf.m_ClipID = kNoClip;
             leaf.m_BlendType = kBlendDirect;
             b.Array(leaf.m_ChildIndices, leaf.m_ChildCount, {1u});
         },
         "a blend-tree node's child does not come after it in the tree"},
        {"thresholds", [&](ControllerConstant& c, ControllerBuilder&) { rootNode(c).m_Blend1dData->m_ChildCount = 2; },
         "a 1D blend's thresholds do not match its children"},
        {"2D data", [&](ControllerConstant& c, ControllerBuilder&) { rootNode(c).m_BlendType = kBlendFreeformCartesian2D; },
         "a 2D blend's positions do not match its children"},
        {"direct data", [&](ControllerConstant& c, ControllerBuilder&) { rootNode(c).m_BlendType = kBlendDirect; },
         "a direct blend's parameters do not match its children"},
        {"parameter index", [&](ControllerConstant& c, ControllerBuilder&) { c.m_Values->m_ValueArray[2].m_Index = 2; },
         "a parameter's index is past its default values"},
        {"parameters missing", [&](ControllerConstant& c, ControllerBuilder&) { c.m_DefaultValues.Reset(); }, "its parameters are missing"},
        {"motion sets past the layers",
         [&](ControllerConstant& c, ControllerBuilder&) {
             // The states and any-state transitions go first. Otherwise a state whose motion-set
             // count no longer fits its machine could be reported before the machine's own count,
             // and the case would get another reason.
             machine(c).m_StateConstantCount = 0;
             machine(c).m_AnyStateTransitionConstantCount = 0;
             machine(c).m_MotionSetCount = 0x40000000;
         },
         "a state machine has more motion sets than the controller has layers"},
        {"layer list", [&](ControllerConstant& c, ControllerBuilder&) { c.m_LayerArray.Reset(); },
         "its layer or state machine list has no storage"},
    };
    for (const Case& c : cases)
    {
        // Damage is done in place, so each case builds its own controller. The builder shares the
        // allocator, and a list it adds lives as long as the controller it was added to.
        ChainedAllocator allocator(MemLabel::Test);
        ControllerBuilder builder{allocator};
        ControllerConstant& controller = *BuildLocomotionController(allocator);
        c.damage(controller, builder);
        const char* reason = CheckControllerConstant(controller, 4);
        ASSERT_NE(reason, nullptr) << c.name;
        // The whole text is compared, so rewording a message in the check, or reordering checks so
        // that another one answers first, shows up here.
        EXPECT_STREQ(reason, c.reason) << c.name;
    }
}

TEST(ControllerConstant, StoredCountsPastTheBytesReadAsEmptyLists)
{
    ChainedAllocator allocator(MemLabel::Test);
    ControllerBuilder b{allocator};
    TransitionConstant transition;
    b.List(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount, {b.Condition(kConditionIf, "Jump", 0.0f)});
    const BlobBytes written = WriteBlob(transition, &allocator);
    TypeTree tree;
    BlobTypeTree(transition, tree);
    // The top bit alone, the largest signed value, and a modest count that is still more than the
    // few stored bytes can hold. The last one shows that the limit comes from the bytes present
    // and not from a fixed ceiling.
    for (uint32_t count : {0x80000000u, 0x7FFFFFFFu, 1000u})
    {
        BlobBytes bytes(written, MemLabel::Test);
        // The condition count is the first thing a transition stores, so its four bytes open the
        // blob. Only they change; the one real condition behind them stays as written.
        std::memcpy(bytes.data(), &count, 4);
        for (bool checked : {false, true})
        {
            ChainedAllocator readAllocator(MemLabel::Test);
            TransitionConstant read;
            LogCapture log;
            EXPECT_FALSE(checked ? ReadBlobChecked(read, bytes, tree, &readAllocator) : ReadBlob(read, bytes, &readAllocator))
                << count << checked;
            // A refused list leaves its count and its pointer empty together. A caller that goes
            // on after the failed read then loops zero times, instead of trusting a count without
            // storage.
            EXPECT_EQ(read.m_ConditionConstantCount, 0u) << count << checked;
            EXPECT_TRUE(read.m_ConditionConstantArray.IsNull()) << count << checked;
        }
    }
}

TEST(ControllerConstant, OldLayerListNamesReadThroughTheirRename)
{
    // The animation module registers this rename at start-up.
    RegisterFieldNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    ChainedAllocator allocator(MemLabel::Test);
    ControllerConstant& original = *BuildLocomotionController(allocator);
    const BlobBytes written = WriteBlob(original, &allocator);
    TypeTree tree;
    BlobTypeTree(original, tree);
    // Puts the old name into the tree, while the bytes remain those of the current layout. That is
    // enough to stand for old data, since the checked read looks fields up by their name in the
    // tree.
    tree.SetFieldName(tree.Root().FindChild("m_LayerArray"), "m_HumanLayerArray");
    ControllerConstant read;
    ASSERT_TRUE(ReadBlobChecked(read, written, tree, &allocator));
    // Without the rename the list would count as absent, and the record would keep its default of
    // no layers.
    ASSERT_EQ(read.m_LayerCount, 1u);
    EXPECT_EQ(read.m_LayerArray[0]->m_Binding, NameId("Base Layer"));
}

namespace
{
// The owner's size and constant written as an object's fields.
BlobBytes WriteOwnerFields(ControllerConstant*& constant, uint32_t size, ChainedAllocator& allocator)
{
    // Starts out true so that the expectation below proves the write itself clears the flag.
    bool refused = true;
    BlobBytes bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    // The size is stored as the caller gave it, even when it does not fit the constant, which lets
    // the test below store a false one. The pointer is taken by reference because a null one is
    // replaced by a new constant.
    TransferControllerConstant(writer, constant, size, allocator, refused);
    // The writer works through the cache, so writing has to be completed before the bytes are
    // handed out.
    writer.CompleteWriting();
    EXPECT_FALSE(refused);
    return bytes;
}
}  // namespace

TEST(ControllerConstant, TheOwnersStoredSizeReservesTheBlobOnlyWhenTheBytesCanHoldIt)
{
    ChainedAllocator allocator(MemLabel::Test);
    ControllerConstant* original = BuildLocomotionController(allocator);
    // 4096 is a size the read may reserve; 0xFFFFFF00, close to 4 GiB, is far beyond what the
    // stored bytes could fill.
    for (uint32_t stored : {4096u, 0xFFFFFF00u})
    {
        const BlobBytes bytes = WriteOwnerFields(original, stored, allocator);
        bool refused = false;
        // Blocks of 1024 bytes make the outcome visible: a reservation gives a first block of
        // 4096, while a read without one starts with an ordinary block of 1024.
        ChainedAllocator readAllocator(MemLabel::Test, 1024);
        ControllerConstant* read = nullptr;
        uint32_t readSize = 0;
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead reader;
        reader.Init(kNoTransferOptions, MemLabel::Test);
        reader.InitRead(cacher, 0, bytes.size());
        TransferControllerConstant(reader, read, readSize, readAllocator, refused);
        reader.EndReading();
        // The stored size comes back unchanged even when it is refused. The refusal concerns the
        // reservation alone, and the controller is still read and passes its check below.
        EXPECT_EQ(readSize, stored);
        EXPECT_EQ(refused, stored != 4096u) << stored;
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(CheckControllerConstant(*read, 4), nullptr);
        // A plausible size is one block holding the whole blob; a refused one never drives an
        // allocation.
        EXPECT_EQ(readAllocator.GetFirstBlock()->capacity, stored == 4096u ? 4096u : 1024u) << stored;
        if (stored == 4096u)
        {
            // One block in total means that the whole controller fitted into the reservation. This
            // is asked only for the accepted size, as ordinary blocks of 1024 may well need a
            // successor.
            EXPECT_EQ(readAllocator.GetFirstBlock(), readAllocator.GetLastBlock());
        }
    }
    // Without a constant the write makes the default one.
    ControllerConstant* none = nullptr;
    // Four bytes for the size and then the 36 bytes of an empty controller, the same length as in
    // the first test.
    EXPECT_EQ(WriteOwnerFields(none, 0, allocator).size(), 4u + 36u);
    EXPECT_NE(none, nullptr);
}
