/*
 * Prepares a bare scene for gameplay tests and creates objects in it, either from template files
 * or from JSON text.
 */
#include "tests/gameplay/support/gameplay_fixture.h"

#include "core/configs/configs_catalogs_manager.h"
#include "gameplay/gameplay_registration.h"
#include "platform/assets/assets.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/template.h"

namespace gameplay_test {

GameplayFixture::GameplayFixture(const std::filesystem::path& assetsRoot) : harness_(assetsRoot) {
    RegisterGameplayTypes();
    // Comes after the harness, which is given the assets root first.
    Core::Configs::ConfigsCatalogsManager::LoadCatalogs();
}

GameplayFixture::~GameplayFixture() = default;

platform::scene::GameObject* GameplayFixture::Instantiate(std::string_view templatePath) {
    const auto* t = platform::assets::Assets::Load<platform::scene::Template>(std::string(templatePath));
    return scene().Instantiate(*t);
}

platform::scene::GameObject* GameplayFixture::InstantiateJson(const std::string& objectJson) {
    auto document = platform::assets::Json::parse(objectJson);
    // The scene loader expects a list of objects, so the single one is wrapped in a scene with one
    // entry.
    platform::assets::Json sceneDoc = {{"objects", platform::assets::Json::array({document.at("object")})}};
    const std::size_t before = scene().rootObjects().size();
    platform::scene::LoadSceneDocument(scene(), sceneDoc, "test object");
    // A loaded root is taken to be the last in the list; if the count hasn't grown, the result is
    // null.
    return scene().rootObjects().size() > before ? scene().rootObjects().back() : nullptr;
}

}  // namespace gameplay_test
