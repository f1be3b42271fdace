#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Guarded.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/system/BlockPool.h"

namespace platform {

namespace {

// Static colliders only meet colliders of bodies; bodies meet everything.
constexpr int kStaticGroup = 1 << 6;
constexpr int kBodyGroup = 1 << 7;
// What a Bullet object's user pointer is.
constexpr int kOwnerCollider = 1;
constexpr int kOwnerBody = 2;

constexpr float kGravity = -9.81f;
// Below this a pose or placement counts as unchanged (float noise of re-deriving it).
constexpr float kPoseEpsilon = 1e-4f;
// A dynamic body slower than this (m/s, rad/s) for Bullet's deactivation time (2 s) rests
// until something touches, moves or pushes it. A box lying on a box jitters at up to about
// 0.1 m/s now and then, which would keep it awake for good below that.
constexpr float kSleepLinearSpeed = 0.3f;
constexpr float kSleepAngularSpeed = 0.3f;

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
btTransform Pose(Vector3 p, Quaternion q) {
    return btTransform(ToBt(q), ToBt(p));
}

// Two rotations this close (their dot product) count as one: about 0.16 degrees apart. A
// float's dot product of a rotation with its own re-derived copy often comes out a bit below
// 1, so a tighter bound would take every turned body for moved and keep it awake for good.
constexpr float kRotationDotEpsilon = 1e-6f;

bool SamePose(Vector3 p0, Quaternion q0, Vector3 p1, Quaternion q1) {
    return Vector3::ApproxEqual(p0, p1, kPoseEpsilon) &&
           std::fabs(Quaternion::Dot(q0, q1)) >= 1.0f - kRotationDotEpsilon;
}

// Sizes re-derived from a rotating object's matrix wobble in the last bits; a shape is only
// rebuilt for a real change.
bool SameShape(const ColliderGeometry& a, const ColliderGeometry& b) {
    auto close = [](float x, float y) {
        return std::fabs(x - y) <= 1e-4f * std::max({1.0f, std::fabs(x), std::fabs(y)});
    };
    return a.kind == b.kind && a.axis == b.axis && close(a.halfExtents.x, b.halfExtents.x) &&
           close(a.halfExtents.y, b.halfExtents.y) && close(a.halfExtents.z, b.halfExtents.z) &&
           close(a.radius, b.radius) && close(a.halfHeight, b.halfHeight);
}

// Bullet's own pools of contact manifolds and collision algorithms: its default of 4,096 of
// each is several megabytes written at every start; beyond these the block pool serves.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

// Gives a shape made by MakeShape the geometry MakeShape would give a new one, exactly as
// it would set it; false for a change it cannot take in place (another kind, a capsule).
// A collider scaled every frame (a growing crop) then costs no shape a step.
bool ReshapeInPlace(btCollisionShape& shape, const ColliderGeometry& g,
                    const ColliderGeometry& old) {
    if (g.kind != old.kind) return false;
    switch (g.kind) {
        case ColliderGeometry::Kind::Box: {
            auto& box = static_cast<btBoxShape&>(shape);
            // As btBoxShape's constructor and MakeShape set it, step for step.
            const btVector3 half = ToBt(g.halfExtents);
            box.btConvexInternalShape::setMargin(CONVEX_DISTANCE_MARGIN);
            box.setImplicitShapeDimensions(half - btVector3(CONVEX_DISTANCE_MARGIN,
                                                            CONVEX_DISTANCE_MARGIN,
                                                            CONVEX_DISTANCE_MARGIN));
            box.setSafeMargin(half);
            const float smallest = std::min({g.halfExtents.x, g.halfExtents.y, g.halfExtents.z});
            box.setMargin(std::min(0.04f, smallest * 0.5f));
            return true;
        }
        case ColliderGeometry::Kind::Sphere:
            static_cast<btSphereShape&>(shape).setUnscaledRadius(g.radius);
            return true;
        case ColliderGeometry::Kind::Capsule:
            return false;  // its margin is its radius, set only when made
    }
    return false;
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderGeometry& g) {
    switch (g.kind) {
        case ColliderGeometry::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(g.halfExtents));
            // The margin lies inside the box; thin boxes need a thinner one.
            const float smallest = std::min({g.halfExtents.x, g.halfExtents.y, g.halfExtents.z});
            box->setMargin(std::min(0.04f, smallest * 0.5f));
            return box;
        }
        case ColliderGeometry::Kind::Sphere:
            return std::make_unique<btSphereShape>(g.radius);
        case ColliderGeometry::Kind::Capsule:
            if (g.axis == 0) return std::make_unique<btCapsuleShapeX>(g.radius, 2 * g.halfHeight);
            if (g.axis == 2) return std::make_unique<btCapsuleShapeZ>(g.radius, 2 * g.halfHeight);
            return std::make_unique<btCapsuleShape>(g.radius, 2 * g.halfHeight);
    }
    return nullptr;
}

