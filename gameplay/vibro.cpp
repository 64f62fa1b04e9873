#include "gameplay/vibro.h"

#include "platform/scene/registry.h"

Vibro* Vibro::_instance = nullptr;
void Vibro::Awake() { _instance = this; }
void Vibro::Start() {}
void Vibro::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}
void Vibro::Vibrate(std::int64_t, Owner) {}
void CurvedShaderTester::Update() {}
void CreateObj::Start() {}
bool GameTools::IsInRange(const glm::vec3&, const glm::vec3&, const float&) { return false; }
bool GameTools::IsInRange(const glm::vec3&, const glm::vec3&, const float&, float&) { return false; }
glm::vec3 GameTools::GetOffsetPosition(const glm::vec3& s, const glm::vec3&, float) { return s; }
glm::quat GameTools::LookAtTarget(const glm::vec3&, const glm::vec3&) { return glm::quat(1, 0, 0, 0); }
int GameTools::GetLayerIndexFromLayerMask(int) { return 0; }
GameTools::Range::Range(float minValue, float maxValue) : min(minValue), max(maxValue) {}
float GameTools::Range::Length() const { return max - min; }

void RegisterVibroAndTools() {
    using platform::scene::ComponentRegistry;
    ComponentRegistry::Register<Vibro>("Vibro");
    ComponentRegistry::Register<CurvedShaderTester>("CurvedShaderTester");
    ComponentRegistry::Register<CreateObj>("CreateObj");
}
