// The generator thread's kit work: linking the requests of a pack command into one block with one
// engine handle, and generating a request's outputs on it.
#include <cstring>

#include "Kits/Substance/Substance.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/PlatformProcessor.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/SubstanceSystem.h"

namespace
{
// The request being pushed, for the collision callback (the linker calls it on this thread).
thread_local SubstanceRequest* t_Packing = nullptr;

// The largest output side asked of the kit: 2048 texels (2^11).
constexpr int32_t kMaxOutputSizeLog2 = 11;

// With its own linked data a request has these two inputs linked as constants. PackSubstances
// therefore accepts that they are missing from the block, and Generate does not set them. Without
// the flag they are ordinary inputs.
bool IsSpecialInput(const SubstanceRequest& request, const SubstanceInput& input)
{
    return (request.flags & kProceduralFlagOwnLinkedData) != 0 && (input.name == "$outputsize" || input.name == "$randomseed");
}

// One slot of the linker's 68-byte shuffle: the channel of a source output, with its levels.
void SetShuffleSlot(uint32_t shuffle[17], uint32_t slot, uint32_t sourceUid, uint32_t channel, float low, float high)
{
    // A slot is four words: source, channel, low, high. Four slots and the last word make 17
    // words, or 68 bytes. The levels are copied as bits because the array holds integers; low 1
    // with high 0 inverts the channel.
    shuffle[slot * 4] = sourceUid;
    shuffle[slot * 4 + 1] = channel;
    std::memcpy(&shuffle[slot * 4 + 2], &low, 4);
    std::memcpy(&shuffle[slot * 4 + 3], &high, 4);
}

// The shuffle of an output by its usage mode: a normal map with X in alpha (3) takes the inverted
// green into red, green and blue and red into alpha; a plain normal map (4) inverts green; any
// other takes its colour channels and its alpha from its alpha source (or itself: red when grey,
// else alpha), inverted on request.
void BuildOutputShuffle(const SubstanceOutputRecord& output, uint32_t shuffle[17])
{
    // Uses the linked uids, so the request must have been pushed and its collisions recorded
    // before this is called.
    const uint32_t uid = output.linkedUid;
    if (output.usageMode == 3)
    {
        for (uint32_t c = 0; c < 3; ++c)
            SetShuffleSlot(shuffle, c, uid, 1, 1.0f, 0.0f);
        SetShuffleSlot(shuffle, 3, uid, 0, 0.0f, 1.0f);
        // The last word is 1 in the cases where some slot has inverted levels, here the three that
        // take green.
        shuffle[16] = 1;
        return;
    }
    if (output.usageMode == 4)
    {
        for (uint32_t c = 0; c < 4; ++c)
            SetShuffleSlot(shuffle, c, uid, c, c == 1 ? 1.0f : 0.0f, c == 1 ? 0.0f : 1.0f);
        shuffle[16] = 1;
        return;
    }
    const bool inverted = output.alphaSourceIsInverted;
    for (uint32_t c = 0; c < 3; ++c)
        SetShuffleSlot(shuffle, c, uid, c, 0.0f, 1.0f);
    // Falls back on the output's own uid when no alpha source is set or its linked uid is 0.
    const uint32_t alphaUid = output.alphaSource != 0 && output.alphaLinkedUid != 0 ? output.alphaLinkedUid : uid;
    SetShuffleSlot(shuffle, 3, alphaUid, output.alphaSourceIsGrayscale ? 0 : 3, inverted ? 1.0f : 0.0f, inverted ? 0.0f : 1.0f);
    shuffle[16] = inverted ? 1 : 0;
}
}  // namespace

// Runs on whichever thread drops the last shared_ptr to the link, hence the choice between the two
// releases. The block is a member and is destroyed after this body, so the handle's data is still
// there during the release. The handle is null when substanceHandleInit failed.
SubstanceLinkState::~SubstanceLinkState()
{
    if (handle == nullptr)
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr && CurrentThreadIsMainThread())
        system->ReleaseEngineHandle(handle);
    else
        substanceHandleRelease(handle);
}

