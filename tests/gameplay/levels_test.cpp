// The five authored levels: each builds without an error line and keeps its level root;
// islands are numbered without gaps; every island can be reached, and every character gets
// enough pieces on each island to bridge to the next on its own; the finish covers the
// last island's centre and ring; difficulty rises. Also the geometry the characters and the
// AI rely on, on the real templates, and the order in which a level is loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "core/configs/configs_catalogs_manager.h"
#include "core/game_levels/level_schema.h"
#include "entity/contexts.h"
#include "entity/game/game_matcher.h"
#include "gameplay/allocate_res.h"
#include "gameplay/gexa.h"
#include "gameplay/structure.h"
#include "gameplay/unit.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "tests/core/core_harness.h"
#include "tests/gameplay/support/world_fixture.h"

namespace {

using gameplay_test::WorldFixture;

std::string LevelPath(int n) { return "levels/level_0" + std::to_string(n) + ".json"; }

// Fewest hidden tiles on a walk from island `from` to island `to` (through hidden tiles
// only); -1 when it cannot be reached.
int Bridge(const GexaHelper& world, int from, int to) {
    const auto onIsland = [](const Gexa* t, int island) {
        return t->_isCheckFormed && !t->_isimpassable && t->_islandIndex == island;
    };
    std::map<const Gexa*, int> hidden;  // hidden tile -> hidden tiles walked to reach it
    std::deque<const Gexa*> queue;
    for (const Gexa* t : world._allGexa)
        if (onIsland(t, from)) queue.push_back(t);
    std::set<const Gexa*> start(queue.begin(), queue.end());
    int best = -1;
    while (!queue.empty()) {
        const Gexa* t = queue.front();
        queue.pop_front();
        const int walked = start.count(t) ? 0 : hidden[t];
        for (const Gexa* n : t->_gexaNeighbor) {
            if (onIsland(n, to)) {
                if (best < 0 || walked < best) best = walked;
                continue;
            }
            if (n->_isBuldingTrig || n->_isimpassable || hidden.count(n)) continue;
            hidden[n] = walked + 1;
            queue.push_back(n);
        }
    }
    return best;
}

struct LevelFacts {
    int tiles = 0;
    int opponents = 0;
    int islands = 0;
};

class AuthoredLevel : public ::testing::TestWithParam<int> {};

TEST_P(AuthoredLevel, BuildsCleanlyAndCanBeWonByEveryCharacter) {
    WorldFixture f;
    GexaHelper* world = f.BuildLevelFile(LevelPath(GetParam()));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(f.ErrorLines(), 0) << f.log().Dump();
    EXPECT_EQ(world->LevelFileName(), LevelPath(GetParam()));
    platform::scene::GameObject* root = world->transform()->root()->gameObject();
    EXPECT_NE(root->GetComponent<Core::GameLevels::LevelSchema>(), nullptr) << "the level loader needs it on the root";
    EXPECT_EQ(world->_parent->gameObject()->name(), "Tiles");
    EXPECT_TRUE(world->_parent->IsChildOf(*world->transform()));

    // Islands 0..N without gaps, N small.
    std::set<int> numbers;
    for (const Island& island : world->_island) numbers.insert(island.index_Island_Number);
    const int last = world->_maxIndexIsland;
    EXPECT_EQ(static_cast<int>(numbers.size()), last + 1);
    EXPECT_EQ(*numbers.begin(), 0);
    EXPECT_EQ(*numbers.rbegin(), last);
    std::map<int, int> tilesOf;
    for (const Gexa* t : world->_allGexa)
        if (t->_isCheckFormed && !t->_isimpassable) ++tilesOf[t->_islandIndex];
    for (int i = 0; i <= last; ++i) EXPECT_GT(tilesOf[i], 0) << "island " << i;
    EXPECT_LE(tilesOf[last], 7) << "the last island is small";
    ASSERT_NE(world->_finishGexa, nullptr);
    EXPECT_EQ(world->_finishGexa->_islandIndex, last);

    // Characters: the player first, every one on the spawn island; enough names.
    ASSERT_GE(world->_allUnit.size(), 2u);
    EXPECT_EQ(world->_allUnit[0], world->_player);
    EXPECT_GE(world->_enemyNames.size(), world->_allUnit.size() - 1);
    for (const Unit* u : world->_allUnit) {
        ASSERT_NE(u->_RespawnGexa, nullptr);
        EXPECT_EQ(u->_RespawnGexa->_islandIndex, 0);
        EXPECT_TRUE(u->_RespawnGexa->_isCheckFormed);
        if (u != world->_player) {
            EXPECT_FALSE(u->_tmpRes->text.empty());
        }
    }

    // Shops of each side, the goal building on the last island.
    std::set<Owner> sides;
    for (const Shop* s : world->_allShops)
        if (!s->_castle) sides.insert(s->_shopOwner);
    EXPECT_TRUE(sides.count(Owner::Player) && sides.count(Owner::Enemy));
    ASSERT_NE(world->_castle._prefab, nullptr);
    EXPECT_EQ(world->_castle._prefab->path(), "templates/goal_building.json");
    ASSERT_NE(world->GiveMeGexa(world->_castle._gexaIndex), nullptr);
    EXPECT_EQ(world->GiveMeGexa(world->_castle._gexaIndex)->_islandIndex, last);
    EXPECT_FALSE(world->_decorIndexes.empty() && world->_decorObjects.empty()) << "some decor";

    // Pickups lie on islands 0..N-1 only; the last island is not dealt.
    for (const Gexa* t : world->_allGexa)
        if (!t->_resourcesAllocate.empty()) {
            EXPECT_TRUE(t->_isCheckFormed) << "tile " << t->_myIndex;
            EXPECT_LT(t->_islandIndex, last) << "tile " << t->_myIndex;
        }

    // Every island can be reached, and each character's share covers the bridge.
    for (int i = 0; i < last; ++i) {
        const int bridge = Bridge(*world, i, i + 1);
        EXPECT_GE(bridge, 1) << "islands " << i << " and " << i + 1 << " must be apart and connected";
        std::map<const Unit*, int> share;
        for (const Gexa* t : world->_allGexa)
            if (t->_islandIndex == i && t->_isSpawnRes)
                for (const AllocateRes* res : t->_resourcesAllocate) ++share[res->_unitOwner];
        for (const Unit* u : world->_allUnit) {
            EXPECT_GE(share[u], bridge) << "island " << i << ", " << u->gameObject()->name();
            EXPECT_GE(u->_maxResourceCapacity, bridge) << "one trip carries the bridge";
        }
    }

    // The finish: a trigger over the centre and ring of the last island.
    Finish* finish = root->GetComponentInChildren<Finish>(true);
    ASSERT_NE(finish, nullptr);
    auto* box = finish->GetComponent<platform::physics::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    const glm::vec3 lo = finish->transform()->TransformPoint(box->center() - box->size() * 0.5f);
    const glm::vec3 hi = finish->transform()->TransformPoint(box->center() + box->size() * 0.5f);
    for (const Gexa* t : world->_allGexa) {
        if (!t->_isCheckFormed || t->_islandIndex != last) continue;
        const glm::vec3 pivot = t->Position() + glm::vec3(0.0f, 1.6f, 0.0f);
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(pivot, lo)) && glm::all(glm::lessThanEqual(pivot, hi)))
            << "tile " << t->_myIndex << " of the last island";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, AuthoredLevel, ::testing::Range(1, 6));

