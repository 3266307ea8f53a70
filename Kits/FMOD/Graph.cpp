// The DSP graph: units, connections and the mixer's pull through them.
#include <cmath>
#include <cstring>

#include "Kits/FMOD/Internal.h"

// Keeps a graph of DSP units and renders it one block at a time by pulling. ProcessUnit asks a
// unit's inputs for their blocks first, recursively, down to the channel units, where
// RenderChannel resamples the sound and adds it to a buffer. The tick names the block: a unit
// asked again at the same tick answers from its buffer, so a sound does not advance twice. The
// pull relies on DSPConnect and DSPDisconnect listing each connection at both its ends and on
// DSPConnect refusing loops. A channel that ends is only flagged here, and update does the rest.
float fmodkit::MillibelsToGain(int millibels)
{
    // 100 millibels are one decibel and a gain is 10^(dB / 20), hence 2000: 0 gives 1.0 and -600
    // about 0.5. The cut-off gives an exact zero where the formula would leave 0.00001.
    return millibels <= -10000 ? 0.0f : std::pow(10.0f, float(millibels) / 2000.0f);
}

namespace FMOD
{
// The unit starts without connections and is given back with FreeUnit. Null means that the
// allocation failed.
DSP::Impl* NewUnit(System::Impl* system, DSP::Impl::Kind kind, const char* name)
{
    DSP::Impl* unit = fmodkit::New<DSP::Impl>();
    if (unit == nullptr)
        return nullptr;
    unit->system = system;
    unit->kind = kind;
    // At most 31 characters: the name's buffer (zero-filled) keeps its terminator, as getInfo's does.
    std::memcpy(unit->name, name, strnlen(name, sizeof(unit->name) - 1));
    // Goes through the DSP base first, so that the handle a custom callback finds in its state is
    // the address of the public object.
    unit->state.instance = reinterpret_cast<FMOD_DSP*>(static_cast<DSP*>(unit));
    return unit;
}

void FreeUnit(DSP::Impl* unit)
{
    if (unit == nullptr)
        return;
    // DSPDisconnect takes the connection out of this very list, which is what ends the loop, and
    // out of the neighbour's list, so no other unit keeps a pointer to this one.
    while (!unit->inputs.empty())
        DSPDisconnect(unit->inputs.back());
    while (!unit->outputs.empty())
        DSPDisconnect(unit->outputs.back());
    fmodkit::Delete(unit);
}

// Searches depth first from a unit towards its inputs. Visited units are not remembered, so a
// shared input is walked once for each path to it.
static bool Reaches(DSP::Impl* from, DSP::Impl* to, int depth)
{
    if (from == to)
        return true;
    if (depth > 4096)
        return true;  // treat an absurdly deep graph as a cycle
    for (DSPConnection::Impl* c : from->inputs)
        if (Reaches(c->input, to, depth + 1))
            return true;
    return false;
}

// Makes `input` feed `output`. If A already feeds B, asking for B to feed A is refused, because
// the search from B's inputs arrives at A. Connecting the same pair twice is allowed and adds the
// input's sound twice. `connection` may be null.
FMOD_RESULT DSPConnect(DSP::Impl* output, DSP::Impl* input, DSPConnection::Impl** connection)
{
    if (output == nullptr || input == nullptr || output == input)
        return FMOD_ERR_INVALID_PARAM;
    // A connection that closes a loop is refused.
    if (Reaches(input, output, 0))
        return FMOD_ERR_DSP_CONNECTION;
    DSPConnection::Impl* c = fmodkit::New<DSPConnection::Impl>();
    if (c == nullptr)
        return FMOD_ERR_MEMORY;
    c->input = input;
    c->output = output;
    output->inputs.push_back(c);
    input->outputs.push_back(c);
    if (connection != nullptr)
        *connection = c;
    return FMOD_OK;
}

// Needs a connection with both ends set. The record is freed, so the caller's pointer to it is
// dead afterwards; the other connections keep their order.
void DSPDisconnect(DSPConnection::Impl* c)
{
    auto erase = [c](fmodkit::Vector<DSPConnection::Impl*>& list) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == c)
            {
                list.erase(list.begin() + i);
                return;
            }
    };
    erase(c->input->outputs);
    erase(c->output->inputs);
    fmodkit::Delete(c);
}

