/*
 * Turns the touch callbacks of Box2D into ordered begin, stay and end events and delivers each to
 * both sides. While the world steps, BeginContact and EndContact only update the pair list;
 * afterwards Collect builds the event list and drops ended pairs, and Dispatch sends the events.
 * That split lets handlers change bodies, which Box2D forbids during a step. The index maps each
 * pair key to its place in the list, so both must change together.
 */
#include "engine/internal/physics_contacts.h"

#include <utility>

#include "engine/assert.h"
#include "engine/internal/physics_world.h"
#include "engine/node.h"
#include "engine/physics.h"

namespace engine::physics_internal {

void ContactTracker::BeginContact(b2Contact* contact) {
    std::uint32_t serialA = 0, serialB = 0;
    ContactSide sideA, sideB;
    // A fixture that cannot be described leaves no record, and its later EndContact then finds no
    // match and does nothing.
    if (!world_.DescribeFixture(contact->GetFixtureA(), serialA, sideA) ||
        !world_.DescribeFixture(contact->GetFixtureB(), serialB, sideB)) {
        return;
    }
    const bool aFirst = serialA < serialB;
    // The lower serial goes in the upper half, so fixture order does not matter: serials 7 and 3
    // give (3 << 32) | 7 either way round.
    const std::uint64_t key = aFirst ? (std::uint64_t{serialA} << 32) | serialB
                                     : (std::uint64_t{serialB} << 32) | serialA;
    // The index offered is the place a new pair is about to take; for a known key it is ignored
    // and the old place is used.
    auto [it, fresh] = index_.try_emplace(key, pairs_.size());
    if (fresh) {
        pairs_.emplace_back();
        pairs_.back().key = key;
    }
    Pair& pair = pairs_[it->second];
    // Refreshed on every begin: a collider that moved to another body reports its new one.
    pair.side[0] = aFirst ? std::move(sideA) : std::move(sideB);
    pair.side[1] = aFirst ? std::move(sideB) : std::move(sideA);
    // Replaces the contact of a pair that was remade. If the end of the old contact arrives later,
    // it no longer matches and cannot end the new touch.
    pair.contact = contact;
    pair.fixtureAIsSide0 = aFirst;
    pair.began = true;
    MeasureGeometry(pair);
}

void ContactTracker::EndContact(b2Contact* contact) {
    // Pairs are few; matching by the Box2D contact also works while a collider is half gone.
    for (Pair& pair : pairs_) {
        if (pair.contact == contact) {
            // Must come before the pointer is cleared, and the pointer must not be kept: Box2D may
            // destroy the contact after this callback.
            MeasureGeometry(pair);  // the last touching geometry, for the end event
            pair.contact = nullptr;
            return;
        }
    }
}

void ContactTracker::MeasureGeometry(Pair& pair) const {
    // With no contact points, as for sensors or a contact just ending, the previous normal and
    // point stay in place.
    if (!pair.contact || pair.contact->GetManifold()->pointCount == 0) {
        return;
    }
    b2WorldManifold manifold;
    pair.contact->GetWorldManifold(&manifold);
    // Box2D points the normal from fixture A to B, so it is flipped when A is side 1.
    const b2Vec2 n = pair.fixtureAIsSide0 ? manifold.normal : -manifold.normal;
    pair.normal = {n.x, n.y};
    const int count = pair.contact->GetManifold()->pointCount;
    b2Vec2 sum(0, 0);
    for (int i = 0; i < count; ++i) {
        sum += manifold.points[i];
    }
    // Reports the middle of the touching points: (0, 0) and (2, 0) give (1, 0).
    sum *= 1.0f / static_cast<float>(count);
    pair.point = {sum.x, sum.y};
}

// Compacts the list in place, keeping its order. A pair that ended and touched again within the
// step still has a contact, so it reports Stay rather than an end and a new begin.
void ContactTracker::Collect() {
    events_.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        Pair& pair = pairs_[i];
        const bool touching = pair.contact != nullptr;
        if (touching) {
            MeasureGeometry(pair);
            events_.push_back({pair.reported ? Kind::Stay : Kind::Begin,
                               {pair.side[0], pair.side[1]},
                               pair.normal,
                               pair.point});
            pair.reported = true;
            pair.began = false;
            // Skips moving a pair onto itself. If pair 1 of 0, 1, 2 has ended, pair 2 moves to
            // place 1.
            if (kept != i) {
                pairs_[kept] = std::move(pair);
            }
            // The key is read from the new place because pair may have been moved from.
            index_[pairs_[kept].key] = kept;
            kept++;
            continue;
        }
        // A touch that began and ended within one step still gives a Begin followed by an End, so
        // handlers hear them in matching couples.
        if (!pair.reported && pair.began) {
            events_.push_back({Kind::Begin, {pair.side[0], pair.side[1]}, pair.normal, pair.point});
        }
        if (pair.reported || pair.began) {
            events_.push_back({Kind::End, {pair.side[0], pair.side[1]}, pair.normal, pair.point});
        }
        index_.erase(pair.key);
    }
    pairs_.resize(kept);
}

void ContactTracker::Dispatch() {
    // A nested dispatch could run while events_ is being walked, and a Collect inside it would
    // clear the list under the loop.
    BH_ASSERT(!dispatching_, "contact dispatch re-entered");
    dispatching_ = true;
    // Handlers may change the world (and so the pairs), never this step's events.
    for (const Event& event : events_) {
        Deliver(event, 0);
        Deliver(event, 1);
    }
    dispatching_ = false;
}

// Builds the contact as seen by side self (0 or 1), then sends it to the collider's node and to
// the body's node.
void ContactTracker::Deliver(const Event& event, int self) const {
    const ContactSide& mine = event.side[self];
    const ContactSide& theirs = event.side[1 - self];
    Contact contact;
    contact.other = theirs.bodyNode;
    contact.otherCollider = theirs.collider;
    contact.otherBody = theirs.body;
    contact.collider = mine.collider;
    // The pair's normal points from side 0 to side 1; each side hears it pointing at itself.
    contact.normal = self == 0 ? Vec2{-event.normal.x, -event.normal.y} : event.normal;
    contact.point = event.point;

    auto send = [&](Node* node) {
        // By index: a handler may add components (the list grows); none leave before the end
        // of the frame.
        for (std::size_t i = 0; i < node->Components().size(); ++i) {
            Component* component = node->Components()[i].get();
            // Tested just before each call, since an earlier handler may have ended this
            // component's life.
            if (!component->IsLive()) {
                continue;
            }
            switch (event.kind) {
                case Kind::Begin:
                    component->OnContactBegin(contact);
                    break;
                case Kind::Stay:
                    component->OnContactStay(contact);
                    break;
                case Kind::End:
                    component->OnContactEnd(contact);
                    break;
            }
        }
    };
    Node* colliderNode = mine.colliderNode.Get();
    Node* bodyNode = mine.bodyNode.Get();
    if (colliderNode) {
        send(colliderNode);
    }
    // A collider with its own body has the same node twice; without this test its components would
    // hear the event twice.
    if (bodyNode && bodyNode != colliderNode) {
        send(bodyNode);
    }
}

// Checks the contact pointer instead of the list size, because ended pairs stay listed until the
// next Collect.
int ContactTracker::TouchingCount() const {
    int count = 0;
    for (const Pair& pair : pairs_) {
        count += pair.contact ? 1 : 0;
    }
    return count;
}

}  // namespace engine::physics_internal
