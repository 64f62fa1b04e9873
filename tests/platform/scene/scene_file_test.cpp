/*
 * Writes small JSON scene and template files to a temporary folder and checks what loading makes
 * of them. SetUp first registers the enum, record and component types by name, since the files
 * refer to them by those names. A scene file becomes objects in the scene directly; a template
 * file becomes a prototype held by Assets, which Instantiate then clones into the scene. A failed
 * load throws a LoadError with a list of located problems. The journal of Awake calls shows which
 * objects were woken and in what order.
 */
#include "platform/scene/scene_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "platform/assets/assets.h"
#include "platform/scene/registry.h"
#include "platform/scene/template.h"
#include "platform/scene/vector_math.h"
#include "tests/platform/scene/test_support.h"

using namespace platform::scene;
using platform::assets::Assets;
using platform::assets::Json;
using platform::assets::LoadError;
using platform::assets::TypeRegistry;
using platform::log::LogType;
using platform::time::Time;
using scene_test::Journal;
using scene_test::LogCapture;
using scene_test::Step;

namespace fs = std::filesystem;

// The order matters: files may give a side by number as well as by name, and 2 means Enemy.
enum class Side { None, Player, Enemy };
struct Spawn {
    Side side = Side::None;
    int index = 0;
};

struct Unit : Component {
    // Static because the loader creates the components, which leaves no chance to hand each one a
    // journal before its Awake. While it is null, Awake notes nothing.
    static inline Journal* journal = nullptr;
    int speed = 0;
    float radius = 0;
    bool alive = false;
    std::string label;
    glm::vec3 offset{0.0f};
    glm::vec4 colour{0.0f};
    Side side = Side::None;
    std::vector<int> list;
    std::vector<Spawn> spawns;
    // In a file these three references are written as the id of an object in the same file, such
    // as {"ref": "hand"}. prefab and anyTemplate are written as the path of a template file
    // instead.
    Ref<Transform> hand;
    Ref<Unit> rival;
    Ref<GameObject> home;
    PrefabRef<Unit> prefab;
    const Template* anyTemplate = nullptr;
    std::optional<int> maybe;
    // The quaternion's constructor takes w first, so this is no rotation. Files give three angles
    // in degrees.
    glm::quat turn{1, 0, 0, 0};
    void Awake() override {
        if (journal) journal->push_back(name() + ".Awake");
    }
};

// Has no fields; it serves as a component that is not a Unit, where a reference to a Unit has to
// look past it or be refused.
struct Plain : Component {};

namespace {

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        // Each test gets a folder of its own name, emptied first, so files of another test or an
        // earlier run cannot be loaded by mistake.
        root = fs::path(::testing::TempDir()) /
               ("scene_file_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
        Assets::SetRoot(root);
        // This runs before every test, so registering the same names again has to be accepted.
        TypeRegistry::Enum<Side>("Side", {{"None", Side::None}, {"Player", Side::Player}, {"Enemy", Side::Enemy}});
        TypeRegistry::Record<Spawn>("Spawn").Field("side", &Spawn::side).Field("index", &Spawn::index);
        // The order of the fields shows in messages: the unknown-field problem is expected to list
        // "speed, radius" first.
        ComponentRegistry::Register<Unit>("Unit")
            .Field("speed", &Unit::speed)
            .Field("radius", &Unit::radius)
            .Field("alive", &Unit::alive)
            .Field("label", &Unit::label)
            .Field("offset", &Unit::offset)
            .Field("colour", &Unit::colour)
            .Field("side", &Unit::side)
            .Field("list", &Unit::list)
            .Field("spawns", &Unit::spawns)
            .Field("hand", &Unit::hand)
            .Field("rival", &Unit::rival)
            .Field("home", &Unit::home)
            .Field("prefab", &Unit::prefab)
            .Field("anyTemplate", &Unit::anyTemplate)
            .Field("maybe", &Unit::maybe)
            .Field("turn", &Unit::turn);
        ComponentRegistry::Register<Plain>("Plain");
        Unit::journal = &journal;
    }
    // The journal is a member of the fixture, so the static pointer would dangle once the test is
    // over.
    void TearDown() override { Unit::journal = nullptr; }

    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        // The stream is a temporary: it is closed at the end of this statement, so the text is
        // fully written before a loader opens the file.
        std::ofstream(root / rel) << text;
    }

    // Returns the problems of a failed load, or an empty list if it succeeded, in which case the
    // loaded objects stay in the scene. Exceptions other than LoadError pass through to the test.
    std::vector<std::string> LoadProblems(const std::string& text) {
        Write("scenes/bad.json", text);
        try {
            LoadSceneFile(scene, "scenes/bad.json");
        } catch (const LoadError& e) {
            return e.problems();
        }
        return {};
    }

    fs::path root;
    Journal journal;
    LogCapture log;
    Scene scene;
};