// Refreshes an object's bounds in the broadphase only when it can have moved: an awake
// dynamic body every step, anything else when its pose or shape was set since its bounds were
// last taken (Bullet counts those sets as the object's revision). Bullet's own loop takes the
// bounds of every object every step; most of a farm's colliders stand still for good.
class StillBoundsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            const bool simulated = o->isActive() && !o->isStaticOrKinematicObject();
            const int revision = o->getUpdateRevisionInternal();
            if (!simulated && o->getUserIndex3() == revision) continue;
            o->setUserIndex3(revision);
            updateSingleAabb(o);
        }
    }
};

// Marks an object's bounds as stale after a change Bullet does not count (a shape changed in
// place, a compound's children moved).
void TouchBounds(btCollisionObject& o) {
    o.setWorldTransform(btTransform(o.getWorldTransform()));
}

// Registry of the worlds that have physics. A world gives no notice when it goes, so an entry
// lingers until a world at the same address installs again; by then every collider of the
// old world has left it (teardown disables them all).
struct Installed {
    const World* world;
    std::unique_ptr<PhysicsWorld> physics;
};
// Never destroyed: a world that outlives static destruction must still find it.
std::vector<Installed>& Registry() {
    static auto* registry = new std::vector<Installed>();
    return *registry;
}

}  // namespace

struct PhysicsWorld::Impl {
    struct BodyEntry;

    struct ColliderEntry {
        Handle<Collider> collider;
        uint32_t id = 0;
        BodyEntry* body = nullptr;  // the body it moves with, as last applied
        bool placed = false;        // structure (own object or compound child) applied
        bool trigger = false;
        int layer = 0;
        ColliderGeometry geometry;       // as of the last step
        ColliderGeometry shapeGeometry;  // the shape was made for
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;  // static colliders and triggers
        int childIndex = -1;                        // solid collider of a body: compound index
        Vector3 localPosition;                      // ... and its placement on the body
        Quaternion localRotation;
        // What the last step took up, to pass over a collider that has not changed since: its
        // placement's stamp, its own shape fields and the set of bodies it could belong to.
        uint64_t chainStamp = 0;
        ColliderGeometry localShape;
        Vector3 localCenter;
        uint64_t bodiesVersion = 0;
    };

    struct BodyEntry {
        Handle<Rigidbody> rb;
        uint32_t id = 0;
        int layer = 0;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> body;
        std::vector<ColliderEntry*> children;  // compound children in index order
        bool shapeDirty = true;
        bool inWorld = false;
        int depth = 0;  // ancestors of its object
        // Settings as last applied.
        bool kinematic = false, gravity = true, freeze = false;
        float mass = 1, drag = 0, angularDrag = 0.05f;
        // The pose it was given or wrote back last, to see game code moving it.
        Vector3 lastPosition;
        Quaternion lastRotation;
    };

    struct Overlap {
        uint64_t key = 0;  // lower id in the high half
        uint32_t idA = 0, idB = 0;
        Handle<Collider> a, b;
        friend bool operator<(const Overlap& x, const Overlap& y) { return x.key < y.key; }
    };
    enum class Contact { Exit, Enter, Stay };
    struct Event {
        Contact contact;
        Overlap overlap;
    };

