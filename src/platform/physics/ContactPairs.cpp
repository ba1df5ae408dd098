/*
 * Turns Box2D's contacts between fixtures into one pair per two colliders and tells the components
 * on both sides of enter, stay and exit. During the step, Begin and End record contacts and queue
 * changed pairs, found through a hash table keyed by the two collider ids. Afterwards Deliver
 * sends enters and exits for the queued pairs, then stays for those in listening_. Handlers may
 * remove pairs, so lists hold an index with its generation, which is checked before the pair is
 * used again.
 */
#include "platform/physics/ContactPairs.h"

#include "platform/Component.h"
#include "platform/SceneObject.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsDebugDraw.h"
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <optional>

namespace {

constexpr std::uint32_t kNoPair = 0xFFFFFFFFu;

// Callers pass the smaller id first, so ids 1 and 2 give 0x0000000100000002 whichever fixture
// Box2D names A. The ids differ, so the larger is at least 1 and the key is never 0, which marks
// an empty entry in keys_.
std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

// The table keeps the low bits of the hash, and in the key those come from b alone. The shifts
// fold the high half down, so pairs that share b but not a spread out.
std::size_t HashKey(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<std::size_t>(k);
}

}  // namespace

std::size_t ContactPairs::TouchingCount() const {
    std::size_t n = 0;
    for (std::uint32_t i = 0; i < pairs_.SlotCount(); ++i)
        if (pairs_.IsLive(i) && pairs_[i].touching > 0) ++n;
    return n;
}

// --- The pair table ---------------------------------------------------------------------------------

std::uint32_t ContactPairs::Find(const Collider2D& a, const Collider2D& b) const {
    // An empty table would make the mask below all ones and the loop read out of bounds.
    if (keys_.empty()) return kNoPair;
    const std::uint64_t key = PairKey(a.id(), b.id());
    const std::size_t mask = keys_.size() - 1;
    // Linear probing, which ends because Add keeps the table at most half full.
    for (std::size_t i = HashKey(key) & mask; keys_[i] != 0; i = (i + 1) & mask)
        if (keys_[i] == key) return slots_[i];
    return kNoPair;
}

std::uint32_t ContactPairs::Add(Collider2D& a, Collider2D& b) {
    // The size stays a power of two, as the masks require. From 64 entries, the 33rd pair gives 33
    // * 2 = 66 > 64 and doubles the table to 128.
    if ((pairs_.LiveCount() + 1) * 2 > keys_.size()) {
        // Grow the table (only while the level's peak number of contacts is still rising).
        std::vector<std::uint64_t> keys(std::max<std::size_t>(64, keys_.size() * 2), 0);
        std::vector<std::uint32_t> slots(keys.size(), 0);
        const std::size_t mask = keys.size() - 1;
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] == 0) continue;
            std::size_t j = HashKey(keys_[i]) & mask;
            while (keys[j] != 0) j = (j + 1) & mask;
            keys[j] = keys_[i];
            slots[j] = slots_[i];
        }
        keys_.swap(keys);
        slots_.swap(slots);
    }
    const std::uint32_t index = pairs_.Allocate();
    // Queueing and delivering never need the heap: the lists hold at most every pair there is room
    // for, so they grow with the table, not with a new peak of pairs that listen for stays.
    changed_.reserve(pairs_.Capacity());
    listening_.reserve(pairs_.Capacity());
    staying_.reserve(pairs_.Capacity());
    Pair& p = pairs_[index];
    p.a = &a;
    p.b = &b;
    const std::uint64_t key = PairKey(a.id(), b.id());
    const std::size_t mask = keys_.size() - 1;
    std::size_t i = HashKey(key) & mask;
    while (keys_[i] != 0) i = (i + 1) & mask;
    keys_[i] = key;
    slots_[i] = index;
    return index;
}

