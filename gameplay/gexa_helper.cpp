// The world build.
#include "gameplay/gexa_helper.h"

#include <algorithm>
#include <exception>
#include <string>

#include "audio/audio_config.h"
#include "core/configs/configs_catalogs_manager.h"
#include "core/configs/game_configs.h"
#include "core/debug/dbg.h"
#include "core/game_levels/level_schema.h"
#include "gameplay/allocate_res.h"
#include "gameplay/enemy.h"
#include "gameplay/gexa.h"
#include "gameplay/player.h"
#include "gameplay/queries_without_sync.h"
#include "gameplay/structure.h"
#include "gameplay/unit.h"
#include "gameplay/world_trace.h"
#include "platform/app/application.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"
#include "platform/scene/registry.h"
#include "platform/scene/vector_math.h"
#include "platform/time/time.h"

using platform::scene::GameObject;
using platform::scene::Transform;

namespace {
// Both numbers must match the layers set on the character and pickup templates; otherwise Awake
// would switch off contact between some other pair.
constexpr int kCharacterLayer = 9;
constexpr int kPickupLayer = 10;
// The glm constructor takes w first, so this is the identity rotation.
const glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Gives the label of one list entry, for example "_UnitSpawn[3]", so that an error line leads
// straight to the authored record. Labels are joined with dots for nested lists.
std::string Indexed(const char* list, std::size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }
}  // namespace

GexaHelper* GexaHelper::_instance = nullptr;

void GexaHelper::Awake() {
    // Set in Awake so that it is ready before any Start runs. A manager that wakes later simply
    // takes the place of the earlier one.
    _instance = this;
    // Pickups lie in the characters' way; they are collected by distance, not by contact.
    platform::physics::Physics::IgnoreLayerCollision(kCharacterLayer, kPickupLayer, true);
}

void GexaHelper::OnDestroy() {
    // When levels change, the next manager may wake before this one is destroyed. Clearing without
    // the test would then wipe the pointer to the new manager.
    if (_instance == this) _instance = nullptr;
}

void GexaHelper::Start() { Build(); }

// Finds the level by comparing the scene root's name with the root names of the templates in the
// level list, and returns the path of the first match. Without a list, a match or a readable
// config it falls back to the root's name, so callers get a text they can log in each case.
std::string GexaHelper::LevelFileName() const {
    std::string rootName = transform()->root()->gameObject()->name();
    // A level the loader instantiated carries its template's name; a plain clone a suffix.
    const std::string suffix = "(Clone)";
    // Strips repeated suffixes, so "Level(Clone)(Clone)" becomes "Level". The strict size test
    // leaves a name that is nothing but the suffix as it is, so the result never becomes empty
    // here.
    while (rootName.size() > suffix.size() &&
           rootName.compare(rootName.size() - suffix.size(), suffix.size(), suffix) == 0)
        rootName.erase(rootName.size() - suffix.size());
    // The name is mostly wanted for error lines, so a failing config lookup must not stop the
    // build that is reporting them.
    try {
        if (!Core::Configs::ConfigsCatalogsManager::catalogs().empty())
            if (const auto* levels = Core::Configs::ConfigsCatalogsManager::GetConfig<GameLevelsConfig>())
                for (const auto& level : levels->GameLevels())
                    if (const platform::scene::Template* t = level.levelSchema.get(); t && t->rootName() == rootName)
                        return t->path();
    } catch (const std::exception&) {
        // No level list: the root's name is all there is.
    }
    return rootName;
}

void GexaHelper::LogLevelError(const std::string& record, const std::string& problem) const {
    Dbg::LogError("GexaHelper: " + LevelFileName() + ": " + record + ": " + problem);
}

// ---- Checks of the set-up data ----

