#include "platform/render/ParticleSystem.h"

#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "platform/render/DrawContext.h"
#include "platform/render/DrawTransform.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"

SUNDOWN_REGISTER_COMPONENT(ParticleSystem);

namespace {
// Each system gets its own stream, seeded by creation order, so runs repeat exactly.
std::uint32_t g_nextSeed = 0x9E3779B9u;
constexpr int kMaxPool = 10000;
}  // namespace

void ParticleSystem::Emission::Describe(Fields& f) {
    f("rateOverTime", rateOverTime);
    f("rateOverDistance", rateOverDistance);
    f("rateOverTimeMultiplier", rateOverTimeMultiplier);
    f("rateOverDistanceMultiplier", rateOverDistanceMultiplier);
    f("burstCount", burstCount);
}

void ParticleSystem::Awake() {
    g_nextSeed = g_nextSeed * 1664525u + 1013904223u;
    rng_ = g_nextSeed | 1u;
    EnsurePool();
    lastEmitterAt_ = transform().shownPosition().xy();
    bounds_ = {};
    empty_ = true;
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    // An inactive effect shows nothing; enabling it again starts it afresh.
    Stop();
    Clear();
}

void ParticleSystem::EnsurePool() {
    const int n = std::clamp(maxParticles, 0, kMaxPool);
    if (static_cast<int>(pool_.size()) != n) {
        pool_.resize(static_cast<std::size_t>(n));
        alive_ = std::min(alive_, n);
    }
}

float ParticleSystem::RandomRange(Vec2 range) {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    const float u = static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
    return range.x + (range.y - range.x) * u;
}

void ParticleSystem::Play() {
    if (emitting_) return;
    EnsurePool();
    playing_ = emitting_ = true;
    elapsed_ = timeCarry_ = distanceCarry_ = 0;
    lastEmitterAt_ = transform().shownPosition().xy();
    Emit(emission.burstCount);
}

void ParticleSystem::Stop() { playing_ = emitting_ = false; }

void ParticleSystem::Clear() { alive_ = 0; }

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    EnsurePool();
    const DrawTransform toWorld = DrawTransform::Of(transform());
    const Vec2 at = transform().shownPosition().xy();
    for (int i = 0; i < count && alive_ < static_cast<int>(pool_.size()); ++i) Spawn(at, toWorld);
}

void ParticleSystem::Spawn(Vec2 at, const DrawTransform& toWorld) {
    Particle& p = pool_[static_cast<std::size_t>(alive_++)];
    const float a = (direction + RandomRange({-spread, spread})) * kDeg2Rad;
    const float r = shapeRadius > 0 ? shapeRadius * std::sqrt(RandomRange({0, 1})) : 0.0f;
    const float ra = RandomRange({0, 2 * kPi});
    const Vec2 localDir{std::cos(a), std::sin(a)};
    const Vec2 offset{std::cos(ra) * r, std::sin(ra) * r};
    const float speed = RandomRange(startSpeed);
    if (simulateInWorldSpace) {
        // The emitter's turn and mirroring apply to the direction; its scale does not change speed.
        p.velocity = toWorld.ApplyVector(localDir).Normalized() * speed;
        p.position = at + toWorld.ApplyVector(offset);
    } else {
        p.velocity = localDir * speed;
        p.position = offset;
    }
    p.age = 0;
    p.lifetime = std::max(RandomRange(startLifetime), 1e-3f);
    p.size = std::max(RandomRange(startSize), 0.0f);
}