    btDefaultCollisionConfiguration configuration{PoolSizes()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StillBoundsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    // Entries of colliders and bodies that left, for the next ones to come: copies made and
    // dropped in play (hay packs, wood pieces) then take no memory of their own.
    std::vector<std::unique_ptr<ColliderEntry>> spareColliders;
    std::vector<std::unique_ptr<BodyEntry>> spareBodies;
    static constexpr size_t kSpareRoom = 256;
    uint32_t serial = 0;
    uint64_t bodiesVersion = 0;  // moves on as bodies come and go
    int maxDepth = 0;
    std::vector<Overlap> overlaps, current, next;  // sorted by key
    std::vector<Event> events;

    Impl() {
        spareColliders.reserve(kSpareRoom);
        spareBodies.reserve(kSpareRoom);
        dynamics.setGravity(btVector3(0, kGravity, 0));
        dispatcher.setNearCallback(&NearCallback);
    }

    ~Impl() {
        for (auto& e : colliders)
            if (e->object) dynamics.removeCollisionObject(e->object.get());
        for (auto& b : bodies)
            if (b->inWorld) dynamics.removeRigidBody(b->body.get());
    }

    // --- Who a Bullet object is --------------------------------------------------------

    static uint32_t BodyIdOf(const btCollisionObject* o) {
        if (o->getUserIndex() == kOwnerBody)
            return static_cast<BodyEntry*>(o->getUserPointer())->id;
        const auto* e = static_cast<ColliderEntry*>(o->getUserPointer());
        return e->body ? e->body->id : 0;
    }
    static int LayerOf(const btCollisionObject* o) {
        if (o->getUserIndex() == kOwnerBody)
            return static_cast<BodyEntry*>(o->getUserPointer())->layer;
        return static_cast<ColliderEntry*>(o->getUserPointer())->layer;
    }
    // The collider behind a Bullet object and a compound child index.
    static ColliderEntry* Resolve(const btCollisionObject* o, int childIndex) {
        if (o->getUserIndex() == kOwnerCollider)
            return static_cast<ColliderEntry*>(o->getUserPointer());
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        if (childIndex < 0 || childIndex >= static_cast<int>(b->children.size())) return nullptr;
        return b->children[childIndex];
    }

    // Pairs of one body's own colliders and pairs on layers that ignore each other never
    // reach the narrow phase; dropping the algorithm drops its stale contacts too.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                             const btDispatcherInfo& info) {
        const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const uint32_t b0 = BodyIdOf(o0), b1 = BodyIdOf(o1);
        if ((b0 != 0 && b0 == b1) || !Physics::LayersInteract(LayerOf(o0), LayerOf(o1))) {
            if (pair.m_algorithm) {
                pair.m_algorithm->~btCollisionAlgorithm();
                d.freeCollisionAlgorithm(pair.m_algorithm);
                pair.m_algorithm = nullptr;
            }
            return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
    }

    // --- Registration ------------------------------------------------------------------

    // An entry as new: a spare one set back to its start, or a new one. A body's list of
    // children keeps its room.
    template <class Entry>
    static std::unique_ptr<Entry> TakeSpare(std::vector<std::unique_ptr<Entry>>& spares) {
        if (spares.empty()) return std::make_unique<Entry>();
        std::unique_ptr<Entry> e = std::move(spares.back());
        spares.pop_back();
        if constexpr (std::is_same_v<Entry, BodyEntry>) {
            std::vector<ColliderEntry*> children = std::move(e->children);
            children.clear();
            *e = Entry{};
            e->children = std::move(children);
        } else {
            *e = Entry{};
        }
        return e;
    }

    void Add(Collider& c) {
        if (c.physicsSlot_ >= 0) return;
        std::unique_ptr<ColliderEntry> e = TakeSpare(spareColliders);
        e->collider = &c;
        e->id = ++serial;
        c.physicsId_ = e->id;
        c.physicsSlot_ = static_cast<int32_t>(colliders.size());
        colliders.push_back(std::move(e));
    }

    void Remove(Collider& c) {
        const int32_t slot = c.physicsSlot_;
        if (slot < 0 || slot >= static_cast<int32_t>(colliders.size()) ||
            colliders[slot]->collider.Get() != &c)
            return;
        ColliderEntry& e = *colliders[slot];
        BodyEntry* body = e.childIndex >= 0 ? e.body : nullptr;
        Detach(e);
        if (body) RebuildCompound(*body);  // before the shape goes
        // Its overlaps end without a word to either side.
        std::erase_if(overlaps, [&](const Overlap& o) { return o.idA == e.id || o.idB == e.id; });
        if (slot != static_cast<int32_t>(colliders.size()) - 1) {
            std::swap(colliders[slot], colliders.back());
            if (Collider* moved = colliders[slot]->collider.Get()) moved->physicsSlot_ = slot;
        }
        if (spareColliders.size() < kSpareRoom)
            spareColliders.push_back(std::move(colliders.back()));
        colliders.pop_back();
        c.physicsId_ = 0;
        c.physicsSlot_ = -1;
    }

    void Add(Rigidbody& rb) {
        if (rb.physicsSlot_ >= 0) return;
        std::unique_ptr<BodyEntry> b = TakeSpare(spareBodies);
        b->rb = &rb;
        b->id = ++serial;
        ++bodiesVersion;
        b->compound = std::make_unique<btCompoundShape>(false);
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass, nullptr, b->compound.get());
        b->body = std::make_unique<btRigidBody>(info);
        b->body->setUserIndex(kOwnerBody);
        b->body->setUserPointer(b.get());
        const Transform& t = rb.GetTransform();
        b->lastPosition = t.Position();
        b->lastRotation = t.Rotation();
        b->body->setWorldTransform(Pose(b->lastPosition, b->lastRotation));
        b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
        b->body->setLinearVelocity(ToBt(rb.velocity_));
        b->body->setAngularVelocity(ToBt(rb.angularVelocity_));
        rb.velocityDirty_ = rb.angularVelocityDirty_ = false;
        rb.physicsId_ = b->id;
        rb.physicsSlot_ = static_cast<int32_t>(bodies.size());
        ApplySettings(*b, rb, true);
        bodies.push_back(std::move(b));
    }

