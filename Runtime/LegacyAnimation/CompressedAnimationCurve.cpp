/*
 * Packs a quaternion curve into three bit-packed arrays (time steps, rotations, slopes), unpacks
 * it again, and checks a serialized run of such curves without building them. CompressQuatCurve
 * and DecompressQuatCurve must agree on the slope layout: all in-slopes first, then the out-slopes
 * if they were stored. The walk tests the raw bytes for the conditions that DecompressQuatCurve
 * needs. It keeps its offset and remaining count between calls, so it can resume when more bytes
 * have arrived.
 */
#include "Runtime/LegacyAnimation/CompressedAnimationCurve.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kSlopeBits = 6;

// (time - origin) × 100 in 32-bit floats, truncated; out-of-range values saturate.
uint32_t Hundredths(float time, float origin)
{
    const float scaled = (time - origin) * 100.0f;
    // Written as a negated comparison so that NaN also gives 0; converting NaN or a negative value
    // to unsigned would be undefined.
    if (!(scaled >= 0.0f))
        return 0;
    // As a float this limit is 2^32, so whatever passes below it fits in 32 bits.
    if (scaled >= 4294967295.0f)
        return 0xFFFFFFFFu;
    // Truncation makes the format lossy: 0.255 s scales to about 25.5, is stored as 25 and reads
    // back as 0.25.
    return static_cast<uint32_t>(scaled);
}
}  // namespace

void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuat& curve = source.curve;
    const size_t n = static_cast<size_t>(curve.GetKeyCount());
    m_Path = source.path;
    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();

    // Starting from 0 rather than from the first key keeps a lead-in: a curve whose first key is
    // at 1.0 s stores 100 as its first step. The origin drops below 0 only for negative key times.
    float origin = 0.0f;
    for (size_t i = 0; i < n; ++i)
        origin = std::min(origin, curve.GetKey(static_cast<int>(i)).time);

    dynamic_array<uint32_t> deltas(MemLabel::TempAlloc);
    dynamic_array<Quaternionf> rotations(MemLabel::TempAlloc);
    dynamic_array<float> slopes(MemLabel::TempAlloc);
    deltas.resize_uninitialized(n);
    rotations.resize_uninitialized(n);
    slopes.resize_uninitialized(n * 8);
    uint32_t previous = 0;
    bool equalSlopes = true;
    for (size_t i = 0; i < n; ++i)
    {
        const AnimationCurveQuat::Key& key = curve.GetKey(static_cast<int>(i));
        const uint32_t q = Hundredths(key.time, origin);
        // Steps are taken between rounded times, so rounding errors do not add up: keys at 0.5,
        // 1.25 and 2.0 s give 50, 75 and 75. If a time goes backwards, the unsigned difference
        // wraps, and the equally wrapping sum in DecompressQuatCurve undoes it.
        deltas[i] = q - previous;
        previous = q;
        rotations[i] = key.value;
        const float in[4] = {key.inSlope.x, key.inSlope.y, key.inSlope.z, key.inSlope.w};
        const float out[4] = {key.outSlope.x, key.outSlope.y, key.outSlope.z, key.outSlope.w};
        for (int c = 0; c < 4; ++c)
        {
            // In-slopes fill the first 4 n floats and out-slopes the second 4 n. With 3 keys, key
            // 1 has its in-slope at 4..7 and its out-slope at 16..19.
            slopes[4 * i + c] = in[c];
            slopes[4 * (n + i) + c] = out[c];
            equalSlopes = equalSlopes && in[c] == out[c];
        }
    }
    m_Times.PackInts(deltas.data(), n);
    m_Values.PackQuats(rotations.data(), n);
    // When each out-slope equals its in-slope, only the first half is packed. No flag records
    // this; the item count alone tells the reader which form it has.
    m_Slopes.PackFloats(slopes.data(), equalSlopes ? 4 * n : 8 * n, kSlopeBits, false);
}

