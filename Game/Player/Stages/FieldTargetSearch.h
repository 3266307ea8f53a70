#pragma once
// What auto play asks of the field logic: where the leader stands, the object its view follows,
// the next target among the candidates whose category auto play allows (the search asks
// UserOptions::IsTargetFlagOn for each), and the fallback at a target that has no ground below it.
// The field scene implements it; tests record the calls.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
// A target the search found: where it stands and its grid cell.
class FieldTarget final : public System::Object
{
public:
    Vector3f position{0, 0, 0};
    GridCell cell;
    CV_CLASS(FieldTarget, System::Object, CV_NONSERIALIZED(position, cell));
};

class IFieldTargetSearch : public System::Interface
{
public:
    virtual Vector3f GetLeaderPosition() = 0;
    // The first child of the leader view's transform (what the guide marker follows); null when
    // the leader has no view.
    virtual System::Object* GetLeaderAnchor() = 0;
    // Null when no allowed target is left.
    virtual FieldTarget* FindNextTarget(GridCell from, Vector3f position) = 0;
    virtual void FallbackAt(Vector3f position) = 0;
    CV_INTERFACE(IFieldTargetSearch);

protected:
    ~IFieldTargetSearch() = default;
};
}  // namespace Game