    void Remove(Rigidbody& rb) {
        const int32_t slot = rb.physicsSlot_;
        if (slot < 0 || slot >= static_cast<int32_t>(bodies.size()) ||
            bodies[slot]->rb.Get() != &rb)
            return;
        ++bodiesVersion;
        BodyEntry& b = *bodies[slot];
        // Its colliders find their new place at the next step.
        for (auto& e : colliders)
            if (e->body == &b) Detach(*e);
        b.children.clear();
        RebuildCompound(b);
        if (b.inWorld) dynamics.removeRigidBody(b.body.get());
        if (slot != static_cast<int32_t>(bodies.size()) - 1) {
            std::swap(bodies[slot], bodies.back());
            if (Rigidbody* moved = bodies[slot]->rb.Get()) moved->physicsSlot_ = slot;
        }
        if (spareBodies.size() < kSpareRoom) spareBodies.push_back(std::move(bodies.back()));
        bodies.pop_back();
        rb.physicsId_ = 0;
        rb.physicsSlot_ = -1;
    }

    // Takes the collider out of Bullet: its own object, or its place in a body's compound
    // (the compound is rebuilt later).
    void Detach(ColliderEntry& e) {
        if (e.object) {
            if (!e.body && !e.trigger) WakeAround(*e.object);
            dynamics.removeCollisionObject(e.object.get());
            e.object.reset();
        }
        if (e.body) {
            auto& kids = e.body->children;
            if (auto it = std::find(kids.begin(), kids.end(), &e); it != kids.end()) {
                kids.erase(it);
                e.body->shapeDirty = true;
            }
        }
        e.body = nullptr;
        e.childIndex = -1;
        e.placed = false;
    }

    // Puts the collider into Bullet as it is now: a solid collider of a body becomes a child
    // of the body's compound; every other collider gets an object of its own.
    void Place(ColliderEntry& e, BodyEntry* body, bool trigger) {
        Detach(e);
        e.body = body;
        e.trigger = trigger;
        e.placed = true;
        if (body && !trigger) {
            body->children.push_back(&e);
            body->shapeDirty = true;
            return;
        }
        e.object = std::make_unique<btCollisionObject>();
        e.object->setUserIndex(kOwnerCollider);
        e.object->setUserPointer(&e);
        e.object->setCollisionShape(e.shape.get());
        int flags =
            body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        e.object->setCollisionFlags(flags);
        // Triggers stay awake so that every step sees their overlaps, resting bodies
        // included. A static solid only meets bodies that are awake.
        e.object->forceActivationState(body || trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        e.object->setWorldTransform(Pose(e.geometry.center, e.geometry.rotation));
        if (body)
            dynamics.addCollisionObject(e.object.get(), kBodyGroup, kStaticGroup | kBodyGroup);
        else
            dynamics.addCollisionObject(e.object.get(), kStaticGroup, kBodyGroup);
        if (!body && !trigger) WakeAround(*e.object);
    }

    // Wakes the resting bodies whose bounds touch the object's: a static solid that came,
    // went or moved there may leave them unsupported or pushed.
    void WakeAround(const btCollisionObject& object) {
        btVector3 min, max;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
        WakeAround(min, max);
    }
    void WakeAround(const btVector3& min, const btVector3& max) {
        for (auto& b : bodies) {
            if (!b->inWorld || b->body->isActive()) continue;
            btVector3 bmin, bmax;
            b->body->getCollisionShape()->getAabb(b->body->getWorldTransform(), bmin, bmax);
            const btScalar margin = 0.05f;
            if (bmin.x() <= max.x() + margin && bmax.x() >= min.x() - margin &&
                bmin.y() <= max.y() + margin && bmax.y() >= min.y() - margin &&
                bmin.z() <= max.z() + margin && bmax.z() >= min.z() - margin)
                b->body->activate(true);
        }
    }

    void RebuildCompound(BodyEntry& b) {
        for (int i = b.compound->getNumChildShapes() - 1; i >= 0; --i)
            b.compound->removeChildShapeByIndex(i);
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderEntry& e = *b.children[i];
            e.childIndex = static_cast<int>(i);
            b.compound->addChildShape(Pose(e.localPosition, e.localRotation), e.shape.get());
        }
        b.shapeDirty = false;
        TouchBounds(*b.body);
        if (Rigidbody* rb = b.rb.Get()) ApplySettings(b, *rb, true);
    }

