/*
 * Declares a vibration service, a component that feeds the player's position to a material, a
 * component that fills a parent with coloured clones, and stateless geometry helpers. Vibration
 * requests are static calls that go through one shared component, so that component must be awake
 * and started before a request can reach the device. The other components work on their own from
 * the fields set on them.
 */
#pragma once
// Vibration and the small scene utilities of the gameplay world.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gameplay/gameplay_common.h"
#include "platform/device/vibration.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"

class Vibro : public platform::scene::Component {
public:
    static Vibro* _instance;
    // Filled in Start, so a request between Awake and Start is dropped without a warning.
    std::shared_ptr<platform::device::IVibrator> vibrator;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Player side only, and only with a vibrator.
    static void Vibrate(std::int64_t milliseconds, Owner side);
};

class CurvedShaderTester : public platform::scene::Component {
public:
    platform::render::Renderer::MaterialPtr curvedSurfaceMat;
    void Update() override;
};

class CreateObj : public platform::scene::Component {
public:
    const platform::scene::Template* PP = nullptr;
    // Each string serves as both the sprite and the object name of one clone.
    std::vector<std::string> temp;
    platform::scene::Ref<platform::scene::GameObject> parent;
    std::vector<glm::vec4> colorList;
    // Zero-based index into colorList; outside the list the clones are white and an error is
    // logged.
    int colorNo = 0;
    void Start() override;
};

struct GameTools {
    static bool IsInRange(const glm::vec3& source, const glm::vec3& target, const float& range);
    static bool IsInRange(const glm::vec3& source, const glm::vec3& target, const float& range, float& sqrDistance);
    static glm::vec3 GetOffsetPosition(const glm::vec3& sourcePosition, const glm::vec3& targetPosition, float offset);
    static glm::quat LookAtTarget(const glm::vec3& sourcePosition, const glm::vec3& targetPosition);
    static int GetLayerIndexFromLayerMask(int layerMask);

    struct Range {
        float min = 0.0f;
        float max = 0.0f;
        Range() = default;
        // Keeps max at or above min; writing the fields directly bypasses this.
        Range(float minValue, float maxValue);
        float Length() const;
    };
};

void RegisterVibroAndTools();
