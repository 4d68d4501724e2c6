/*
 * Turns a curve's keys into unit in and out tangents, then evaluates the curve. evaluate holds or
 * cycles a time outside the keyed range, finds the pair of keys around it and evaluates a cubic
 * fitted to that segment, or holds the start key's value on a stepped segment. computeTangents
 * must run after keys change; evaluate reruns it by itself only when the tangent count no longer
 * matches the key count. The segment indices, segmentIsStep, segmentOrigin and cubic form a cache
 * that findSegment reuses while the time stays inside one segment.
 */
#include "scene/nodes/AnimCurve.hpp"

#include <GL/gl.h>

#include <cmath>

namespace tovnik {
namespace {

// Cycling loops step one range at a time up to this many steps; a time further out is brought into
// range in one go (the stepwise loop would take unbounded time, or never end once a range is below
// the time's precision).
constexpr int kMaxCycleSteps = 1024;
// Smooth tangents whose two neighbouring keys are closer than this in time take kVerticalSlope
// instead of dividing by the span.
constexpr float kSmoothMinSpan = 0.0001f;
// The debug graph draws time and value at a tenth of their size, as one chord per time unit, with
// at most kMaxGraphSamples chords.
constexpr float kGraphScale = 0.1f;
constexpr float kGraphPointSize = 4.0f;
constexpr int kMaxGraphSamples = 4096;

// A direction in (time, value) space; computeTangents stores it at unit length, except a zero
// vector, which stays zero.
struct Tangent {
    float x = 0.0f;
    float y = 0.0f;
};

// A zero vector is returned unchanged, so a step tangent stays (0, 0).
Tangent normalised(Tangent t)
{
    const float length = std::sqrt(t.x * t.x + t.y * t.y);
    if (length > 0.0f) {
        t.x /= length;
        t.y /= length;
    }
    return t;
}

// The smooth (type 4) pair of key k: in and out.
void smoothPair(const std::vector<Key>& keys, size_t k, Tangent& in, Tangent& out)
{
    const size_t n = keys.size();
    const bool hasPrevious = k > 0;
    const bool hasNext = k + 1 < n;
    // Inner key: both sides share the slope of the chord between the two neighbours, each scaled
    // by its own time gap; e.g. neighbours (0, 0) and (20, 20) around a key at time 10 give in =
    // out = (10, 10), later normalised to about (0.707, 0.707).
    if (hasPrevious && hasNext) {
        const float span = keys[k + 1].time - keys[k - 1].time;
        const float slope =
            span < kSmoothMinSpan ? AnimCurve::kVerticalSlope : (keys[k + 1].value - keys[k - 1].value) / span;
        const float before = keys[k].time - keys[k - 1].time;
        const float after = keys[k + 1].time - keys[k].time;
        in = {before, slope * before};
        out = {after, slope * after};
    } else if (hasNext) {
        in = out = {keys[k + 1].time - keys[k].time, keys[k + 1].value - keys[k].value};
    } else if (hasPrevious) {
        in = out = {keys[k].time - keys[k - 1].time, keys[k].value - keys[k - 1].value};
    } else {
        in = out = {1.0f, 0.0f};
    }
}

// The tangent of one side of key k for a type 1, 2, 3 or 5; false for any other type.
// neighbour is the key on that side, or null at the end of the curve.
bool sideTangent(int32_t type, const Key& key, const Key* neighbour, bool outSide, Tangent& tangent)
{
    // The in side's neighbour is the previous key, so negating its offset makes both sides point
    // forward in time when keys are in time order.
    const float sign = outSide ? 1.0f : -1.0f;
    switch (type) {
    case qiv::kTangentStep: tangent = {0.0f, 0.0f}; return true;
    case qiv::kTangentLinear:
    case qiv::kTangentLinear2:
        tangent = neighbour ? Tangent{sign * (neighbour->time - key.time), sign * (neighbour->value - key.value)}
                            : Tangent{1.0f, 0.0f};
        return true;
    case qiv::kTangentFlat:
        // Flat keeps the time extent toward the neighbour and drops the value change; at a curve
        // end it has no extent at all.
        tangent = neighbour ? Tangent{sign * (neighbour->time - key.time), 0.0f} : Tangent{0.0f, 0.0f};
        return true;
    default: return false;
    }
}

// Adds whole ranges to t until it is no longer below first (step > 0), or subtracts them until it
// is no longer above last (step < 0): stepwise while that stays short, else in one go.
float cycleBefore(float t, float first, float range)
{
    // Example with first 0 and range 10: t = -25 steps to -15, -5, then 5; t = -20003 is still
    // below 0 after 1024 steps, so the fmod branch takes offset -3, shifts it to 7 and returns 7.
    float cycled = t;
    for (int i = 0; cycled < first && i < kMaxCycleSteps; ++i) {
        cycled += range;
    }
    if (cycled < first) {
        // Works in double from the original t, so the offset carries none of the rounding from the
        // float steps; fmod keeps the sign of t - first, hence the shift into [0, range).
        double offset = std::fmod(static_cast<double>(t) - first, static_cast<double>(range));
        if (offset < 0.0) {
            offset += range;
        }
        cycled = static_cast<float>(first + offset);
        // Keeps the result no lower than first after the conversion back to float.
        if (cycled < first) {
            cycled = first;
        }
    }
    return cycled;
}

// Mirror of cycleBefore for times past the last key: with last 20 and range 10, t = 35 steps to
// 25, then 15; the fmod branch shifts a positive offset down one range into (-range, 0].
float cycleAfter(float t, float last, float range)
{
    float cycled = t;
    for (int i = 0; cycled > last && i < kMaxCycleSteps; ++i) {
        cycled -= range;
    }
    if (cycled > last) {
        double offset = std::fmod(static_cast<double>(t) - last, static_cast<double>(range));
        if (offset > 0.0) {
            offset -= range;
        }
        cycled = static_cast<float>(last + offset);
        if (cycled > last) {
            cycled = last;
        }
    }
    return cycled;
}

} // namespace

AnimCurve::AnimCurve() { nodeType = qiv::kNodeTypeAnimCurve; }

void AnimCurve::draw() { drawGraph(); }

// Rebuilds tangents as four floats per key. Smooth sides come from smoothPair, the step, linear
// and flat types from sideTangent, and any other type repeats the previous key's tangent on that
// side, or (1, 0) at the first key.
void AnimCurve::computeTangents()
{
    const size_t n = keys.size();
    tangents.assign(4 * n, 0.0f);
    Tangent previousIn{1.0f, 0.0f};
    Tangent previousOut{1.0f, 0.0f};
    for (size_t k = 0; k < n; ++k) {
        const Key& key = keys[k];
        const Key* before = k > 0 ? &keys[k - 1] : nullptr;
        const Key* after = k + 1 < n ? &keys[k + 1] : nullptr;
        Tangent smoothIn;
        Tangent smoothOut;
        // smoothPair runs only when a side needs it; each side then takes its own half of the
        // pair.
        if (key.inType == qiv::kTangentSmooth || key.outType == qiv::kTangentSmooth) {
            smoothPair(keys, k, smoothIn, smoothOut);
        }

        Tangent in;
        if (key.inType == qiv::kTangentSmooth) {
            in = normalised(smoothIn);
        } else if (sideTangent(key.inType, key, before, false, in)) {
            in = normalised(in);
        } else {
            in = previousIn;
        }
        Tangent out;
        if (key.outType == qiv::kTangentSmooth) {
            out = normalised(smoothOut);
        } else if (sideTangent(key.outType, key, after, true, out)) {
            out = normalised(out);
        } else {
            out = previousOut;
        }

        tangents[4 * k + 0] = in.x;
        tangents[4 * k + 1] = in.y;
        tangents[4 * k + 2] = out.x;
        tangents[4 * k + 3] = out.y;
        previousIn = in;
        previousOut = out;
    }
    // A 0..0 segment makes findSegment's cache test impossible to pass, so the next evaluation
    // refits with the new tangents rather than reusing an old cubic.
    segmentStart = 0;
    segmentEnd = 0;
}

// Outside the keys it holds the first key's value before them and the last key's after them,
// unless that side's infinity is kInfinityCycle, which folds t back into the range by whole
// ranges. An empty curve returns the stored value unchanged.
float AnimCurve::evaluate(float t)
{
    lastTime = t;
    const int n = static_cast<int>(keys.size());
    if (n == 0) {
        return value;
    }
    // Only a change in key count triggers this; a key edited in place needs an explicit
    // computeTangents call.
    if (tangents.size() != 4 * keys.size()) {
        computeTangents();
    }
    const float firstTime = keys.front().time;
    const float lastKeyTime = keys.back().time;
    const float range = lastKeyTime - firstTime;

    if (t <= firstTime) {
        if (preInfinity != qiv::kInfinityCycle) {
            value = keys.front().value;
            return value;
        }
        // A range that is zero (or, with keys out of order, negative or not a number) cannot cycle.
        if (!(range > 0.0f)) {
            value = keys.back().value;
            return value;
        }
        t = cycleBefore(t, firstTime, range);
    }
    if (t >= lastKeyTime) {
        if (postInfinity != qiv::kInfinityCycle || !(range > 0.0f)) {
            value = keys.back().value;
            return value;
        }
        t = cycleAfter(t, lastKeyTime, range);
        // A fold can land exactly on the last key, where findSegment finds no later key, so the
        // last value is returned directly.
        if (t == lastKeyTime) {
            value = keys.back().value;
            return value;
        }
    }

    // With keys in time order, t now lies in [firstTime, lastKeyTime), so a later key exists for
    // findSegment to find.
    findSegment(t);
    if (segmentIsStep != 0) {
        value = keys[segmentStart].value;
    } else {
        // The cubic is in time measured from the segment's start key and is evaluated by Horner's
        // rule.
        const float s = t - segmentOrigin;
        value = ((cubic[0] * s + cubic[1]) * s + cubic[2]) * s + cubic[3];
    }
    return value;
}

// Reuses the cached segment while keys[start].time <= t < keys[end].time. Otherwise it scans for
// the first key later than t, starting after the cached start when t is past the cached end, else
// at key 0. That key becomes the end and the one before it the start: keys at 0, 10, 20 and t = 15
// give start 1, end 2.
void AnimCurve::findSegment(float t)
{
    const int n = static_cast<int>(keys.size());
    if (keys[segmentStart].time <= t && t < keys[segmentEnd].time) {
        return;
    }
    const int from = t > keys[segmentEnd].time ? segmentStart + 1 : 0;
    int found = 0;
    for (int k = from; k < n; ++k) {
        if (keys[k].time > t) {
            found = k;
            break;
        }
    }
    segmentEnd = found;
    segmentStart = found - 1;
    if (segmentStart < 0) {
        segmentStart = 0;
    }
    if (segmentStart > n - 1) {
        segmentStart = n - 1;
    }
    if (found >= n) {
        segmentEnd = n - 1;
    }
    if (segmentEnd < 0) {
        segmentEnd = 0;
    }

    // A stepped start key needs no cubic: evaluate holds keys[segmentStart].value across the whole
    // segment.
    const int i = segmentStart;
    const int j = segmentEnd;
    if (keys[i].outType == qiv::kTangentStep) {
        segmentIsStep = 1;
        return;
    }
    segmentIsStep = 0;
    // The inner control points lie kControlPointReach along the start key's out tangent and back
    // along the end key's in tangent.
    const float outX = tangents[4 * i + 2];
    const float outY = tangents[4 * i + 3];
    const float inX = tangents[4 * j + 0];
    const float inY = tangents[4 * j + 1];
    fitSegment(keys[i].time, keys[i].value, keys[i].time + kControlPointReach * outX,
               keys[i].value + kControlPointReach * outY, keys[j].time - kControlPointReach * inX,
               keys[j].value - kControlPointReach * inY, keys[j].time, keys[j].value);
}

// Fits a cubic in s = t - x0 through (x0, y0) and (x3, y3), with slopes m0 and m1 taken from the
// first and last control legs; the reach cancels out of both slopes. E.g. keys (0, 0) and (10, 10)
// with 45-degree tangents give m0 = m1 = 1, dx = dy = 10, so a3 = a2 = 0, a1 = 1, a0 = 0: a
// straight line.
void AnimCurve::fitSegment(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
    segmentOrigin = x0;
    const float startRun = x1 - x0;
    const float endRun = x3 - x2;
    // A leg with no time extent, such as one built from a zero tangent, takes kVerticalSlope.
    const float m0 = startRun == 0.0f ? kVerticalSlope : (y1 - y0) / startRun;
    const float m1 = endRun == 0.0f ? kVerticalSlope : (y3 - y2) / endRun;
    const float dx = x3 - x0;
    const float dy = y3 - y0;
    cubic[0] = ((m0 + m1) * dx - 2.0f * dy) / (dx * dx * dx);
    cubic[1] = (3.0f * dy - 2.0f * m0 * dx - m1 * dx) / (dx * dx);
    cubic[2] = m0;
    cubic[3] = y0;
}

// Draws a vertical line at the last evaluated time, then the curve from the first to the last key
// as one-unit chords, then a white point per key, all scaled by kGraphScale.
void AnimCurve::drawGraph()
{
    if (keys.empty()) {
        return;
    }
    glLineWidth(1.0f);
    glEnable(GL_BLEND);
    glBegin(GL_LINES);
    // The marker must be drawn here, before the sampling below calls evaluate, which overwrites
    // lastTime and value with the sample times.
    glVertex3f(kGraphScale * lastTime, -1.0f, 0.0f);
    glVertex3f(kGraphScale * lastTime, 1.0f, 0.0f);
    glEnd();
    const float firstTime = keys.front().time;
    const float lastKeyTime = keys.back().time;
    glBegin(GL_LINES);
    float t = firstTime;
    // The sample cap bounds the loop; a curve longer than 4096 time units is drawn only that far.
    for (int sample = 0; t < lastKeyTime && sample < kMaxGraphSamples; ++sample, t += 1.0f) {
        const float from = evaluate(t);
        const float to = evaluate(t + 1.0f);
        glVertex3f(kGraphScale * t, kGraphScale * from, 0.0f);
        glVertex3f(kGraphScale * (t + 1.0f), kGraphScale * to, 0.0f);
    }
    glEnd();
    glPointSize(kGraphPointSize);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_POINTS);
    for (const Key& key : keys) {
        glVertex3f(kGraphScale * key.time, kGraphScale * key.value, 0.0f);
    }
    glEnd();
    glDisable(GL_BLEND);
}

} // namespace tovnik