bool CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& target) const
{
    AnimationCurveQuat& curve = target.curve;
    target.path = m_Path;
    curve.SetPreInfinity(m_PreInfinity);
    curve.SetPostInfinity(m_PostInfinity);
    AnimationCurveQuat::KeyArray& keys = curve.GetKeys();
    keys.clear();
    const uint32_t n = m_Times.GetNumItems();
    // Every key needs its stored time bits and its 32-bit rotation: a key count the arrays do not
    // hold is refused before it drives an allocation.
    const bool sound = m_Times.IsConsistent() && m_Values.IsConsistent() && m_Values.GetNumItems() >= n &&
                       m_Slopes.IsConsistent();
    // An empty but consistent curve succeeds with no keys, while an inconsistent one fails. In
    // both cases the target's path, infinities and old keys have already been replaced.
    if (!sound || n == 0)
    {
        curve.InvalidateCache();
        return sound;
    }

    dynamic_array<uint32_t> deltas(MemLabel::TempAlloc);
    dynamic_array<Quaternionf> rotations(MemLabel::TempAlloc);
    dynamic_array<float> slopes(MemLabel::TempAlloc);
    deltas.resize_uninitialized(n);
    m_Times.UnpackInts(deltas.data());
    // Sized by the array's own count, which may exceed n, because UnpackQuats is given no limit.
    rotations.resize_uninitialized(m_Values.GetNumItems());
    m_Values.UnpackQuats(rotations.data());
    // At most 8 n slope values are used; the rest of a longer array is not read.
    const uint64_t k = std::min<uint64_t>(m_Slopes.GetNumItems(), 8ull * n);
    // Zero-filled to the full 8 n, as fewer than that may be unpacked.
    slopes.resize_initialized(8ull * n, 0.0f);
    m_Slopes.UnpackFloats(slopes.data(), 1, sizeof(float), 0, static_cast<int>(k));
    // Only a full set of 8 n values has separate out-slopes. With 3 keys, 24 values mean both
    // halves are present; with 12, each out-slope copies its in-slope.
    const bool separateOut = k == 8ull * n;

    keys.resize_uninitialized(n);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        AnimationCurveQuat::Key& key = keys[i];
        sum += deltas[i];
        // The running sum stays an integer and is scaled once per key in double, so late keys
        // gather no float drift: 50 + 75 = 125 gives 1.25 s.
        key.time = static_cast<float>(static_cast<double>(sum) * 0.01);
        key.value = rotations[i];
        const uint64_t in = 4ull * i;
        const uint64_t out = separateOut ? 4ull * (n + i) : in;
        // In-slopes past the stored values read as 0.
        key.inSlope = in + 3 < k ? Quaternionf(slopes[in], slopes[in + 1], slopes[in + 2], slopes[in + 3])
                                 : Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
        key.outSlope = separateOut ? Quaternionf(slopes[out], slopes[out + 1], slopes[out + 2], slopes[out + 3]) : key.inSlope;
    }
    // The keys were written directly through GetKeys, so anything the curve cached from the old
    // ones must be dropped.
    curve.InvalidateCache();
    return true;
}

// Byte order is chosen once per call, which keeps the test out of each word read. Offsets count
// from the start of data, so after kMoreBytes the next call must pass the same bytes again with
// more behind them.
StoredCompressedCurveWalk::Step StoredCompressedCurveWalk::Continue(const uint8_t* data, size_t size)
{
    return m_Swapped ? Walk<true>(data, size) : Walk<false>(data, size);
}