// The pair must be in the table, as the search for its key does not stop at an empty entry.
void ContactPairs::Remove(std::uint32_t index) {
    const Pair& p = pairs_[index];
    // The binary search relies on listening_ being in rising index order, which Begin and Relisten
    // both keep.
    if (p.listens) listening_.erase(std::lower_bound(listening_.begin(), listening_.end(), index));
    const std::uint64_t key = PairKey(p.a->id(), p.b->id());
    const std::size_t mask = keys_.size() - 1;
    std::size_t i = HashKey(key) & mask;
    while (keys_[i] != key) i = (i + 1) & mask;
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    for (std::size_t j = (i + 1) & mask; keys_[j] != 0; j = (j + 1) & mask) {
        const std::size_t home = HashKey(keys_[j]) & mask;
        // An entry may stay at j only if its home lies after the hole i, going round the table.
        // With the hole at 5 and an entry at 7, home 6 stays, while home 4 moves to 5 and leaves
        // the hole at 7. The second form covers wrapping: with 64 entries, hole 62 and entry 1,
        // homes 63, 0 and 1 stay.
        const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (between) continue;
        keys_[i] = keys_[j];
        slots_[i] = slots_[j];
        i = j;
    }
    keys_[i] = 0;
    pairs_.Free(index);
}

void ContactPairs::Queue(std::uint32_t index) {
    Pair& p = pairs_[index];
    // A pair that changes several times in a step needs one entry, since Deliver looks at its
    // final count.
    if (p.queued) return;
    p.queued = true;
    changed_.push_back({index, pairs_.Generation(index)});
}

// --- Recording during the step ----------------------------------------------------------------------

void ContactPairs::Begin(b2Contact* contact, std::uint64_t step) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (!ca || !cb || ca == cb) return;
    // The fixtures are swapped along with the colliders, so that bodyA and the velocity below
    // match side 0.
    if (ca->id() > cb->id()) {
        std::swap(ca, cb);
        std::swap(fa, fb);
    }
    std::uint32_t index = Find(*ca, *cb);
    // Further fixture contacts of the same two colliders join the existing pair and leave its
    // first velocity and step as they are.
    if (index == kNoPair) {
        index = Add(*ca, *cb);
        Pair& p = pairs_[index];
        p.trigger = fa->IsSensor() || fb->IsSensor();
        p.bodyA = fa->GetBody();
        p.bodyB = fb->GetBody();
        // Still the velocities from before the solver reacted to this contact.
        p.relativeVelocity = V2(fb->GetBody()->GetLinearVelocity() - fa->GetBody()->GetLinearVelocity());
        p.beganStep = step;
        if (ListensForStay(p)) {
            p.listens = true;
            listening_.insert(std::lower_bound(listening_.begin(), listening_.end(), index), index);
        }
    }
    Pair& p = pairs_[index];
    // Contacts beyond kTracked still count as touching, so enter and exit stay right; they merely
    // supply no contact points.
    if (p.tracked < Pair::kTracked) p.contacts[p.tracked++] = contact;
    ++p.touching;
    Queue(index);
}

void ContactPairs::End(b2Contact* contact) {
    Collider2D* ca = ColliderOf(contact->GetFixtureA());
    Collider2D* cb = ColliderOf(contact->GetFixtureB());
    if (!ca || !cb || ca == cb) return;
    if (ca->id() > cb->id()) std::swap(ca, cb);
    const std::uint32_t index = Find(*ca, *cb);
    if (index == kNoPair) return;
    Pair& p = pairs_[index];
    for (int i = 0; i < p.tracked; ++i) {
        if (p.contacts[i] != contact) continue;
        // The last tracked contact fills the gap, so their order is not kept.
        p.contacts[i] = p.contacts[--p.tracked];
        p.contacts[p.tracked] = nullptr;
        break;
    }
    // Just the last contact to end queues the pair: going from 2 to 1 changes nothing for the
    // listeners.
    if (p.touching > 0 && --p.touching == 0) Queue(index);
}

// --- Delivery after the step ------------------------------------------------------------------------