    // Mass, kinematic, gravity, damping and rotation freeze onto the Bullet body. Switching
    // kinematic re-enters the body so Bullet files it under its new kind.
    void ApplySettings(BodyEntry& b, const Rigidbody& rb, bool force) {
        const float mass = std::max(rb.mass, 1e-6f);
        const bool changed = force || b.kinematic != rb.isKinematic || b.mass != mass ||
                             b.gravity != rb.useGravity || b.freeze != rb.freezeRotation ||
                             b.drag != rb.drag || b.angularDrag != rb.angularDrag;
        if (!changed) return;
        const bool reenter = !b.inWorld || b.kinematic != rb.isKinematic;
        btRigidBody& body = *b.body;
        if (b.inWorld && reenter) {
            dynamics.removeRigidBody(&body);
            b.inWorld = false;
        }
        b.kinematic = rb.isKinematic;
        b.mass = mass;
        b.gravity = rb.useGravity;
        b.freeze = rb.freezeRotation;
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;

        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        if (b.kinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
        } else {
            btVector3 inertia(mass * 0.1f, mass * 0.1f, mass * 0.1f);
            if (b.compound->getNumChildShapes() > 0)
                b.compound->calculateLocalInertia(mass, inertia);
            body.setMassProps(mass, inertia);
        }
        body.updateInertiaTensor();
        int bodyFlags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
        if (!b.gravity) bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
        body.setFlags(bodyFlags);
        body.setGravity(b.gravity && !b.kinematic ? btVector3(0, kGravity, 0) : btVector3(0, 0, 0));
        body.setDamping(std::clamp(b.drag, 0.0f, 1.0f), std::clamp(b.angularDrag, 0.0f, 1.0f));
        body.setAngularFactor(b.freeze ? 0.0f : 1.0f);
        // A kinematic body follows game code every step; a dynamic one may rest, and any
        // change of its settings wakes it.
        body.forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        body.setDeactivationTime(0);
        body.setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
        if (reenter) {
            dynamics.addRigidBody(&body, kBodyGroup, kStaticGroup | kBodyGroup);
            b.inWorld = true;
        }
    }

    // --- The step ----------------------------------------------------------------------

    BodyEntry* EntryOf(Rigidbody* rb) {
        if (!rb || rb->physicsSlot_ < 0 || rb->physicsSlot_ >= static_cast<int32_t>(bodies.size()))
            return nullptr;
        BodyEntry* b = bodies[rb->physicsSlot_].get();
        return b->rb.Get() == rb ? b : nullptr;
    }