template <bool kSwapped>
StoredCompressedCurveWalk::Step StoredCompressedCurveWalk::Walk(const uint8_t* data, size_t size)
{
    auto word = [data](size_t at) {
        uint32_t value;
        std::memcpy(&value, data + at, 4);
        return kSwapped ? __builtin_bswap32(value) : value;
    };
    auto align = [](size_t at) { return (at + 3) & ~size_t(3); };
    // Whether n bits of items fit in a byte array of the given length.
    auto holds = [](uint32_t bytes, uint64_t items, uint64_t bits) { return bytes >= (items * bits + 7) / 8; };

    // A negative m_Left means the leading curve count has not been read yet. Storing the count and
    // moving past it together keeps a resumed call from reading it twice; a count of 0 ends at
    // once as kSound.
    if (m_Left < 0)
    {
        if (m_Offset + 4 > size)
            return Step::kMoreBytes;
        const int32_t count = static_cast<int32_t>(word(m_Offset));
        if (count < 0)
            return Step::kDamaged;
        m_Left = count;
        m_Offset += 4;
    }
    // The walk is a chain of dependent loads (each length places the next field): the offset and
    // the count stay in registers, and each record's checks end in one branch.
    size_t offset = m_Offset;
    int64_t left = m_Left;
    Step step = Step::kSound;
    for (; left > 0; --left)
    {
        // "m_Path": length, bytes, align.
        size_t at = offset;
        if (at + 4 > size)
        {
            step = Step::kMoreBytes;
            break;
        }
        const int32_t pathLength = static_cast<int32_t>(word(at));
        // A negative length cast to unsigned becomes a jump of 2 GB or more, which normally fails
        // the next bounds check; the sign then tells damage from a short buffer. For a valid
        // length of 5 at offset 4, 4 + 4 + 5 = 13 aligns to 16.
        at = align(at + 4 + static_cast<uint32_t>(pathLength));
        // "m_Times": m_NumItems, m_Data, align, m_BitSize, align.
        if (at + 8 > size)
        {
            step = pathLength < 0 ? Step::kDamaged : Step::kMoreBytes;
            break;
        }
        const uint32_t timeItems = word(at);
        const int32_t timeBytes = static_cast<int32_t>(word(at + 4));
        const size_t timeBitsAt = align(at + 8 + static_cast<uint32_t>(timeBytes));
        // "m_Values": m_NumItems, m_Data, align.
        at = timeBitsAt + 4;
        if (at + 8 > size)
        {
            // The OR of the lengths is negative exactly when at least one of them is, so one test
            // covers them all.
            step = (pathLength | timeBytes) < 0 ? Step::kDamaged : Step::kMoreBytes;
            break;
        }
        // Read only now because the check above, which reaches beyond this byte, has shown that it
        // lies inside the buffer.
        const uint8_t timeBits = data[timeBitsAt];
        const uint32_t valueItems = word(at);
        const int32_t valueBytes = static_cast<int32_t>(word(at + 4));
        at = align(at + 8 + static_cast<uint32_t>(valueBytes));
        // "m_Slopes": m_NumItems, m_Range, m_Start, m_Data, align, m_BitSize, align.
        if (at + 16 > size)
        {
            step = (pathLength | timeBytes | valueBytes) < 0 ? Step::kDamaged : Step::kMoreBytes;
            break;
        }
        const uint32_t slopeItems = word(at);
        const int32_t slopeBytes = static_cast<int32_t>(word(at + 12));
        const size_t slopeBitsAt = align(at + 16 + static_cast<uint32_t>(slopeBytes));
        // "m_PreInfinity", "m_PostInfinity".
        at = slopeBitsAt + 4 + 8;
        // Here at is already the end of the record, so reaching size exactly is still complete.
        if (at > size)
        {
            step = (pathLength | timeBytes | valueBytes | slopeBytes) < 0 ? Step::kDamaged : Step::kMoreBytes;
            break;
        }
        const uint8_t slopeBits = data[slopeBitsAt];
        // No negative length, and what DecompressQuatCurve asks of the arrays.
        const bool sound = ((pathLength | timeBytes | valueBytes | slopeBytes) >= 0) && (timeBits <= 32) &&
                           holds(static_cast<uint32_t>(timeBytes), timeItems, timeBits) &&
                           holds(static_cast<uint32_t>(valueBytes), valueItems, 32) && (valueItems >= timeItems) &&
                           (slopeBits <= 24) && holds(static_cast<uint32_t>(slopeBytes), slopeItems, slopeBits);
        // Sizes round up to whole bytes: 12 slopes of 6 bits need 72 bits, so at least 9 bytes
        // must be stored.
        if (!sound)
        {
            step = Step::kDamaged;
            break;
        }
        // Moves on only once the whole record has passed, so a record cut short is read again from
        // its path length on the next call.
        offset = at;
    }
    m_Offset = offset;
    m_Left = left;
    return step;
}