void GexaHelper::ReportLevelProblems() {
    // Logs problems but does not correct the data or stop the build. Its conditions repeat the
    // ones by which the build steps skip a record, so a change to a skip in CreateUnits,
    // CreateShop, PlaceGoalBuilding or PlaceDecorIslands needs the same change here. The two early
    // returns leave out the remaining checks, because without a grid they would only add follow-on
    // errors.
    if (!_gexaPrefab) {
        LogLevelError("_gexaPrefab", "no tile template: the level has no grid");
        return;
    }
    // Reads the template's own prototype, so the check needs no clone in the scene.
    const GameObject* proto = _gexaPrefab->prototype();
    const Gexa* tile = proto ? proto->GetComponentInChildren<Gexa>(true) : nullptr;
    if (!tile) {
        LogLevelError("_gexaPrefab",
                      "the tile template " + _gexaPrefab->path() + " carries no Gexa: the level has no grid");
        return;
    }
    if (tile->_helpOverlapTr.size() < 2)
        LogLevelError("_gexaPrefab", "the tile template " + _gexaPrefab->path() + " has " +
                                         std::to_string(tile->_helpOverlapTr.size()) +
                                         " probes (_helpOverlapTr); two are needed to measure the grid spacing");
    if (!_parent) LogLevelError("_parent", "no parent for the tiles: they are placed under the world manager");

    // With a size of zero or less in either direction the count is 0, and each index is then
    // reported as naming no tile. A 12 x 10 grid accepts 0 to 119.
    const int tiles = _x > 0 && _y > 0 ? _x * _y : 0;
    const auto namesTile = [tiles](int index) { return index >= 0 && index < tiles; };
    const std::string grid = std::to_string(_x) + " x " + std::to_string(_y);
    const auto noTile = [&grid](int index, const char* what) {
        return "tile index " + std::to_string(index) + " names no tile of the " + grid + " grid: " + what;
    };

    int characters = 0, opponents = 0;
    for (std::size_t i = 0; i < _UnitSpawn.size(); ++i) {
        const SpawnUnit& spawn = _UnitSpawn[i];
        // Index 0 counts as an unset record, so no character can start on tile 0. CreateUnits
        // skips the same records, silently in both places.
        if (spawn._index == 0 || spawn._owner == Owner::None) continue;
        if (!namesTile(spawn._index)) {
            LogLevelError(Indexed("_UnitSpawn", i), noTile(spawn._index, "no character is created"));
            continue;
        }
        const bool player = spawn._owner == Owner::Player;
        if (!(player ? _playerPrefab : _enemyPrefab)) {
            LogLevelError(Indexed("_UnitSpawn", i), std::string(player ? "_playerPrefab" : "_enemyPrefab") +
                                                        " is empty: no character is created");
            continue;
        }
        // Names are handed out by creation order with the first place kept for the player, so an
        // opponent in that place gets none. The test can only hold for the first record that
        // counts.
        if (characters == 0 && !player)
            LogLevelError(
                Indexed("_UnitSpawn", i),
                "the first character is an opponent; the player must come first (its name label stays empty)");
        if (!player) ++opponents;
        ++characters;
    }
    // With the player first, three opponents and two names, the opponents look up entries 0, 1 and
    // 2, and the third label stays empty.
    if (opponents > static_cast<int>(_enemyNames.size()))
        LogLevelError("_enemyNames", std::to_string(_enemyNames.size()) + " names for " + std::to_string(opponents) +
                                         " opponents: the labels of the others stay empty");
    const ColorConfig* colors = GameplayColorConfig();
    // A missing colour config counts as zero colours, so it is reported as a shortage as soon as
    // there is one character.
    const int colorCount = colors ? static_cast<int>(colors->_newlistColor.size()) : 0;
    if (characters > colorCount) {
        LogLevelError("_UnitSpawn", std::to_string(characters) + " characters but ColorConfig._newlistColor has " +
                                        std::to_string(colorCount) + " colours: the others are white");
        NoteColorShortageReported();
    }

    // Unlike character records, shop records may use index 0, which is an ordinary tile here. A
    // bad index costs only its own shop; the others of the record are still placed.
    for (std::size_t g = 0; g < _settShop.size(); ++g)
        for (std::size_t s = 0; s < _settShop[g]._shops.size(); ++s) {
            const auto& indexes = _settShop[g]._shops[s]._index;
            for (std::size_t j = 0; j < indexes.size(); ++j)
                if (!namesTile(indexes[j]))
                    LogLevelError(Indexed("_settShop", g) + "." + Indexed("_shops", s) + "." + Indexed("_index", j),
                                  noTile(indexes[j], "no shop is placed there"));
        }
    // An empty template means the level has no goal building, so its index is not looked at. Decor
    // records below follow the same rule.
    if (_castle._prefab && !namesTile(_castle._gexaIndex))
        LogLevelError("_castle", noTile(_castle._gexaIndex, "the goal building is not placed"));
    for (std::size_t i = 0; i < _decorObjects.size(); ++i)
        if (_decorObjects[i]._prefab && !namesTile(_decorObjects[i]._gexaIndex))
            LogLevelError(Indexed("_decorObjects", i), noTile(_decorObjects[i]._gexaIndex, "the decor is not placed"));
    for (std::size_t i = 0; i < _decorIndexes.size(); ++i)
        if (!namesTile(_decorIndexes[i]))
            LogLevelError(Indexed("_decorIndexes", i), noTile(_decorIndexes[i], "no decoration is placed there"));
    // A list that holds only empty entries is as useless as an empty list, and none_of is true for
    // both.
    if (!_decorIndexes.empty() &&
        std::none_of(_decorPrefabs.begin(), _decorPrefabs.end(), [](const auto* t) { return t != nullptr; }))
        LogLevelError("_decorPrefabs", "no decoration templates for the tiles of _decorIndexes: they stay bare");
}