TEST_F(SceneFileTest, LoadsObjectsFieldsAndReferences) {
    // World names "hand" and "rival" before its children are listed, and Second names an object
    // under another root. References can therefore be resolved only once all objects and
    // components of the file exist, and an id counts for the whole file.
    Write("scenes/start.json", R"({
      "objects": [
        {"name": "World", "id": "world", "tag": "Respawn", "layer": 3,
         "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [{"type": "Unit", "fields": {
            "speed": 5, "radius": 1.5, "alive": true, "label": "Игрок", "offset": [1, 0, -1],
            "colour": "#FF000080", "side": "Enemy", "list": [3, 1, 2],
            "spawns": [{"side": "Player", "index": 4}, {"side": 2, "index": 9}],
            "hand": {"ref": "hand"}, "rival": {"ref": "rival"}, "home": {"ref": "world"},
            "maybe": 4, "turn": [0, 0, 90]}}],
         "children": [
           {"name": "Hand", "id": "hand", "active": false},
           {"name": "Rival", "id": "rival", "components": [{"type": "Plain"}, {"type": "Unit", "enabled": false}]}
         ]},
        {"name": "Second", "components": [{"type": "Unit", "fields": {"rival": {"ref": "rival", "component": 2}}}]}
      ]
    })");
    LoadSceneFile(scene, "scenes/start.json");
    // Parents are woken before their children, and one root with its children before the next.
    // Rival is woken although its Unit is disabled: that flag does not hold back Awake.
    EXPECT_EQ(journal, (Journal{"World.Awake", "Rival.Awake", "Second.Awake"}));
    ASSERT_EQ(scene.rootObjects().size(), 2u);
    GameObject* world = scene.rootObjects()[0];
    EXPECT_EQ(world->tag(), "Respawn");
    EXPECT_EQ(world->layer(), 3);
    const Transform* t = world->transform();
    EXPECT_EQ(t->localPosition(), glm::vec3(1, 2, 3));
    // Compared with a tolerance, since the angle has been through a quaternion and back.
    EXPECT_NEAR(t->localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(t->localScale(), glm::vec3(2));
    const Unit* u = world->GetComponent<Unit>();
    EXPECT_EQ(u->speed, 5);
    EXPECT_FLOAT_EQ(u->radius, 1.5f);
    EXPECT_TRUE(u->alive);
    EXPECT_EQ(u->label, "Игрок");
    EXPECT_EQ(u->offset, glm::vec3(1, 0, -1));
    EXPECT_NEAR(u->colour.r, 1.0f, 1e-6f);
    // The last two hex digits of "#FF000080" are alpha: 0x80 is 128, so about 0.502.
    EXPECT_NEAR(u->colour.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(u->side, Side::Enemy);
    EXPECT_EQ(u->list, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(u->spawns.size(), 2u);
    EXPECT_EQ(u->spawns[0].side, Side::Player);
    // This entry gave its side as the number 2, the one before it by name.
    EXPECT_EQ(u->spawns[1].side, Side::Enemy);
    EXPECT_EQ(u->spawns[1].index, 9);
    EXPECT_EQ(u->hand.get(), world->transform()->Find("Hand"));
    EXPECT_EQ(u->home.get(), world);
    GameObject* rival = world->transform()->Find("Rival")->gameObject();
    // The reference gave only the object's id, so the Unit was found by type although Plain comes
    // first in that object.
    EXPECT_EQ(u->rival.get(), rival->GetComponent<Unit>());
    EXPECT_FALSE(rival->GetComponent<Unit>()->enabled());
    EXPECT_EQ(u->maybe, 4);
    EXPECT_NEAR(EulerAngles(u->turn).z, 90.0f, 1e-3f);
    // Here the reference also gave a component number, 2, and must arrive at the same Unit.
    EXPECT_EQ(scene.rootObjects()[1]->GetComponent<Unit>()->rival.get(), rival->GetComponent<Unit>());
    // Find also returns inactive children; otherwise neither this check nor the one for hand could
    // reach the object.
    EXPECT_FALSE(world->transform()->Find("Hand")->gameObject()->activeSelf());
}

TEST_F(SceneFileTest, ReportsFileObjectComponentAndFieldOfEachProblem) {
    struct Case {
        const char* text;
        std::vector<std::string> problems;  // each expected problem starts with this
    };
    // The place in a problem is made of file, object path, component and field: "Root/Child" for a
    // nested object, "#0" for one without a name, "spawns[1].side" for a member of the second
    // entry. Two wrong fields give two problems, so the loader goes on after the first. Problems
    // of a template named by a field follow as further lines, indented by two spaces.
    const Case cases[] = {
        {R"({"objects": [{"name": "Root", "components": [{"type": "Nope"}]}]})",
         {"scenes/bad.json: Root: Nope: unknown component type \"Nope\""}},
        {R"({"objects": [{"name": "Root", "children": [{"name": "Child", "components": [{"type": "Unit", "fields": {"speeed": 1}}]}]}]})",
         {"scenes/bad.json: Root/Child: Unit: speeed: unknown field of Unit (its fields: speed, radius"}},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Unit", "fields": {"speed": "fast", "radius": true}}]}]})",
         {"scenes/bad.json: Root: Unit: speed: expected an integer, got a string",
          "scenes/bad.json: Root: Unit: radius: expected a number, got a boolean"}},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Unit", "fields": {"speed": 10000000000}}]}]})",
         {"scenes/bad.json: Root: Unit: speed: 10000000000 is out of range [-2147483648, 2147483647]"}},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Unit", "fields": {"spawns": [{}, {"side": "Neutral"}]}}]}]})",
         {"scenes/bad.json: Root: Unit: spawns[1].side: 'Neutral' is not a value of Side (one of: None, Player, "
          "Enemy)"}},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Unit", "fields": {"rival": {"ref": "ghost"}}}]}]})",
         {"scenes/bad.json: Root: Unit: rival: no object of this file has the id \"ghost\""}},
        {R"({"objects": [{"name": "Root", "id": "r", "components": [{"type": "Unit", "fields": {"rival": {"ref": "b"}}}]},
                         {"name": "B", "id": "b"}]})",
         {"scenes/bad.json: Root: Unit: rival: the object 'B' has no Unit"}},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Unit", "fields": {"hand": "Hand"}}]}]})",
         {"scenes/bad.json: Root: Unit: hand: expected a reference {\"ref\": \"id\"} or null, got a string"}},
        {R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         {"scenes/bad.json: B: the id \"x\" is used twice (also by A)"}},
        {R"({"objects": [{"tag": "Unit"}]})", {"scenes/bad.json: #0: the object has no \"name\""}},
        {R"({"objects": [{"name": "A", "colour": 1}]})", {"scenes/bad.json: A: unknown member \"colour\""}},
        {R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
         {"scenes/bad.json: A: transform.position: expected an array of 3 numbers"}},
        {R"({"objects": [{"name": "A", "layer": 40}]})", {"scenes/bad.json: A: layer: 40 is out of range [0, 31]"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Unit", "fields": {"prefab": "templates/missing.json"}}]}]})",
         {"scenes/bad.json: A: Unit: prefab: cannot load 'templates/missing.json'",
          "  templates/missing.json: file not found"}},
        {"{\"objects\": [\n  {\"name\": \"A\",}\n]}", {"scenes/bad.json: parse error at line 2, column "}},
        {R"({"object": {"name": "A"}})", {"scenes/bad.json: a scene file is {\"objects\": [...]}"}},
    };
    for (const Case& c : cases) {
        // A total taken before the load shows whether a failed one left half-built objects behind.
        const int before = scene.objectCount();
        const auto problems = LoadProblems(c.text);
        // Must stop on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(problems.size(), c.problems.size()) << c.text << "\n" << (problems.empty() ? "" : problems[0]);
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_EQ(problems[i].substr(0, c.problems[i].size()), c.problems[i]) << c.text;
        EXPECT_EQ(scene.objectCount(), before) << "nothing is created from a bad file: " << c.text;
    }
    // After all the cases no Unit has been woken, not even one whose own part of the file was
    // correct.
    EXPECT_TRUE(journal.empty());
}

