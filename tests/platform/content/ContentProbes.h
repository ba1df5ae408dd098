/*
 * Gives content code something to fill, dump and call: each type lists its members in Describe,
 * and one such list serves whatever Fields is passed in. ProbeMotor carries the spread of field
 * kinds and points at the others: a ProbeTarget as peer, a ProbeData as asset, ProbeRecords nested
 * and in a list. ProbeJournal stands apart and writes lifecycle calls to a list shared by the
 * process. The names given in Describe are what content text and the tests' expectations use, so
 * renaming one means changing those too.
 */
#pragma once
// Component and asset types with one field of every kind, for the content tests and the fuzzer's
// view of them. Registered once, in ContentProbes.cpp.
#include "platform/AuthoredEvent.h"
#include "platform/Component.h"
#include "platform/DataAsset.h"
#include "platform/Fields.h"
#include "platform/SceneObject.h"

#include <string>
#include <vector>

enum class ProbeMode { Walk, Run, Fly };

// The names stand in the order of the enumerators, so Run, value 1, is names[1]. Keep the two in
// step when adding a mode.
template <>
struct EnumNames<ProbeMode> {
    static constexpr std::string_view names[] = {"Walk", "Run", "Fly"};
};

struct ProbeData : DataAsset {
    SUNDOWN_ASSET(ProbeData)
    float speed = 2.5f;
    const ObjectTemplate* spawn = nullptr;
    // Points to its own type, so assets can form a chain.
    const ProbeData* next = nullptr;
    int uses = 0;  // run-time state shared by every user
    void Describe(Fields& f) override {
        f("speed", speed)("spawn", spawn)("next", next);
        // Marked as State, which sets it apart from the authored fields above.
        f("uses", uses, FieldUse::State);
    }
};

struct OtherData : DataAsset {
    SUNDOWN_ASSET(OtherData)
    int n = 0;
    void Describe(Fields& f) override { f("n", n); }
};

// A plain struct without a base class: having a Describe of its own is what lets it be used as a
// nested field and as a list element.
struct ProbeRecord {
    float level = 0.5f;
    std::string label = "r";
    void Describe(Fields& f) { f("level", level)("label", label); }
};

// An event target: counts calls.
struct ProbeTarget : Component {
    SUNDOWN_COMPONENT(ProbeTarget)
    int hits = 0;
    float last = 0;
    void Describe(Fields& f) override {
        f("hits", hits, FieldUse::State)("last", last, FieldUse::State);
        f.Operation("Hit", [this] { ++hits; });
        // Takes an argument, unlike Hit: HitBy with 0.5 adds one to hits and leaves 0.5 in last.
        f.Operation<float>("HitBy", [this](float v) {
            ++hits;
            last = v;
        });
    }
};

// Records lifecycle calls in order ("Awake Name", "Start Name"), with what Awake could see.
struct ProbeJournal : Component {
    SUNDOWN_COMPONENT(ProbeJournal)
    static std::vector<std::string>& Lines() {
        // One list for all journals in the process. It outlives scenes and engines, so a test that
        // compares it whole has to clear it first.
        static std::vector<std::string> lines;
        return lines;
    }
    SceneObject* partner = nullptr;
    int updates = 0;
    void Describe(Fields& f) override {
        f("partner", partner);
        f("updates", updates, FieldUse::State);
    }
    void Awake() override {
        // The partner is named only if it was already set when Awake ran, as in "Awake A sees B",
        // which shows whether references were resolved before the call.
        Lines().push_back("Awake " + gameObject().name + (partner ? " sees " + partner->name : ""));
    }
    void OnEnable() override { Lines().push_back("OnEnable " + gameObject().name); }
    void Start() override { Lines().push_back("Start " + gameObject().name); }
    // Counted instead of logged, so the number of frames run does not change the journal.
    void Update() override { ++updates; }
    void OnDestroy() override { Lines().push_back("OnDestroy " + gameObject().name); }
};

struct ProbeMotor : Component {
    SUNDOWN_COMPONENT(ProbeMotor)
    float speed = 2.5f;
    int count = 3;
    bool flag = true;
    std::string label = "x";
    Vec2 offset{1, 2};
    Vec3 point{};
    Color tint = Color::White();
    LayerMask ground = LayerMask::Of(0);
    ProbeMode mode = ProbeMode::Walk;
    SceneObject* target = nullptr;
    Transform* anchor = nullptr;
    ProbeTarget* peer = nullptr;
    const ProbeData* data = nullptr;
    const ObjectTemplate* spawn = nullptr;
    ProbeRecord single;
    std::vector<ProbeRecord> records;
    // Starts with two elements, so a loader that appended instead of replacing would show.
    std::vector<float> weights{1, 2};
    AuthoredEvent onFire;
    bool isBusy = false;
    void Describe(Fields& f) override {
        f("speed", speed)("count", count)("flag", flag)("label", label)("offset", offset)("point", point);
        f("tint", tint)("ground", ground)("mode", mode)("target", target)("anchor", anchor)("peer", peer);
        f("data", data)("spawn", spawn)("single", single)("records", records)("weights", weights);
        f("onFire", onFire);
        f("isBusy", isBusy, FieldUse::State);
        // Computed when Describe runs and passed as a value, so it follows count: 3 gives 6.
        f.Property("Doubled", count * 2);
        // Runs the calls held in onFire, so firing a motor can reach a ProbeTarget's Hit or HitBy.
        f.Operation("Fire", [this] { onFire.Invoke(); });
    }
};