// Formats that are not listed give 0 without an error, and PackSubstances hands that to the linker
// like the others.
uint32_t TextureFormatToSubstanceFormat(int32_t textureFormat)
{
    switch (textureFormat)
    {
        case kTexFormatDXT1: return 1;
        case kTexFormatDXT5: return 17;
        case 32: case kTexFormatPVRTC_RGBA4: return 7;
        case kTexFormatETC_RGB4: return 11;
        default: return 0;
    }
}

// Called by the linker during a push when a uid of the new package is already taken. With 7
// renamed to 7001, the output whose packageUid is 7 gets linkedUid 7001 and keeps its packageUid,
// so its cache file is still "7.cache". Matching goes by the package's uids, which do not change,
// and not by the linked ones.
void SubstanceSystem::OnUidCollision(uint32_t kind, uint32_t oldUid, uint32_t newUid)
{
    if (t_Packing == nullptr)
        return;
    if (kind == 0)
    {
        // No early exit: several outputs can use the renamed one as their alpha source.
        for (SubstanceOutputRecord& output : t_Packing->outputs)
        {
            if (output.packageUid == oldUid)
                output.linkedUid = newUid;
            if (output.alphaPackageUid == oldUid)
                output.alphaLinkedUid = newUid;
        }
        return;
    }
    for (SubstanceInput& input : t_Packing->inputs)
        if (input.internalIdentifier == oldUid)
        {
            input.linkedIdentifier = newUid;
            return;
        }
}

// Copies the text, terminator included, into a buffer that travels with the command, so the
// caller's string need not outlive the call. If the allocation fails the error is dropped.
void SubstanceSystem::PostError(int32_t materialID, const char* text, uint32_t code)
{
    SubstanceCommand command;
    command.type = kSubstanceCommandReportError;
    command.id = materialID;
    command.value = code;
    const size_t length = std::strlen(text) + 1;
    command.pointer = OnMalloc(length, 16);
    if (command.pointer == nullptr)
        return;
    std::memcpy(command.pointer, text, length);
    PostToMainThread(command, true);
}