    // Game code may have moved, resized, re-parented or switched anything since the last
    // step; Bullet takes it all up here.
    void TakeUpChanges() {
        maxDepth = 0;
        for (auto& b : bodies) {
            Rigidbody& rb = *b->rb.Get();
            b->layer = rb.GameObject().Layer();
            b->depth = 0;
            for (const SceneObject* o = rb.GameObject().Parent(); o; o = o->Parent()) ++b->depth;
            maxDepth = std::max(maxDepth, b->depth);
            ApplySettings(*b, rb, false);
        }
        for (auto& ep : colliders) {
            ColliderEntry& e = *ep;
            Collider& c = *e.collider.Get();
            e.layer = c.GameObject().Layer();
            // Nothing about it changed: most of a farm's colliders stand still for good.
            const uint64_t stamp = c.GetTransform().ChainStamp();
            ColliderGeometry local;
            c.LocalShape(local);
            if (e.placed && stamp == e.chainStamp && e.bodiesVersion == bodiesVersion &&
                c.isTrigger == e.trigger && local == e.localShape && c.center == e.localCenter &&
                !(e.body && e.body->shapeDirty))
                continue;
            e.chainStamp = stamp;
            e.localShape = local;
            e.localCenter = c.center;
            e.bodiesVersion = bodiesVersion;
            const ColliderGeometry g = c.WorldGeometry();
            BodyEntry* body = EntryOf(c.AttachedRigidbody());
            std::unique_ptr<btCollisionShape> oldShape;
            // A static solid or trigger resized: its shape changes in place, waking what
            // rests where it was and where it is, as a new shape would.
            const bool resized = e.shape && e.object && !e.body && !SameShape(g, e.shapeGeometry);
            if (resized && !e.trigger) WakeAround(*e.object);
            if (resized && ReshapeInPlace(*e.shape, g, e.shapeGeometry)) {
                e.shapeGeometry = g;
                TouchBounds(*e.object);
                if (!e.trigger) WakeAround(*e.object);
            } else if (!e.shape || !SameShape(g, e.shapeGeometry)) {
                oldShape = std::move(e.shape);
                e.shape = MakeShape(g);
                e.shapeGeometry = g;
                if (e.object) {
                    const bool staticSolid = !e.body && !e.trigger;
                    if (staticSolid && oldShape) WakeAround(*e.object);
                    e.object->setCollisionShape(e.shape.get());
                    if (staticSolid) WakeAround(*e.object);
                }
                if (e.childIndex >= 0) e.body->shapeDirty = true;
            }
            const bool moved =
                !(g.center == e.geometry.center && g.rotation == e.geometry.rotation);
            e.geometry = g;
            if (!e.placed || body != e.body || c.isTrigger != e.trigger) {
                if (e.childIndex >= 0) {
                    BodyEntry* old = e.body;
                    Detach(e);
                    RebuildCompound(*old);  // before the old shape goes
                }
                Place(e, body, c.isTrigger);
            } else if (e.object && moved) {
                const bool staticSolid = !e.body && !e.trigger;
                if (staticSolid) WakeAround(*e.object);
                e.object->setWorldTransform(Pose(g.center, g.rotation));
                if (staticSolid) WakeAround(*e.object);
            }
            if (e.body && !e.object) {
                // Placement on the body, relative to the body object's pose.
                const Transform& bt = e.body->rb->GetTransform();
                const Quaternion inv = Quaternion::Inverse(bt.Rotation());
                const Vector3 lp = inv * (g.center - bt.Position());
                const Quaternion lr = inv * g.rotation;
                if (!SamePose(lp, lr, e.localPosition, e.localRotation)) {
                    e.localPosition = lp;
                    e.localRotation = lr;
                    if (!e.body->shapeDirty && e.childIndex >= 0) {
                        e.body->compound->updateChildTransform(e.childIndex, Pose(lp, lr));
                        TouchBounds(*e.body->body);
                    } else
                        e.body->shapeDirty = true;
                }
            }
            if (oldShape && e.body && e.body->shapeDirty) RebuildCompound(*e.body);
        }
        for (auto& b : bodies)
            if (b->shapeDirty) RebuildCompound(*b);

        for (auto& bp : bodies) {
            BodyEntry& b = *bp;
            Rigidbody& rb = *b.rb.Get();
            btRigidBody& body = *b.body;
            const Transform& t = rb.GetTransform();
            const Vector3 p = t.Position();
            const Quaternion q = t.Rotation();
            if (b.kinematic) {
                // The interpolation pose stays at the last one, so Bullet sees the move as
                // a velocity and pushes what is in the way. A pose set again unchanged would
                // only make its bounds look stale.
                const btTransform pose = Pose(p, q);
                if (!(pose == body.getWorldTransform())) body.setWorldTransform(pose);
            } else if (!SamePose(p, q, b.lastPosition, b.lastRotation)) {
                body.setWorldTransform(Pose(p, q));  // teleported by game code
                body.setInterpolationWorldTransform(body.getWorldTransform());
                body.activate(true);
            }
            b.lastPosition = p;
            b.lastRotation = q;
            if (rb.velocityDirty_ || rb.angularVelocityDirty_) body.activate(true);
            if (rb.velocityDirty_) body.setLinearVelocity(ToBt(rb.velocity_));
            if (rb.angularVelocityDirty_) body.setAngularVelocity(ToBt(rb.angularVelocity_));
            rb.velocityDirty_ = rb.angularVelocityDirty_ = false;
            if (!b.kinematic && !(rb.pendingForce_ == Vector3::Zero())) {
                body.activate(true);
                body.applyCentralForce(ToBt(rb.pendingForce_));
            }
            rb.pendingForce_ = Vector3::Zero();
        }
    }

    // Parents before children: a body below another body keeps the pose it was simulated to
    // instead of being carried by its parent's write.
    void WriteBack() {
        for (int depth = 0; depth <= maxDepth; ++depth)
            for (auto& bp : bodies) {
                BodyEntry& b = *bp;
                if (b.depth != depth) continue;
                Rigidbody& rb = *b.rb.Get();
                const btRigidBody& body = *b.body;
                // A resting body needs a write only when a parent body's write carried it.
                Transform& t = rb.GetTransform();
                if (!b.kinematic &&
                    (body.isActive() ||
                     !SamePose(t.Position(), t.Rotation(), b.lastPosition, b.lastRotation))) {
                    const btTransform& pose = body.getWorldTransform();
                    t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
                    b.lastPosition = t.Position();
                    b.lastRotation = t.Rotation();
                }
                rb.velocity_ = FromBt(body.getLinearVelocity());
                rb.angularVelocity_ = FromBt(body.getAngularVelocity());
            }
    }