TEST(Levels, DifficultyRisesFromTheFirstToTheLast) {
    std::vector<LevelFacts> facts;
    for (int n = 1; n <= 5; ++n) {
        WorldFixture f;
        GexaHelper* world = f.BuildLevelFile(LevelPath(n));
        ASSERT_NE(world, nullptr);
        facts.push_back({static_cast<int>(world->_allGexa.size()), static_cast<int>(world->_allUnit.size()) - 1,
                         world->_maxIndexIsland + 1});
    }
    EXPECT_EQ(facts.front().opponents, 1);
    EXPECT_GE(facts.front().islands, 2);
    EXPECT_LE(facts.front().islands, 3);
    EXPECT_EQ(facts.back().opponents, 3);
    EXPECT_GE(facts.back().islands, 5);
    EXPECT_GE(facts.back().tiles, 300);
    for (std::size_t i = 1; i < facts.size(); ++i) {
        EXPECT_GE(facts[i].tiles, facts[i - 1].tiles) << "level " << i + 1;
        EXPECT_GE(facts[i].opponents, facts[i - 1].opponents) << "level " << i + 1;
        EXPECT_GE(facts[i].islands, facts[i - 1].islands) << "level " << i + 1;
    }
}

TEST(Levels, TheLevelListKeepsItsReusableEntries) {
    gameplay_test::GameplayFixture f;
    const auto* config = Core::Configs::ConfigsCatalogsManager::GetConfig<GameLevelsConfig>();
    ASSERT_EQ(config->GameLevels().size(), 5u);
    const bool reusable[5] = {false, true, false, true, false};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(config->GameLevels()[i].Reusable(), reusable[i]) << i;
        EXPECT_EQ(config->GameLevels()[i].levelSchema.get()->path(), LevelPath(static_cast<int>(i) + 1));
    }
}