// ---- The build ----

void GexaHelper::Init() {
    // Measures the grid on a throwaway tile. The offsets that the grid loop in Build reads start
    // at 0 and are not authored fields, so this has to run before that loop; with zero offsets all
    // tiles would lie on one spot.
    if (!_gexaPrefab) return;
    GameObject* probe = Instantiate(*_gexaPrefab, glm::vec3(0.0f), kNoRotation, _parent ? _parent.get() : transform());
    if (!probe) return;
    if (Gexa* tile = probe->GetComponentInChildren<Gexa>(true)) tile->GiveMeParametrsForSpawn();
    // Off at once: its collider must not answer the neighbour search before it goes.
    probe->SetActive(false);
    Destroy(probe);
}

// Runs the whole build in one call, in an order that matters. The grid comes first, since all
// later steps find their tiles by index. Islands are raised before pickups are dealt, because
// dealing goes by island number and by the highest one. Characters come before pickups, shop
// owners and dropped pieces, which all walk _allUnit.
void GexaHelper::Build() {
    // 1.
    HRespawn = 0.2f;
    platform::app::Application::vSyncCount(0);
    platform::app::Application::targetFrameRate(60);
    // 2.
    _audioConfig = Core::Configs::ConfigsCatalogsManager::GetConfig<Core::Audio::AudioConfig>();
    // Comes before anything is created, so the errors are logged even when the steps below find
    // nothing to build.
    ReportLevelProblems();
    // 3.
    Init();
    // 4.
    if (!_dontUseNewColors) {
        // The authored colours are replaced, not extended. With no colorChanger the list ends up
        // empty; setting _dontUseNewColors keeps the authored one.
        _allColor.clear();
        if (colorChanger)
            _allColor.insert(_allColor.end(), colorChanger->_allColor.begin(), colorChanger->_allColor.end());
    }
    // 5.
    Transform* parent = _parent ? _parent.get() : transform();
    if (_gexaPrefab && _x > 0 && _y > 0) {
        // The casts make the product a size_t, so it is not computed in int.
        _allGexa.reserve(static_cast<std::size_t>(_x) * static_cast<std::size_t>(_y));
        int n = 0;
        // Rows run along X and cells along Z, numbered row by row: tile = r * _y + c. With _y =
        // 10, row 2 and cell 3 give tile 23. The authored indexes rely on this order, so swapping
        // the loops would move all the level's content.
        for (int r = 0; r < _x; ++r)
            for (int c = 0; c < _y; ++c) {
                // Odd rows slide back along Z so that the hexes interlock. With _offsetZ = 2 and
                // _popravka = 1, row 0 has its tiles at 0, 2, 4 and row 1 at -1, 1, 3.
                const float s = r % 2 == 1 ? _popravka : 0.0f;
                const glm::vec3 at(static_cast<float>(r) * _offsetX, 0.0f, static_cast<float>(c) * _offsetZ - s);
                GameObject* clone = Instantiate(*_gexaPrefab, at, kNoRotation, parent);
                Gexa* tile = clone ? clone->GetComponentInChildren<Gexa>(true) : nullptr;
                // Nothing is numbered for a clone without a Gexa, so n stays equal to the number
                // of tiles stored in _allGexa.
                if (!tile) continue;
                clone->name(std::to_string(n));
                if (GameObject* display = tile->_partGexaResource.get()) display->name("R_" + clone->name());
                tile->SaveStartPositionResource();
                _allGexa.push_back(tile);
                tile->SetIndex(n, _showIndex);
                // The whole grid starts hidden; islands, shops and decor raise the tiles they need
                // afterwards.
                tile->PlathormIsPhVisible(false, 0.0f);
                // Overrides whatever capture cost the template carries.
                tile->_costCapture = 1;
                // The owned look takes its own materials now, not in the frame of the first capture.
                if (platform::render::Renderer* owned = tile->_otherGexaMesh.get()) owned->materials();
                tile->_X = r;
                tile->_Y = c;
                if (platform::physics::Collider* collider = tile->_mColl.get())
                    collider->gameObject()->name(std::to_string(n));
                ++n;
            }
        world_trace::GridBuilt(_x, _y, static_cast<int>(_allGexa.size()));
    }
    {
        // Steps 6 and 7 only search: nothing moves.
        const QueriesWithoutSync searches(scene());
        // 6.
        for (Gexa* tile : _allGexa) {
            // Needs its own pass: while the grid loop was still running, the tiles of later rows
            // did not exist yet and could not have been found as neighbours.
            tile->FindNeighbor();
            // There is no early exit, so several records may name the same tile and each of them
            // creates its own pickups there.
            for (const SpawnInfo& info : _resGexIndexes) {
                if (info._numb != tile->_myIndex) continue;
                tile->CreateResources(info);
                allAllocateres.insert(allAllocateres.end(), tile->_resourcesAllocate.begin(),
                                      tile->_resourcesAllocate.end());
            }
            if (std::find(_decorIndexes.begin(), _decorIndexes.end(), tile->_myIndex) != _decorIndexes.end()) {
                if (!_decorPrefabs.empty()) {
                    // The upper bound is exclusive, so with three templates the pick is 0, 1 or 2.
                    const int pick = platform::random::Random::Range(0, static_cast<int>(_decorPrefabs.size()));
                    if (const platform::scene::Template* decor = _decorPrefabs[static_cast<std::size_t>(pick)])
                        Instantiate(*decor, tile->Position(), kNoRotation, transform());
                }
                // Set even if the picked entry is empty or there are no templates: a tile listed
                // in _decorIndexes is closed to movement whether or not something stands on it.
                tile->_isimpassable = true;
            }
        }
        // 7.
        for (const Island& island : _island) {
            // The centre of the highest-numbered island becomes the finish. For islands 0, 1 and 2
            // the maximum ends at 2. Since it starts at 0 and the test is strict, an island
            // numbered 0 never sets the finish, and of two islands with the same number the first
            // in the list wins.
            if (island.index_Island_Number > _maxIndexIsland) {
                _maxIndexIsland = island.index_Island_Number;
                _finishGexa = GiveMeGexa(island.CentreNumbGexa);
            }
            if (Gexa* centre = GiveMeGexa(island.CentreNumbGexa)) {
                // The authored size is in cells and is turned into a world radius here: with
                // _radiusBase = 1.5 and CountCell = 4 the island reaches 6 units from its centre.
                const int raised =
                    centre->CreateIsland(_radiusBase * static_cast<float>(island.CountCell), island.CancellGaxaNumb,
                                         island.index_Island_Number, false, &island._DellSettings);
                world_trace::IslandRaised(island.index_Island_Number, island.CentreNumbGexa, raised);
            }
        }
    }
    // 8.
    CreateUnits();
    // 9.
    _combine.emplace_back();
    // 10.
    DealPickups();
    // 11.
    for (const ShopGexaSettings& group : _settShop)
        for (std::size_t i = 0; i < group._shops.size(); ++i) {
            const ShopParameters& record = group._shops[i];
            // The list is a member that is reused for each record, so it must be emptied first, or
            // a shop would also be built on the previous record's tiles.
            gexaListInShop.clear();
            for (int index : record._index)
                if (Gexa* tile = GiveMeGexa(index)) gexaListInShop.push_back(tile);
            // The number passed for naming restarts with each group, so shops of different groups
            // can share a name such as "Shop_0". Nothing should look a shop up by that name alone.
            CreateShop(gexaListInShop, record._owner, record, record._unique, static_cast<int>(i));
        }
    // 12.
    for (Shop* shop : _allShops) {
        // Turns the authored side into a pointer to a character. The inner loop does not stop at a
        // match, so if several characters are on that side, the last one in _allUnit is kept.
        // Shops without a side keep their reference untouched.
        if (shop->_shopOwner == Owner::None) continue;
        for (Unit* unit : _allUnit)
            if (unit->_unitOwner == shop->_shopOwner) shop->_shopOwnerRef = unit;
    }
    // 13.
    PlaceGoalBuilding();
    // 14.
    PlaceDecorIslands();
    // Pieces for the fights to drop, made now rather than in play: as many as the
    // backpacks hold, asleep under an inactive holder until a fight takes them.
    PrepareDroppedPieces();
    // Room for the opponents' route searches over the whole level, before the first one.
    for (Unit* unit : _allUnit)
        if (auto* enemy = dynamic_cast<Enemy*>(unit)) enemy->KeepSearchRoom();
    // The level's game clock starts now.
    _buildTime = platform::time::Time::time();
}