void ContactPairs::Deliver(std::uint64_t step) {
    // Changes made by handlers from here on (a body turned kinematic, say) wait for the next step,
    // which may well restore the contact.
    // What the step left decides; a contact a handler ends is queued again and settled after the next
    // step.
    delivering_.swap(changed_);
    // The outcome of each queued pair is fixed before any handler runs, so a handler for one
    // cannot alter the verdict on another. Clearing `queued` lets changes made by handlers enter
    // the new changed_ list.
    for (const PairRef& r : delivering_) {
        if (!pairs_.Valid(r.index, r.generation)) continue;
        Pair& p = pairs_[r.index];
        p.queued = false;
        p.settled = p.touching;
    }
    for (const PairRef& r : delivering_)
        if (pairs_.Valid(r.index, r.generation))
            DeliverPair(r.index, r.generation, pairs_[r.index].settled == 0);
    delivering_.clear();
    if (hooksVersion_ != SceneObject::HooksVersion()) Relisten();
    // A copy: a handler may end pairs.
    staying_.clear();
    for (std::uint32_t i : listening_) staying_.push_back({i, pairs_.Generation(i)});
    for (const PairRef& r : staying_) {
        if (!pairs_.Valid(r.index, r.generation)) continue;
        const Pair& p = pairs_[r.index];
        // Stays start the step after the enter: a pair begun in step 10 gets its first in step 11
        // at the earliest. A pair with no contact left, or with a side not yet told of the enter,
        // is passed over.
        if (p.touching == 0 || p.beganStep == step || !p.entered[0] || !p.entered[1]) continue;
        // Sleeping pairs are not updated by Box2D, so they report nothing either.
        if (!p.bodyA->IsAwake() && !p.bodyB->IsAwake()) continue;
        Notify(r.index, 0, Kind::Stay);
        if (pairs_.Valid(r.index, r.generation)) Notify(r.index, 1, Kind::Stay);
    }
}

// Looks at the same objects Notify will: the collider's own and its body's. One listening side is
// enough to list the pair.
bool ContactPairs::ListensForStay(const Pair& p) const {
    if (p.trigger) return false;  // triggers have no stays
    const auto listens = [](const Collider2D* c) {
        const Rigidbody2D* rb = c->attachedRigidbody();
        const std::uint32_t hooks =
            c->gameObject().componentHooks() | (rb ? rb->gameObject().componentHooks() : 0u);
        return (hooks & kHookCollisionStay2D) != 0;
    };
    return listens(p.a) || listens(p.b);
}

void ContactPairs::Relisten() {
    hooksVersion_ = SceneObject::HooksVersion();
    listening_.clear();
    // Going through the slots in rising order leaves listening_ sorted without a search.
    for (std::uint32_t i = 0; i < pairs_.SlotCount(); ++i) {
        if (!pairs_.IsLive(i)) continue;
        Pair& p = pairs_[i];
        p.listens = ListensForStay(p);
        if (p.listens) listening_.push_back(i);
    }
}

// A contact that began and ended within one step arrives with `ended` true and neither side
// entered, so both sides get an enter and then an exit. One that ended and began again has a count
// above 0 and gets neither.
void ContactPairs::DeliverPair(std::uint32_t index, std::uint32_t generation, bool ended) {
    auto valid = [&] { return pairs_.Valid(index, generation); };
    for (int side = 0; side < 2; ++side) {
        if (!valid()) return;
        if (pairs_[index].entered[side]) continue;
        // Set before the call, so that if the handler leads back here through Forget, this enter
        // is not repeated. That inner call finishes and removes the pair, and the outer one then
        // stops at valid().
        pairs_[index].entered[side] = true;
        Notify(index, side, Kind::Enter);
    }
    if (!ended || !valid()) return;
    for (int side = 0; side < 2; ++side) {
        if (!valid()) return;
        if (!pairs_[index].entered[side]) continue;
        pairs_[index].entered[side] = false;
        Notify(index, side, Kind::Exit);
    }
    if (valid()) Remove(index);
}

void ContactPairs::Forget(const Collider2D& c) {
    for (std::uint32_t i = 0; i < pairs_.SlotCount(); ++i) {
        if (!pairs_.IsLive(i)) continue;
        const Pair& p = pairs_[i];
        // Pairs still touching are left alone, so the collider's contacts must have ended before
        // this call. The exits go out at once, and any entry left in the queue fails its
        // generation check in Deliver.
        if (p.touching == 0 && (p.a == &c || p.b == &c)) DeliverPair(i, pairs_.Generation(i), true);
    }
}

