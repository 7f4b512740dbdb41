// PlayerCollisionSignaller: the player trigger volume every reacting level
// element builds on. It sits on an object with one or more trigger colliders,
// keeps one flag that says whether the player's body is inside, and raises
// PlayerEnterEvent / PlayerExitEvent when that flag changes. Consumers on the
// same object find it at create and subscribe, or poll IsPlayerInside().
//
//   pcs = GetComponent<PlayerCollisionSignaller>();
//   pcs->PlayerEnterEvent.Subscribe(this, &Fan::OnPlayerEnter);
//   pcs->ResetTriggers();   // forget the player; a player still inside enters afresh next step
#pragma once

#include "engine/core/component.h"
#include "engine/core/event_list.h"

namespace wobble {

class Collider;

class PlayerCollisionSignaller : public Component {
public:
    EventList<> PlayerEnterEvent;
    EventList<> PlayerExitEvent;
    // True between an enter and the matching exit. Not a count: the first exit
    // of any of the player's colliders ends the stay.
    bool isPlayerInside = false;

    bool IsPlayerInside() const { return isPlayerInside; }

    // Raises an exit now if the player was inside, then turns every collider on
    // this object and its active descendants off and on again, so the next
    // physics step reports a player that still overlaps as a fresh enter.
    void ResetTriggers();

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    // The collider belongs to the current player's body: it is attached to a
    // rigid body that sits on the PlayerController's object.
    bool IsPlayer(const Collider& other) const;
};

}  // namespace wobble