    // This step's overlaps of a trigger with another collider, where at least one of the two
    // belongs to a body (and not both to the same one).
    void CollectOverlaps() {
        current.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (pt.getDistance() >= 0) continue;
                ColliderEntry* a = Resolve(m->getBody0(), pt.m_index0);
                ColliderEntry* b = Resolve(m->getBody1(), pt.m_index1);
                if (!a || !b || a == b || (!a->trigger && !b->trigger)) continue;
                if (!a->body && !b->body) continue;
                if (a->body == b->body && a->body) continue;
                if (!Physics::LayersInteract(a->layer, b->layer)) continue;
                if (a->id > b->id) std::swap(a, b);
                current.push_back(
                    {(uint64_t(a->id) << 32) | b->id, a->id, b->id, a->collider, b->collider});
            }
        }
        std::sort(current.begin(), current.end());
        current.erase(
            std::unique(current.begin(), current.end(),
                        [](const Overlap& x, const Overlap& y) { return x.key == y.key; }),
            current.end());
    }

    // Overlaps held since the last step stay, new ones enter, missing ones exit.
    void DiffOverlaps() {
        events.clear();
        next.clear();
        size_t i = 0, j = 0;
        while (i < overlaps.size() || j < current.size()) {
            if (j == current.size() || (i < overlaps.size() && overlaps[i].key < current[j].key)) {
                events.push_back({Contact::Exit, overlaps[i++]});
            } else if (i == overlaps.size() || current[j].key < overlaps[i].key) {
                events.push_back({Contact::Enter, current[j]});
                next.push_back(current[j++]);
            } else {
                events.push_back({Contact::Stay, current[j]});
                next.push_back(current[j++]);
                ++i;
            }
        }
        overlaps.swap(next);
    }

    static bool Live(const Handle<Collider>& h, uint32_t id) {
        const Collider* c = h.Get();
        return c && c->physicsId_ == id;
    }

    static void NotifyObject(SceneObject& object, Collider& other, Contact contact) {
        // By index: a handler may add components.
        for (size_t i = 0; i < object.Components().size(); ++i) {
            Component* c = object.Components()[i].get();
            if (!c->IsActiveAndEnabled()) continue;
            switch (contact) {
                case Contact::Enter:
                    Guarded(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); });
                    break;
                case Contact::Stay:
                    Guarded(c, "OnTriggerStay", [&] { c->OnTriggerStay(other); });
                    break;
                case Contact::Exit:
                    Guarded(c, "OnTriggerExit", [&] { c->OnTriggerExit(other); });
                    break;
            }
        }
    }

    static void Notify(Collider& self, Collider& other, Contact contact) {
        SceneObject& object = self.GameObject();
        NotifyObject(object, other, contact);
        if (Rigidbody* rb = self.AttachedRigidbody(); rb && &rb->GameObject() != &object)
            NotifyObject(rb->GameObject(), other, contact);
    }

    // Handlers may switch off, destroy or create anything. A contact both colliders were
    // still in when its turn came reaches both sides, even when the first side's handler
    // switches the other collider's partner off; a side that was itself switched off hears
    // nothing (its components are off).
    void Dispatch() {
        // Exits first, then enters, then stays; each in pair order.
        for (const Contact contact : {Contact::Exit, Contact::Enter, Contact::Stay})
            for (const Event& ev : events) {
                if (ev.contact != contact) continue;
                const Overlap& o = ev.overlap;
                if (!Live(o.a, o.idA) || !Live(o.b, o.idB)) continue;
                Collider& a = *o.a;
                Collider& b = *o.b;
                Notify(a, b, contact);
                if (Live(o.b, o.idB)) Notify(b, a, contact);
            }
        events.clear();
    }

    void Step(float step) {
        TakeUpChanges();
        dynamics.stepSimulation(step, 0, step);
        WriteBack();
        CollectOverlaps();
        DiffOverlaps();
        Dispatch();
    }

    // --- Queries -----------------------------------------------------------------------

    struct RayFilter : btCollisionWorld::ClosestRayResultCallback {
        RayFilter(const btVector3& from, const btVector3& to, int mask, bool triggers)
            : ClosestRayResultCallback(from, to), layerMask(mask), hitTriggers(triggers) {
            m_collisionFilterGroup = kStaticGroup | kBodyGroup;
            m_collisionFilterMask = kStaticGroup | kBodyGroup;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderEntry* e = Resolve(r.m_collisionObject, child);
            if (!e || (e->trigger && !hitTriggers) ||
                !((static_cast<uint32_t>(layerMask) >> (e->layer & 31)) & 1u))
                return m_closestHitFraction;
            entry = e;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
        int layerMask;
        bool hitTriggers;
        ColliderEntry* entry = nullptr;
    };

    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                 int layerMask, bool hitTriggers) const {
        const Vector3 dir = direction.Normalized();
        if (dir == Vector3::Zero() || !(maxDistance > 0)) return false;
        const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
        RayFilter filter(from, to, layerMask, hitTriggers);
        dynamics.rayTest(from, to, filter);
        if (!filter.hasHit() || !filter.entry) return false;
        hit.point = FromBt(filter.m_hitPointWorld);
        hit.normal = FromBt(filter.m_hitNormalWorld).Normalized();
        hit.distance = filter.m_closestHitFraction * maxDistance;
        hit.collider = filter.entry->collider.Get();
        return hit.collider != nullptr;
    }
};