// Leaves each request it handles either flagged broken, which makes Generate return at once, or
// holding a share of the one link. A failure in a request's own steps takes out that request
// alone; a failure of the linker, the link or the engine handle breaks the whole group.
void SubstanceSystem::PackSubstances(std::vector<SubstanceRequest*>& requests)
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    if (substanceLinkerContextInit(&context, kSubstanceLinkerVersion, 27) != 0 ||
        substanceLinkerContextSetCallback(context, kSubstanceLinkerCallbackUIDCollision,
                                          reinterpret_cast<void*>(&SubstanceSystem::OnUidCollision)) != 0 ||
        substanceLinkerHandleInit(&linker, context) != 0)
    {
        ErrorString("Failed to initialize substance linker");
        for (SubstanceRequest* request : requests)
            request->flags |= kProceduralFlagBroken;
        // The context may exist although a later step of the condition failed. The linker handle
        // is the last step, so there is none to release here.
        if (context != nullptr)
            substanceLinkerContextRelease(context);
        return;
    }
    std::vector<SubstanceRequest*> packed;
    for (SubstanceRequest* request : requests)
    {
        if ((request->flags & kProceduralFlagBroken) != 0 || request->loadingBehavior == kProceduralLoadingBakeAndDiscard)
            continue;
        for (SubstanceOutputRecord& output : request->outputs)
        {
            // Reset before the push because the collision callback reports renamed uids only; the
            // rest must equal the package's. A request packed before would otherwise keep the
            // derived uids of that earlier link.
            output.linkedUid = output.packageUid;
            output.alphaLinkedUid = output.alphaPackageUid;
        }
        for (SubstanceInput& input : request->inputs)
            input.linkedIdentifier = input.internalIdentifier;
        // The callback gets no user pointer, so this is how it finds the request. Cleared right
        // after the push, so that a call at another time changes nothing.
        t_Packing = request;
        const bool pushed = request->package != nullptr &&
                            substanceLinkerHandlePushAssemblyMemory(linker, request->package->data(), request->package->size()) == 0;
        t_Packing = nullptr;
        if (!pushed)
        {
            ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", request->materialInstanceID);
            request->flags |= kProceduralFlagBroken;
            continue;
        }
        uint32_t code = 0;
        for (SubstanceOutputRecord& output : request->outputs)
        {
            uint32_t shuffle[17] = {};
            BuildOutputShuffle(output, shuffle);
            uint32_t derived = 0;
            code = substanceLinkerHandleSetOutputFormat(linker, &derived, TextureFormatToSubstanceFormat(output.textureFormat),
                                                        output.linkedUid, static_cast<uint32_t>(output.mipmaps), 2, shuffle);
            if (code != 0)
                break;
            // From here on the output goes by the derived uid: it is the one selected below and
            // the one under which Generate requests it and OnOutputCompleted looks it up. The
            // shuffle had to be built first, as it names the source output.
            output.linkedUid = derived;
        }
        if (code != 0)
        {
            ErrorStringObject(Format("Failed to pack substance (ShuffleOutputs, %d)", static_cast<int>(code)).c_str(),
                              request->materialInstanceID);
            request->flags |= kProceduralFlagBroken;
            continue;
        }
        // Linked as constants, "$outputsize" and "$randomseed" leave the block's inputs; the first
        // refusal ends the step.
        for (const SubstanceInput& input : request->inputs)
        {
            if (!IsSpecialInput(*request, input))
                continue;
            // Converted by dropping the fraction, so 10.0 gives 10 and 9.7 gives 9.
            int32_t values[4];
            for (int32_t c = 0; c < 4; ++c)
                values[c] = static_cast<int32_t>(input.value.scalar[c]);
            if (substanceLinkerHandleSetConstantInput(linker, input.linkedIdentifier, values) != 0)
                break;
        }
        packed.push_back(request);
    }
    // Clearing the selection first leaves in the block just what is selected below. The source
    // outputs replaced by derived ones stay out, and so do the outputs of requests that were
    // pushed but then failed.
    if (!packed.empty() && substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectUnselectAll, 0) != 0)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        for (SubstanceRequest* request : packed)
            request->flags |= kProceduralFlagBroken;
        packed.clear();
    }
    // Runs backwards so that erasing an entry moves only entries already visited: with three
    // requests, dropping index 1 moves the last one to 1 and the loop goes on with 0. Testing
    // before the decrement also ends the loop at 0 with an unsigned index.
    for (size_t i = packed.size(); i-- > 0;)
        for (const SubstanceOutputRecord& output : packed[i]->outputs)
            if (const uint32_t code = substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectSelect, output.linkedUid))
            {
                ErrorStringObject(Format("Failed to pack substance (Substance_Linker_Select_Select, %d)", static_cast<int>(code)).c_str(),
                                  packed[i]->materialInstanceID);
                packed[i]->flags |= kProceduralFlagBroken;
                packed.erase(packed.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    if (packed.empty())
    {
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(context);
        return;
    }
    auto link = std::make_shared<SubstanceLinkState>();
    const void* data = nullptr;
    size_t size = 0;
    const bool linked = substanceLinkerHandleLink(linker, &data, &size) == 0;
    if (linked)
    {
        // The linker's data has to be copied before the linker is released below. The element
        // count is rounded up, so 20 bytes take 3 elements; the exact size is what goes to
        // substanceHandleInit.
        link->block.resize((size + 7) / 8);
        std::memcpy(link->block.data(), data, size);
    }
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);
    if (!linked)
    {
        ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", packed[0]->materialInstanceID);
        for (SubstanceRequest* request : packed)
            request->flags |= kProceduralFlagBroken;
        return;
    }
    // The handle is created on the block's memory, so both live in one SubstanceLinkState and the
    // block must not be resized from here on.
    if (substanceHandleInit(&link->handle, m_Context, link->block.data(), size, nullptr) != 0)
    {
        // Keeps the destructor of link from releasing a handle that was not created.
        link->handle = nullptr;
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", packed[0]->materialInstanceID);
        for (SubstanceRequest* request : packed)
            request->flags |= kProceduralFlagBroken;
        return;
    }
    for (SubstanceRequest* request : packed)
    {
        bool ok = true;
        for (SubstanceInput& input : request->inputs)
        {
            // The index is a position in the inputs of the whole linked block, which several
            // requests may share, so it is known only after the link. It is found by linked uid,
            // and the search ends when the kit has no further description. An index of -1 means
            // that the input is not in the block, which is accepted for the special inputs alone.
            input.internalIndex = static_cast<uint32_t>(-1);
            SubstanceInputDesc desc{};
            for (uint32_t index = 0; substanceHandleGetInputDesc(link->handle, index, &desc) == 0; ++index)
                if (desc.uid == input.linkedIdentifier)
                {
                    input.internalIndex = index;
                    break;
                }
            if (input.internalIndex == static_cast<uint32_t>(-1) && !IsSpecialInput(*request, input))
                ok = false;
        }
        if (!ok)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", request->materialInstanceID);
            request->flags |= kProceduralFlagBroken;
            continue;
        }
        request->flags |= kProceduralFlagHoldsLinkedData;
        // Each request that gets this far shares the same link, and the handle is released when
        // the last of them lets go. If none does, it is released when this function returns.
        request->link = link;
        request->linked = true;
    }
}