void ParticleSystem::LateUpdate() {
    // Nothing alive and nothing emitted (most systems, most frames: effects wait to be played).
    if (alive_ == 0 && !emitting_) {
        if (playing_ && !looping) playing_ = false;
        empty_ = true;
        return;
    }
    const float dt = Time::deltaTime();
    // Age and move the living, dropping the dead by swapping in the last.
    const Vec2 gravity{0, -9.81f * gravityModifier};
    const float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    for (int i = 0; i < alive_;) {
        Particle& p = pool_[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = pool_[static_cast<std::size_t>(--alive_)];
            continue;
        }
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        ++i;
    }
    // Where the emitter is drawn matters only while it emits (Play takes it afresh), and the map of
    // its space only for what it emits and for the living of a local-space system.
    DrawTransform toWorld;
    bool mapped = false;
    if (emitting_) {
        const Vec2 at = transform().shownPosition().xy();
        if (dt > 0) {
            // More than a whole pool in one frame shows nothing more, and a huge authored rate must
            // not overflow the count; a rate that is not a positive number emits nothing.
            const auto add = [](float& carry, float amount) {
                if (amount > 0) carry = std::min(carry + amount, static_cast<float>(kMaxPool));
            };
            add(timeCarry_, emission.rateOverTime * emission.rateOverTimeMultiplier * dt);
            add(distanceCarry_, emission.rateOverDistance * emission.rateOverDistanceMultiplier *
                                    Vec2::Distance(at, lastEmitterAt_));
            const int n = static_cast<int>(timeCarry_) + static_cast<int>(distanceCarry_);
            timeCarry_ -= std::floor(timeCarry_);
            distanceCarry_ -= std::floor(distanceCarry_);
            if (n > 0 && alive_ < static_cast<int>(pool_.size())) {
                toWorld = DrawTransform::Of(transform());
                mapped = true;
            }
            // Spread the new ones along the path moved this frame, so fast emitters leave a trail.
            for (int i = 0; i < n && alive_ < static_cast<int>(pool_.size()); ++i) {
                const Vec2 from = Mathf::Lerp(lastEmitterAt_, at, (i + 1.0f) / n);
                Spawn(from, {from, toWorld.x, toWorld.y});
            }
            elapsed_ += dt;
            if (!looping && elapsed_ >= duration) emitting_ = false;
        }
        lastEmitterAt_ = at;
    }
    if (playing_ && !looping && !emitting_ && alive_ == 0) playing_ = false;

    // Bounds of the living, for culling.
    empty_ = alive_ == 0;
    if (empty_) return;
    const Vec3 pos = transform().position();
    if (simulateInWorldSpace) toWorld = {};
    else if (!mapped) toWorld = DrawTransform::Of(transform());
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    float biggest = 0;
    for (int i = 0; i < alive_; ++i) {
        const Particle& p = pool_[static_cast<std::size_t>(i)];
        const Vec2 w = toWorld.Apply(p.position);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
        biggest = std::max(biggest, p.size);
    }
    const float pad = biggest * std::max(endSizeScale, 1.0f);
    bounds_ = Bounds::FromMinMax({lo.x - pad, lo.y - pad, pos.z}, {hi.x + pad, hi.y + pad, pos.z});
}

// Without particles the bounds are a point at the emitter, worked out only when asked: headless runs
// never ask, and the emitter's world position need not be worked out every frame it moves.
Bounds ParticleSystem::bounds() const { return empty_ ? Bounds{transform().position(), {}} : bounds_; }

void ParticleSystem::Draw(DrawContext& ctx) {
    if (alive_ == 0) return;
    if (sprite != resolvedName_) {
        resolvedName_ = sprite;
        resolved_ = sprite.empty() ? nullptr : SpriteLibrary::Instance().Find(sprite);
    }
    const DrawTransform toWorld = simulateInWorldSpace ? DrawTransform{} : DrawTransform::Of(transform());
    for (int i = 0; i < alive_; ++i) {
        const Particle& p = pool_[static_cast<std::size_t>(i)];
        const float t = p.age / p.lifetime;
        const float size = p.size * Mathf::Lerp(1.0f, endSizeScale, t);
        const Color c = Mathf::Lerp(startColor, endColor, t);
        const Vec2 at = toWorld.Apply(p.position);
        if (!resolved_) {
            ctx.FillCircle(at, size * 0.5f, c, 10);
            continue;
        }
        // The sprite's larger side spans the particle's size.
        const Vec2 ws = resolved_->worldSize();
        const float k = size / std::max({ws.x, ws.y, 1e-6f});
        Vec2 ax{k, 0}, ay{0, k};
        if (alignToVelocity && p.velocity.SqrLength() > 1e-8f) {
            const Vec2 d = toWorld.ApplyVector(p.velocity).Normalized();
            ax = d * k;
            ay = Vec2{-d.y, d.x} * k;
        }
        ctx.DrawSprite(*resolved_, {at, ax, ay}, c);
    }
}

void ParticleSystem::Describe(Fields& f) {
    f("playOnAwake", playOnAwake);
    f("looping", looping);
    f("duration", duration);
    f("startLifetime", startLifetime);
    f("startSpeed", startSpeed);
    f("startSize", startSize);
    f("endSizeScale", endSizeScale);
    f("startColor", startColor);
    f("endColor", endColor);
    f("direction", direction);
    f("spread", spread);
    f("shapeRadius", shapeRadius);
    f("gravityModifier", gravityModifier);
    f("drag", drag);
    f("simulateInWorldSpace", simulateInWorldSpace);
    f("alignToVelocity", alignToVelocity);
    f("sprite", sprite);
    f("maxParticles", maxParticles);
    f("emission", emission);
    DescribeSorting(f);
    f.Property("isPlaying", isPlaying());
    f.Property("particleCount", particleCount());
}
