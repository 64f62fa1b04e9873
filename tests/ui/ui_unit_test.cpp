// Buttons, screen binding and screens, and the display views, on a scene built in code.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/debug/dbg.h"
#include "entity/contexts.h"
#include "entity/game/game_entity.h"
#include "entity/input/input_cleanup_systems.h"
#include "entity/input/input_components_lookup.h"
#include "entity/input/input_matcher.h"
#include "entity/state/state_event_systems.h"
#include "platform/log/engine_log.h"
#include "platform/scene/scene.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui.h"
#include "ui/initialize_ui_element_system.h"
#include "ui/ui_button.h"
#include "ui/ui_root_schema.h"
#include "ui/ui_screens.h"
#include "ui/ui_views.h"

namespace {

using platform::log::EngineLog;
using platform::log::LogType;
using platform::scene::GameObject;

struct Logged {
    LogType type;
    std::string text;
};

// Gives each test new shared contexts, no open screen, an active empty scene and a record of what
// was logged.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // UiButton::Reaction reaches the contexts through the shared instance, so entities left by
        // an earlier test would show up in this one's counts.
        Contexts::DestroySharedInstance();
        contexts = Contexts::sharedInstance();
        // The open screen is static state and outlives a scene, so it has to be reset by hand.
        Core::Ui::UIScreen::ResetCurrentOpenScreen();
        scene = std::make_unique<platform::scene::Scene>("UiTest");
        // InitializeUiElementSystem finds the schema through Scene::active(), so the scene must be
        // active before a test builds that system.
        scene->MakeActive();
        // The callback captures this, which is why TearDown unsubscribes before the fixture goes
        // away.
        log = EngineLog::Subscribe([this](const std::string& text, const std::string&, LogType type) {
            lines.push_back({type, text});
        });
    }
    void TearDown() override {
        EngineLog::Unsubscribe(log);
        // The scene goes before the contexts, because its components can hold pointers to entities
        // the contexts own.
        scene.reset();
        Contexts::DestroySharedInstance();
    }

    // Adds a RectTransform to each object, since MonoBehAdvUi::Init throws for an object without
    // one.
    GameObject* UiObject(const std::string& name, GameObject* parent = nullptr) {
        GameObject* o = scene->CreateGameObject(name, parent ? parent->transform() : nullptr);
        o->AddComponent<platform::ui::RectTransform>();
        return o;
    }
    template <class T>
    T* Screen(const std::string& name) {
        return UiObject(name)->AddComponent<T>();
    }
    // Counts Input entities other than those flagged as TouchData, so that a touch entity can't
    // pass for a press.
    int ButtonEntities() const {
        int n = 0;
        for (InputEntity* e : contexts->input()->GetEntities())
            if (!e->isTouchData()) ++n;
        return n;
    }

    Contexts* contexts = nullptr;
    std::unique_ptr<platform::scene::Scene> scene;
    std::vector<Logged> lines;
    platform::log::SubscriptionId log = 0;
};

// ---------------------------------------------------------------------------------------
// UiButton

TEST_F(UiTest, IndexIsTheOneBasedLookupPosition) {
    auto* button = UiObject("B")->AddComponent<Core::Ui::UiButton>();
    EXPECT_EQ(button->Index(), 0);
    button->componentName = "ButtonStartGame";
    // The lookup constants are 0-based and Index is 1-based, which leaves 0 free to mean that no
    // component is named.
    EXPECT_EQ(button->Index(), InputComponentsLookup::ButtonStartGame + 1);
    button->componentName = "buttonstartgame";
    EXPECT_EQ(button->Index(), 0) << "names compare case-sensitively";
    button->componentName = "NoSuchComponent";
    EXPECT_EQ(button->Index(), 0);
    button->Index(InputComponentsLookup::ButtonRestartGame + 1);
    EXPECT_EQ(button->componentName, "ButtonRestartGame");
    button->Index(0);
    EXPECT_EQ(button->componentName, "");
    // Valid positions run from 1 to TotalComponents, so this is the first one past the end and
    // must store no name.
    button->Index(InputComponentsLookup::TotalComponents + 1);
    EXPECT_EQ(button->componentName, "");
}

// One button name and what pressing it should give: an entity per press, or an error line per
// press that contains the given text.
struct ReactionCase {
    const char* name;
    const char* componentName;
    bool creates;
    const char* error;  // part of the error line, or nullptr
};

// Lets the test framework print a failing case by its name instead of as raw bytes.
void PrintTo(const ReactionCase& c, std::ostream* os) { *os << c.name; }