// The geometry written down in assets/templates/README.md, on the real templates: a
// character resting on a tile.
TEST(Levels, ACharacterRestingOnATileMatchesTheGeometryNotes) {
    WorldFixture f;
    GexaHelper* world = f.BuildLevelFile(LevelPath(1));
    ASSERT_NE(world, nullptr);
    f.RunFrames(120);
    for (const Unit* u : world->_allUnit) {
        SCOPED_TRACE(u->gameObject()->name());
        const Gexa* tile = u->_RespawnGexa;
        const glm::vec3 pivot = u->transform()->position();
        const float above = pivot.y - tile->Position().y;
        EXPECT_NEAR(above, 1.6f, 0.05f) << "pivot above the tile's transform";
        EXPECT_LE(glm::distance(pivot, tile->Position() + glm::vec3(0, 1.6f, 0)), 0.75f) << "the AI's arrival test";
        EXPECT_GT(pivot.y, world->HRespawn) << "above the respawn height";
        platform::physics::RaycastHit hit;
        ASSERT_TRUE(platform::physics::Physics::Raycast(f.scene(), pivot, {0, -1, 0}, hit, 1.0f, u->_layerGexa));
        EXPECT_EQ(world->GiveMeGexa(hit.transform), tile) << "the ray below finds the tile";
        EXPECT_LE(above - 1.0f, 1.0f) << "the collider's top is within the ray's reach";
        EXPECT_EQ(u->NowGexaPlayerRay, tile);
    }
}

// A level's Game entity is created before its template is instantiated, so it comes first.
class CreatesGameEntity : public platform::scene::Component {
public:
    static int lastCreationIndex;
    void Awake() override { lastCreationIndex = Contexts::sharedInstance()->game()->CreateEntity()->creationIndex(); }
};
int CreatesGameEntity::lastCreationIndex = -1;

TEST(Levels, TheLevelEntityIsCreatedBeforeTheTemplate) {
    platform::scene::ComponentRegistry::Register<CreatesGameEntity>("CreatesGameEntity");
    core_test::AssetsCopy copy;
    copy.Write("levels/level_01.json", R"({"object": {"name": "Level_01", "components": [{"type": "LevelSchema"}],
        "children": [{"name": "Probe", "components": [{"type": "CreatesGameEntity"}]}]}})");
    core_test::CoreHarness h(copy.root());
    h.LoadScene();
    h.RunFrames(3);
    ASSERT_GE(CreatesGameEntity::lastCreationIndex, 0);
    auto levels = h.contexts()->game()->GetGroup(GameMatcher::GameLevelCleanup())->GetEntities();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_LT(levels[0]->creationIndex(), CreatesGameEntity::lastCreationIndex);
}

}  // namespace
