#pragma once
// The base of the play controller's collaborators (PlayWalk, PlayStage, PlayTurns, PlayActions,
// PlayAttacks, PlayEffects, PlayFieldEvents): the reference back to the controller that owns them
// and whose fields they work on. A collaborator is a member of its controller: it is neither
// copied nor moved, and it holds no managed reference of its own.
namespace Game
{
class PlayController;

class PlayPart
{
public:
    PlayPart(const PlayPart&) = delete;
    PlayPart& operator=(const PlayPart&) = delete;

protected:
    explicit PlayPart(PlayController& owner) : play(owner) {}
    ~PlayPart() = default;

    PlayController& play;
};
}  // namespace Game