// Sizes the stock by the backpack slots of all characters: four characters with 20 slots each give
// 80 pieces. Without a piece template or any slots no holder is made.
void GexaHelper::PrepareDroppedPieces() {
    if (!_allocateResPl) return;
    std::size_t count = 0;
    for (const Unit* unit : _allUnit) count += unit->_resInBack.size();
    if (count == 0) return;
    GameObject* holder = scene()->CreateGameObject("DroppedPieces", transform());
    // Switched off before the first clone is put under it, so that no piece becomes active even
    // for a moment.
    holder->SetActive(false);
    // Room for twice the pieces made here, so the list can grow to that size without reallocating
    // during play.
    droppedPieces_.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        GameObject* clone = Instantiate(*_allocateResPl, holder->transform());
        AllocateRes* piece = clone ? clone->GetComponent<AllocateRes>() : nullptr;
        if (!piece) continue;
        // Its own materials now, for the recolouring of the drop.
        if (auto* renderer = clone->GetComponentInChildren<platform::render::Renderer>(true))
            (void)renderer->materials();
        droppedPieces_.push_back(piece);
    }
}

// Makes the characters in the order of their records. k counts those really created, not the
// records read, and picks both colour and name, so a skipped record leaves no gap in either.
void GexaHelper::CreateUnits() {
    int k = 0;
    for (const SpawnUnit& spawn : _UnitSpawn) {
        if (spawn._index == 0 || spawn._owner == Owner::None) continue;
        Gexa* tile = GiveMeGexa(spawn._index);
        const bool player = spawn._owner == Owner::Player;
        const platform::scene::Template* source = player ? _playerPrefab : _enemyPrefab;
        if (!tile || !source) continue;  // reported by the checks
        // Placed 1.5 units above the tile's position, not at it.
        GameObject* clone =
            Instantiate(*source, tile->Position() + glm::vec3(0.0f, 1.5f, 0.0f), kNoRotation, transform());
        Unit* unit = clone ? clone->GetComponentInChildren<Unit>(true) : nullptr;
        if (!unit) continue;
        if (player)
            if (Player* p = clone->GetComponentInChildren<Player>(true)) p->CameraToWorldSpace();
        unit->_RespawnGexa = tile;
        // Goes by the side stored on the created character, not by the one in the spawn record.
        if (unit->_unitOwner == Owner::Enemy && !_enemyNames.empty())
            if (platform::ui::WorldText* label = unit->_tmpRes.get()) {
                // A missing name (the player not first, too few names) leaves the label empty.
                const int entry = k - 1;
                // The player takes k = 0, so the second character (k = 1) gets name 0. An opponent
                // created first would give entry -1, which the range test turns into an empty
                // label.
                label->text = entry >= 0 && entry < static_cast<int>(_enemyNames.size())
                                  ? _enemyNames[static_cast<std::size_t>(entry)]
                                  : std::string();
            }
        unit->RecolorAllObject(UnitColor(k));
        world_trace::UnitCreated(*unit, spawn._index);
        ++k;
    }
}

