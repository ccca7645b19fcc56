/*
 * Looks for the Player tag on the touched object and on its rigid body's object, then starts the
 * time-out on this object's obstacleScript.
 */
#include "content/ObstacleBump.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/obstacleScript.h"

namespace content {

void ObstacleBump::OnCollisionEnter(eng::Collision& collision) {
    const eng::GameObject* other = collision.gameObject();
    // A collision may carry no rigid body; then the touched object's tag alone decides.
    const eng::GameObject* body = collision.rigidbody ? collision.rigidbody->gameObject() : nullptr;
    const bool boat = (other && other->CompareTag("Player")) || (body && body->CompareTag("Player"));
    if (!boat) return;
    if (auto* obstacle = gameObject()->GetComponent<obstacleScript>())
        obstacle->Invoke("colliderTimeOut", 0.0f);
}

void ObstacleBump::Fields(eng::FieldVisitor& /*visitor*/) {}

}  // namespace content
