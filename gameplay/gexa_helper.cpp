// The world build.
#include "gameplay/gexa_helper.h"

#include "platform/scene/registry.h"

GexaHelper* GexaHelper::_instance = nullptr;

void GexaHelper::Awake() { _instance = this; }
void GexaHelper::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}
void GexaHelper::Start() { Build(); }
void GexaHelper::Build() {}
void GexaHelper::Init() {}
void GexaHelper::TakeUnit(Unit*) {}
void GexaHelper::CreateShop(const std::vector<Gexa*>&, Owner, const ShopParameters&, bool, int) {}

void RegisterGexaHelper() { platform::scene::ComponentRegistry::Register<GexaHelper>("GexaHelper"); }