namespace {
// Bullet's memory comes from the engine's block pool, set before its first allocation in the
// process: the collision algorithms, pair caches and manifolds made and dropped as bodies
// meet and part then reuse freed blocks. Pre-sized for a busy farm's worth of pairs.
constexpr int kReservedBlocks = 64;
constexpr size_t kReservedLargest = 8192;
bool UseBlockPool() {
    btAlignedAllocSetCustom(blockpool::Allocate, blockpool::Free);
    blockpool::Reserve(16, kReservedLargest, kReservedBlocks);
    return true;
}
}  // namespace

PhysicsWorld::PhysicsWorld(World&) {
    [[maybe_unused]] static const bool pooled = UseBlockPool();
    impl_ = std::make_unique<Impl>();
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& e : impl_->colliders)
        if (Collider* c = e->collider.Get()) c->physicsId_ = 0, c->physicsSlot_ = -1;
    for (auto& b : impl_->bodies)
        if (Rigidbody* rb = b->rb.Get()) rb->physicsId_ = 0, rb->physicsSlot_ = -1;
}

PhysicsWorld* PhysicsWorld::Of(const World& world) {
    for (const Installed& i : Registry())
        if (i.world == &world) return i.physics.get();
    return nullptr;
}

void PhysicsWorld::FixedStep(World&, float step) {
    Guarded(nullptr, "physics step", [&] { impl_->Step(step); });
}

void PhysicsWorld::Add(Collider& collider) {
    impl_->Add(collider);
}
void PhysicsWorld::Remove(Collider& collider) {
    impl_->Remove(collider);
}
void PhysicsWorld::Add(Rigidbody& body) {
    impl_->Add(body);
}
void PhysicsWorld::Remove(Rigidbody& body) {
    impl_->Remove(body);
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           int layerMask, bool hitTriggers) const {
    return impl_->Raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}

bool PhysicsWorld::IsSleeping(const Rigidbody& rb) const {
    const int32_t slot = rb.physicsSlot_;
    if (slot < 0 || slot >= static_cast<int32_t>(impl_->bodies.size())) return false;
    const Impl::BodyEntry& b = *impl_->bodies[slot];
    return b.rb.Get() == &rb && b.inWorld && b.body->getActivationState() == ISLAND_SLEEPING;
}

size_t PhysicsWorld::ColliderCount() const {
    return impl_->colliders.size();
}
size_t PhysicsWorld::BodyCount() const {
    return impl_->bodies.size();
}
size_t PhysicsWorld::OverlapCount() const {
    return impl_->overlaps.size();
}

void InstallPhysics(World& world) {
    auto& registry = Registry();
    auto it = std::find_if(registry.begin(), registry.end(),
                           [&](const Installed& i) { return i.world == &world; });
    if (it != registry.end()) {
        world.RemoveSystem(it->physics.get());
        registry.erase(it);
    }
    registry.push_back({&world, std::make_unique<PhysicsWorld>(world)});
    PhysicsWorld& physics = *registry.back().physics;
    world.AddSystem(&physics);
    // What is already enabled joins now: bodies first, so colliders find them.
    std::vector<Rigidbody*> bodies;
    world.FindObjectsOfType(bodies);
    for (Rigidbody* rb : bodies)
        if (rb->IsActiveAndEnabled()) physics.Add(*rb);
    std::vector<Collider*> colliders;
    world.FindObjectsOfType(colliders);
    for (Collider* c : colliders)
        if (c->IsActiveAndEnabled()) physics.Add(*c);
}

}  // namespace platform
