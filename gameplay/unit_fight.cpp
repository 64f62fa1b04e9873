// Fights, the knock-back arc and the contact rules of a character.
#include <cmath>

#include "audio/audio_config.h"
#include "core/debug/dbg.h"
#include "gameplay/allocate_res.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "gameplay/vibro.h"
#include "gameplay/world_trace.h"
#include "platform/random/random.h"
#include "platform/scene/vector_math.h"
#include "platform/time/routine.h"

using platform::physics::Collision;
using platform::physics::RigidbodyConstraints;
using platform::scene::Transform;

namespace {

// Counted in contact callbacks rather than seconds, so touching two opponents at once can reach it
// sooner.
constexpr int kStuckSteps = 100;
constexpr float kStuckKick = 1.5f;
constexpr float kArcLength = 8.0f;
// A height in the coordinates of the unit's parent, not an offset from where the throw starts.
constexpr float kArcHeight = 5.0f;
constexpr float kArcSpeed = 20.0f;
constexpr int kDroppedPieceColor = 8;

// With a GexaHelper present its lookup is final, even when it finds nothing; the component search
// serves only scenes without one.
Unit* UnitOf(const Collision& collision) {
    if (GexaHelper::_instance) return GexaHelper::_instance->GiveMeUnitByTr(collision.transform);
    return collision.gameObject ? collision.gameObject->GetComponent<Unit>() : nullptr;
}

// A contact without an object matches no tag, so the negated tests in OnCollisionStay() let it
// count as a landing.
bool Tagged(const Collision& collision, std::string_view tag) {
    return collision.gameObject && collision.gameObject->CompareTag(tag);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Contacts

void Unit::OnCollisionEnter(const Collision& collision) {
    if (!Tagged(collision, "Unit") || IsBusy() || _nowDelayGod > 0.0f) return;
    Unit* other = UnitOf(collision);
    if (!other || other == this) return;
    if (_unitOwner == Owner::Enemy && other->_unitOwner == Owner::Enemy) return;
    // Both sides must carry something; an empty-handed unit can neither win nor be thrown.
    if (_NowResourse < 1 || other->_NowResourse < 1) return;
    const int mine = _NowResourse;
    const int theirs = other->_NowResourse;
    // Each unit judges the contact for itself. With 5 against 2, the first only enters the fight
    // while the second also gets thrown; with 3 against 3 both are thrown. Pieces are shed after
    // the wait in ThrowRoutine(), so a loser's count is not reduced at once.
    if (mine > theirs) {
        StartPvp(other, true);
    } else if (mine < theirs) {
        StartImpulse();
        StartPvp(other, true);
    } else {
        StartPvp(other, true);
        StartImpulse();
    }
}

void Unit::OnCollisionStay(const Collision& collision) {
    // Landing after a throw: the first touch of anything but a piece.
    if (_flyAfterPvp && !Pvptarget && !Tagged(collision, "ARes") && !Tagged(collision, "AResDrop")) {
        _flyAfterPvp = false;
        if (_unitOwner == Owner::Enemy) GetMeNewMisiion(StateEnemy::FindResources);
    }
    // Two opponents pushing each other: a sideways kick now and then.
    if (Tagged(collision, "Unit") && !IsBusy() && _nowDelayGod <= 0.0f && _unitOwner == Owner::Enemy) {
        Unit* other = UnitOf(collision);
        if (other && other->_unitOwner == Owner::Enemy) {
            _stopCount += 1;
            if (_stopCount >= kStuckSteps) {
                if (_rgb) _rgb->AddForce(transform()->right() * kStuckKick, platform::physics::ForceMode::Impulse);
                _stopCount = 0;
            }
        }
    }
    // A dropped piece is collected by touch.
    if (Tagged(collision, "AResDrop") && !IsBusy() && _NowResourse + flygexCount < _maxResourceCapacity) {
        auto* piece = collision.gameObject->GetComponent<AllocateRes>();
        // A piece already flying belongs to whoever claimed it first; repeated contacts must not
        // claim or count it again.
        if (!piece || !piece->_isDropRes || piece->_flyToOwner) return;
        // Without a free path the piece could not fly: it stays where it is, uncounted.
        if (!GiveMeFreePc()) return;
        piece->_UnitOwner(this);
        piece->transform()->SetParent(transform(), true);
        // The slot index is taken before flygexCount grows; the other order would leave a gap in
        // the backpack.
        piece->MoveToBackUnit(this, _NowResourse + flygexCount);
        flygexCount += 1;
        piece->_flyToOwner = true;
    }
}

void Unit::OnCollisionExit(const Collision& collision) {
    if (!Tagged(collision, "Unit") || IsBusy() || _nowDelayGod > 0.0f || _unitOwner != Owner::Enemy) return;
    Unit* other = UnitOf(collision);
    // Separation restarts the count, so brief bumps do not add up to a kick.
    if (other && other->_unitOwner == Owner::Enemy) _stopCount = 0;
}

// ---------------------------------------------------------------------------------------
// The fight

void Unit::StartPvp(Unit* _unitT, bool _animation) {
    if (!_unitT) return;
    Pvptarget = _unitT;
    _unitStoped = true;
    Transform* self = transform();
    // Keeps only the heading: a tilt of (10, 90, 5) becomes (0, 90, 0).
    self->rotation(platform::scene::Euler(0.0f, self->eulerAngles().y, 0.0f));
    if (_animation && _anim) _anim->SetBool("PVP", true);
    // Holds the unit in place against pushes. EndPvp() does not lift this; Fremove() sets the
    // walking constraints again.
    if (_rgb) _rgb->constraints(RigidbodyConstraints::FreezeAll);
    // Face the rival on the ground plane, so that the rays stay upright.
    glm::vec3 target = _unitT->transform()->position();
    target.y = self->position().y;
    // At an identical position there is no direction to look in, so the old heading is kept.
    if (target != self->position()) self->LookAt(target);
    world_trace::FightBegun(*this, *_unitT);
}

void Unit::EndPvp() {
    // A repeated call stops here, so each fight is traced as ended once.
    if (!Pvptarget) return;
    Unit* rival = Pvptarget;
    Pvptarget = nullptr;
    _unitStoped = false;
    if (_anim) _anim->SetBool("PVP", false);
    // The result is read from _flyAfterPvp, so the flag must still be set here for a thrown unit;
    // the landing test keeps it by waiting for Pvptarget to clear.
    world_trace::FightEnded(*this, rival, _flyAfterPvp ? "thrown" : "stood");
}

void Unit::StartImpulse() {
    // One throw at a time: a second coroutine would drop pieces and restart the arc in mid-flight.
    if (_flyAfterPvp) return;
    StartCoroutine(ThrowRoutine());
}

platform::time::Routine Unit::ThrowRoutine() {
    GexaHelper* helper = GexaHelper::_instance;
    _flyAfterPvp = true;
    if (_anim) _anim->speed = 1.0f;
    Vibro::Vibrate(25, _unitOwner);
    if (helper && helper->_audioConfig) helper->PlaySound(helper->_audioConfig->attackHammer);
    co_await platform::time::WaitForSeconds{helper ? helper->_secondsLeftResourceForPvp : 0.0f};

    // Checked after the wait because the count may have changed meanwhile. The drop comes before
    // the sale since it reads the filled slots and the count.
    if (_NowResourse > 0) {
        DropAllocateResources();
        SellAllResource();
    }
    if (_ForwardGexaRay) _ForwardGexaRay->NowTargetUnit(nullptr);
    if (_lastGexaPlayerRay) _lastGexaPlayerRay->NowTargetUnit(nullptr);
    _ForwardGexaRay = nullptr;
    _lastGexaPlayerRay = nullptr;

    // The arc, in the coordinates of the character's parent.
    platform::bezier::PathObject* arc = _pC.get();
    PathFollower* follower = _pF.get();
    // The throw flag stays set on this exit; a landing contact or Fremove() clears it.
    if (!arc || !follower) co_return;
    Transform* self = transform();
    Transform* arcTransform = arc->transform();
    // Under the same parent and with an identity transform, the arc's points can be given directly
    // as the unit's local positions.
    arcTransform->SetParent(self->parent(), false);
    arcTransform->localPosition(glm::vec3(0.0f));
    arcTransform->localRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    arcTransform->localScale(glm::vec3(1.0f));
    const glm::vec3 p = self->localPosition();
    const float a = static_cast<float>(platform::random::Random::Range(0, 360)) * 0.017453292f;
    // From p = (2, 0, 2) at 90 degrees, the end is (10, 0, 2) and the middle point (6, 5, 2).
    const glm::vec3 e(p.x + kArcLength * std::sin(a), p.y, p.z + kArcLength * std::cos(a));
    const glm::vec3 middle((p.x + e.x) / 2.0f, kArcHeight, (p.z + e.z) / 2.0f);
    arc->SetPoints({p, middle, e});
    follower->pathObject = arc;
    follower->_unit = this;
    follower->speed = kArcSpeed;
    follower->_nowState = NowState::PvP;
    // The follower is reused between throws, so its distance goes back to the start of the arc.
    // Enabling comes last, once every field is set.
    follower->distanceTravelled = 0.0f;
    follower->enabled(true);
}

void Unit::DropAllocateResources() {
    GexaHelper* helper = GexaHelper::_instance;
    if (!helper || !helper->_allocateResPl) {
        Dbg::LogError("GexaHelper: _allocateResPl is not set; a fight drops no pieces");
        return;
    }
    const glm::vec4 color = UnitColor(kDroppedPieceColor);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    int dropped = 0;
    for (platform::scene::GameObject* piece : _resInBack) {
        if (!piece->activeSelf()) continue;
        Transform* at = piece->transform();
        const glm::vec3 position = at->position() + up * 3.0f;
        platform::scene::GameObject* clone = nullptr;
        // Reuses a spare piece when the helper has one and instantiates a new one only otherwise.
        if (AllocateRes* spare = helper->TakeDroppedPiece()) {
            clone = spare->gameObject();
            // Posed first, so that its body wakes where it is dropped.
            clone->transform()->SetPositionAndRotation(position, at->rotation());
            clone->transform()->SetParent(helper->transform(), true);
            clone->SetActive(true);
            if (auto* body = clone->GetComponent<platform::physics::Rigidbody>()) {
                // A reused body may still carry speed from its last use, which would add to the
                // new impulse.
                body->velocity(glm::vec3(0.0f));
                body->angularVelocity(glm::vec3(0.0f));
            }
        } else {
            clone = Instantiate(*helper->_allocateResPl, position, at->rotation(), helper->transform());
        }
        if (!clone) continue;
        if (auto* body = clone->GetComponent<platform::physics::Rigidbody>())
            body->AddForce(platform::random::Random::insideUnitSphere() * _throwRadius * _throwForce,
                           platform::physics::ForceMode::Impulse);
        RecolorPrefab(clone, color);
        clone->name(hashCode);
        dropped += 1;
    }
    if (_rig) _rig->weight(0.0f);
    // Reports what would remain, for example 5 carried minus 5 dropped gives 0. _NowResourse
    // itself is not changed here; ThrowRoutine() calls SellAllResource() next.
    world_trace::PieceSpent(*this, "dropped", _NowResourse - dropped);
}

void Unit::Fremove() {
    if (_rgb) {
        _rgb->constraints(RigidbodyConstraints::None);
        // Position and turning about Y are free again, while X and Z rotation stay locked to keep
        // the unit upright.
        _rgb->constraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
    }
    ResetPath();
    _path.clear();
    _flyAfterPvp = false;
    // flygexCount stays: the pieces already flying still land in this backpack.
    if (_unitOwner == Owner::Enemy) {
        // Old progress is wiped before the new mission is requested; the reverse order could wipe
        // the new one's.
        ResetAllProgressMisiion();
        GetMeNewMisiion(StateEnemy::MoveToResource);
    }
}