class ButtonReactionTest : public UiTest, public ::testing::WithParamInterface<ReactionCase> {};

TEST_P(ButtonReactionTest, CreatesOnlyButtonEntities) {
    const ReactionCase& c = GetParam();
    auto* button = UiObject("Button")->AddComponent<Core::Ui::UiButton>();
    button->componentName = c.componentName;
    // Pressing twice proves that each press makes its own entity, with no reuse of the first, and
    // that an error isn't logged just once.
    for (int press = 0; press < 2; ++press) button->Reaction();
    EXPECT_EQ(ButtonEntities(), c.creates ? 2 : 0);
    // Matters for the "TouchData" case: that name is a real Input component, yet a button must not
    // create it.
    EXPECT_EQ(contexts->input()->GetGroup(InputMatcher::TouchData())->count(), 0);
    if (c.error) {
        ASSERT_EQ(lines.size(), 2u) << "every press repeats the line";
        EXPECT_EQ(lines[0].type, LogType::Error);
        EXPECT_NE(lines[0].text.find(c.error), std::string::npos) << lines[0].text;
    } else {
        EXPECT_TRUE(lines.empty());
    }
}

// The failing cases stop at three different points in Reaction: an empty name at once,
// "ButtonJump" because Index returns 0, and "TouchData" and "TouchPhase" because they are Input
// components without a row in the button table.
INSTANTIATE_TEST_SUITE_P(Buttons, ButtonReactionTest,
                         ::testing::Values(ReactionCase{"StartGame", "ButtonStartGame", true, nullptr},
                                           ReactionCase{"RevivalReward", "ButtonGetRevivalLevelReward", true, nullptr},
                                           ReactionCase{"EmptyName", "", false, "Отсутсвует компонент для кнопки"},
                                           ReactionCase{"UnknownName", "ButtonJump", false, "ButtonJump"},
                                           ReactionCase{"NotAButton", "TouchData", false, "TouchData"},
                                           ReactionCase{"DataComponent", "TouchPhase", false, "TouchPhase"}),
                         [](const ::testing::TestParamInfo<ReactionCase>& info) {
                             // Becomes the last part of the test's name, so it has to be unique
                             // and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST_F(UiTest, EmptyNameLogsTheExactPlainLine) {
    auto* button = UiObject("Button")->AddComponent<Core::Ui::UiButton>();
    button->Reaction();
    ASSERT_EQ(lines.size(), 1u);
    // Compares the whole text, so this line must stay free of the colour wrapping that
    // Dbg::LogError adds to its messages.
    EXPECT_EQ(lines[0].text, "Отсутсвует компонент для кнопки");
}

// Sends both edges to both buttons. The one left at the default PointerUp must ignore the press,
// and the one set to PointerDown must ignore the release.
TEST_F(UiTest, ButtonReactsOnItsPointerEdgeOnly) {
    GameObject* upObject = UiObject("Up");
    auto* up = upObject->AddComponent<Core::Ui::UiButton>();
    up->componentName = "ButtonOpenStore";
    GameObject* downObject = UiObject("Down");
    auto* down = downObject->AddComponent<Core::Ui::UiButton>();
    down->componentName = "ButtonOpenMainMenu";
    down->reactOn = Core::Ui::UiButton::ActionType::PointerDown;

    platform::ui::PointerEventData event;
    up->OnPointerDown(event);
    down->OnPointerDown(event);
    EXPECT_EQ(contexts->input()->GetGroup(InputMatcher::ButtonOpenMainMenu())->count(), 1);
    EXPECT_EQ(contexts->input()->GetGroup(InputMatcher::ButtonOpenStore())->count(), 0);
    up->OnPointerUp(event);
    down->OnPointerUp(event);
    // Still 1: the release added nothing for the button that reacts on the press.
    EXPECT_EQ(contexts->input()->GetGroup(InputMatcher::ButtonOpenMainMenu())->count(), 1);
    EXPECT_EQ(contexts->input()->GetGroup(InputMatcher::ButtonOpenStore())->count(), 1);

    // Through the event system: one click, one entity.
    ASSERT_TRUE(platform::ui::EventSystem::Click(*upObject));
    // One entity came from the direct OnPointerUp call and one from the click, although a click
    // brings both edges.
    EXPECT_EQ(contexts->input()->GetGroup(InputMatcher::ButtonOpenStore())->count(), 2);
}

TEST_F(UiTest, ButtonEntitiesWithoutReactionAreDestroyedByTheCleanup) {
    auto* button = UiObject("Revive")->AddComponent<Core::Ui::UiButton>();
    button->componentName = "ButtonGetRevivalLevelReward";
    button->Reaction();
    // The pointer is read before the cleanup, because afterwards the entity is destroyed and
    // inputEntity() may no longer be used.
    ASSERT_NE(button->inputEntity(), nullptr);
    EXPECT_TRUE(button->inputEntity()->isButtonGetRevivalLevelReward());
    InputCleanupSystems cleanup(contexts);
    cleanup.Cleanup();
    EXPECT_EQ(ButtonEntities(), 0);
}

// ---------------------------------------------------------------------------------------
// Screen binding

TEST_F(UiTest, SceneWithoutSchemaLogsOneRedLineAndBindsNothing) {
    auto* menu = Screen<Core::Ui::UiMainMenuScreen>("Menu");
    // The constructor already does the search and records the null result, so the context has a
    // schema component whose value is null. Initialize treats that like no component at all.
    Core::ApplicationStart::InitializeUiElementSystem binding(contexts);
    ASSERT_TRUE(contexts->ui()->hasUiRootSchema());
    EXPECT_EQ(contexts->ui()->uiRootSchema()->value, nullptr);
    binding.Initialize();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, LogType::Error);
    EXPECT_EQ(lines[0].text, Dbg::Wrap("UiRootSchema not found on scene", 0xFF0000u));
    // The single entity is the one that holds the schema component. No screen entity was made.
    EXPECT_EQ(contexts->ui()->count(), 1);
    EXPECT_EQ(contexts->state()->count(), 0);
    // Hiding is part of binding, so a screen that was never bound stays as the scene left it.
    EXPECT_TRUE(menu->gameObject()->activeSelf());
}

