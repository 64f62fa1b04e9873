/*
 * These tests drive a scene frame by frame and check which callbacks run, in which order and on
 * which objects. Most use recorder components that append "label.Callback" to a journal; a test
 * steps the scene, takes the journal, which empties it, and compares it with the expected
 * sequence. Adding, activating and cloning act inside the call, whereas Start waits for the next
 * frame and a requested destroy for the end of the frame. Time is shared global state, so it is
 * reset before a test and again wherever a test starts a fresh series of frames. Later parts cover
 * lost references, exceptions thrown by callbacks, lookups and clones of live objects.
 */
#include "platform/scene/scene.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ecs/ecs.h"
#include "platform/scene/registry.h"
#include "tests/platform/scene/test_support.h"

using namespace platform::scene;
using platform::log::LogType;
using platform::time::Time;
using scene_test::Journal;
using scene_test::LogCapture;
using scene_test::Recorder;
using scene_test::Step;

namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    // Declared before the scene: its tear-down still writes to them.
    Journal journal;
    LogCapture log;
    Scene scene;

    Recorder* Add(GameObject* o, const std::string& label) { return o->AddComponent<Recorder>(&journal, label); }
    // Leaves the journal empty, so an expectation sees just the callbacks since the previous Take.
    Journal Take() { return std::exchange(journal, {}); }
};

// ---------------------------------------------------------------------------------------
// Lifecycle order