// Deals each island's pickups out among the characters like cards: random pickups, characters in
// turn. Ten pickups and three characters give shares of 4, 3 and 3. The island with the highest
// number is left out, so with islands 0 to 2 only 0 and 1 are dealt.
void GexaHelper::DealPickups() {
    if (_maxIndexIsland <= 0) return;
    std::vector<AllocateRes*> pool;
    for (int island = 0; island < _maxIndexIsland; ++island) {
        // Added before the empty-pool test, so there is one entry for each island number passed,
        // with or without pickups. Together with the one from Build this makes _maxIndexIsland + 1
        // entries.
        _combine.emplace_back();
        pool.clear();
        for (Gexa* tile : _allGexa)
            if (tile->_islandIndex == island && tile->_isSpawnRes)
                pool.insert(pool.end(), tile->_resourcesAllocate.begin(), tile->_resourcesAllocate.end());
        if (pool.empty()) continue;
        const int characters = static_cast<int>(_allUnit.size());
        // Without this test the turn counter would index an empty _allUnit below.
        if (characters == 0) {
            LogLevelError("_island", "island " + std::to_string(island) + " carries " + std::to_string(pool.size()) +
                                         " pickups but no character was created: they are not dealt");
            continue;
        }
        // Taken beforehand because the pool shrinks with each deal; a loop bounded by the live
        // size would stop about halfway.
        const std::size_t count = pool.size();
        int u = 0;
        for (std::size_t n = 0; n < count; ++n) {
            const int o = platform::random::Random::Range(0, static_cast<int>(pool.size()));
            // Wraps back to the first character after the last one. The counter starts anew on
            // each island, so the characters at the front of the list get the extra pickups each
            // time.
            if (u > characters - 1) u = 0;
            pool[static_cast<std::size_t>(o)]->_UnitOwner(_allUnit[static_cast<std::size_t>(u)]);
            // Removing the dealt pickup ensures that each entry is dealt exactly once, and that
            // the next random pick stays within the shorter pool.
            pool.erase(pool.begin() + o);
            ++u;
        }
        world_trace::PickupsDealt(island, static_cast<int>(count), characters);
    }
}