TEST_F(SceneFileTest, TemplatesAreLoadedOnceAndClonedWithTheirOwnReferences) {
    // The template refers to itself in two ways: by the id "self" for an object inside it and by
    // its own path in two fields. Loading must not start the same file over again without end.
    Write("templates/unit.json", R"({"object": {
      "name": "Unit", "id": "self", "tag": "Unit",
      "components": [{"type": "Unit", "fields": {"speed": 3, "hand": {"ref": "hand"}, "home": {"ref": "self"},
                                                  "prefab": "templates/unit.json", "anyTemplate": "templates/unit.json"}}],
      "children": [{"name": "Hand", "id": "hand", "transform": {"position": [0, 1, 0]}}]
    }})");
    const Template* tpl = Assets::Load<Template>("templates/unit.json");
    // The path is normalised before the lookup, so "templates/./unit.json" finds the same entry.
    EXPECT_EQ(Assets::Load<Template>("templates/./unit.json"), tpl) << "cached by path";
    EXPECT_EQ(tpl->rootName(), "Unit");
    // name() comes from the file name without its extension, rootName() from the object inside the
    // file.
    EXPECT_EQ(tpl->name(), "unit");
    EXPECT_TRUE(journal.empty()) << "prototypes are never woken";
    Unit* proto = tpl->prototype()->GetComponent<Unit>();
    EXPECT_EQ(proto->prefab.get(), tpl) << "a template may name itself";
    EXPECT_EQ(proto->prefab.prototype(), proto);

    GameObject* parent = scene.CreateGameObject("Parent");
    // Moved far off so that world and local placement differ. The clone given a position lands at
    // (1, 0, 0) in world space in spite of its parent; the one without keeps the template's local
    // position and ends up at (100, 0, 0).
    parent->transform()->position({100, 0, 0});
    GameObject* a = scene.Instantiate(*tpl, glm::vec3(1, 0, 0), Euler(0, 90, 0), parent->transform());
    EXPECT_EQ(journal, (Journal{"Unit(Clone).Awake"})) << "woken inside Instantiate";
    // Passing the typed reference returns the clone's Unit instead of its GameObject.
    Unit* b = scene.Instantiate(proto->prefab, parent->transform());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->name(), "Unit(Clone)");
    EXPECT_EQ(a->tag(), "Unit");
    EXPECT_EQ(a->transform()->parent(), parent->transform());
    EXPECT_NEAR(glm::distance(a->transform()->position(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(b->transform()->position(), glm::vec3(100, 0, 0)), 0.0f, 1e-4f);
    // Each clone's references point into that clone.
    Unit* ua = a->GetComponent<Unit>();
    EXPECT_EQ(ua->hand.get(), a->transform()->Find("Hand"));
    EXPECT_EQ(ua->home.get(), a);
    EXPECT_EQ(b->hand.get(), b->transform()->Find("Hand"));
    EXPECT_NE(ua->hand.get(), b->hand.get());
    // References to templates are not redirected like those to objects: a clone still names the
    // template it was made from.
    EXPECT_EQ(ua->prefab.get(), tpl);
    EXPECT_EQ(ua->anyTemplate, tpl);
    // The hand sits one unit above the turned clone's root.
    EXPECT_NEAR(glm::distance(ua->hand->position(), glm::vec3(1, 1, 0)), 0.0f, 1e-5f);
    Step(scene);
    // Parent plus two clones of two objects each make 5; the prototype is not counted. Destroying
    // one clone takes its Hand along, which leaves 3.
    EXPECT_EQ(scene.objectCount(), 5);
    scene.Destroy(a);
    Step(scene);
    EXPECT_EQ(scene.objectCount(), 3);
}

TEST_F(SceneFileTest, PrefabReferencesCheckTheRootComponent) {
    Write("templates/plain.json", R"({"object": {"name": "P", "components": [{"type": "Plain"}]}})");
    const auto problems = LoadProblems(
        R"({"objects": [{"name": "A", "components": [{"type": "Unit", "fields": {"prefab": "templates/plain.json"}}]}]})");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "scenes/bad.json: A: Unit: prefab: 'templates/plain.json': the template's root has no Unit");
}

