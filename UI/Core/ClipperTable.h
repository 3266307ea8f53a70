#pragma once
// Rectangular clipping, recomputed once a frame between layout and the graphics' rebuild.
//
// - IRectClipper: one operation, ApplyClipping (recompute the clip rectangle and apply it to the
//   clipped elements).
// - ClipperTable: the process-wide list of active clippers, each once, in registration order (a
//   removal moves the last clipper into the gap); RunClipping calls each in turn.
// - ClipRectMath: the intersection of two canvas-space rectangles, and the combined rectangle of
//   nested masks' rectangles.
//
//     ClipperTable::Register(mask);      // when the mask becomes active
//     ClipperTable::Unregister(mask);    // when it is disabled
//
// Main thread only; nothing locks.
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "UI/Core/Pools.h"

namespace VexraEngine::UI
{
class IRectClipper : public System::Interface
{
public:
    virtual void ApplyClipping() = 0;
    CV_INTERFACE(IRectClipper, CV_METHODS(ApplyClipping));
};

class ClipperTable final : public System::Object
{
public:
    OrderedSetList<IRectClipper*>* m_Clippers = nullptr;

    // The single table, created empty on the first call.
    static ClipperTable* get_Instance();
    // A null clipper is ignored; a clipper already there stays once.
    static void Register(IRectClipper* clipper);
    static void Unregister(IRectClipper* clipper);
    // Every clipper's ApplyClipping, by index (the count is read again at each step).
    void RunClipping();
    int32_t get_Count() const { return m_Clippers->get_Count(); }
    CV_CLASS(ClipperTable, System::Object, CV_NONSERIALIZED(m_Clippers));
};

class ClipRectMath final : public System::Object
{
public:
    // The overlap of a and b; touching edges give a zero-width (or zero-height) rectangle, no
    // overlap gives (0, 0, 0, 0).
    static Rectf IntersectRects(Rectf a, Rectf b);
    // The overlap of the masks' rectangles: valid only when it has positive width and height
    // (else (0, 0, 0, 0)); an empty or null list is not valid.
    static Rectf CombinedClipRect(cv::List<Rectf>* maskRects, bool& valid);
    CV_CLASS(ClipRectMath, System::Object);
};
}  // namespace VexraEngine::UI