void GexaHelper::CreateShop(const std::vector<Gexa*>& tiles, Owner owner, const ShopParameters& record, bool unique,
                            int index) {
    if (!_ShopPrefab) return;
    // Each tile gets a shop of its own; a record with three tiles yields three separate shops that
    // share side, rotation and floor limit. The tile is changed only once its shop is known to
    // exist, so a failed clone leaves the tile as it was.
    for (Gexa* tile : tiles) {
        GameObject* clone = Instantiate(*_ShopPrefab, transform());
        Shop* shop = clone ? clone->GetComponentInChildren<Shop>(true) : nullptr;
        if (!shop) continue;
        tile->_isShop = true;
        // The tile under a shop is made solid and raised at once, with no delay and whether or not
        // an island covers it, before its neighbours are handled.
        tile->SetColliderTrigger(false);
        tile->PlathormIsPhVisible(true, 0.0f);
        tile->_PermamentBulding = true;
        tile->NeighborSpawn();
        tile->_Shop = shop;
        tile->_isBuldingTrig = true;
        // The clone was created without a position, so it is moved here to one unit above the
        // tile, turned by the record's Euler angles.
        clone->transform()->SetPositionAndRotation(tile->Position() + glm::vec3(0.0f, 1.0f, 0.0f),
                                                   platform::scene::Euler(record._rotation));
        _allShopsStr.push_back(shop);
        // Runs before the tile, side and floor limit are stored on the shop, so Init must not
        // depend on those values.
        shop->Init();
        shop->_targetGexa = tile;
        shop->_unique = unique;
        shop->_shopOwner = owner;
        shop->_maxGexFloors = record._floorAmount;
        // The template keeps its Shop on a child; on the root it is the clone that is named,
        // never the world manager above it.
        GameObject* named = shop->gameObject() == clone ? clone : shop->transform()->parent()->gameObject();
        named->name("Shop_" + std::to_string(index));
        world_trace::ShopPlaced(named->name(), owner, tile->_myIndex);
    }
}