TEST_F(SceneTest, AddComponentWakesAtOnceAndStartsInTheNextFrame) {
    GameObject* o = scene.CreateGameObject("A");
    Add(o, "a");
    EXPECT_EQ(Take(), (Journal{"a.Awake", "a.OnEnable"}));
    Step(scene, 0.02);  // exactly one physics step of 0.02 s
    EXPECT_EQ(Take(), (Journal{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    // Start must not come again in the second frame.
    Step(scene, 0.02);
    EXPECT_EQ(Take(), (Journal{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(SceneTest, ComponentsRunInWakeOrderWithinEachPass) {
    GameObject* o = scene.CreateGameObject("A");
    Add(o, "a");
    GameObject* p = scene.CreateGameObject("B");
    Add(p, "b");
    // This third recorder sits on A but wakes after the one on B. It therefore runs last: the
    // order follows waking, not the grouping by object.
    Add(o, "c");
    Take();
    Step(scene, 0.02);
    // A pass finishes for all components before the next begins, so no FixedUpdate comes before
    // the last Start.
    EXPECT_EQ(Take(), (Journal{"a.Start", "b.Start", "c.Start", "a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate",
                               "a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
}

// Components without a callback of a pass drop out of it; the others keep their order, and
// a component woken later runs after them.
struct UpdateOnly : Component {
    explicit UpdateOnly(Journal* j, std::string l) : journal(j), label(std::move(l)) {}
    void Update() override { journal->push_back(label + ".Update"); }
    Journal* journal;
    std::string label;
};
// Overrides nothing, so whatever the scene calls on it lands in the empty defaults of Component.
struct Silent : Component {};

TEST_F(SceneTest, PassesSkipComponentsWithoutTheirCallbackAndKeepTheOrderOfTheOthers) {
    GameObject* o = scene.CreateGameObject("A");
    o->AddComponent<Silent>();
    o->AddComponent<UpdateOnly>(&journal, "u");
    Add(o, "r");
    Take();
    // The first frame still has to call the empty defaults to learn that they are empty. The
    // following frames run with the shortened passes and must give the same order.
    for (int i = 0; i < 3; ++i) {
        Step(scene, 0.02);
        const Journal expected = i == 0 ? Journal{"r.Start", "r.FixedUpdate", "u.Update", "r.Update", "r.LateUpdate"}
                                        : Journal{"r.FixedUpdate", "u.Update", "r.Update", "r.LateUpdate"};
        EXPECT_EQ(Take(), expected) << "frame " << i;
    }
    GameObject* later = scene.CreateGameObject("B");
    later->AddComponent<UpdateOnly>(&journal, "v");
    // Disabling the object takes "u" and "r" out of the passes, which leaves "v" alone in the next
    // frame.
    o->SetActive(false);
    Take();
    Step(scene, 0.02);
    EXPECT_EQ(Take(), (Journal{"v.Update"}));
    o->SetActive(true);
    Take();
    Step(scene, 0.02);
    // Once active again, "u" and "r" return to their old places ahead of "v", because the order is
    // that of waking and not of enabling. There is no second "r.Start" either.
    EXPECT_EQ(Take(), (Journal{"r.FixedUpdate", "u.Update", "r.Update", "v.Update", "r.LateUpdate"}));
}

// The physics learns the same way which contact callbacks a component leaves empty: each
// empty default notes its own, on the component it is called on.
struct TriggerStayOnly : Component {
    // Does not call the base version, so nothing notes this callback as ignored.
    void OnTriggerStay(platform::physics::Collider*) override { ++stays; }
    int stays = 0;
};

TEST_F(SceneTest, EmptyContactCallbacksNoteThemselvesOnly) {
    GameObject* o = scene.CreateGameObject("A");
    auto* silent = o->AddComponent<Silent>();
    auto* listener = o->AddComponent<TriggerStayOnly>();
    using C = Component::Contact;
    // The calls go through base pointers, as they would from code that does not know the concrete
    // type.
    for (Component* c : {static_cast<Component*>(silent), static_cast<Component*>(listener)})
        for (C kind : {C::kCollisionEnter, C::kCollisionStay, C::kCollisionExit, C::kTriggerEnter, C::kTriggerStay,
                       C::kTriggerExit})
            EXPECT_FALSE(c->ignoresContact(kind)) << "nothing is known before the first call";
    // One call to an empty default marks that one kind; the stay and collision kinds remain
    // unknown.
    silent->OnTriggerEnter(nullptr);
    EXPECT_TRUE(silent->ignoresContact(C::kTriggerEnter));
    EXPECT_FALSE(silent->ignoresContact(C::kTriggerStay));
    EXPECT_FALSE(silent->ignoresContact(C::kCollisionEnter));
    // The same two calls on both components: the listener's own OnTriggerStay counts and leaves
    // its mark clear, while its inherited OnTriggerExit sets one.
    for (Component* c : {static_cast<Component*>(silent), static_cast<Component*>(listener)}) {
        c->OnTriggerStay(nullptr);
        c->OnTriggerExit(nullptr);
    }
    EXPECT_TRUE(silent->ignoresContact(C::kTriggerStay));
    EXPECT_TRUE(silent->ignoresContact(C::kTriggerExit));
    EXPECT_FALSE(listener->ignoresContact(C::kTriggerStay)) << "it has its own";
    EXPECT_TRUE(listener->ignoresContact(C::kTriggerExit));
    EXPECT_EQ(listener->stays, 1);
    // The marks live in the instance. A second Silent starts with none, although the first has
    // already learnt this kind.
    EXPECT_FALSE(o->AddComponent<Silent>()->ignoresContact(C::kTriggerEnter)) << "learnt per component";
}

TEST_F(SceneTest, PhysicsStepsFollowTheFixedStep) {
    struct Case {
        double dt;
        std::vector<int> stepsPerFrame;
    };
    // With a fixed step of 0.02 s the unused time carries over to the next frame. At 0.05 the
    // first frame makes 2 steps and keeps 0.01, so the second has 0.06 and makes 3. At 1.0 each
    // frame counts as 0.3333: 16 steps leave 0.0133, then 0.3467 gives 17 and leaves 0.0067, then
    // 0.34 gives 17 and leaves nothing, and the fourth frame is back at 16.
    const Case cases[] = {
        {0.02, {1, 1, 1, 1}},
        {0.01, {0, 1, 0, 1}},
        {0.05, {2, 3, 2, 3}},
        {1.0, {16, 17, 17, 16}},  // a long frame is clamped to 1/3 s first
    };
    for (const Case& c : cases) {
        // Without the reset, time left over from the previous case would shift the step counts of
        // this one.
        Time::Reset();
        // Declared before the scene so that it outlives it: the recorder still writes while the
        // scene is torn down.
        Journal j;
        Scene s;
        s.CreateGameObject("A")->AddComponent<Recorder>(&j, "a");
        for (int expected : c.stepsPerFrame) {
            j.clear();
            Step(s, c.dt);
            EXPECT_EQ(std::count(j.begin(), j.end(), "a.FixedUpdate"), expected) << "dt " << c.dt;
        }
    }
}

TEST_F(SceneTest, ComponentAddedDuringUpdateRunsFromTheNextFrame) {
    struct Spawner : Component {
        Journal* j = nullptr;
        bool done = false;
        void Update() override {
            // Update runs again in the second frame; without the flag it would add a second
            // recorder and spoil the expected journal.
            if (done) return;
            done = true;
            gameObject()->AddComponent<Recorder>(j, "late");
        }
    };
    auto* s = scene.CreateGameObject("A")->AddComponent<Spawner>();
    s->j = &journal;
    Step(scene);
    // Awake and OnEnable run inside AddComponent, but the newcomer does not join the LateUpdate
    // pass of the frame that is already under way.
    EXPECT_EQ(Take(), (Journal{"late.Awake", "late.OnEnable"}));
    Step(scene);
    EXPECT_EQ(Take(), (Journal{"late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

TEST_F(SceneTest, InactiveObjectsWakeWhenActivated) {
    GameObject* parent = scene.CreateGameObject("P");
    GameObject* child = scene.CreateGameObject("C", parent->transform());
    parent->SetActive(false);
    Add(parent, "p");
    Add(child, "c");
    Recorder* off = Add(child, "off");
    // Disabled before it has ever woken, so that activation later has to treat Awake and OnEnable
    // separately.
    off->enabled(false);
    // Adding a component to an object that is inactive through its parent wakes nothing yet.
    EXPECT_TRUE(Take().empty());
    // The child's own flag stays on; the inactive parent alone makes it inactive in the hierarchy.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    Step(scene);
    EXPECT_TRUE(Take().empty()) << "nothing runs on inactive objects";

    parent->SetActive(true);
    // Awake for every component; OnEnable only for enabled ones.
    EXPECT_EQ(Take(), (Journal{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "off.Awake"}));
    Step(scene);
    // Awake has run by now, but Start waits until the component is enabled as well.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "off.Start"), 0);
    Take();

    // Enabling calls OnEnable at once, and Start follows at the beginning of the next frame, ahead
    // of the physics step.
    off->enabled(true);
    EXPECT_EQ(Take(), (Journal{"off.OnEnable"}));
    Step(scene);
    EXPECT_EQ(Take(), (Journal{"off.Start", "p.FixedUpdate", "c.FixedUpdate", "off.FixedUpdate", "p.Update", "c.Update",
                               "off.Update", "p.LateUpdate", "c.LateUpdate", "off.LateUpdate"}));

    parent->SetActive(false);
    EXPECT_EQ(Take(), (Journal{"p.OnDisable", "c.OnDisable", "off.OnDisable"}));
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Journal{"p.OnEnable", "c.OnEnable", "off.OnEnable"})) << "no second Awake";
}

TEST_F(SceneTest, ReparentingUnderAnInactiveObjectDisables) {
    GameObject* hidden = scene.CreateGameObject("Hidden");
    hidden->SetActive(false);
    GameObject* o = scene.CreateGameObject("O");
    Add(o, "o");
    Take();
    // The object's own active flag is never touched here: the change of parent alone has to bring
    // the disable, and the return to the root level the enable.
    o->transform()->SetParent(hidden->transform());
    EXPECT_EQ(Take(), (Journal{"o.OnDisable"}));
    o->transform()->SetParent(nullptr);
    EXPECT_EQ(Take(), (Journal{"o.OnEnable"}));
}

TEST_F(SceneTest, FocusPauseAndQuitReachActiveEnabledComponents) {
    Add(scene.CreateGameObject("A"), "a");
    GameObject* off = scene.CreateGameObject("B");
    Add(off, "b");
    // The component on B is awake and enabled, so the inactive object is the sole reason it misses
    // the three messages.
    off->SetActive(false);
    Take();
    scene.SendApplicationFocus(false);
    scene.SendApplicationPause(true);
    scene.SendApplicationQuit();
    EXPECT_EQ(Take(), (Journal{"a.Focus(false)", "a.Pause(true)", "a.Quit"}));
}

// ---------------------------------------------------------------------------------------
// Destruction

TEST_F(SceneTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheChildren) {
    GameObject* parent = scene.CreateGameObject("P");
    GameObject* child = scene.CreateGameObject("C", parent->transform());
    GameObject* grandchild = scene.CreateGameObject("G", child->transform());
    struct Killer : Component {
        GameObject* victim = nullptr;
        Journal* j = nullptr;
        void Update() override {
            Destroy(victim);
            j->push_back(std::string("victim still there: ") + victim->name());
        }
    };
    // The killer has to wake before the recorders are added. Its Update then runs first in the
    // pass, and the recorders must already be skipped in that same pass.
    auto* killer = scene.CreateGameObject("K")->AddComponent<Killer>();
    killer->victim = parent;
    killer->j = &journal;
    Add(parent, "p");
    Add(child, "c");
    Add(grandchild, "g");
    Ref<GameObject> refParent(parent);
    Ref<Recorder> refChild(child->GetComponent<Recorder>());
    Step(scene);  // starts everything; the killer strikes in its first Update
    Journal j = Take();
    // Gives the position of an entry, or the size of the journal if it is missing, so a missing
    // first entry fails the comparison below.
    const auto at = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
    EXPECT_LT(at("victim still there: P"), at("p.OnDisable"));
    EXPECT_EQ(std::count(j.begin(), j.end(), "p.Update"), 0) << "no Update once destroyed";
    EXPECT_EQ(std::count(j.begin(), j.end(), "g.LateUpdate"), 0);
    // The whole subtree is disabled first, then destroyed.
    const Journal tail(j.end() - 6, j.end());
    EXPECT_EQ(tail,
              (Journal{"p.OnDisable", "c.OnDisable", "g.OnDisable", "p.OnDestroy", "c.OnDestroy", "g.OnDestroy"}));
    // References to the object and to a component on its child both read as empty after the free,
    // though nobody cleared them.
    EXPECT_FALSE(refParent);
    EXPECT_FALSE(refChild);
    // A lost reference can still be told from one that was never set.
    EXPECT_TRUE(refParent.wasAssigned());
    // The killer's object is the one left; the child and grandchild went with their parent.
    EXPECT_EQ(scene.objectCount(), 1);
    EXPECT_EQ(scene.Find("P"), nullptr);
    EXPECT_EQ(scene.rootObjects().size(), 1u);
}

TEST_F(SceneTest, DestroyingAComponentRemovesOnlyIt) {
    GameObject* o = scene.CreateGameObject("O");
    Recorder* a = Add(o, "a");
    Add(o, "b");
    Step(scene);
    Take();
    scene.Destroy(a);
    // Both requests fall in the same frame, yet OnDestroy must run once.
    scene.Destroy(a);  // twice is harmless
    // An object cannot be without its transform, so this request is refused with a logged error
    // and the object lives on, as the later Update of "b" shows.
    scene.Destroy(o->transform());
    EXPECT_TRUE(log.Contains(LogType::Error, "cannot be destroyed alone"));
    Step(scene);
    Journal j = Take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "a.OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "b.Update"), 1);
    EXPECT_EQ(o->GetComponents<Recorder>().size(), 1u);
}

TEST_F(SceneTest, DestroysRequestedByOnDestroyHappenInTheSameFrame) {
    struct Chain : Component {
        GameObject* next = nullptr;
        // Runs while the scene is already carrying out the destroys of this frame, so the request
        // arrives in the middle of that work.
        void OnDestroy() override {
            if (next) Destroy(next);
        }
    };
    GameObject* a = scene.CreateGameObject("A");
    GameObject* b = scene.CreateGameObject("B");
    a->AddComponent<Chain>()->next = b;
    Ref<GameObject> rb(b);
    scene.Destroy(a);
    // A single frame has to free both objects: the end of the frame goes on until no requests are
    // left.
    Step(scene);
    EXPECT_FALSE(rb);
    EXPECT_EQ(scene.objectCount(), 0);
}

TEST_F(SceneTest, NeverWokenObjectsGetNoOnDestroy) {
    GameObject* o = scene.CreateGameObject("O");
    // Set inactive before the component is added, so Awake never runs. OnDestroy is the
    // counterpart of Awake and stays away with it, as does OnDisable.
    o->SetActive(false);
    Add(o, "o");
    scene.Destroy(o);
    Step(scene);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SceneTest, ClearTearsEverythingDown) {
    Add(scene.CreateGameObject("A"), "a");
    Add(scene.CreateGameObject("B"), "b");
    Step(scene);
    Take();
    scene.Clear();
    // Clear works at once, without a frame, and finishes one root before it turns to the next: "a"
    // is disabled and destroyed before "b" is touched.
    EXPECT_EQ(Take(), (Journal{"a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_EQ(scene.objectCount(), 0);
}

// Code holding plain pointers across callbacks (the physics' contact delivery) relies on
// the count moving whenever anything of the scene is freed, and only then.
TEST_F(SceneTest, TheCountOfFreesMovesExactlyWhenObjectsOrComponentsAreFreed) {
    GameObject* a = scene.CreateGameObject("A");
    GameObject* b = scene.CreateGameObject("B");
    Recorder* r = Add(b, "b");
    Step(scene);
    // The count is compared with earlier readings and not with fixed numbers, since one destroy
    // may free several things.
    std::uint64_t frees = scene.freeCount();
    a->SetActive(false);
    r->enabled(false);
    Step(scene);
    EXPECT_EQ(scene.freeCount(), frees) << "disabling frees nothing";
    scene.Destroy(a);
    EXPECT_EQ(scene.freeCount(), frees) << "a destroy waits for the end of the frame";
    Step(scene);
    EXPECT_GT(scene.freeCount(), frees);
    frees = scene.freeCount();
    scene.Destroy(r);
    Step(scene);
    EXPECT_GT(scene.freeCount(), frees) << "a component alone";
    frees = scene.freeCount();
    // A frame with nothing to free must leave the count alone, or holders of plain pointers would
    // drop them for no reason.
    Step(scene);
    EXPECT_EQ(scene.freeCount(), frees);
    // The object B is still there after losing its recorder, so Clear has something to free.
    scene.Clear();
    EXPECT_GT(scene.freeCount(), frees);
}

// The guard takes any callable; what escapes it is logged and it says so.
TEST_F(SceneTest, TheGuardLogsWhatEscapesAndTellsWhetherItThrew) {
    int calls = 0;
    EXPECT_TRUE(Scene::Guard([&] { ++calls; }));
    EXPECT_FALSE(Scene::Guard([&] {
        ++calls;
        throw std::runtime_error("boom in a guard");
    }));
    // An int has no message to log, so it must be caught separately and reported as an unknown
    // exception.
    EXPECT_FALSE(Scene::Guard([] { throw 42; }));
    // The third callable does not count, so 2 means that the first two each ran once.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(log.Contains(LogType::Exception, "boom in a guard"));
    EXPECT_TRUE(log.Contains(LogType::Exception, "unknown exception"));
    EXPECT_EQ(log.Count(LogType::Exception), 2);
}

TEST_F(SceneTest, LostReferencesThrowInsteadOfDereferencing) {
    GameObject* o = scene.CreateGameObject("O");
    Ref<Transform> t(o->transform());
    Ref<Transform> never;
    EXPECT_NO_THROW((void)t->position());
    scene.Destroy(o);
    Step(scene);
    // Asking with get() returns null for a lost reference; going through the arrow throws instead.
    EXPECT_EQ(t.get(), nullptr);
    EXPECT_THROW((void)t->position(), MissingReferenceError);
    // A reference that was never assigned throws the same type of exception as a lost one.
    EXPECT_THROW((void)never->position(), MissingReferenceError);

    // Inside a callback the host's guard logs it and the frame goes on.
    struct User : Component {
        Ref<Transform> target;
        int updates = 0;
        void Update() override {
            ++updates;
            (void)target->position();
        }
    };
    auto* user = scene.CreateGameObject("U")->AddComponent<User>();
    // Copying a lost reference is allowed, and the copy still knows that its target was destroyed:
    // the message logged below says so.
    user->target = t;
    Step(scene);
    Step(scene);
    // The exception does not switch the component off: Update is called again in the second frame
    // and logs a second time. The two throws checked above were caught by the test and are not in
    // the count.
    EXPECT_EQ(user->updates, 2);
    EXPECT_EQ(log.Count(LogType::Exception), 2);
    EXPECT_TRUE(log.Contains(LogType::Exception, "has been destroyed"));
}

// ---------------------------------------------------------------------------------------
// Exceptions

struct Thrower : Component {
    std::string where;
    int calls = 0;
    // Throws from the one callback whose name matches "where", so a single type can fail at any of
    // the eight points of the lifecycle.
    void Check(const char* callback) {
        if (where == callback) {
            ++calls;
            throw std::runtime_error(std::string("boom in ") + callback);
        }
    }
    void Awake() override { Check("Awake"); }
    void OnEnable() override { Check("OnEnable"); }
    void Start() override { Check("Start"); }
    void FixedUpdate() override { Check("FixedUpdate"); }
    void Update() override { Check("Update"); }
    void LateUpdate() override { Check("LateUpdate"); }
    void OnDisable() override { Check("OnDisable"); }
    void OnDestroy() override { Check("OnDestroy"); }
};

TEST_F(SceneTest, AThrowingCallbackIsLoggedAndEverythingElseRuns) {
    for (const char* where :
         {"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "OnDisable", "OnDestroy"}) {
        Time::Reset();
        // A fresh capture for each callback name, so that the counts below start at zero.
        LogCapture capture;
        Journal j;
        {
            Scene s;
            GameObject* o = s.CreateGameObject("O");
            // The flag has to be set before Awake runs, so the component is added inactive.
            o->SetActive(false);
            o->AddComponent<Thrower>()->where = where;
            // Added after the thrower, hence behind it in the passes. If an exception ended a
            // pass, this one would miss its callback.
            o->AddComponent<Recorder>(&j, "after");
            o->SetActive(true);
            Step(s, 0.02);
            Step(s, 0.02);
            // Requested between frames and carried out in the third step. The object gets no
            // further updates there, which is why two are expected and not three.
            s.Destroy(o);
            Step(s, 0.02);
        }
        const bool perFrame =
            std::string(where) == "FixedUpdate" || std::string(where) == "Update" || std::string(where) == "LateUpdate";
        // Frames of 0.02 s hold one physics step each, so the FixedUpdate, Update and LateUpdate
        // cases throw twice. The other callbacks run once in the life of the component here.
        EXPECT_EQ(capture.Count(LogType::Exception), perFrame ? 2 : 1) << where;
        EXPECT_TRUE(capture.Contains(LogType::Exception, std::string("boom in ") + where)) << where;
        // The component after the thrower saw every callback of both frames.
        EXPECT_EQ(std::count(j.begin(), j.end(), "after.Update"), 2) << where;
        EXPECT_EQ(std::count(j.begin(), j.end(), "after.OnDestroy"), 1) << where;
    }
}

// ---------------------------------------------------------------------------------------
// Lookups

struct Marker : Component {
    int value = 0;
};
// Derived from Marker so that lookups by the base type have to find it too.
struct SpecialMarker : Marker {};

TEST_F(SceneTest, LookupsWalkTheHierarchyInOrderAndSkipInactive) {
    GameObject* root = scene.CreateGameObject("Root");
    GameObject* a = scene.CreateGameObject("A", root->transform());
    GameObject* b = scene.CreateGameObject("B", root->transform());
    GameObject* a1 = scene.CreateGameObject("A1", a->transform());
    a1->AddComponent<Marker>()->value = 1;
    b->AddComponent<SpecialMarker>()->value = 2;
    a->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Marker>()->value, 2) << "A is inactive";
    // With inactive objects included, A's subtree is searched before its sibling B, so the marker
    // on A1 comes first.
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true)->value, 1);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
    // Asking for the derived type does not match a plain Marker.
    EXPECT_EQ(root->GetComponentInChildren<SpecialMarker>()->value, 2);
    // The search upwards begins at the object itself: the marker is on A1 and none of its
    // ancestors has one.
    EXPECT_EQ(a1->GetComponentInParent<Marker>(true)->value, 1);
    EXPECT_EQ(b->GetComponentInParent<Transform>(), b->transform());
    EXPECT_EQ(scene.FindObjectOfType<Marker>()->value, 2);
    EXPECT_EQ(scene.FindObjectsOfType<Marker>(true).size(), 2u);
    // A plain name finds an object at any level, not just a root.
    EXPECT_EQ(scene.Find("B"), b);
    EXPECT_EQ(scene.Find("A1"), nullptr) << "inactive objects are not found";
    // A name with slashes is followed as a path from a root.
    EXPECT_EQ(scene.Find("Root/B"), b);
    EXPECT_EQ(root->transform()->Find("A/A1"), a1->transform()) << "Transform::Find sees inactive children";
    b->tag("Unit");
    EXPECT_EQ(scene.FindWithTag("Unit"), b);
    EXPECT_TRUE(b->CompareTag("Unit"));
    // "Untagged" is the tag an object starts with. B now has another one, and A and A1 are
    // inactive, which leaves Root.
    EXPECT_EQ(scene.FindGameObjectsWithTag("Untagged").size(), 1u);
}

TEST_F(SceneTest, HashCodesAreUniqueAndStable) {
    std::set<int> seen;
    for (int i = 0; i < 50; ++i) {
        GameObject* o = scene.CreateGameObject("O");
        // Objects and their transforms go into one set, so an id used by both kinds would be
        // caught as well.
        EXPECT_TRUE(seen.insert(o->GetHashCode()).second);
        EXPECT_TRUE(seen.insert(o->transform()->GetHashCode()).second);
        EXPECT_EQ(o->GetHashCode(), o->GetInstanceID());
    }
}

TEST_F(SceneTest, ObjectsCarryAnEntityLink) {
    GameObject* o = scene.CreateGameObject("O");
    // This must be asked first: the call to entityLink() below creates the link, which starts out
    // unlinked.
    EXPECT_FALSE(o->hasEntityLink());
    EXPECT_FALSE(o->entityLink().isLinked());
    EXPECT_TRUE(o->hasEntityLink());
}

// ---------------------------------------------------------------------------------------
// Clones of live objects

struct Tracer : Component {
    // Static because a clone wakes inside Instantiate, before the test could hand it a journal. It
    // has to be set before the first Tracer wakes, since Awake writes through it.
    static inline Journal* sink = nullptr;
    std::string label;
    Ref<Transform> target;
    Ref<GameObject> outside;
    int number = 0;
    void Awake() override { sink->push_back(label + ".Awake"); }
    void OnEnable() override { sink->push_back(label + ".OnEnable"); }
    void Start() override { sink->push_back(label + ".Start"); }
};

TEST_F(SceneTest, CloningALiveObjectWakesTheCloneInsideTheCall) {
    // The registered fields are what a clone carries over from its source.
    ComponentRegistry::Register<Tracer>("Tracer")
        .Field("label", &Tracer::label)
        .Field("target", &Tracer::target)
        .Field("outside", &Tracer::outside)
        .Field("number", &Tracer::number);
    Tracer::sink = &journal;
    GameObject* other = scene.CreateGameObject("Other");
    GameObject* root = scene.CreateGameObject("Unit");
    GameObject* hand = scene.CreateGameObject("Hand", root->transform());
    hand->transform()->localPosition({1, 2, 3});
    auto* t = root->AddComponent<Tracer>();
    t->label = "root";
    // One reference points into the hierarchy to be cloned and the other out of it, since a clone
    // has to treat the two differently.
    t->target = hand->transform();
    t->outside = other;
    t->number = 7;
    hand->AddComponent<Tracer>()->label = "hand";
    root->transform()->position({10, 0, 0});
    // Drops the entries from adding the tracers, which woke before their labels were set.
    Take();

    // Never registered, so the clone has to leave it out and log an error while the rest is still
    // copied.
    struct Unregistered : Component {};
    root->AddComponent<Unregistered>();

    // The quaternion takes w first, so this is no rotation. The position given replaces the
    // source's own (10, 0, 0).
    GameObject* clone = scene.Instantiate(*root, glm::vec3(0, 5, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(clone, nullptr);
    // The labels already show in Awake, so the fields are copied before the clone wakes. The
    // parent's component comes before the child's.
    EXPECT_EQ(Take(), (Journal{"root.Awake", "root.OnEnable", "hand.Awake", "hand.OnEnable"}));
    EXPECT_EQ(clone->name(), "Unit(Clone)");
    EXPECT_EQ(clone->transform()->position(), glm::vec3(0, 5, 0));
    auto* ct = clone->GetComponent<Tracer>();
    EXPECT_EQ(ct->number, 7);
    // References into the copied hierarchy point at the copy; others keep their target.
    EXPECT_EQ(ct->target.get(), clone->transform()->Find("Hand"));
    EXPECT_EQ(ct->outside.get(), other);
    EXPECT_EQ(ct->target->localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(clone->GetComponent<Unregistered>(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "is not registered"));

    // The component form returns the clone's counterpart.
    Tracer* handCopy = scene.Instantiate(*hand->GetComponent<Tracer>(), root->transform());
    ASSERT_NE(handCopy, nullptr);
    EXPECT_EQ(handCopy->transform()->parent(), root->transform());
    EXPECT_EQ(handCopy->transform()->localPosition(), glm::vec3(1, 2, 3)) << "keeps its local pose under a parent";
    Step(scene);
    // The original had not seen a frame before, so it starts in the same step as its clone. The
    // copied hand has another label and does not count.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "root.Start"), 2) << "original and clone";
}

}  // namespace