TEST_F(SceneFileTest, ABrokenTemplateFailsEveryTime) {
    Write("templates/bad.json",
          R"({"object": {"name": "Bad", "components": [{"type": "Unit", "fields": {"speed": []}}]}})");
    // The second round shows that a failed load leaves nothing in the cache that would be handed
    // out as a finished template.
    for (int i = 0; i < 2; ++i) {
        try {
            Assets::Load<Template>("templates/bad.json");
            FAIL() << "loaded a broken template";
        } catch (const LoadError& e) {
            ASSERT_EQ(e.problems().size(), 1u);
            EXPECT_EQ(e.problems()[0], "templates/bad.json: Bad: Unit: speed: expected an integer, got an array");
        }
    }
}

TEST_F(SceneFileTest, WrittenObjectsLoadBackAsTemplates) {
    GameObject* o = scene.CreateGameObject("Built");
    GameObject* child = scene.CreateGameObject("Child", o->transform());
    child->transform()->localPosition({0, 2, 0});
    Unit* u = o->AddComponent<Unit>();
    u->speed = 9;
    u->side = Side::Player;
    u->spawns = {{Side::Enemy, 4}};
    // The child was built in code and given no id, so WriteObject has to supply one for the
    // reference to survive the file.
    u->hand = child->transform();
    u->colour = {0.5f, 0.25f, 1, 1};
    const Json doc = WriteObject(*o);
    Write("templates/built.json", doc.dump(2));
    const Template* tpl = Assets::Load<Template>("templates/built.json");
    const Unit* p = tpl->prototype()->GetComponent<Unit>();
    EXPECT_EQ(p->speed, 9);
    EXPECT_EQ(p->side, Side::Player);
    ASSERT_EQ(p->spawns.size(), 1u);
    EXPECT_EQ(p->spawns[0].index, 4);
    // The reference must lead to the prototype's own child, not to the object it was written from.
    EXPECT_EQ(p->hand.get(), tpl->prototype()->transform()->Find("Child"));
    // The exact comparison needs the colour written as numbers: as a hex byte, 0.5 would come back
    // as 128 / 255, about 0.502.
    EXPECT_EQ(p->colour, glm::vec4(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(doc["object"]["components"][0]["fields"]["side"], "Player") << "enums are written by name";
}

}  // namespace