// Adds a schema, the binding pass and the event systems, so that tests can drive screens through
// state flags.
class BindingTest : public UiTest {
protected:
    // The schema must be filled before the system is built, since the constructor searches the
    // scene for it. Initialize then binds the screens in list order.
    void Bind(std::vector<Core::Ui::UIScreen*> screens) {
        auto* schema = scene->CreateGameObject("UiRoot")->AddComponent<Core::Ui::UiRootSchema>();
        // A null pointer is passed on as it is and becomes an empty entry, which the skip test
        // uses.
        for (auto* s : screens) schema->uIScreens.emplace_back(s);
        binding = std::make_unique<Core::ApplicationStart::InitializeUiElementSystem>(contexts);
        binding->Initialize();
        events = std::make_unique<StateEventSystems>(contexts);
        // Raise sets its flags on the AppState entity, so one is made if building the systems left
        // none.
        if (!contexts->state()->appStateEntity()) contexts->state()->isStaticAppState(true);
    }
    // Raises one flag and delivers its any-event, then clears it as the state cleanup does.
    void Raise(void (StateEntity::*flag)(bool)) {
        StateEntity* app = contexts->state()->appStateEntity();
        (app->*flag)(true);
        // Has to run between the two flag calls, so that listeners are told while the flag is
        // still set.
        events->Execute();
        (app->*flag)(false);
    }
    std::unique_ptr<Core::ApplicationStart::InitializeUiElementSystem> binding;
    std::unique_ptr<StateEventSystems> events;
};

TEST_F(BindingTest, ListedScreensAreBoundHiddenAndAtTheOrigin) {
    auto* menu = Screen<Core::Ui::UiMainMenuScreen>("Menu");
    auto* game = Screen<Core::Ui::UiGameScreen>("Game");
    auto* store = Screen<Core::Ui::UiStoreScreen>("Store");
    // A start away from the origin makes the later zero check prove that binding moved the screen.
    menu->GetComponent<platform::ui::RectTransform>()->anchoredPosition = {40, 50};
    Bind({menu, game, store});
    // The casts give the list one element type, which a braced list of different screen classes
    // would lack.
    for (Core::Ui::UIScreen* s : {static_cast<Core::Ui::UIScreen*>(menu), static_cast<Core::Ui::UIScreen*>(game),
                                  static_cast<Core::Ui::UIScreen*>(store)}) {
        EXPECT_FALSE(s->gameObject()->activeSelf()) << s->name();
        ASSERT_NE(s->UIEntity(), nullptr);
        // The entity holds the object's own RectTransform pointer, not a copy, so moving one moves
        // the other.
        EXPECT_EQ(s->UIEntity()->rectTransform()->value, s->GetComponent<platform::ui::RectTransform>());
        EXPECT_EQ(s->UIEntity()->rectTransform()->value->localPosition(), glm::vec3(0, 0, 0));
        EXPECT_EQ(s->UIEntity()->hashCode()->value, s->gameObject()->GetHashCode());
    }
    // Binding hides the screens without opening one.
    EXPECT_EQ(Core::Ui::UIScreen::currentOpenScreen(), nullptr);
    EXPECT_EQ(contexts->state()->count(), 3) << "two listener entities and the AppState entity";
    // The store screen registers for nothing and never opens.
    Raise(&StateEntity::transitionStore);
    EXPECT_FALSE(store->gameObject()->activeSelf());
    Raise(&StateEntity::transitionMainMenu);
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    EXPECT_FALSE(store->gameObject()->activeSelf());
}