// The goal building is attached to its tile and told which tile that is, but the tile gets none of
// the shop flags set by CreateShop. The offset is added to the tile's world position. A template
// without a Shop is still placed, as plain scenery.
void GexaHelper::PlaceGoalBuilding() {
    if (!_castle._prefab) return;
    Gexa* tile = GiveMeGexa(_castle._gexaIndex);
    if (!tile) return;  // reported by the checks
    GameObject* clone = Instantiate(*_castle._prefab, tile->Position() + _castle._relativePosition,
                                    platform::scene::Euler(_castle._rotation), tile->transform());
    if (!clone) return;
    if (Shop* goal = clone->GetComponentInChildren<Shop>(true)) goal->_targetGexa = tile;
    world_trace::GoalPlaced(_castle._gexaIndex);
}

// Places each decor object and raises tiles around it with the decor flag on and no dell list. The
// centre tile's index doubles as the island number, so decor on tile 57 raises island 57. It runs
// after the pickups were dealt and leaves _maxIndexIsland alone, so the finish and the dealing are
// unaffected.
void GexaHelper::PlaceDecorIslands() {
    const QueriesWithoutSync searches(scene());
    for (const Decor& decor : _decorObjects) {
        if (!decor._prefab) continue;
        Gexa* tile = GiveMeGexa(decor._gexaIndex);
        if (!tile) continue;  // reported by the checks
        Instantiate(*decor._prefab, tile->Position() + decor._relativePosition, platform::scene::Euler(decor._rotation),
                    tile->transform());
        const int raised = tile->CreateIsland(_radiusBase * static_cast<float>(decor._radius), decor._cancellGexas,
                                              decor._gexaIndex, true, nullptr);
        world_trace::DecorRaised(decor._gexaIndex, raised);
    }
}

// Enters a character in the world's list. The number stored on it starts at 0, while the name uses
// the counter after it was raised: the second character has indexUnit 1 and, if an opponent, the
// name "Enemy_2".
void GexaHelper::TakeUnit(Unit* unit) {
    if (!unit) return;
    unit->indexUnit = _indexUnit;
    ++_indexUnit;
    _allUnit.push_back(unit);
    // The player keeps its object's name. If a second player were entered, it would replace the
    // first in _player, though both stay in _allUnit.
    if (unit->_unitOwner == Owner::Player) {
        _player = unit;
        return;
    }
    const std::string name = "Enemy_" + std::to_string(_indexUnit);
    unit->gameObject()->name(name);
    // The parent is the character's own root; the world manager above it keeps its name.
    Transform* parent = unit->transform()->parent();
    if (parent && !transform()->IsChildOf(*parent)) parent->gameObject()->name(name);
}

// ---- Registration ----