// Takes over the kit's buffer: it ends up in m_CurrentResults under the texture's ID or, for a uid
// that Generate did not ask for, is freed at once. The map is keyed by linked uid, since that is
// the uid the kit reports.
void SubstanceSystem::OnOutputCompleted(SubstanceHandle*, uint32_t uid, const SubstanceTexture& texture, void* user)
{
    auto* system = static_cast<SubstanceSystem*>(user);
    const auto found = system->m_OutputMap.find(uid);
    if (found == system->m_OutputMap.end())
    {
        OnFree(texture.buffer);
        return;
    }
    SubstanceTextureResult result;
    result.pixels = texture.buffer;
    result.width = static_cast<uint16_t>(texture.width);
    result.height = static_cast<uint16_t>(texture.height);
    result.format = static_cast<uint8_t>(texture.format);
    result.mipCount = static_cast<uint8_t>(texture.mipmapCount);
    SubstanceTextureResult& slot = system->m_CurrentResults[found->second];
    // A texture delivered twice keeps the later pixels; without this the earlier buffer would
    // leak.
    OnFree(slot.pixels);
    slot = result;
}

// Fills m_CurrentResults from the cache, from the kit or from both. False means that there was
// nothing to run and no cached result either. Errors of the kit are posted to the main thread and
// do not change the return value, so true does not promise that each output has pixels.
bool SubstanceSystem::Generate(SubstanceRequest& request)
{
    if ((request.flags & kProceduralFlagBroken) != 0)
        return true;
    std::set<uint32_t> cached;
    if (ReadCache(request, cached))
    {
        // The changed bit stays set on this path, as no value has been given to the handle.
        for (SubstanceInput& input : request.inputs)
            input.flags &= ~kSubstanceInputApplyAlways;
        request.flags &= ~kProceduralFlagRegenerateAll;
        return true;
    }
    // Without a linked handle the outputs missing from the cache cannot be computed, but those
    // already read still count as a result.
    if (request.link == nullptr || request.link->handle == nullptr)
        return !m_CurrentResults.empty();
    SubstanceHandle* handle = request.link->handle;
    uint8_t record[kSubstanceHardwareRecordSize];
    BuildSubstanceHardwareRecord(record, m_ProcessorUsage, GetProcessorCount(), SubstanceActiveBudget(0));
    // A refusal is logged and the generation goes on.
    if (substanceHandleSwitchHard(handle, 0, record, nullptr, 0) != 0)
        ErrorString("Failed to set substance memory budget");
    // Counts the image inputs, which pair up with request.images by order: for a float, an image,
    // a float and an image the records are 0 and 1. The count moves on before the index is tested,
    // so an image input absent from the block does not shift the ones after it.
    size_t imageInput = 0;
    for (SubstanceInput& input : request.inputs)
    {
        if (input.internalType == 5)
        {
            // Image inputs are applied at every generation: their pixels travel with the request.
            const size_t record = imageInput++;
            if (input.internalIndex == static_cast<uint32_t>(-1))
                continue;
            if (record >= request.images.size())
            {
                PostError(request.materialInstanceID, "Failed to apply substance input image", 0);
                continue;
            }
            const SubstanceImageRecord& image = request.images[record];
            // An image without pixels is passed on as a null pointer together with its size.
            const SubstanceImageInput value{image.width, image.height, image.rgba.empty() ? nullptr : image.rgba.data()};
            if (substanceHandleSetInput(handle, 0, input.internalIndex, 5, &value) != 0)
                PostError(request.materialInstanceID, "Failed to apply substance input image", 0);
            input.flags &= ~(kSubstanceInputChanged | kSubstanceInputApplyAlways);
            continue;
        }
        if (input.internalIndex == static_cast<uint32_t>(-1) || IsSpecialInput(request, input))
            continue;
        float values[4] = {input.value.scalar[0], input.value.scalar[1], input.value.scalar[2], input.value.scalar[3]};
        int32_t integers[4] = {};
        const void* value = values;
        switch (input.internalType)
        {
            case 0: case 1: case 2: case 3:
                break;
            case 4: case 8: case 9: case 10:
                for (int32_t c = 0; c < 4; ++c)
                    integers[c] = static_cast<int32_t>(values[c]);
                // The values are powers of two, so 13 asks for 8192 texels and is lowered to 11,
                // which is 2048. Just the first two components are checked, and input.value keeps
                // what was given. This is reached only when the size was not linked as a constant.
                if (input.name == "$outputsize")
                    for (int32_t c = 0; c < 2; ++c)
                        if (integers[c] > kMaxOutputSizeLog2)
                        {
                            WarningString(Format("Substance output size 2^%d is above 2^%d and is clamped", integers[c],
                                                 kMaxOutputSizeLog2).c_str());
                            integers[c] = kMaxOutputSizeLog2;
                        }
                value = integers;
                break;
            default:
                PostError(request.materialInstanceID, "Unsupported substance input type", 0);
                // Continues the loop over the inputs, not the switch, so nothing is set and the
                // input's bits stay as they are.
                continue;
        }
        if (substanceHandleSetInput(handle, 0, input.internalIndex, static_cast<uint32_t>(input.internalType), value) != 0)
            PostError(request.materialInstanceID, "Failed to apply substance input", 0);
        input.flags &= ~(kSubstanceInputChanged | kSubstanceInputApplyAlways);
    }
    // Must be filled before the start below, because OnOutputCompleted frees whatever it cannot
    // find here. Clearing it keeps the uids of the previous request from matching.
    m_OutputMap.clear();
    std::vector<uint32_t> uids;
    // Leaves out outputs without a texture and those ReadCache has already delivered.
    for (const SubstanceOutputRecord& output : request.outputs)
        if (output.textureID != 0 && cached.count(output.packageUid) == 0)
        {
            m_OutputMap[output.linkedUid] = output.textureID;
            uids.push_back(output.linkedUid);
        }
    // Nothing left to compute, so the kit is not started; the answer depends on what the cache
    // gave.
    if (uids.empty())
        return !m_CurrentResults.empty();
    // A failure is posted with the kit's code, and the start and the flush below still run.
    if (const uint32_t code = substanceHandlePushOutputs(handle, kSubstanceOutputsByUid, uids.data(),
                                                         static_cast<uint32_t>(uids.size()), nullptr))
        PostError(request.materialInstanceID, "Failed to apply substance texture outputs", code);
    if (const uint32_t code = substanceHandleStart(handle, 0))
        PostError(request.materialInstanceID, "Failed to start substance computation", code);
    substanceHandleFlush(handle);
    request.flags &= ~kProceduralFlagRegenerateAll;
    // Comes after the run because it stores what OnOutputCompleted has put into m_CurrentResults.
    // Passing cached keeps it from rewriting the files just read.
    WriteCache(request, cached);
    return true;
}