namespace
{

// The channel's sound ended in the mix; update reports the end on the caller's thread.
void EndedByMixer(Channel::Impl* ch)
{
    ch->mixing = false;
    ch->endedByMixer = true;
    // Stored last and with release order, so that a thread which reads it with acquire order also
    // sees the two relaxed writes above.
    ch->system->endsPending.store(true, std::memory_order_release);
}

// Plays the channel's sound (or DSP) into `out` (frames × outChannels, already zeroed).
void RenderChannel(System::Impl* sys, Channel::Impl* ch, float* out, unsigned int frames, uint64_t tick, float mix)
{
    const int outCh = sys->outChannels;
    // Only the frames in [begin, end) of the block are played; the delays below narrow this range.
    unsigned int begin = 0, end = frames;
    // Delays on the mixer clock, sample exact inside the block.
    if (ch->delaySet[FMOD_DELAYTYPE_DSPCLOCK_START] && ch->delay[FMOD_DELAYTYPE_DSPCLOCK_START] > tick)
    {
        // With tick 1000, a start at 1100 and 1024 frames, begin becomes 100. A start beyond the
        // block leaves the channel untouched, its position included.
        uint64_t wait = ch->delay[FMOD_DELAYTYPE_DSPCLOCK_START] - tick;
        if (wait >= frames)
            return;
        begin = unsigned(wait);
    }
    bool endsHere = false;
    if (ch->delaySet[FMOD_DELAYTYPE_DSPCLOCK_END])
    {
        uint64_t at = ch->delay[FMOD_DELAYTYPE_DSPCLOCK_END];
        // Measured from the first frame that would play, so an end that lies before the start ends
        // the channel without a sound.
        if (at <= tick + begin)
        {
            EndedByMixer(ch);
            return;
        }
        if (at < tick + frames)
        {
            // The end is only noted here, since the frames before it must still be rendered: tick
            // 1000 and an end at 1300 play frames 0 to 299.
            end = unsigned(at - tick);
            endsHere = true;
        }
    }
    if (ch->delaySet[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] && ch->delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] < tick + frames)
    {
        uint64_t at = ch->delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE];
        if (at <= tick + begin)
        {
            ch->paused = true;
            // The delay works once; left set, it would pause the channel again as soon as it was
            // resumed.
            ch->delaySet[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = false;
            return;
        }
        // An end delay may already have shortened the block, so the earlier of the two wins.
        end = std::min(end, unsigned(at - tick));
        // Takes effect from the next block, as the callers test `paused` before they call this
        // function; the frames up to the pause still play.
        ch->paused = true;
        ch->delaySet[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = false;
    }

    float gain = ch->mute ? 0.0f : ch->volume * mix;
    float pan = ch->pan;
    if ((ch->mode & FMOD_3D) != 0)
    {
        // Blends between the 2D and 3D values: at level 0.5 a 3D gain of 0.2 gives a factor of 0.1
        // + 0.5 = 0.6. Level 0 ignores the 3D values altogether.
        const float level = ch->panLevel;
        gain *= level * ch->gain3D + (1.0f - level);
        pan = level * ch->pan3D + (1.0f - level) * pan;
    }
    gain *= ch->directGain;
    // A virtual channel adds nothing to the output, yet runs through the same code so that its
    // position keeps moving and it can come back at the right place.
    const bool audible = !ch->isVirtual;
    // A balance rather than a constant-power pan: the centre leaves both sides at 1, and a pan of
    // 0.5 gives 0.5 left and 1 right.
    const float left = std::min(1.0f, 1.0f - pan), right = std::min(1.0f, 1.0f + pan);

    if (ch->playDsp != nullptr)
    {
        // The unit renders the whole block even when the channel is virtual or starts late, so its
        // own state moves on by full blocks; only the range is added.
        const float* in = ProcessUnit(ch->playDsp, tick, frames);
        if (in != nullptr && audible)
            for (unsigned int i = begin; i < end; ++i)
                for (int c = 0; c < outCh; ++c)
                    out[i * outCh + c] += in[i * outCh + c] * gain * (c == 0 ? left : c == 1 ? right : 1.0f);
        return;
    }

    Sound::Impl* s = ch->sound;
    if (s == nullptr)
        return;
    const int srcCh = s->channels;
    // Source frames for each output frame: 44100 Hz into a 48000 Hz mix without doppler gives
    // 0.91875.
    const double step = double(ch->frequency) * ch->doppler / double(sys->rate);
    // The channel's mode decides first; the sound's own loop flag counts only when the channel has
    // neither flag.
    const bool loop = (ch->mode & FMOD_LOOP_NORMAL) != 0 || ((ch->mode & FMOD_LOOP_OFF) == 0 && (s->mode & FMOD_LOOP_NORMAL) != 0);
    // Gains from the source's channels to the output's.
    auto mixFrame = [&](float* dst, const float* a, const float* b, float t) {
        if (srcCh == 1)
        {
            float v = (a[0] + (b[0] - a[0]) * t) * gain;
            if (outCh == 1)
                dst[0] += v;
            else
            {
                dst[0] += v * left;
                dst[1] += v * right;
            }
            return;
        }
        for (int c = 0; c < srcCh && c < outCh; ++c)
        {
            float v = (a[c] + (b[c] - a[c]) * t) * gain;
            dst[c] += v * (c == 0 ? left : c == 1 ? right : 1.0f);
        }
        if (outCh == 1)
            dst[0] = dst[0] + (a[1] + (b[1] - a[1]) * t) * gain * 0.5f;
    };

    if (!s->stream)
    {
        const uint64_t length = s->frames;
        // Ending here also keeps `length - 1` below from wrapping round.
        if (length == 0)
        {
            EndedByMixer(ch);
            return;
        }
        // Loop points are clamped to the sound's last frame. The stored end is inclusive, hence
        // the added 1: points 100 and 199 give the range [100, 200), which is 100 frames.
        const double loopStart = loop ? double(std::min<uint64_t>(s->loopStart, length - 1)) : 0.0;
        const double loopEnd = loop ? double(std::min<uint64_t>(s->loopEnd, length - 1)) + 1.0 : double(length);
        double p = ch->position;
        // The common case first: stereo or mono into stereo, no loop wrap inside the block.
        if (audible && outCh == 2 && (srcCh == 1 || srcCh == 2) && p + step * double(end - begin) + 1.0 < loopEnd)
        {
            // The extra 1.0 in the condition leaves room for the second frame of each
            // interpolation, so these loops need no bounds test.
            const float* pcm = s->pcm;
            const float gl = gain * left, gr = gain * right;
            float* dst = out + size_t(begin) * 2;
            if (srcCh == 2)
                for (unsigned int i = begin; i < end; ++i, dst += 2, p += step)
                {
                    const size_t i0 = size_t(p);
                    const float t = float(p - double(i0));
                    const float* a = pcm + i0 * 2;
                    dst[0] += (a[0] + (a[2] - a[0]) * t) * gl;
                    dst[1] += (a[1] + (a[3] - a[1]) * t) * gr;
                }
            else
                for (unsigned int i = begin; i < end; ++i, dst += 2, p += step)
                {
                    const size_t i0 = size_t(p);
                    const float t = float(p - double(i0));
                    const float v = pcm[i0] + (pcm[i0 + 1] - pcm[i0]) * t;
                    dst[0] += v * gl;
                    dst[1] += v * gr;
                }
            ch->position = p;
            if (endsHere && ch->mixing)
            {
                EndedByMixer(ch);
            }
            return;
        }
        // The end is tested before a frame is played, so a sound that runs out on the last frame
        // of a block is reported in the next one.
        for (unsigned int i = begin; i < end; ++i)
        {
            if (p >= loopEnd)
            {
                if (!loop || loopEnd <= loopStart)
                {
                    EndedByMixer(ch);
                    break;
                }
                // Keeps the fraction and copes with a step longer than the loop: in [100, 200),
                // 200.5 becomes 100.5 and 450.5 becomes 150.5.
                p = loopStart + std::fmod(p - loopStart, loopEnd - loopStart);
            }
            if (audible)
            {
                uint64_t i0 = uint64_t(p);
                // At the sound's last frame the second point is the loop's start, or the frame
                // itself without a loop, which keeps the read inside the sample data.
                uint64_t i1 = i0 + 1 < length ? i0 + 1 : (loop ? uint64_t(loopStart) : i0);
                mixFrame(out + size_t(i) * outCh, s->pcm + i0 * srcCh, s->pcm + i1 * srcCh, float(p - double(i0)));
            }
            p += step;
        }
        ch->position = p;
    }
    else
    {
        StreamRing* ring = s->ring;
        const unsigned int n = end - begin;
        // W holds the two frames being interpolated, then the frames this block advances over:
        // the output at index j is W[j] + (W[j + 1] - W[j]) * frac.
        const size_t primeFrames = ch->streamPrimed ? 0 : 2;
        // A block of 1024 outputs at step 0.5 starting from fraction 0.5 advances over
        // floor(512.5) = 512 frames; a stream not yet primed needs 514, to have its first pair.
        const size_t need = size_t(std::floor(ch->streamFrac + double(n) * step)) + primeFrames;
        constexpr size_t kMaxFloats = 16384;
        float work[kMaxFloats + 16];
        // The 2 leaves room for the pair carried over from the last block: with two channels, 8190
        // new frames and 2 old ones fill the 16384 floats.
        const size_t maxTake = kMaxFloats / size_t(srcCh) - 2;
        const size_t sc = size_t(srcCh);
        float* w = work;
        size_t got = 0;
        bool eof = false;
        size_t base = 0;  // first free frame slot in work
        if (ch->streamPrimed)
        {
            std::memcpy(w, ch->prevFrame, sizeof(float) * sc);
            std::memcpy(w + sc, ch->nextFrame, sizeof(float) * sc);
            base = 2;
        }
        {
            // The stream thread fills the same ring, so the lock is held for the copy alone and
            // not while mixing.
            std::lock_guard<std::mutex> guard(ring->lock);
            const size_t take = std::min(std::min(need, ring->count), maxTake);
            // At most two contiguous runs of the ring.
            const size_t first = std::min(take, ring->capacity - ring->readPos);
            // With a capacity of 8, a read position of 6 and 4 frames to take, 2 come from the end
            // and 2 from the start, and the position becomes 2.
            std::memcpy(w + base * sc, ring->data.data() + ring->readPos * sc, sizeof(float) * first * sc);
            if (take > first)
                std::memcpy(w + (base + first) * sc, ring->data.data(), sizeof(float) * (take - first) * sc);
            ring->readPos = (ring->readPos + take) % ring->capacity;
            ring->count -= take;
            got = take;
            // The decoder's end counts only once the ring is empty, so that the frames still
            // buffered are played.
            eof = ring->eof && ring->count == 0;
        }
        if (got < need && !eof)
        {
            sys->starvations.fetch_add(1, std::memory_order_relaxed);
            // A starving stream plays silence for what is missing.
            const size_t missing = std::min(need, maxTake) - got;
            // The silent frames are added to `got`, so they count in `streamConsumed` like decoded
            // ones.
            std::memset(w + (base + got) * sc, 0, sizeof(float) * missing * sc);
            got += missing;
        }
        const size_t available = base + got;  // frames in work
        ch->streamConsumed += got;
        // Only a stream that ended before it was primed gets here: a primed one carries two frames
        // and a starving one was filled up.
        if (available < 2)
        {
            EndedByMixer(ch);
            return;
        }
        ch->streamPrimed = true;
        size_t j = 0;
        double frac = ch->streamFrac;
        bool ended = false;
        unsigned int i = begin;
        if (audible && outCh == 2 && srcCh == 2)
        {
            const float gl = gain * left, gr = gain * right;
            // Stops at the block's end or when no pair is left; the general loop below goes on
            // from the same `i` and `j`.
            for (; i < end && j + 1 < available; ++i)
            {
                const float* a = w + j * 2;
                const float t = float(frac);
                out[2 * i] += (a[0] + (a[2] - a[0]) * t) * gl;
                out[2 * i + 1] += (a[1] + (a[3] - a[1]) * t) * gr;
                frac += step;
                // A step above 1 can cross several frames at once: 0.6 + 1.5 = 2.1 moves `j` by 2
                // and leaves 0.1.
                while (frac >= 1.0)
                {
                    frac -= 1.0;
                    ++j;
                }
            }
        }
        for (; i < end; ++i)
        {
            if (j + 1 >= available)
            {
                ended = eof;
                break;
            }
            const float* a = w + j * sc;
            if (audible)
                mixFrame(out + size_t(i) * outCh, a, a + sc, float(frac));
            frac += step;
            while (frac >= 1.0)
            {
                frac -= 1.0;
                ++j;
            }
        }
        // When every frame asked for was there, `j` now stands at available - 2: 512 new frames
        // after the carried pair make 514, and `j` is 512. When they ran short, it is set to that
        // last pair.
        if (j + 1 >= available && !ended)
            j = available >= 2 ? available - 2 : 0;
        // The pair around the current position is kept for the next block, so the interpolation
        // runs on across the border without a click.
        std::memcpy(ch->prevFrame, w + j * sc, sizeof(float) * sc);
        std::memcpy(ch->nextFrame, w + std::min(j + 1, available - 1) * sc, sizeof(float) * sc);
        ch->streamFrac = frac;
        if (ended || (eof && i < end))
        {
            EndedByMixer(ch);
            return;
        }
    }
    // The sound may have run out above, before its end delay; `mixing` is then already false and
    // the end is not raised twice.
    if (endsHere && ch->mixing)
    {
        EndedByMixer(ch);
    }
}

// Works in place on interleaved frames. Phase, filter and delay state live in the unit, so they
// carry over from block to block.
void RunBuiltin(DSP::Impl* unit, float* io, unsigned int frames, int outCh, int rate)
{
    switch (unit->builtin)
    {
    case FMOD_DSP_TYPE_OSCILLATOR:
    {
        // params: 0 waveform (0 sine), 1 rate in Hz
        const double inc = double(unit->params[1] > 0 ? unit->params[1] : 220.0f) / rate;
        // The phase counts cycles from 0 to 1: 440 Hz at a rate of 48000 adds about 0.00917 a
        // frame. The wave replaces whatever the inputs put in the buffer.
        for (unsigned int i = 0; i < frames; ++i)
        {
            float v = float(std::sin(unit->phase * 2.0 * M_PI));
            unit->phase += inc;
            if (unit->phase >= 1.0)
                unit->phase -= 1.0;
            for (int c = 0; c < outCh; ++c)
                io[i * outCh + c] = v;
        }
        break;
    }
    case FMOD_DSP_TYPE_LOWPASS:
    case FMOD_DSP_TYPE_HIGHPASS:
    {
        const float cutoff = unit->params[0] > 0 ? unit->params[0] : 5000.0f;
        // The smoothing factor of a one-pole filter: 5000 Hz at 48000 gives about 0.48, and a
        // lower cutoff brings it nearer to 0.
        const float a = 1.0f - std::exp(-2.0f * float(M_PI) * cutoff / float(rate));
        for (unsigned int i = 0; i < frames; ++i)
            for (int c = 0; c < outCh && c < 8; ++c)
            {
                float& s = unit->filterState[c];
                float x = io[i * outCh + c];
                s += a * (x - s);
                // The highpass is what the lowpass leaves over. Channels from the ninth on have no
                // filter state and pass unchanged.
                io[i * outCh + c] = unit->builtin == FMOD_DSP_TYPE_LOWPASS ? s : x - s;
            }
        break;
    }
    case FMOD_DSP_TYPE_SFXREVERB:
    {
        // A feedback delay of 50 ms, mixed at the wet level param 0 (0..1).
        size_t len = size_t(rate / 20) * size_t(outCh);
        // 48000 Hz in stereo needs 2400 × 2 = 4800 floats. The length is a multiple of the channel
        // count, so each channel hears only its own past; a new length drops the old echoes.
        if (unit->delayLine.size() != len)
        {
            unit->delayLine.assign(len, 0.0f);
            unit->delayPos = 0;
        }
        const float wet = unit->params[0];
        for (size_t i = 0; i < size_t(frames) * outCh; ++i)
        {
            float d = unit->delayLine[unit->delayPos];
            // Half of each echo is fed back, so a single 1.0 returns as 1.0, 0.5, 0.25 and so on,
            // each times the wet level.
            unit->delayLine[unit->delayPos] = io[i] + d * 0.5f;
            unit->delayPos = (unit->delayPos + 1) % len;
            io[i] += d * wet;
        }
        break;
    }
    default: break;
    }
}
}  // namespace

