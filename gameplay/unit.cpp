// The character core: set-up, backpack, tuning, the two ray tests, building and capture,
// the pick-up test, death and respawn.
#include "gameplay/unit.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "audio/audio_config.h"
#include "core/common/ui_helper.h"
#include "core/configs/game_configs.h"
#include "core/debug/dbg.h"
#include "gameplay/allocate_res.h"
#include "gameplay/castle.h"
#include "gameplay/gexa.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/vibro.h"
#include "gameplay/world_trace.h"
#include "platform/scene/registry.h"
#include "platform/scene/vector_math.h"
#include "platform/time/time.h"

using platform::physics::Physics;
using platform::physics::RaycastHit;
using platform::physics::RigidbodyConstraints;
using platform::scene::GameObject;
using platform::scene::Transform;

namespace {

constexpr std::int64_t kVibrationMs = 25;
constexpr float kRayLength = 1.0f;
// Caps the flights of one character at ten at a time; GiveMeFreePc returns null beyond that.
constexpr int kPathPoolSize = 10;
constexpr std::size_t kFlightPoints = 3;  // every flight and knock-back arc: start, apex, end
const glm::vec3 kDown(0.0f, -1.0f, 0.0f);
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// The template an object was cloned from, for messages about its authored data.
std::string TemplateName(const GameObject& object) {
    // Strips the suffix as often as it occurs, since a clone of a clone carries it twice:
    // "A(Clone)(Clone)" becomes "A".
    std::string name = object.name();
    const std::string clone = "(Clone)";
    while (name.size() >= clone.size() && name.compare(name.size() - clone.size(), clone.size(), clone) == 0)
        name.erase(name.size() - clone.size());
    return name;
}

// Without a config the exponent 1 leaves the collect radius unchanged in CollectReach.
float CollectExponent() {
    const ColorConfig* config = GameplayColorConfig();
    return config ? config->Res_Colllect_Radius : 1.0f;
}

}  // namespace

// Room for 64 tiles up front, so ordinary routes are laid without growing the vector.
Unit::Unit() { _path.reserve(64); }

// ---------------------------------------------------------------------------------------
// Set-up

void Unit::OnEnable() {
    // Enabling can happen again during play, for example when an inactive character is switched on
    // at respawn. Set-up registers the unit and clones its backpack, so it must run once only.
    if (setUpDone_) return;
    setUpDone_ = true;
    SetUp();
}

void Unit::Start() {
    if (_rig) _rig->weight(0.0f);
}

glm::vec4 Unit::MyColor() const {
    const ColorConfig* config = GameplayColorConfig();
    // The range is checked just when a config exists; otherwise UnitColor alone decides the
    // colour.
    if (config && (indexUnit < 0 || indexUnit >= static_cast<int>(config->_newlistColor.size()))) {
        ReportOnce(
            "ColorConfig._newlistColor is too short for the registration index of this character; white "
            "is used");
        return glm::vec4(1.0f);
    }
    return UnitColor(indexUnit);
}

void Unit::ReportOnce(const std::string& problem) const {
    // Shared by all characters and keyed by template name plus text, so twenty clones with the
    // same authoring mistake log one line, while another template still gets its own.
    static std::set<std::string> reported;
    const std::string line = templateName_ + ": " + problem;
    if (reported.insert(line).second) Dbg::LogError(line);
}