void RegisterGexaHelper() {
    using platform::assets::TypeRegistry;
    // The strings are the keys under which the level data stores each value. A member can be
    // renamed freely as long as its string stays; changing a string cuts the member off from
    // existing data.
    TypeRegistry::Record<DellClass>("DellClass")
        .Field("_radiusDell", &DellClass::_radiusDell)
        .Field("_indexDellCentre", &DellClass::_indexDellCentre);
    TypeRegistry::Record<Island>("Island")
        .Field("index_Island_Number", &Island::index_Island_Number)
        .Field("CentreNumbGexa", &Island::CentreNumbGexa)
        .Field("CountCell", &Island::CountCell)
        .Field("CancellGaxaNumb", &Island::CancellGaxaNumb)
        .Field("_DellSettings", &Island::_DellSettings);
    TypeRegistry::Record<SpawnUnit>("SpawnUnit")
        .Field("_owner", &SpawnUnit::_owner)
        .Field("_index", &SpawnUnit::_index);
    TypeRegistry::Record<SpawnInfo>("SpawnInfo")
        .Field("_numb", &SpawnInfo::_numb)
        .Field("_countX", &SpawnInfo::_countX)
        .Field("_countY", &SpawnInfo::_countY)
        .Field("offsetX", &SpawnInfo::offsetX)
        .Field("offsetY", &SpawnInfo::offsetY);
    // _index is a list: each tile in it gets a shop with the settings of this record.
    TypeRegistry::Record<ShopParameters>("ShopParameters")
        .Field("_owner", &ShopParameters::_owner)
        .Field("_unique", &ShopParameters::_unique)
        .Field("_floorAmount", &ShopParameters::_floorAmount)
        .Field("_rotation", &ShopParameters::_rotation)
        .Field("_index", &ShopParameters::_index);
    TypeRegistry::Record<ShopGexaSettings>("ShopGexaSettings").Field("_shops", &ShopGexaSettings::_shops);
    TypeRegistry::Record<CastleShop>("CastleShop")
        .Field("_prefab", &CastleShop::_prefab)
        .Field("_gexaIndex", &CastleShop::_gexaIndex)
        .Field("_rotation", &CastleShop::_rotation)
        .Field("_relativePosition", &CastleShop::_relativePosition);
    TypeRegistry::Record<Decor>("Decor")
        .Field("_prefab", &Decor::_prefab)
        .Field("_gexaIndex", &Decor::_gexaIndex)
        .Field("_radius", &Decor::_radius)
        .Field("_cancellGexas", &Decor::_cancellGexas)
        .Field("_rotation", &Decor::_rotation)
        .Field("_relativePosition", &Decor::_relativePosition);

    // Only authored settings are listed. State that the build works out itself, such as the tile
    // offsets, _allGexa, _maxIndexIsland and _finishGexa, is left out on purpose of loading; a new
    // set-up field needs an entry here, or it keeps its default from the header.
    platform::scene::ComponentRegistry::Register<GexaHelper>("GexaHelper")
        .Field("_dontUseNewColors", &GexaHelper::_dontUseNewColors)
        .Field("colorChanger", &GexaHelper::colorChanger)
        .Field("_allColor", &GexaHelper::_allColor)
        .Field("_island", &GexaHelper::_island)
        .Field("_settShop", &GexaHelper::_settShop)
        .Field("_UnitSpawn", &GexaHelper::_UnitSpawn)
        .Field("_showIndex", &GexaHelper::_showIndex)
        .Field("_gexaPrefab", &GexaHelper::_gexaPrefab)
        .Field("_x", &GexaHelper::_x)
        .Field("_y", &GexaHelper::_y)
        .Field("_parent", &GexaHelper::_parent)
        .Field("_radiusBase", &GexaHelper::_radiusBase)
        .Field("_cellBaseCount", &GexaHelper::_cellBaseCount)
        .Field("_playerPrefab", &GexaHelper::_playerPrefab)
        .Field("_enemyPrefab", &GexaHelper::_enemyPrefab)
        .Field("_ShopPrefab", &GexaHelper::_ShopPrefab)
        .Field("_secondsLeftResourceForPvp", &GexaHelper::_secondsLeftResourceForPvp)
        .Field("_allocateResPl", &GexaHelper::_allocateResPl)
        .Field("_defaultDelayStateGod", &GexaHelper::_defaultDelayStateGod)
        .Field("_castle", &GexaHelper::_castle)
        .Field("_decorObjects", &GexaHelper::_decorObjects)
        .Field("_resGexIndexes", &GexaHelper::_resGexIndexes)
        .Field("_canFall", &GexaHelper::_canFall)
        .Field("_decorPrefabs", &GexaHelper::_decorPrefabs)
        .Field("_decorIndexes", &GexaHelper::_decorIndexes)
        .Field("_enemyNames", &GexaHelper::_enemyNames);
}