TEST_F(BindingTest, AnEmptyEntryIsSkippedWithAnErrorLine) {
    auto* menu = Screen<Core::Ui::UiMainMenuScreen>("Menu");
    auto* defeat = Screen<Core::Ui::UiDefeatScreen>("Defeat");
    Bind({menu, nullptr, defeat});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, LogType::Error);
    // The number is the 0-based place in uIScreens, so the middle one of three entries is screen
    // 1.
    EXPECT_NE(lines[0].text.find("screen 1"), std::string::npos) << lines[0].text;
    EXPECT_NE(defeat->UIEntity(), nullptr);
    // One entity for the schema and one each for Menu and Defeat. The skipped entry gets none.
    EXPECT_EQ(contexts->ui()->count(), 3);
}

TEST_F(BindingTest, ScreensFollowTheirStatesOneShownAtATime) {
    auto* menu = Screen<Core::Ui::UiMainMenuScreen>("Menu");
    auto* game = Screen<Core::Ui::UiGameScreen>("Game");
    auto* victory = Screen<Core::Ui::UiVictoryScreen>("Victory");
    auto* defeat = Screen<Core::Ui::UiDefeatScreen>("Defeat");
    Bind({menu, game, victory, defeat});
    // Collects the names of the active screens. Comparing with a one-name list therefore checks
    // that the wanted screen is shown and also that the other three are hidden.
    auto shown = [&] {
        std::vector<std::string> out;
        for (auto* s : {static_cast<Core::Ui::UIScreen*>(menu), static_cast<Core::Ui::UIScreen*>(game),
                        static_cast<Core::Ui::UIScreen*>(victory), static_cast<Core::Ui::UIScreen*>(defeat)})
            if (s->gameObject()->activeSelf()) out.push_back(s->name());
        return out;
    };
    Raise(&StateEntity::transitionGame);
    EXPECT_EQ(shown(), std::vector<std::string>{"Game"});
    Raise(&StateEntity::transitionVictory);
    EXPECT_EQ(shown(), std::vector<std::string>{"Victory"});
    Raise(&StateEntity::transitionVictory);
    EXPECT_EQ(shown(), std::vector<std::string>{"Victory"}) << "opening the shown screen keeps it";
    Raise(&StateEntity::transitionDefeat);
    EXPECT_EQ(shown(), std::vector<std::string>{"Defeat"});
    Raise(&StateEntity::transitionMainMenu);
    EXPECT_EQ(shown(), std::vector<std::string>{"Menu"});
    EXPECT_EQ(Core::Ui::UIScreen::currentOpenScreen(), menu);
}

// Both screens listen for the same flag. MenuA opens first and is closed when MenuB opens, so the
// later one in the list ends up shown.
TEST_F(BindingTest, TwoMainMenuScreensOpenInTurnAndTheLastStaysShown) {
    auto* first = Screen<Core::Ui::UiMainMenuScreen>("MenuA");
    auto* second = Screen<Core::Ui::UiMainMenuScreen>("MenuB");
    Bind({first, second});
    // Two listener entities, one per menu, and the AppState entity.
    EXPECT_EQ(contexts->state()->count(), 3);
    Raise(&StateEntity::transitionMainMenu);
    EXPECT_FALSE(first->gameObject()->activeSelf());
    EXPECT_TRUE(second->gameObject()->activeSelf());
}

TEST_F(BindingTest, ADestroyedOpenScreenReadsAsNone) {
    auto* game = Screen<Core::Ui::UiGameScreen>("Game");
    auto* menu = Screen<Core::Ui::UiMainMenuScreen>("Menu");
    Bind({game, menu});
    Raise(&StateEntity::transitionGame);
    scene->Destroy(game->gameObject());
    // Destroy only marks the object, so the frame has to run before the test can show what a freed
    // screen leaves behind.
    scene->RunFrame();  // freed at the end of the frame
    // The open screen must read as null here. A kept raw pointer would dangle and the next opening
    // would try to hide freed memory.
    EXPECT_EQ(Core::Ui::UIScreen::currentOpenScreen(), nullptr);
    Raise(&StateEntity::transitionGame);  // reaches no freed screen
    Raise(&StateEntity::transitionMainMenu);
    EXPECT_TRUE(menu->gameObject()->activeSelf());
}

