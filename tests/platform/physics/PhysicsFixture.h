#pragma once
// A real engine with one scene and its Box2D world, stepped one physics step (0.02 s) per frame,
// plus builders for bodies and colliders and a recorder of contact notifications.
#include "EngineFixture.h"
#include "Recorder.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records "<object>.<hook> <other object>" for each contact notification it receives.
class ContactRecorder : public Component {
    SUNDOWN_COMPONENT(ContactRecorder)
public:
    static inline Journal* sink = nullptr;
    std::vector<Collision2D> collisions;  // copies of what enter and stay reported

    void Add(const char* hook, const Collider2D& other) const {
        if (sink) sink->Add(gameObject().name + "." + hook + " " + other.gameObject().name);
    }
    void OnTriggerEnter2D(Collider2D& other) override { Add("TriggerEnter", other); }
    void OnTriggerExit2D(Collider2D& other) override { Add("TriggerExit", other); }
    void OnCollisionEnter2D(const Collision2D& c) override {
        collisions.push_back(c);
        Add("CollisionEnter", *c.collider);
    }
    void OnCollisionStay2D(const Collision2D& c) override {
        collisions.push_back(c);
        Add("CollisionStay", *c.collider);
    }
    void OnCollisionExit2D(const Collision2D& c) override { Add("CollisionExit", *c.collider); }
};

struct PhysicsFixture : ::testing::Test, EngineFixture {
    static constexpr float kStep = 0.02f;

    PhysicsFixture() {
        Physics2D::ResetSettings();
        ContactRecorder::sink = &journal;
    }
    ~PhysicsFixture() override {
        ContactRecorder::sink = nullptr;
        Physics2D::ResetSettings();
    }

    PhysicsWorld2D& world() { return PhysicsWorld2D::Of(scene); }
    // One frame that runs exactly one physics step, n times.
    void Steps(int n) { Frames(n, kStep); }

    SceneObject* Object(const std::string& name, Vec2 position, SceneObject* parent = nullptr) {
        SceneObject* o = scene.CreateObject(name, parent ? &parent->transform() : nullptr);
        o->transform().SetPosition(Vec3(position));
        return o;
    }
    // A static box (no body).
    SceneObject* Ground(const std::string& name, Vec2 center, Vec2 size) {
        SceneObject* o = Object(name, center);
        o->AddComponent<BoxCollider2D>()->SetSize(size);
        return o;
    }
    // A dynamic body with a box collider.
    SceneObject* Crate(const std::string& name, Vec2 position, Vec2 size = {1, 1}) {
        SceneObject* o = Object(name, position);
        o->AddComponent<Rigidbody2D>();
        o->AddComponent<BoxCollider2D>()->SetSize(size);
        return o;
    }
    static Rigidbody2D& Body(SceneObject* o) { return *o->GetComponent<Rigidbody2D>(); }
    std::size_t Count(const std::string& line) const {
        return static_cast<std::size_t>(std::count(journal.lines.begin(), journal.lines.end(), line));
    }
};
