// Vibration and the small scene utilities of the gameplay world.
#include "gameplay/vibro.h"

#include <cmath>
#include <string>

#include "core/debug/dbg.h"
#include "gameplay/gexa_helper.h"
#include "gameplay/unit.h"
#include "gameplay/world_trace.h"
#include "platform/scene/registry.h"
#include "platform/scene/vector_math.h"
#include "platform/ui/ui.h"

Vibro* Vibro::_instance = nullptr;

// With several components in the scene, the one that awakes last serves the static calls.
void Vibro::Awake() { _instance = this; }

void Vibro::Start() { vibrator = platform::device::CurrentBridge().getSystemService("vibrator"); }

// A newer component may have taken over the pointer; only the current holder may clear it.
void Vibro::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void Vibro::Vibrate(std::int64_t milliseconds, Owner side) {
    if (side != Owner::Player) return;
    if (!_instance) {
        // Shared by all calls, so the warning appears once per run and not at every vibration
        // request.
        static bool reported = false;
        if (!reported) Dbg::LogWarning("Vibro: the scene has no vibration component; the player feels nothing");
        reported = true;
        return;
    }
    // No trace line is written on this path; the log shows only vibrations handed to the device.
    if (!_instance->vibrator) return;
    _instance->vibrator->vibrate(milliseconds);
    if (world_trace::Active()) world_trace::Write({"vibrate", std::to_string(milliseconds)});
}

// Runs every frame because the bend origin has to follow the player. Without a material, a world
// or a player the material keeps its last value.
void CurvedShaderTester::Update() {
    if (!curvedSurfaceMat || !GexaHelper::_instance) return;
    const Unit* player = GexaHelper::_instance->_player;
    if (!player) return;
    curvedSurfaceMat->SetVector("_BendOrigin", glm::vec4(player->transform()->position(), 0.0f));
}

// Makes one clone of PP for each string in temp, all in the same colour.
void CreateObj::Start() {
    if (!PP || !parent) return;
    glm::vec4 color(1.0f);
    // The sign is tested before the cast; a negative number would otherwise turn into a huge
    // index.
    if (colorNo >= 0 && colorNo < static_cast<int>(colorList.size()))
        color = colorList[static_cast<std::size_t>(colorNo)];
    else Dbg::LogError("CreateObj: colorList has no entry " + std::to_string(colorNo) + "; white is used");
    for (const std::string& sprite : temp) {
        platform::scene::GameObject* clone = Instantiate(*PP);
        if (!clone) continue;
        clone->transform()->SetParent(parent->transform(), false);
        if (auto* image = clone->GetComponent<platform::ui::Image>()) image->color = color;
        clone->SetActive(true);
        const auto images = clone->GetComponentsInChildren<platform::ui::Image>(true);
        // The second image found gets the sprite; a clone with fewer than two keeps the images it
        // came with.
        if (images.size() > 1) images[1]->sprite = sprite;
        clone->name(sprite);
    }
}

bool GameTools::IsInRange(const glm::vec3& source, const glm::vec3& target, const float& range) {
    float unused = 0.0f;
    return IsInRange(source, target, range, unused);
}

// Compares squares, which saves the square root. An offset of (3, 0, 4) gives 25, so a range of 5
// still counts as in range. sqrDistance is set whatever the result.
bool GameTools::IsInRange(const glm::vec3& source, const glm::vec3& target, const float& range, float& sqrDistance) {
    const glm::vec3 d = target - source;
    sqrDistance = glm::dot(d, d);
    return sqrDistance <= range * range;
}

// Gives the point on the line that lies offset short of the target: from x = 0 to x = 10 with
// offset 3 it is x = 7. An offset above the distance lands behind the source, so 12 gives x = -2.
glm::vec3 GameTools::GetOffsetPosition(const glm::vec3& sourcePosition, const glm::vec3& targetPosition, float offset) {
    const glm::vec3 d = targetPosition - sourcePosition;
    const float length = glm::length(d);
    // Equal points have no direction, and the division below would be by zero.
    if (length <= 0.0f) return sourcePosition;
    return sourcePosition + d / length * (length - offset);
}

// The direction runs from the target to the source. Dropping y keeps the rotation level when the
// two heights differ.
glm::quat GameTools::LookAtTarget(const glm::vec3& sourcePosition, const glm::vec3& targetPosition) {
    glm::vec3 forward = sourcePosition - targetPosition;
    forward.y = 0.0f;
    return platform::scene::LookRotation(forward, glm::vec3(0.0f, 1.0f, 0.0f));
}

// Finds the index of the highest set bit. Mask 10 is shifted to 5, then 2, 1 and 0, which counts
// 3; lower bits are ignored. Zero and negative masks give 0, the same as mask 1.
int GameTools::GetLayerIndexFromLayerMask(int layerMask) {
    if (layerMask < 1) return 0;
    int index = 0;
    for (unsigned v = static_cast<unsigned>(layerMask) >> 1; v != 0; v >>= 1) ++index;
    return index;
}

// Lifts max to min when the bounds are swapped: Range(5, 2) becomes 5 to 5 with length 0, so
// Length does not go negative.
GameTools::Range::Range(float minValue, float maxValue) : min(minValue), max(std::fmax(minValue, maxValue)) {}
float GameTools::Range::Length() const { return max - min; }

void RegisterVibroAndTools() {
    using platform::scene::ComponentRegistry;
    // No field is registered here, as the vibrator is fetched in Start.
    ComponentRegistry::Register<Vibro>("Vibro");
    ComponentRegistry::Register<CurvedShaderTester>("CurvedShaderTester")
        .Field("curvedSurfaceMat", &CurvedShaderTester::curvedSurfaceMat);
    ComponentRegistry::Register<CreateObj>("CreateObj")
        .Field("PP", &CreateObj::PP)
        .Field("temp", &CreateObj::temp)
        .Field("parent", &CreateObj::parent)
        .Field("colorList", &CreateObj::colorList)
        .Field("colorNo", &CreateObj::colorNo);
}
