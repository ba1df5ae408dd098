#include "rider/RagDoll.h"

#include "platform/Fields.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody2D.h"

namespace {

// Every body of the set, in both modes: the pieces barely weigh on each other or on the rider.
constexpr float kPieceMass = 0.0001f;

void SwitchBody(Rigidbody2D& body, bool use) {
    body.SetMass(kPieceMass);
    body.SetSimulated(use);
    body.SetKinematic(!use);
}

}  // namespace

void RagDoll::UpdatePhysics(bool use) {
    if (use && !Layers::IsValid(ragDollLayer))
        Log::Error(fmt::format("RagDoll: ragDollLayer {} is not a layer (0..31)", ragDollLayer),
                   &gameObject());
    if (parent) {
        SceneObject& carrier = parent->gameObject();
        if (Collider2D* collider = carrier.GetComponent<Collider2D>()) collider->SetEnabled(use);
        if (Rigidbody2D* body = carrier.GetComponent<Rigidbody2D>()) SwitchBody(*body, use);
    }
    for (Transform* bone : bones) {
        if (!bone) continue;
        SceneObject& piece = bone->gameObject();
        // Freezing keeps the ragdoll layer, so frozen pieces still lie on the ground they fell on.
        if (use && Layers::IsValid(ragDollLayer)) piece.SetLayer(ragDollLayer);
        if (Rigidbody2D* body = piece.GetComponent<Rigidbody2D>()) SwitchBody(*body, use);
        if (BoxCollider2D* box = piece.GetComponent<BoxCollider2D>()) box->SetEnabled(use);
        if (HingeJoint2D* joint = piece.GetComponent<HingeJoint2D>()) joint->SetEnabled(use);
    }
    if (StopAfterTime >= 0 && gameObject().activeInHierarchy()) StartSequence(DelayDisable(StopAfterTime));
}

void RagDoll::ChangeType() {
    if (usePhysics) UpdatePhysics(true);
}

Sequence RagDoll::DelayDisable(float delay) {
    co_await WaitSeconds(delay);
    // StopAfterTime still holds the delay here, so this freeze schedules one more, which finds
    // StopAfterTime at -1 and schedules nothing.
    UpdatePhysics(false);
    StopAfterTime = -1;
}

void RagDoll::Describe(Fields& f) {
    f("parent", parent)("bones", bones)("StopAfterTime", StopAfterTime)("ragDollLayer", ragDollLayer);
    f("usePhysics", usePhysics);
    f.Operation("Update", [this] { ChangeType(); });
    f.Operation<bool>("UpdatePhysics", [this](bool use) { UpdatePhysics(use); });
}

SUNDOWN_REGISTER_COMPONENT(RagDoll);