// Answers `frames` × outChannels interleaved floats owned by the unit, good until it renders
// another block. The caller must pass a new tick for each block, or it gets the old one again.
// Null means that the unit is already being rendered for another tick.
const float* ProcessUnit(DSP::Impl* unit, uint64_t tick, unsigned int frames)
{
    System::Impl* sys = unit->system;
    const int outCh = sys->outChannels;
    const size_t n = size_t(frames) * size_t(outCh);
    if (unit->mixedTick == tick)
        return unit->buffer.data();
    if (unit->visiting)
        return nullptr;
    unit->visiting = true;
    if (unit->buffer.size() != n)
        unit->buffer.assign(n, 0.0f);
    else
        std::fill(unit->buffer.begin(), unit->buffer.end(), 0.0f);
    float* buf = unit->buffer.data();
    // Set before the inputs are pulled, so a request for this block that comes back here gets the
    // buffer as it stands rather than recursing.
    unit->mixedTick = tick;
    // An inactive unit answers silence, and its inputs are not pulled.
    if (!unit->active)
    {
        unit->visiting = false;
        return buf;
    }
    if (unit->kind == DSP::Impl::kChannel)
    {
        Channel::Impl* ch = unit->channel;
        // Rendered at mix 1, because each unit that reads this buffer applies the mix of its own
        // connection.
        if (ch != nullptr && ch->mixing && !ch->paused)
            RenderChannel(sys, ch, buf, frames, tick, 1.0f);
        unit->visiting = false;
        return buf;
    }
    // Sum of the inputs at their connection mix. A channel that feeds only this unit plays
    // straight into its buffer.
    for (DSPConnection::Impl* c : unit->inputs)
    {
        DSP::Impl* input = c->input;
        // With a second output the sound would be needed in a buffer of its own, so the shortcut
        // is limited to one.
        if (input->kind == DSP::Impl::kChannel && input->outputs.size() == 1 && input->active && !input->bypass)
        {
            // Marks the channel's unit as done although its own buffer is not written, so that
            // another request at this tick cannot play the channel again.
            input->mixedTick = tick;
            Channel::Impl* ch = input->channel;
            if (ch != nullptr && ch->mixing && !ch->paused)
                RenderChannel(sys, ch, buf, frames, tick, c->mix);
            continue;
        }
        const float* in = ProcessUnit(c->input, tick, frames);
        if (in == nullptr)
            continue;
        const float mix = c->mix;
        for (size_t i = 0; i < n; ++i)
            buf[i] += in[i] * mix;
    }
    // A bypassed unit still passes on the sum of its inputs; for a group this skips the volume
    // too.
    if (!unit->bypass)
    {
        if (unit->kind == DSP::Impl::kGroup && unit->group != nullptr)
        {
            const float v = unit->group->volume;
            if (v != 1.0f)
                for (size_t i = 0; i < n; ++i)
                    buf[i] *= v;
        }
        else if (unit->kind == DSP::Impl::kBuiltin)
            RunBuiltin(unit, buf, frames, outCh, sys->rate);
        else if (unit->kind == DSP::Impl::kCustom && unit->desc.read != nullptr)
        {
            // The callback gets separate input and output buffers. The output still holds the
            // input, so a callback that writes nothing lets the sound through.
            unit->scratch.assign(buf, buf + n);
            unit->desc.read(&unit->state, unit->scratch.data(), buf, frames, outCh, outCh);
        }
    }
    unit->visiting = false;
    return buf;
}

// Climbs from the group's own unit as long as an output belongs to this group's chain. With unit →
// A → B and B feeding the parent group, it answers B; without added units it answers the group's
// unit.
DSP::Impl* ChannelGroup::Impl::Top() const
{
    DSP::Impl* top = unit;
    // Units added with addDSP sit above the group's unit, each taking the one below as input.
    for (;;)
    {
        DSP::Impl* next = nullptr;
        for (DSPConnection::Impl* c : top->outputs)
            if (c->output->chainOf == this)
                next = c->output;
        if (next == nullptr)
            return top;
        top = next;
    }
}
}  // namespace FMOD