TEST_F(UiTest, BindingANonUiEntityFails) {
    auto* menu = Screen<Core::Ui::UiMainMenuScreen>("Menu");
    // The object has a RectTransform, so the entity's type is the only cause left: a Game entity
    // fails the cast to UiEntity in MonoBehAdvUi::Init.
    EXPECT_THROW(menu->Init(contexts->game()->CreateEntity()), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------
// Views

TEST_F(UiTest, ViewsWriteTheirWidgets) {
    GameObject* o = UiObject("Views");
    auto* text = UiObject("Text", o)->AddComponent<platform::ui::Text>();
    auto* slider = UiObject("Slider", o)->AddComponent<platform::ui::Slider>();
    GameEntity* e = contexts->game()->CreateEntity();

    auto* money = o->AddComponent<Core::Ui::UiPlayerMoneyView>();
    money->moneyTextField = text;
    money->OnPlayerMoney(e, -42);
    // The amount is written as a bare number, so a negative one keeps its sign.
    EXPECT_EQ(text->text, "-42");

    auto* reward = o->AddComponent<Core::Ui::UIPlayerMoneyRewardView>();
    reward->levelMoneyRewardTextField = text;
    reward->OnPlayerMoneyReward(e, 150);
    // A reward differs from the balance by its leading plus.
    EXPECT_EQ(text->text, "+150");

    auto* price = o->AddComponent<Core::Ui::UiSimpleStoreCatalogPriceView>();
    price->priceTextField = text;
    price->OnStoreCatalogPrice(e, 500);
    EXPECT_EQ(text->text, "Unlock\nRandom\n500");

    auto* progress = o->AddComponent<Core::Ui::UiLevelProgressView>();
    progress->slider = slider;
    progress->OnPlayerGameLevelProgress(e, 0.25f);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
}

// Checks the display of a premium item from its part count to its unlocking. Only the part count
// and the selection states come with the calls, while the total is set on the view.
TEST_F(UiTest, PremiumItemViewShowsPartsAndHidesThemOnUnlock) {
    GameObject* o = UiObject("Item");
    auto* parts = UiObject("Parts", o)->AddComponent<platform::ui::Text>();
    GameObject* close = UiObject("Close", o);
    GameObject* selected = UiObject("Selected", o);
    GameObject* opening = UiObject("Opening", o);
    auto* view = o->AddComponent<Core::Ui::UiPremiumStoreItemView>();
    view->partsTextField = parts;
    view->closeSubstrate = close;
    view->selectedSubstrate = selected;
    view->openningSubstrate = opening;
    view->totalParts = 5;
    GameEntity* e = contexts->game()->CreateEntity();
    view->OnStorePremiumItemOpenParts(e, 2);
    // The 2 comes from the call and the 5 from totalParts. The trailing space is part of the text
    // and the comparison is exact.
    EXPECT_EQ(parts->text, "2/5 ");
    view->OnStoreItemSelected(e, false);
    EXPECT_FALSE(selected->activeSelf());
    view->OnStoreTryUnlockItem(e, false);
    EXPECT_FALSE(opening->activeSelf());
    // Unlocking hides the closed cover and the part count together, as neither applies to an item
    // the player owns.
    view->OnStoreUnlockItem(e);
    EXPECT_FALSE(close->activeSelf());
    EXPECT_FALSE(parts->gameObject()->activeSelf());
}

TEST_F(UiTest, ItemClickAsksToSelectTheLinkedGameEntity) {
    GameObject* o = UiObject("Item");
    auto* view = o->AddComponent<Core::Ui::UiSimpleStoreItemView>();
    platform::ui::PointerEventData event;
    view->OnPointerClick(event);  // nothing linked: nothing happens
    GameEntity* item = contexts->game()->CreateEntity();
    // The click finds its game entity through the link on the object, not through a field of the
    // view, so linking after the view was added is enough.
    o->entityLink().Link(item);
    view->OnPointerClick(event);
    EXPECT_TRUE(item->requestStoreTrySelectStoreItem());
    // Undoes the link while both sides still exist, before TearDown destroys the scene and then
    // the contexts.
    o->entityLink().Unlink();
}

}  // namespace