// Prepares the character once. The order matters: registration comes first because BuildBackpack
// colours its pieces by the registration index, and the tuning values are worked out from the
// authored levels before play reads them.
void Unit::SetUp() {
    // Registration renames opponents; messages name the template.
    templateName_ = TemplateName(*gameObject());
    if (GexaHelper::_instance) GexaHelper::_instance->TakeUnit(this);
    _nowTimeBuldingGex = GetMeTimeBuldingByLevel();
    _resultRadiusCR = GetMeRadiusCollectByLevel();
    _maxResourceCapacity = GetMeCapacityByLevel(_nowLvlCapacity);
    BuildBackpack();
    _defaultChoiseSettings.clear();
    // Only state and chance are copied, so the default list starts with its progress flags cleared
    // whatever the authored entries hold.
    for (const ChoisePart& part : _choiseSettings) {
        ChoisePart copy;
        copy._state = part._state;
        copy._chance = part._chance;
        _defaultChoiseSettings.push_back(copy);
    }
    // The target scale starts at the model's present one, so the easing in LogickUpdate has
    // nothing to do until AddScaleByForce raises it.
    if (_tModel) _resultScale = _tModel->localScale();
    // An opponent is steered through its destination setter, a player through the joystick; an
    // authored joystick wins over the one found through the UI helper.
    if (!IsPlayerSide()) {
        _desteny.reset(GetComponent<platform::navigation::DestinationSetter>());
    } else if (!_myJS && UIHelper::_instance) {
        if (GameObject* js = UIHelper::_instance->_JsLink.get())
            _myJS.reset(js->GetComponent<platform::ui::Joystick>());
    }
    _startMaterial.clear();
    for (const auto& renderer : _allMrMaterial) {
        platform::render::Renderer* r = renderer.get();
        // A renderer without materials still adds a null entry, which keeps this list index for
        // index with _allMrMaterial.
        _startMaterial.push_back(r && !r->materials().empty() ? r->materials().front() : nullptr);
    }
    _resPc.clear();
    if (PrefabPC) {
        Transform* parent = _parentPC ? _parentPC.get() : transform();
        for (int i = 0; i < kPathPoolSize; ++i) {
            GameObject* clone = Instantiate(*PrefabPC, parent);
            auto* path = clone ? clone->GetComponentInChildren<platform::bezier::PathObject>(true) : nullptr;
            // Each clone comes from the same template, so after the first failure more attempts
            // would fail as well; the useless clone is removed and the loop ends.
            if (!path) {
                ReportOnce("PrefabPC has no PathObject; pieces will not fly");
                if (clone) Destroy(clone);
                break;
            }
            path->Reserve(kFlightPoints);
            _resPc.push_back(path);
            // Inactive means free: GiveMeFreePc hands out paths by this flag.
            clone->SetActive(false);
        }
    } else {
        ReportOnce("PrefabPC is not set; pieces will not fly");
    }
    if (platform::bezier::PathObject* arc = _pC.get()) arc->Reserve(kFlightPoints);
    hashCode = std::to_string(gameObject()->GetHashCode());
}