void ContactPairs::Notify(std::uint32_t index, int side, Kind kind) {
    const Pair& p = pairs_[index];
    Collider2D* own = side == 0 ? p.a : p.b;
    Collider2D* other = side == 0 ? p.b : p.a;
    // Copied out, as are the colliders, because a handler may remove the pair while the loop below
    // still needs them.
    const bool trigger = p.trigger;
    Hook hook;
    if (trigger) {
        if (kind == Kind::Stay) return;
        hook = kind == Kind::Enter ? kHookTriggerEnter2D : kHookTriggerExit2D;
    } else {
        hook = kind == Kind::Enter  ? kHookCollisionEnter2D
               : kind == Kind::Stay ? kHookCollisionStay2D
                                    : kHookCollisionExit2D;
    }
    Rigidbody2D* ownBody = own->attachedRigidbody();
    SceneObject* objects[2] = {&own->gameObject(), ownBody ? &ownBody->gameObject() : nullptr};
    // A collider on its body's own object would otherwise have its components told twice.
    if (objects[1] == objects[0]) objects[1] = nullptr;
    // Most contacts have no listener for most hooks: find out before building anything.
    if (!(objects[0]->componentHooks() & hook) && !(objects[1] && (objects[1]->componentHooks() & hook)))
        return;
    // Filled for the first collision listener and shared by the rest on this side; triggers pass
    // just the other collider.
    std::optional<Collision2D> collision;
    for (SceneObject* o : objects) {
        if (!o) continue;
        // Index loop: a handler may add components to the object.
        for (std::size_t i = 0; i < o->components().size(); ++i) {
            if (!(o->hooksOf(i) & hook)) continue;
            Component* comp = o->components()[i].get();
            if (!comp->isActiveAndEnabled()) continue;
            if (trigger) {
                if (kind == Kind::Enter) {
                    comp->OnTriggerEnter2D(*other);
                } else {
                    comp->OnTriggerExit2D(*other);
                }
                continue;
            }
            if (!collision) {
                // The pair may be gone after a handler; the record is filled once, before any runs.
                FillCollision(pairs_[index], side, kind != Kind::Exit, collision.emplace());
            }
            switch (kind) {
                case Kind::Enter: comp->OnCollisionEnter2D(*collision); break;
                case Kind::Stay: comp->OnCollisionStay2D(*collision); break;
                case Kind::Exit: comp->OnCollisionExit2D(*collision); break;
            }
        }
    }
}

void ContactPairs::FillCollision(const Pair& p, int side, bool withPoints, Collision2D& out) const {
    Collider2D* own = side == 0 ? p.a : p.b;
    Collider2D* other = side == 0 ? p.b : p.a;
    out.collider = other;
    out.rigidbody = other->attachedRigidbody();
    out.transform = &other->reportedTransform();
    out.gameObject = &out.transform->gameObject();
    out.ownCollider = own;
    out.ownRigidbody = own->attachedRigidbody();
    // Stored as B's velocity minus A's. With A still and B moving at (3, 0), side 0 is given (3,
    // 0) and side 1 (-3, 0).
    out.relativeVelocity = side == 0 ? p.relativeVelocity : -p.relativeVelocity;
    out.contactCount = 0;
    if (!withPoints) return;
    for (int k = 0; k < p.tracked; ++k) {
        b2Contact* c = p.contacts[k];
        if (!c->IsTouching()) continue;
        const b2Manifold* m = c->GetManifold();
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        // Box2D's normal points from fixture A to B; ours points at the receiver.
        const b2Vec2 n = ColliderOf(c->GetFixtureA()) == own ? -wm.normal : wm.normal;
        // A Box2D manifold has at most two points, so four full ones reach the limit of 8 and
        // later points are dropped.
        for (int i = 0; i < m->pointCount && out.contactCount < Collision2D::kMaxContacts; ++i)
            out.contactPoints[static_cast<std::size_t>(out.contactCount++)] = {
                V2(wm.points[i]), V2(n), wm.separations[i], m->points[i].normalImpulse,
                m->points[i].tangentImpulse};
    }
}

void ContactPairs::DebugDraw(PhysicsDebugDraw& out) const {
    for (std::uint32_t index = 0; index < pairs_.SlotCount(); ++index) {
        if (!pairs_.IsLive(index)) continue;
        const Pair& p = pairs_[index];
        if (p.trigger) continue;
        for (int k = 0; k < p.tracked; ++k) {
            b2WorldManifold wm;
            p.contacts[k]->GetWorldManifold(&wm);
            for (int i = 0; i < p.contacts[k]->GetManifold()->pointCount; ++i) {
                out.points.push_back({V2(wm.points[i]), PhysicsDebugDraw::kContact});
                // Uses Box2D's normal from fixture A to B unturned, as there is no receiver here.
                out.lines.push_back(
                    {V2(wm.points[i]), V2(wm.points[i] + 0.25f * wm.normal), PhysicsDebugDraw::kContact});
            }
        }
    }
}