// Builds two lists of equal length: the visible stack on the back and the pieces that fly off to
// tiles. Missing references are reported and leave both lists empty, which the later code allows
// for by checking sizes before it indexes.
void Unit::BuildBackpack() {
    _resInBack.clear();
    _allPartSystemTrail.clear();
    Transform* back = _backPackParent.get();
    if (!back || !_prefabSizeH0 || !_prefabSizeH1) {
        ReportOnce("_backPackParent, _prefabSizeH0 or _prefabSizeH1 is not set; no backpack is built");
        return;
    }
    // The distance between two stacked pieces is measured from two marker objects, in whichever
    // order they stand.
    _deltaH = std::fabs(_prefabSizeH0->position().y - _prefabSizeH1->position().y);
    // The last capacity entry fixes the number of places, which is why GetMeCapacityByLevel never
    // returns more than it.
    const int places = _CapasitySettings.empty() ? 0 : _CapasitySettings.back();
    if (places < 1) return;
    if (!_gexaBack || !_gexaBackWithTrail) {
        ReportOnce("_gexaBack or _gexaBackWithTrail is not set; no backpack is built");
        return;
    }
    const glm::vec4 color = MyColor();
    // The flights keep pointers to their records: the list is sized once.
    _resInBack.reserve(static_cast<std::size_t>(places));
    _allPartSystemTrail.reserve(static_cast<std::size_t>(places));
    for (int i = 0; i < places; ++i) {
        // Piece i lies i steps up the back: with a step of 0.2 the fourth piece, index 3, sits at
        // 0.6.
        const glm::vec3 at = back->position() + back->up() * (_deltaH * static_cast<float>(i));
        GameObject* piece = Instantiate(*_gexaBack, at, back->rotation(), back);
        RecolorPrefab(piece, color);
        piece->transform()->localScale(glm::vec3(1.0f, _localScaleYRES, 1.0f));
        _resInBack.push_back(piece);
        // The stack is complete but hidden; ChangeResourceUnit reveals it piece by piece.
        piece->SetActive(false);

        GameObject* flying = Instantiate(*_gexaBackWithTrail, back->position(), back->rotation(), back);
        RecolorPrefab(flying, color);
        ControlGexaResource record;
        record._go = flying;
        // The trail is expected on the third child, index 2. Without it the piece can still fly,
        // whereas without a PathFollower ActivateTrailPart gives up.
        Transform* third = flying->transform()->GetChild(2);
        record._partSystem = third ? third->gameObject()->GetComponent<platform::render::ParticleSystem>() : nullptr;
        record._parentReturn = back;
        record._tUnit = this;
        record._tPf = flying->GetComponent<PathFollower>();
        if (!record._partSystem) ReportOnce("_gexaBackWithTrail has no ParticleSystem on its third child");
        if (!record._tPf) ReportOnce("_gexaBackWithTrail has no PathFollower");
        if (record._partSystem) {
            const glm::vec3 rgb(color);
            record._partSystem->colorOverLifetimeEnabled = true;
            // The trail keeps the character's colour over its whole life while its alpha falls
            // from 1 to 0.
            record._partSystem->colorOverLifetime.SetKeys({{rgb, 0.0f}, {rgb, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
        }
        _allPartSystemTrail.push_back(record);
    }
}

// ---------------------------------------------------------------------------------------
// Tuning

float Unit::GetMeTimeBuldingByLevel() const {
    // Each building level takes a fixed amount off the default time: 1.0 with 0.1 per level gives
    // 0.7 at level 3.
    const float t = _defaultTimeBuldingGex - _deltaTimdeBuldingLeftByLevel * static_cast<float>(_nowLevelBulding);
    // The lower bound is itself capped by the default, because std::clamp requires its low bound
    // not to exceed the high one. With a default of 0.5 and a minimum of 0.8 both bounds become
    // 0.5.
    return std::clamp(t, std::min(_minBuldSpeed, _defaultTimeBuldingGex), _defaultTimeBuldingGex);
}

float Unit::GetMeRadiusCollectByLevel() const {
    return _addRadiusCollectByLevel * static_cast<float>(_nowLevelCollectResourceRadius);
}

int Unit::GetMeCapacityByLevel(int _level) const {
    // With entries 5, 10 and 20, level 1 gives 10 and level 7 gives 20 together with a report. An
    // empty list means the character can carry nothing.
    if (_CapasitySettings.empty()) {
        ReportOnce("_CapasitySettings is empty; the capacity is 0");
        return 0;
    }
    if (_level < 0 || _level >= static_cast<int>(_CapasitySettings.size())) {
        ReportOnce("_CapasitySettings is shorter than the capacity level; its last entry is used");
        return _CapasitySettings.back();
    }
    const int capacity = _CapasitySettings[static_cast<std::size_t>(_level)];
    // The backpack has the places of the last entry; a capacity beyond them could not be shown.
    if (capacity > _CapasitySettings.back()) {
        ReportOnce("_CapasitySettings has an entry above its last one (the backpack's places); the last is used");
        return _CapasitySettings.back();
    }
    return capacity;
}

platform::bezier::PathObject* Unit::GiveMeFreePc() const {
    // The path is not reserved by being returned: it counts as free until its object is activated,
    // so a caller must do that before the next request.
    for (platform::bezier::PathObject* path : _resPc)
        if (path && !path->gameObject()->activeSelf()) return path;
    return nullptr;
}

void Unit::RecolorPrefab(GameObject* object, const glm::vec4& color) {
    if (!object) return;
    auto* renderer = object->GetComponentInChildren<platform::render::Renderer>(true);
    if (!renderer) return;
    // The renderer's own instances, recoloured in place (no copy per recolour).
    const auto& materials = renderer->materials();
    // The colour belongs in the second material slot; a renderer without one is left as it is.
    if (materials.size() < 2 || !materials[1]) return;
    materials[1]->color(color);
}

void Unit::RecolorAllObject(const glm::vec4& _color) {
    for (const auto& renderer : _MrDecor)
        if (platform::render::Renderer* r = renderer.get()) r->material().SetColor("_Color", _color);
}

void Unit::SellAllResource() {
    // The number of rounds is fixed at the start, and each piece goes through the virtual
    // ChangeResourceUnit, so an override sees them leave one by one.
    for (int n = _NowResourse; n > 0; --n) ChangeResourceUnit(-1);
}

void Unit::ResetALL() {
    // ResetPath runs while _path still holds its tiles; they are dropped afterwards.
    ResetPath();
    _path.clear();
    // All four remembered tiles are set to the respawn tile, so the next ray tests compare with
    // the place where the character reappears and not with where it was lost.
    NowGexaPlayerRay = _RespawnGexa;
    _lastGexaPlayerRay = _RespawnGexa;
    _ForwardGexaRay = _RespawnGexa;
    _lastForwardGexaRay = _RespawnGexa;
}

void Unit::BlockRigidbody(bool _block) {
    platform::physics::Rigidbody* body = _rgb.get();
    if (!body) return;
    if (_block) {
        // This replaces the whole constraint set, so while blocked the position is held and
        // rotation is not; unblocking ends with rotation alone frozen.
        body->constraints(RigidbodyConstraints::FreezePosition);
    } else {
        body->constraints(RigidbodyConstraints::None);
        body->constraints(RigidbodyConstraints::FreezeRotation);
    }
}

// Past the last capacity entry the level still counts and the model still grows, but the capacity
// stays at that entry.
void Unit::AddCapLevel() {
    _nowLvlCapacity += 1;
    _maxResourceCapacity = GetMeCapacityByLevel(_nowLvlCapacity);
    AddScaleByForce();
}

void Unit::AddScaleByForce() {
    if (_tModel) {
        // The new target is uniform, taken from the model's current x scale. The model itself is
        // not resized here; LogickUpdate eases it towards _resultScale.
        const float s = _tModel->localScale().x + _addScaleByLevel;
        _resultScale = glm::vec3(s);
    }
    if (_tText) _tText->localPosition(_tText->localPosition() + glm::vec3(0.0f, _addHTextY, 0.0f));
}

void Unit::AddBuildSpeedLevel() {
    _nowLevelBulding += 1;
    _nowTimeBuldingGex = GetMeTimeBuldingByLevel();
    // The hammer appears with the first building upgrade and stays.
    if (_Hammer && !_Hammer->activeSelf()) _Hammer->SetActive(true);
}

// ---------------------------------------------------------------------------------------
// Virtual operations

void Unit::ChangeResourceUnit(int _addCount) {
    if (_addCount <= 0) {
        // Never below an empty backpack.
        if (_NowResourse <= 0) return;
        // The top piece is the last one counted: with three held, index 2 is hidden. Adding uses
        // the count itself, so the fourth piece shows index 3. One place changes per call whatever
        // the amount, so pieces are passed one at a time.
        const int place = _NowResourse - 1;
        if (place < static_cast<int>(_resInBack.size())) _resInBack[static_cast<std::size_t>(place)]->SetActive(false);
    } else {
        const int place = _NowResourse;
        // A count beyond the built places is still kept; it just has no piece to show.
        if (place < static_cast<int>(_resInBack.size())) _resInBack[static_cast<std::size_t>(place)]->SetActive(true);
        if (IsPlayerSide() && GexaHelper::_instance && GexaHelper::_instance->_audioConfig)
            GexaHelper::_instance->PlaySound(GexaHelper::_instance->_audioConfig->pickUpResourse);
    }
    Vibro::Vibrate(kVibrationMs, _unitOwner);
    _NowResourse += _addCount;
    if (_rig) _rig->weight(1.0f);
    // Gains are traced here, after the count has changed. A loss is traced by the code that spends
    // the piece, which knows what it was for.
    if (_addCount > 0) world_trace::PiecePicked(*this, _NowResourse);
}

// Empty hooks for the derived characters. The core calls some of them itself, such as ResetPath
// and GetMeNewMisiion, so a character without missions or routes needs no override.
void Unit::CheckCastlePointCapture(Gexa*) {}
void Unit::ResetPath() {}
void Unit::FindNextPoint(Gexa*) {}
void Unit::CreatePath(Gexa*, Gexa*) {}
void Unit::RecalculateResourseNedeed() {}
void Unit::GetMeNewMisiion(StateEnemy) {}

// ---------------------------------------------------------------------------------------
// Per frame and per physics step

void Unit::LogickUpdate() {
    if (_nowDelayGod > 0.0f) {
        _nowDelayGod -= platform::time::Time::deltaTime();
    } else {
        // Blinking can end on a hidden phase, so once the protection time is over the renderers
        // are switched back on here.
        for (const auto& renderer : _allMrMaterial)
            if (platform::render::Renderer* r = renderer.get(); r && !r->enabled()) r->enabled(true);
    }
    platform::render::Animator* anim = _anim.get();
    // While a duel target is set, the animation speed is held at 1 and castle, scaling and run
    // logic are skipped.
    if (Pvptarget) {
        if (anim) anim->speed = 1.0f;
    } else if (!_flyAfterPvp && !_isDead) {
        CastleInteraction();
        if (Transform* model = _tModel.get()) {
            const float gameTime =
                GexaHelper::_instance ? GexaHelper::_instance->GameTime() : platform::time::Time::time();
            // The share of the remaining difference closed per frame grows with the game time:
            // none at 0 s, a quarter at 100 s, all of it from 400 s on. A late upgrade therefore
            // changes the model at once, an early one gradually.
            const float t = platform::scene::Clamp01(gameTime / 400.0f);
            model->localScale(model->localScale() + (_resultScale - model->localScale()) * t);
        }
        if (anim) {
            if (!_nowCastle) {
                anim->SetBool("PVP", false);
                if (_nowSpeed > 0.0f) {
                    // The run animation keeps pace with the movement: 3 out of a maximum of 6
                    // plays at half speed. A maximum of zero would divide by zero and plays at 1
                    // instead.
                    anim->speed = _maxSpeed > 0.0f ? _nowSpeed / _maxSpeed : 1.0f;
                    anim->SetBool("Run", true);
                } else {
                    anim->speed = 1.0f;
                    anim->SetBool("Run", false);
                }
            } else if (_NowResourse <= 0 || _nowCastle->_isTowerFinished) {
                // The fight at the castle is over when the backpack is empty or the tower is done.
                // This holds for many frames in a row, so the routine handle is checked to keep
                // one delayed ending in progress at a time.
                if (gameObject()->activeInHierarchy() && !scene()->IsRoutineRunning(endFightRoutine_))
                    endFightRoutine_ = StartCoroutine(EndFightAnimation());
            } else {
                anim->speed = 1.5f;
                anim->SetBool("PVP", true);
            }
        }
    }
    // Carrying anything gives the rig its full weight, an empty backpack none. This corrects the 1
    // that ChangeResourceUnit sets even when the last piece leaves.
    if (_rig) _rig->weight(_NowResourse <= 0 ? 0.0f : 1.0f);
}

platform::time::Routine Unit::EndFightAnimation() {
    // The fight pose is held for half a second before it is dropped.
    co_await platform::time::WaitForSeconds{0.5f};
    if (_anim) _anim->SetBool("PVP", false);
}

void Unit::LogickFixedUpdate() {
    // Two rays straight down drive the tile logic. The first finds the tile underfoot and claims
    // it; the second finds the tile one unit ahead, claims it, and builds there if a piece is
    // left. Death by standing on a foreign tile is only marked here and carried out by
    // CheckIfDead.
    GexaHelper* helper = GexaHelper::_instance;
    platform::scene::Scene& world = *scene();
    Transform* self = transform();
    const glm::vec3 position = self->position();

    // The tile below: claimed while this character stands on it.
    if (!IsBusy()) {
        RaycastHit hit;
        // A miss leaves the remembered tile as it was; a hit on something the helper does not know
        // as a tile sets it to null.
        if (Physics::Raycast(world, position, kDown, hit, kRayLength, _layerGexa)) {
            Gexa* below = helper ? helper->GiveMeGexa(hit.transform) : nullptr;
            NowGexaPlayerRay = below;
            if (below) {
                if (_lastGexaPlayerRay && _lastGexaPlayerRay != below) _lastGexaPlayerRay->NowTargetUnit(nullptr);
                // A claim is taken only when the tile has none, so the first to arrive keeps it.
                if (!below->NowTargetUnit()) below->NowTargetUnit(this);
                _lastGexaPlayerRay = below;
            }
        }
    }

    // The tile one unit ahead.
    if (IsBusy()) return;
    RaycastHit hit;
    if (!Physics::Raycast(world, position + self->forward(), kDown, hit, kRayLength, _layerGexa)) return;
    Gexa* ahead = helper ? helper->GiveMeGexa(hit.transform) : nullptr;
    _ForwardGexaRay = ahead;
    _unitStoped = false;
    // Leaving here also keeps _lastForwardGexaRay, so the claim on the previous tile ahead is not
    // released until a usable tile comes up.
    if (!ahead || ahead->_isBlockCapture) return;

    if (!ahead->NowTargetUnit()) ahead->NowTargetUnit(this);
    // The previous tile ahead is given up only if this character holds it and is not standing on
    // it; the claim on the tile underfoot belongs to the first ray test.
    if (_lastForwardGexaRay && _lastForwardGexaRay != ahead && _lastForwardGexaRay->NowTargetUnit() == this &&
        _lastForwardGexaRay != _lastGexaPlayerRay)
        _lastForwardGexaRay->NowTargetUnit(nullptr);

    // Ownership is compared by unit, not by side: a tile of any other unit can be built over,
    // while one's own tile costs nothing. Shops and castles are paid in other ways.
    if (_NowResourse >= 1 && ahead->_unitOwner != this && !ahead->_isShop && !ahead->_isCastle) {
        ahead->StartBulding(_nowTimeBuldingGex, this);
        // A piece is spent only by the character holding the claim, so two facing the same tile do
        // not both pay for it.
        if (ahead->NowTargetUnit() == this) Do_ResultBulding();
    }
    // Tested after building, so a character that has just spent its last piece is already treated
    // as empty in this step.
    if (_NowResourse <= 0) {
        const bool canFall = helper && helper->_canFall;
        // With falling switched off, an empty character is marked as stopped in front of a tile
        // that is not its side's.
        if (!canFall && ahead->Owner() != _unitOwner) _unitStoped = true;
        Gexa* below = NowGexaPlayerRay;
        // Standing on another unit's tile with nothing left to take it back is fatal, unless
        // capture of that tile is blocked.
        if (below && below->_unitOwner && below->_unitOwner != this && !below->_isBlockCapture) {
            _isDead = true;
            deathCause_ = "tile";
        }
    }
    _lastForwardGexaRay = _ForwardGexaRay;
}

// ---------------------------------------------------------------------------------------
// Building and capture

void Unit::Do_ResultBulding() {
    // Pays one piece into the tile ahead. A tile with _costCapture 3 needs three calls, and the
    // owner changes on the third.
    Gexa* tile = _ForwardGexaRay;
    if (_NowResourse < 1 || !tile) return;
    ChangeResourceUnit(-1);
    world_trace::PieceSpent(*this, "tile", _NowResourse);
    // The count has already dropped, so it is now the index of the piece just hidden: from four
    // held it is 3, the old top of the stack, and the trail starts there.
    if (_NowResourse < static_cast<int>(_resInBack.size()))
        ActivateTrailPart(_resInBack[static_cast<std::size_t>(_NowResourse)]->transform());
    tile->_costCapture -= 1;
    if (tile->_costCapture <= 0) {
        // Has to come before the new owner is written, since the test asks whether the tile
        // belonged to someone else until now.
        if (_unitOwner == Owner::Enemy && _nowState == StateEnemy::FindPathToNextIsland && _CaptureCellRes > 0 &&
            tile->_unitOwner != this)
            _CaptureCellRes -= 1;
        tile->_unitOwner = this;
        tile->Owner(_unitOwner);
        // Once taken, the tile costs a single piece to the next unit, whatever its first price
        // was.
        tile->_costCapture = 1;
        // The collider stops being a trigger, so the tile becomes solid ground to walk on.
        tile->SetColliderTrigger(false);
        Vibro::Vibrate(kVibrationMs, _unitOwner);
        world_trace::TileTaken(tile->_myIndex, *this);
    }
    // An opponent with an empty backpack ends its errand: a bridge mission is closed as done,
    // while a resource mission has its progress cleared and is requested afresh.
    if (_unitOwner == Owner::Enemy) {
        if (_nowState == StateEnemy::BildingBridge && _NowResourse <= 0) MissionCompleteResult();
        if (_nowState == StateEnemy::MoveToResource && _NowResourse <= 0) {
            ResetAllProgressMisiion();
            GetMeNewMisiion(StateEnemy::MoveToResource);
        }
    }
}

// Shows the spent piece flying to the tile; the payment itself is already booked in
// Do_ResultBulding. The checks come before anything is switched on, so an early return leaves
// records and paths free.
void Unit::ActivateTrailPart(Transform* _startFly) {
    Gexa* tile = _ForwardGexaRay;
    if (!_startFly || !tile) return;
    ControlGexaResource* record = nullptr;
    // An inactive flying piece is a free record; the first one found is used.
    for (ControlGexaResource& r : _allPartSystemTrail)
        if (r._go && !r._go->activeSelf()) {
            record = &r;
            break;
        }
    if (!record) return;
    // The path is taken first: a trail that could not fly would never come back to the
    // backpack, so without a free path the piece is spent without one.
    platform::bezier::PathObject* path = GiveMeFreePc();
    if (!path || !record->_tPf) return;
    GexaHelper* helper = GexaHelper::_instance;
    Transform* world = helper ? helper->transform() : nullptr;

    record->_go->SetActive(true);
    Transform* piece = record->_go->transform();
    piece->localScale(glm::vec3(0.6f, 0.8f, 0.6f));
    if (record->_partSystem) record->_partSystem->emissionEnabled = true;
    // Hung under the world manager with its world placement kept, so the piece no longer moves
    // along with the character that threw it.
    piece->SetParent(world, true);

    Transform* pathTransform = path->transform();
    // The path takes its parent's frame with no offset or turn of its own, which clears whatever
    // placement its last flight left.
    pathTransform->SetParent(world, false);
    pathTransform->localPosition(glm::vec3(0.0f));
    pathTransform->localRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    const glm::vec3 start = _startFly->position();
    const glm::vec3 end = tile->Position();
    const glm::vec3 toTile = end - start;
    const float d = glm::length(glm::vec2(toTile.x, toTile.z));
    // A zero vector cannot be normalised, so coinciding start and end give a zero direction and an
    // apex straight above the start.
    const glm::vec3 n = glm::length(toTile) > 0.0f ? glm::normalize(toTile) : glm::vec3(0.0f);
    // The apex lies near the tile, not halfway: from (0, 1, 0) to (3, 0, 4) d is 5 and the
    // direction about (0.59, -0.20, 0.78), which gives roughly (2.9, 1.4, 3.9).
    const glm::vec3 middle(start.x + d * n.x, start.y + 0.4f, start.z + d * n.z);
    // The points are converted to the path's local space, because they were worked out in world
    // coordinates.
    path->SetPoints({pathTransform->InverseTransformPoint(start), pathTransform->InverseTransformPoint(middle),
                     pathTransform->InverseTransformPoint(end)},
                    0.1f);
    // Activation also marks the path as taken for GiveMeFreePc.
    path->gameObject()->SetActive(true);

    // The follower is reused from flight to flight, so its target, speed, state and distance are
    // all set again before it is enabled.
    PathFollower* follower = record->_tPf;
    follower->_ControlGR = record;
    follower->_unit = this;
    follower->pathObject = path;
    follower->speed = 20.0f;
    follower->_nowState = NowState::CaptureGex;
    follower->distanceTravelled = 0.0f;
    follower->enabled(true);
}

// ---------------------------------------------------------------------------------------
// The pick-up test

float Unit::CollectReach() {
    const float exponent = CollectExponent();
    // The power is worked out again only when the radius or the exponent has changed, as this runs
    // for each piece tested.
    if (_resultRadiusCR != reachRadius_ || exponent != reachExponent_) {
        reachRadius_ = _resultRadiusCR;
        reachExponent_ = exponent;
        // CheckResRadius compares this with a squared distance. Radius 3 with exponent 2 gives 9,
        // a true distance of 3; with exponent 1 it gives 3, a distance of about 1.7.
        reach_ = std::pow(_resultRadiusCR, exponent);
    }
    return reach_;
}

void Unit::CheckResRadius(AllocateRes* _res) {
    if (!_res || IsBusy() || _NowResourse >= _maxResourceCapacity) return;
    // dir is a member, so it is updated even for a piece that is then turned down.
    dir = transform()->position() - _res->Position();
    if (_res->_flyToOwner) return;
    if (glm::dot(dir, dir) > CollectReach()) return;
    // Pieces still in the air count as held; otherwise a character with room for 5, carrying 3
    // with 2 on the way, would call in a sixth.
    const int held = _NowResourse + flygexCount;
    // A player fills up to capacity. An opponent goes by its mission: with 4 needed it still
    // accepts at 4 held and refuses at 5, and it never orders more than its backpack has places.
    const bool wanted = IsPlayerSide() ? held < _maxResourceCapacity
                                       : held <= _resultResorceNeeded && held < static_cast<int>(_resInBack.size());
    if (!wanted) return;
    // Without a free path the piece could not fly: it stays where it is, uncounted.
    if (!GiveMeFreePc()) return;
    // Marked before the flight begins, so other characters testing the same piece leave it alone.
    _res->_flyToOwner = true;
    _res->transform()->SetParent(transform(), true);
    flygexCount += 1;
    // The piece in question is already in flygexCount, so the number passed is its place counted
    // from one: 3 carried and 1 in flight before it make it number 5.
    _res->MoveToBackUnit(this, _NowResourse + flygexCount);
    if (_unitOwner == Owner::Enemy) MissionCompleteResult();
}

// ---------------------------------------------------------------------------------------
// Death and respawn

void Unit::CheckIfDead(float _h) {
    // A death marked by the tile logic is handled first. That moves the character and clears the
    // flag, so the height test below sees its new position and does not count the same death
    // twice.
    if (_isDead) MoveToBaseCell();
    if (transform()->position().y <= _h) {
        _isDead = true;
        deathCause_ = "fell";
        MoveToBaseCell();
    }
}

// Carries out a marked death: the character is put back above its respawn tile, emptied, freed
// from knock-back and given its protection time. Calling it for a living character does nothing.
void Unit::MoveToBaseCell() {
    if (!_isDead) return;
    // Traced before the backpack is emptied, so the record still sees what the character was
    // carrying.
    world_trace::Death(*this, deathCause_);
    Transform* self = transform();
    // Two units above the tile, so the character drops onto it and does not start inside it.
    if (_RespawnGexa) self->position(_RespawnGexa->Position() + kUp * 2.0f);
    if (_sphColl) _sphColl->enabled(true);
    SellAllResource();
    platform::physics::Rigidbody* body = _rgb.get();
    // Without this the speed of the fall would carry over to the new place.
    if (body) body->velocity(glm::vec3(0.0f));
    _flyAfterPvp = false;
    BlockRigidbody(false);
    _unitStoped = false;
    // Set before the blinking starts, because GodBlinking ends at once when no time is left.
    _nowDelayGod = GexaHelper::_instance ? GexaHelper::_instance->_defaultDelayStateGod : 0.0f;
    // Switched on first, since the routine started below needs an active object.
    gameObject()->SetActive(true);
    // One blinking at a time: a second death restarts it.
    if (scene()->IsRoutineRunning(blinkRoutine_)) StopCoroutine(blinkRoutine_);
    blinkRoutine_ = StartCoroutine(GodBlinking(false));
    // With no finger on the joystick the player's body is put to rest and stood upright, keeping
    // only its heading; with a touch in progress the steering goes on uninterrupted.
    if (IsPlayerSide() && !_touch && body) {
        body->angularVelocity(glm::vec3(0.0f));
        body->Sleep();
        self->rotation(platform::scene::Euler(0.0f, self->eulerAngles().y, 0.0f));
    }
    // An opponent loses its route and mission along with its life. Old progress is cleared before
    // the new mission is requested, so the request starts from a clean list.
    if (_unitOwner == Owner::Enemy) {
        ResetALL();
        _startPointGexa = nullptr;
        _endPointGexa = nullptr;
        _nowIslandIndx = 0;
        ResetAllProgressMisiion();
        GetMeNewMisiion(StateEnemy::MoveToResource);
    }
    _isDead = false;
    world_trace::Respawn(*this, _RespawnGexa ? _RespawnGexa->_myIndex : -1);
    // Back to the default cause; CheckIfDead overwrites it when the next death is a fall.
    deathCause_ = "tile";
}

platform::time::Routine Unit::GodBlinking(bool _invisible) {
    // Flips the renderers every 0.1 s, starting with the value passed in; MoveToBaseCell passes
    // false, so the first flip hides the character. The loop may stop while it is hidden, and
    // LogickUpdate then shows it again.
    while (_nowDelayGod > 0.0f) {
        co_await platform::time::WaitForSeconds{0.1f};
        _nowDelayGod -= 0.1f;
        for (const auto& renderer : _allMrMaterial)
            if (platform::render::Renderer* r = renderer.get()) r->enabled(_invisible);
        _invisible = !_invisible;
    }
    _isDead = false;
}

void RegisterUnit() {
    // Covers authored references and tuning values. State that SetUp and play produce, such as the
    // backpack lists, the path and the carried count, is left out.
    platform::scene::ComponentRegistry::Register<Unit>("Unit")
        .Field("_myJS", &Unit::_myJS)
        .Field("_unitOwner", &Unit::_unitOwner)
        .Field("_tmpRes", &Unit::_tmpRes)
        .Field("_cashPerBlock", &Unit::_cashPerBlock)
        .Field("_cashPerSecond", &Unit::_cashPerSecond)
        .Field("_maxSpeed", &Unit::_maxSpeed)
        .Field("_nowLevelCollectResourceRadius", &Unit::_nowLevelCollectResourceRadius)
        .Field("_addRadiusCollectByLevel", &Unit::_addRadiusCollectByLevel)
        .Field("_resultResorceNeeded", &Unit::_resultResorceNeeded)
        .Field("_nowLvlCapacity", &Unit::_nowLvlCapacity)
        .Field("_CapasitySettings", &Unit::_CapasitySettings)
        .Field("_defaultTimeBuldingGex", &Unit::_defaultTimeBuldingGex)
        .Field("_deltaTimdeBuldingLeftByLevel", &Unit::_deltaTimdeBuldingLeftByLevel)
        .Field("_minBuldSpeed", &Unit::_minBuldSpeed)
        .Field("_nowLevelBulding", &Unit::_nowLevelBulding)
        .Field("_layerGexa", &Unit::_layerGexa)
        .Field("_anim", &Unit::_anim)
        .Field("_backPackParent", &Unit::_backPackParent)
        .Field("_prefabSizeH0", &Unit::_prefabSizeH0)
        .Field("_prefabSizeH1", &Unit::_prefabSizeH1)
        .Field("_gexaBackWithTrail", &Unit::_gexaBackWithTrail)
        .Field("_gexaBack", &Unit::_gexaBack)
        .Field("_Hammer", &Unit::_Hammer)
        .Field("_addScaleByLevel", &Unit::_addScaleByLevel)
        .Field("_tModel", &Unit::_tModel)
        .Field("_addHTextY", &Unit::_addHTextY)
        .Field("_tText", &Unit::_tText)
        .Field("_choiseSettings", &Unit::_choiseSettings)
        .Field("_sphColl", &Unit::_sphColl)
        .Field("_rgb", &Unit::_rgb)
        .Field("_allMrMaterial", &Unit::_allMrMaterial)
        .Field("_minResourceMission", &Unit::_minResourceMission)
        .Field("_maxResourceMission", &Unit::_maxResourceMission)
        .Field("_captureColor", &Unit::_captureColor)
        .Field("_delayTransferResourcesInShop", &Unit::_delayTransferResourcesInShop)
        .Field("_waitBetweenUpgrade", &Unit::_waitBetweenUpgrade)
        .Field("_desteny", &Unit::_desteny)
        .Field("_pC", &Unit::_pC)
        .Field("_pF", &Unit::_pF)
        .Field("_MrDecor", &Unit::_MrDecor)
        .Field("PrefabPC", &Unit::PrefabPC)
        .Field("_parentPC", &Unit::_parentPC)
        .Field("_throwRadius", &Unit::_throwRadius)
        .Field("_throwForce", &Unit::_throwForce)
        .Field("_localScaleYRES", &Unit::_localScaleYRES)
        .Field("_rig", &Unit::_rig);
}
