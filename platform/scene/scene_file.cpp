/*
 * Turns JSON descriptions into game objects and writes live objects back into the same JSON form.
 * SceneBuilder works in two passes: Build makes the objects and collects their references, then
 * Finish resolves those once all ids are known. After that the result is either attached and woken
 * or thrown away whole. Cloning a live object takes the same road, with CloneWriter producing the
 * description first. A template is built once as an inert prototype to check it, and its clones
 * are rebuilt from the description it keeps. Problems gather in a ReadContext, so one pass can
 * report several.
 */
#include "platform/scene/scene_file.h"

#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/assets/detail.h"
#include "platform/log/engine_log.h"
#include "platform/scene/registry.h"
#include "platform/scene/template.h"
#include "platform/scene/vector_math.h"

namespace platform::scene {

using assets::Json;
using assets::LoadError;
using assets::ReadContext;
using log::EngineLog;

// ---------------------------------------------------------------------------------------
// Component registry

namespace {
// A function-local static is made on first use, so components can register from static
// initialisers in other source files whatever order those run in. The transparent std::less<> lets
// lookups take a string_view without making a std::string.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& factories() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> f;
    return f;
}
}  // namespace

assets::TypeInfo& ComponentRegistry::Add(std::string name, std::type_index type, Factory factory) {
    // The name must be copied into the map before the next line moves it away. Adding a name again
    // replaces its factory.
    factories()[name] = std::move(factory);
    return assets::TypeRegistry::Add(std::move(name), assets::TypeKind::Component, type, {});
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = factories().find(name);
    // An unknown name gives null, which ReadComponent turns into a problem of the file.
    return it == factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::IsRegistered(std::string_view name) { return factories().contains(name); }

const assets::TypeInfo* ComponentRegistry::TypeOf(const Component& component) {
    // typeid on a reference yields the object's real class, so a class derived from a registered
    // component is looked up as itself and not as its base.
    const assets::TypeInfo* info = assets::TypeRegistry::Find(std::type_index(typeid(component)));
    return info && info->kind == assets::TypeKind::Component ? info : nullptr;
}

std::vector<std::string> ComponentRegistry::names() {
    std::vector<std::string> out;
    // The map is ordered, so the names come out sorted rather than in order of registration.
    for (const auto& [n, f] : factories()) out.push_back(n);
    return out;
}

// ---------------------------------------------------------------------------------------
// Building objects from descriptions

namespace {

// Holds back the references met while fields are read. A reference may name an object that comes
// later in the description, so it is queued here with its place and resolved by
// SceneBuilder::Finish.
class BuilderContext : public ReadContext {
public:
    using ReadContext::ReadContext;
    // The place is kept in parts: the object's whole path is made only for a problem.
    struct Pending {
        Json value;
        // Called with the resolved target; returns an empty string on success, otherwise the text
        // of the problem.
        ReferenceBinder bind;
        const GameObject* object = nullptr;
        std::string component;
        std::string field;
    };
    void DeferReference(const Json& value, ReferenceBinder bind) override {
        // The place is captured now because the context has moved on to other objects by the time
        // Finish reports a problem. Build must therefore have set current before any field is
        // read.
        pending.push_back({value, std::move(bind), current, component(), fieldPath()});
    }
    std::vector<Pending> pending;
    const GameObject* current = nullptr;  // the object whose members are being read
};

const std::set<std::string>& ObjectKeys() {
    static const std::set<std::string> k{"name", "id", "tag", "layer", "active", "transform", "components", "children"};
    return k;
}

}  // namespace

// Builds objects from one description. The order is Build for each root, then Finish, then
// attaching and waking, or Discard if Finish returned false. Objects with problems are mostly
// still built, so the rest of the description gets checked too; the failure shows in Finish.
class SceneBuilder {
public:
    // scene == nullptr builds inert prototypes owned by `prototypes`.
    SceneBuilder(Scene* scene, std::vector<std::unique_ptr<GameObject>>* prototypes, BuilderContext& context,
                 const std::vector<Object*>* externals = nullptr)
        : scene_(scene), prototypes_(prototypes), ctx_(context), externals_(externals) {}

    // `depth` counts the objects above this one. The object path of problems grows and
    // shrinks in place, so a deep hierarchy costs no copies of long paths.
    GameObject* Build(const Json& desc, Transform* parent, std::size_t index, std::size_t depth = 0) {
        // Clears the component left by the object read before, which would otherwise appear in
        // this object's problems.
        ctx_.component("");
        if (!desc.is_object()) {
            // Without a readable name the place is the index among the siblings, so the third
            // entry shows as "#2".
            const std::size_t mark = ctx_.EnterObject("#" + std::to_string(index));
            ctx_.Error(std::string("expected an object, got ") + assets::JsonTypeName(desc));
            ctx_.LeaveObject(mark);
            return nullptr;
        }
        std::string name;
        auto nameIt = desc.find("name");
        if (nameIt != desc.end() && nameIt->is_string()) {
            name = nameIt->get<std::string>();
        }
        std::string shown = name.empty() ? "#" + std::to_string(index) : name;
        const std::size_t mark = ctx_.EnterObject(shown);
        // Takes this object's part off the path again on each way out, including the early return
        // below.
        struct Leave {
            ReadContext& context;
            std::size_t mark;
            ~Leave() { context.LeaveObject(mark); }
        } leave{ctx_, mark};
        // Bounds the recursion. Roots have depth 0, so with a limit of 3 the depths 0, 1 and 2 are
        // built and an object at depth 3 is refused along with its children.
        if (depth >= kMaxObjectDepth) {
            ctx_.Error("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels; this one is not read");
            return nullptr;
        }
        // A missing name is reported but does not stop the build, so problems further down come
        // out in the same run.
        if (nameIt == desc.end()) ctx_.Error("the object has no \"name\"");
        else if (!nameIt->is_string()) ctx_.Error("\"name\" must be a string");

        for (auto it = desc.begin(); it != desc.end(); ++it)
            if (!ObjectKeys().count(it.key()))
                ctx_.Error("unknown member \"" + it.key() +
                           "\" (an object has name, id, tag, layer, active, transform, components, children)");

        GameObject* o = NewObject(name);
        // Recorded before the children are read, which gives the pre-order and lets Discard find
        // the object even if something below it fails.
        created.push_back(o);
        shown_.emplace(o, std::move(shown));
        ctx_.current = o;
        // Both directions of the link are set by hand here, so the counter and the cached world
        // pose have to be updated here too.
        if (parent) {
            o->transform_->parent_ = parent;
            ++GameObject::activityChanges_;
            parent->children_.push_back(o->transform_);
            o->transform_->invalidateWorld();
        }

        if (auto it = desc.find("id"); it != desc.end()) {
            if (!it->is_string() || it->get<std::string>().empty()) {
                ctx_.Error("\"id\" must be a non-empty string");
            } else {
                const auto id = it->get<std::string>();
                // emplace keeps the first owner of an id. If two objects use "door", the second is
                // reported, and the message can name the first through pos.
                auto [pos, fresh] = ids_.emplace(id, o);
                if (!fresh) ctx_.Error("the id \"" + id + "\" is used twice (also by " + PathOf(pos->second) + ")");
            }
        }
        if (auto it = desc.find("tag"); it != desc.end()) {
            if (it->is_string()) o->tag_ = it->get<std::string>();
            else ctx_.Error("\"tag\" must be a string");
        }
        if (auto it = desc.find("layer"); it != desc.end()) {
            ReadContext::Scope scope(ctx_, "layer");
            // Read into a local first, so the object's layer stays as it was when the value is not
            // an integer from 0 to 31.
            long long v = 0;
            if (assets::detail::ReadInteger(*it, 0, 31, v, ctx_)) o->layer_ = static_cast<int>(v);
        }
        if (auto it = desc.find("active"); it != desc.end()) {
            ReadContext::Scope scope(ctx_, "active");
            assets::FieldTraits<bool>::Read(*it, o->activeSelf_, ctx_);
        }
        if (auto it = desc.find("transform"); it != desc.end()) ReadPose(*it, *o->transform_);

        if (auto it = desc.find("components"); it != desc.end()) {
            if (!it->is_array()) {
                ctx_.Error("\"components\" must be an array");
            } else {
                for (std::size_t i = 0; i < it->size(); ++i) ReadComponent((*it)[i], *o, i);
            }
        }
        ctx_.component("");
        // Children come last because each child's Build moves the context's current object and
        // component on to itself and does not put them back. Reading a field of this object
        // afterwards would file it under the wrong one.
        if (auto it = desc.find("children"); it != desc.end()) {
            if (!it->is_array()) {
                ctx_.Error("\"children\" must be an array");
            } else {
                for (std::size_t i = 0; i < it->size(); ++i) Build((*it)[i], o->transform_, i, depth + 1);
            }
        }
        return o;
    }

    // Resolves the references; true when the whole build is sound.
    bool Finish() {
        // Runs after all objects exist, so forward and circular references resolve like any other.
        // One bad reference does not stop the loop.
        for (auto& p : ctx_.pending) {
            std::string problem;
            Object* target = Resolve(p.value, problem);
            if (target) problem = p.bind(target);
            // Added with a place made from the stored parts, since the context's own path no
            // longer points at this object.
            if (!problem.empty()) ctx_.AddProblem(WhereOf(p) + ": " + problem);
        }
        ctx_.pending.clear();
        // Covers the problems met during Build as well as those of the references above.
        return ctx_.ok();
    }

    // Frees everything built (nothing was woken).
    void Discard() {
        if (scene_) {
            // Removes just the objects this builder made; others in the scene stay. Call it after
            // Finish, which still follows pointers to these objects for its messages.
            std::set<GameObject*> gone(created.begin(), created.end());
            std::erase_if(scene_->objects_,
                          [&](const std::unique_ptr<GameObject>& o) { return gone.count(o.get()) != 0; });
        } else if (prototypes_) {
            // Empties the whole list, so the list passed in must hold nothing but this builder's
            // prototypes.
            prototypes_->clear();
        }
        created.clear();
    }

    std::vector<GameObject*> created;  // pre-order

private:
    // "World/Tiles/Tile" for a built object.
    std::string PathOf(const GameObject* o) const {
        // Climbs from the object to its root, collecting pointers into shown_, then joins them in
        // reverse. Elements of an unordered_map keep their address, so no name is copied on the
        // way.
        std::vector<const std::string*> names;
        for (; o; o = o->transform_->parent_ ? o->transform_->parent_->gameObject_ : nullptr) {
            auto it = shown_.find(o);
            // An ancestor this builder did not make has no entry, and the path starts below it.
            if (it == shown_.end()) break;
            names.push_back(&it->second);
        }
        std::string path;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (!path.empty()) path += '/';
            path += **it;
        }
        return path;
    }

    std::string WhereOf(const BuilderContext::Pending& p) const {
        // Joins the parts that are not empty, for example "level.json: World/Door: Hinge: target".
        // Finish adds the problem after it.
        std::string where = ctx_.file();
        for (const std::string& part : {PathOf(p.object), p.component, p.field}) {
            if (part.empty()) continue;
            if (!where.empty()) where += ": ";
            where += part;
        }
        return where;
    }

    GameObject* NewObject(const std::string& name) {
        if (scene_) return scene_->NewObject(name);
        // The raw pointer handed out stays valid when the vector grows, because only the
        // unique_ptr moves and not the object.
        prototypes_->push_back(std::unique_ptr<GameObject>(new GameObject(nullptr, name)));
        return prototypes_->back().get();
    }

    void ReadPose(const Json& value, Transform& t) {
        ReadContext::Scope scope(ctx_, "transform");
        if (!value.is_object()) {
            ctx_.Error(std::string("expected an object with position, rotation and scale, got ") +
                       assets::JsonTypeName(value));
            return;
        }
        assets::WriteContext unused;
        // Each member is optional, and one that is absent leaves that part of the pose unchanged.
        for (auto it = value.begin(); it != value.end(); ++it) {
            ReadContext::Scope inner(ctx_, it.key());
            if (it.key() == "position") assets::FieldTraits<glm::vec3>::Read(*it, t.localPosition_, ctx_);
            else if (it.key() == "rotation") assets::FieldTraits<glm::quat>::Read(*it, t.localRotation_, ctx_);
            else if (it.key() == "scale") assets::FieldTraits<glm::vec3>::Read(*it, t.localScale_, ctx_);
            else ctx_.Error("unknown member (a transform has position, rotation and scale)");
        }
        // The local values were written directly, past any setter, so the cached world pose has to
        // be dropped here.
        t.invalidateWorld();
    }

    void ReadComponent(const Json& c, GameObject& o, std::size_t index) {
        // Until the type is known, problems point at the entry by index, such as "components[2]";
        // after that the type name takes its place.
        ctx_.component("components[" + std::to_string(index) + "]");
        if (!c.is_object()) {
            ctx_.Error(std::string("expected {\"type\": ..., \"fields\": {...}}, got ") + assets::JsonTypeName(c));
            return;
        }
        auto typeIt = c.find("type");
        if (typeIt == c.end() || !typeIt->is_string()) {
            ctx_.Error("the component has no \"type\" string");
            return;
        }
        const auto type = typeIt->get<std::string>();
        ctx_.component(type);
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                ctx_.Error("unknown member \"" + it.key() + "\" (a component has type, enabled and fields)");
        // Each object already has its transform_, which ReadPose fills, so a second one is
        // refused.
        if (type == "Transform") {
            ctx_.Error("the Transform is given by the object's \"transform\", not as a component");
            return;
        }
        std::unique_ptr<Component> comp = ComponentRegistry::Create(type);
        const assets::TypeInfo* info = assets::TypeRegistry::Find(assets::TypeKind::Component, type);
        // The factory and the field list sit in two registries, both filled by
        // ComponentRegistry::Add, and both are needed to go on.
        if (!comp || !info) {
            ctx_.Error("unknown component type \"" + type + "\"");
            return;
        }
        // The owner is set before the fields are read, so the component already knows its object
        // at that point.
        comp->gameObject_ = &o;
        if (auto it = c.find("enabled"); it != c.end()) {
            ReadContext::Scope scope(ctx_, "enabled");
            assets::FieldTraits<bool>::Read(*it, comp->enabled_, ctx_);
        }
        // The raw pointer is taken before the move. The object owns the component from the next
        // line on, even if one of its fields turns out bad.
        Component* raw = comp.get();
        o.components_.push_back(std::move(comp));
        if (auto it = c.find("fields"); it != c.end()) info->ReadFields(raw, *it, ctx_);
    }

    // Finds the target of one stored reference. Null comes with a text in problem, so the caller
    // can tell what went wrong.
    Object* Resolve(const Json& value, std::string& problem) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() != "ref" && it.key() != "external" && it.key() != "component") {
                problem = "unknown member \"" + it.key() + "\" in a reference (it has ref and component)";
                return nullptr;
            }
        }
        GameObject* obj = nullptr;
        Object* direct = nullptr;
        // "external" counts only while a live object is being cloned. In a file it is passed over,
        // and the missing "ref" is then reported.
        if (auto it = value.find("external"); it != value.end() && externals_) {
            // A value that is not an unsigned number becomes size(), which is out of range. With
            // two externals, 1 gives the second one, while "x" becomes 2 and ends in the message
            // below.
            const auto n = it->is_number_unsigned() ? it->get<std::size_t>() : externals_->size();
            if (n < externals_->size()) direct = (*externals_)[n];
            if (!direct) {
                problem = "the referenced object is gone";
                return nullptr;
            }
            return direct;
        }
        auto ref = value.find("ref");
        if (ref == value.end() || !ref->is_string()) {
            problem = "a reference needs \"ref\": the id of an object of this file";
            return nullptr;
        }
        auto found = ids_.find(ref->get<std::string>());
        if (found == ids_.end()) {
            problem = "no object of this file has the id \"" + ref->get<std::string>() + "\"";
            return nullptr;
        }
        obj = found->second;
        if (auto comp = value.find("component"); comp != value.end()) {
            // The index counts in the object's built component list, not in the JSON array. With 3
            // components 0 to 2 are accepted; 3 is too large and -1 is not unsigned. The list is
            // complete by now because Finish runs after Build.
            if (!comp->is_number_unsigned() || comp->get<std::size_t>() >= obj->components_.size()) {
                problem = "\"component\" must be the index of one of the " + std::to_string(obj->components_.size()) +
                          " components of '" + PathOf(obj) + "'";
                return nullptr;
            }
            return obj->components_[comp->get<std::size_t>()].get();
        }
        return obj;
    }

    // The callers here give either a scene or a prototype list, and that choice decides who owns
    // the new objects and how Discard frees them.
    Scene* scene_;
    std::vector<std::unique_ptr<GameObject>>* prototypes_;
    BuilderContext& ctx_;
    // The live objects outside the cloned hierarchy, addressed by index; null when building from a
    // file or template.
    const std::vector<Object*>* externals_;
    // Belongs to one builder, so two clones of the same template can use the same ids without
    // clashing.
    std::map<std::string, GameObject*> ids_;
    std::unordered_map<const GameObject*, std::string> shown_;  // each object's part of its path

public:
    // Builds one root object from a description into a scene, attaches and wakes it.
    static GameObject* InstantiateDescription(Scene& scene, const Json& desc, const std::string& file,
                                              const std::vector<Object*>* externals, const glm::vec3* position,
                                              const glm::quat* rotation, Transform* parent) {
        // A parent that cannot be used is logged and dropped; the clone is still made, as a root.
        if (parent && (parent->gameObject()->scene() != &scene || parent->gameObject()->destroyed_)) {
            EngineLog::Error("Instantiate: the parent '" + parent->name() +
                             "' is not a live object of this scene; the clone becomes a root");
            parent = nullptr;
        }
        BuilderContext ctx(file);
        SceneBuilder builder(&scene, nullptr, ctx, externals);
        // Built without the parent, which is linked only once Finish has succeeded. A failed build
        // thus leaves no pointer to a freed object in the parent's children.
        GameObject* root = builder.Build(desc, nullptr, 0);
        // Finish stands first in the condition so that it runs, and reports bad references, even
        // when there is no root.
        if (!builder.Finish() || !root) {
            builder.Discard();
            // The LoadError serves only to format the list of problems. Nothing is thrown, and the
            // caller gets null.
            EngineLog::Error(std::string("Instantiate failed:\n") + LoadError(ctx.problems()).what());
            return nullptr;
        }
        // Added on each cloning, so a copy of "Box(Clone)" is named "Box(Clone)(Clone)".
        root->name_ += "(Clone)";
        if (parent) {
            root->transform_->parent_ = parent;
            ++GameObject::activityChanges_;
            parent->children_.push_back(root->transform_);
            root->transform_->invalidateWorld();
        } else {
            scene.AddRoot(root);
        }
        // The pose is set after the parent link, since position() and rotation() deal in world
        // space and their local values depend on the parent.
        if (position) root->transform_->position(*position);
        if (rotation) root->transform_->rotation(*rotation);
        // Waking comes last, when references, parent and pose are all in place.
        scene.Wake(*root);
        return root;
    }

    static bool BuildPrototype(Template& tpl, const Json& desc, const std::string& file,
                               std::vector<std::unique_ptr<GameObject>>& owner, GameObject*& root,
                               std::vector<std::string>& problems) {
        // A context of its own keeps this build's pending references and object path apart from
        // those of the asset being read. The problems are handed back as text.
        BuilderContext ctx(file);
        SceneBuilder builder(nullptr, &owner, ctx);
        root = builder.Build(desc, nullptr, 0);
        const bool ok = builder.Finish() && root;
        if (!ok) {
            builder.Discard();
            root = nullptr;
            problems = ctx.problems();
            return false;
        }
        // Marks the root so that Scene::Instantiate, when given a prototype, goes to the
        // template's description instead of writing the object out again. Prototypes are neither
        // attached to a scene nor woken.
        root->prototypeOf_ = &tpl;
        return true;
    }

    static void LoadDocument(Scene& scene, const Json& doc, const std::string& file) {
        BuilderContext ctx(file);
        if (!doc.is_object() || !doc.contains("objects")) {
            ctx.Error("a scene file is {\"objects\": [...]}");
            // Throws at once, since there is no object list to go on with. Unknown members further
            // down are merely collected.
            ctx.ThrowIfFailed();
        }
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects") ctx.Error("unknown member \"" + it.key() + "\" (a scene file has \"objects\")");
        const Json& objects = doc["objects"];
        if (!objects.is_array()) {
            ctx.Error("\"objects\" must be an array");
            ctx.ThrowIfFailed();
        }
        SceneBuilder builder(&scene, nullptr, ctx);
        std::vector<GameObject*> roots;
        // An entry that could not be built gives null and is left out; its problem is already in
        // the context, so Finish will fail.
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (GameObject* r = builder.Build(objects[i], nullptr, i)) roots.push_back(r);
        // A scene loads whole or not at all: one problem anywhere removes all objects built here
        // before the exception leaves.
        if (!builder.Finish()) {
            builder.Discard();
            ctx.ThrowIfFailed();
        }
        // All roots are attached before the first is woken, so code that runs on waking finds the
        // complete scene.
        for (GameObject* r : roots) scene.AddRoot(r);
        // Waking one root may destroy another that is still waiting, hence the check for each.
        for (GameObject* r : roots)
            if (!r->destroyed_) scene.Wake(*r);
    }
};

// ---------------------------------------------------------------------------------------
// Writing live objects

namespace {

// Writes a live hierarchy as a description SceneBuilder can read. AssignIds must run over the
// whole hierarchy before Write, because a reference may point to an object that is written later.
class CloneWriter : public assets::WriteContext {
public:
    CloneWriter(std::vector<Object*>* externals) : externals_(externals) {}

    void AssignIds(const GameObject& o) {
        // The right side of an assignment is evaluated first, so size() does not yet count the new
        // entry: the root gets "#0", its first child "#1", and so on in pre-order.
        ids_[&o] = "#" + std::to_string(ids_.size());
        for (const Transform* c : o.transform()->children()) AssignIds(*c->gameObject());
    }

    // A target inside the hierarchy becomes a "ref", so the copy points at its own counterpart. A
    // target outside becomes an index into externals_, so the copy shares the same live object. No
    // target gives JSON null.
    Json WriteReference(const Object* target) override {
        const auto* go = dynamic_cast<const GameObject*>(target);
        const auto* comp = dynamic_cast<const Component*>(target);
        const GameObject* owner = go ? go : (comp ? comp->gameObject() : nullptr);
        if (!owner) return nullptr;
        auto it = ids_.find(owner);
        if (it != ids_.end()) {
            Json ref = {{"ref", it->second}};
            if (comp) {
                const auto& list = owner->components();
                // The second component of object "#1" is written as {"ref": "#1", "component": 1};
                // Resolve reads the index back.
                for (std::size_t i = 0; i < list.size(); ++i)
                    if (list[i].get() == comp) ref["component"] = i;
            }
            return ref;
        }
        // Without an externals list nothing can stand for an outside object, so the reference is
        // dropped to null.
        if (!externals_) return nullptr;
        externals_->push_back(const_cast<Object*>(target));
        return Json{{"external", externals_->size() - 1}};
    }

    Json Write(const GameObject& o, bool root, bool worldPose) {
        Json d = Json::object();
        d["name"] = o.name();
        // Relies on AssignIds: for an object it has not seen, this would add an empty id, which
        // Build refuses.
        d["id"] = ids_[&o];
        d["tag"] = o.tag();
        d["layer"] = o.layer();
        d["active"] = o.activeSelf();
        const Transform& t = *o.transform();
        // Only the root can take its world pose, for a copy that will have no parent. Children
        // keep local poses, which follow from the root. Scale is written as the local value in
        // both cases.
        const glm::vec3 p = root && worldPose ? t.position() : t.localPosition();
        const glm::quat q = root && worldPose ? t.rotation() : t.localRotation();
        const glm::vec3 s = t.localScale();
        // The rotation goes out as x, y, z, w, the order ReadQuaternion expects for four numbers.
        d["transform"] = {
            {"position", {p.x, p.y, p.z}}, {"rotation", {q.x, q.y, q.z, q.w}}, {"scale", {s.x, s.y, s.z}}};
        Json comps = Json::array();
        for (const auto& c : o.components()) {
            // The pose is already in "transform", and ReadComponent rejects a Transform listed
            // among the components.
            if (dynamic_cast<const Transform*>(c.get())) continue;
            const assets::TypeInfo* info = ComponentRegistry::TypeOf(*c);
            // An unregistered type has no field list to write from. It is logged and left out, and
            // the rest of the object is still copied.
            if (!info) {
                const Component& component = *c;
                EngineLog::Error("'" + o.name() + "': a component of type " +
                                 assets::detail::Demangle(typeid(component).name()) +
                                 " is not registered and cannot be copied");
                continue;
            }
            // WriteFields gets this writer, so references inside the fields pass through
            // WriteReference.
            comps.push_back(
                {{"type", info->name}, {"enabled", c->enabled()}, {"fields", info->WriteFields(c.get(), *this)}});
        }
        d["components"] = std::move(comps);
        Json children = Json::array();
        for (const Transform* c : t.children()) children.push_back(Write(*c->gameObject(), false, false));
        d["children"] = std::move(children);
        return d;
    }

private:
    std::vector<Object*>* externals_;
    std::map<const GameObject*, std::string> ids_;
};

}  // namespace

// Produces the {"object": ...} form of a template file. The root keeps its local pose, and
// references to objects outside the hierarchy become null.
Json WriteObject(const GameObject& object) {
    CloneWriter writer(nullptr);
    writer.AssignIds(object);
    return Json{{"object", writer.Write(object, true, false)}};
}

// ---------------------------------------------------------------------------------------
// Templates

Template::Template() = default;
Template::~Template() = default;

const std::string& Template::rootName() const {
    // The function returns a reference, so a template without a prototype needs an empty string
    // that outlives the call.
    static const std::string empty;
    return prototypeRoot_ ? prototypeRoot_->name() : empty;
}

// Fills a Template by building its prototype, which checks the whole description once at load
// time. The document must hold "object", the key this loader is registered under.
struct TemplateAccess {
    static void Fill(Template& tpl, const Json& doc, ReadContext& outer) {
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "object")
                outer.Error("unknown member \"" + it.key() + "\" (a template file has \"object\")");
        GameObject* root = nullptr;
        std::vector<std::string> problems;
        if (!SceneBuilder::BuildPrototype(tpl, doc["object"], outer.file(), tpl.prototypeObjects_, root, problems)) {
            for (auto& p : problems) outer.AddProblem(std::move(p));
            // Leaves the template without a prototype, which is how Instantiate recognises one
            // that did not load.
            return;
        }
        tpl.prototypeRoot_ = root;
        // Kept because each Instantiate builds its objects anew from this description instead of
        // copying the prototype.
        tpl.description_ = doc["object"];
    }
};

// Safe to repeat: the flag lets the registration run once, so each entry point that may meet a
// template can simply call it first.
void InstallTemplateLoader() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    assets::Assets::JsonLoader tpl;
    // Makes just an empty Template; the reading happens in fill. A template that refers to itself
    // can thus be found while it is still being filled.
    tpl.create = [](const Json&, ReadContext&) { return std::unique_ptr<assets::Asset>(new Template()); };
    tpl.fill = [](assets::Asset& a, const Json& doc, ReadContext& ctx) {
        TemplateAccess::Fill(static_cast<Template&>(a), doc, ctx);
    };
    assets::Assets::RegisterJsonLoader("object", std::move(tpl));
    // Registered so that using a scene file as an asset gives a clear message. Its create returns
    // null, so fill has nothing to do.
    assets::Assets::JsonLoader sceneFile;
    sceneFile.create = [](const Json&, ReadContext& ctx) -> std::unique_ptr<assets::Asset> {
        ctx.Error("a scene file cannot be used as an asset (load it as a scene)");
        return nullptr;
    };
    sceneFile.fill = [](assets::Asset&, const Json&, ReadContext&) {};
    assets::Assets::RegisterJsonLoader("objects", std::move(sceneFile));
}

// ---------------------------------------------------------------------------------------
// Scene members that build objects

GameObject* Scene::Instantiate(const Template& source, Transform* parent) {
    if (!source.prototype()) {
        EngineLog::Error("Instantiate: the template '" + source.path() + "' did not load");
        return nullptr;
    }
    // No externals are passed: the references of a template have to stay within its own file.
    return SceneBuilder::InstantiateDescription(*this, source.description(), source.path(), nullptr, nullptr, nullptr,
                                                parent);
}

GameObject* Scene::Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    if (!source.prototype()) {
        EngineLog::Error("Instantiate: the template '" + source.path() + "' did not load");
        return nullptr;
    }
    return SceneBuilder::InstantiateDescription(*this, source.description(), source.path(), nullptr, &position,
                                                &rotation, parent);
}

namespace {
GameObject* CloneLive(Scene& scene, const GameObject& original, const glm::vec3* position, const glm::quat* rotation,
                      Transform* parent) {
    // Filled by writer.Write and read while the clone is built. It can live on the stack because
    // all references are resolved before InstantiateDescription returns.
    std::vector<Object*> externals;
    CloneWriter writer(&externals);
    writer.AssignIds(original);
    // Without a parent the clone becomes a root, so the original's world position and rotation are
    // written to keep it in the same place. Under a parent the local pose is kept.
    const Json desc = writer.Write(original, true, parent == nullptr);
    return SceneBuilder::InstantiateDescription(scene, desc, "clone of '" + original.name() + "'", &externals, position,
                                                rotation, parent);
}
}  // namespace

GameObject* Scene::Instantiate(const GameObject& original, Transform* parent) {
    if (original.prototypeOf_) return Instantiate(*original.prototypeOf_, parent);
    return CloneLive(*this, original, nullptr, nullptr, parent);
}

GameObject* Scene::Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    if (original.prototypeOf_) return Instantiate(*original.prototypeOf_, position, rotation, parent);
    return CloneLive(*this, original, &position, &rotation, parent);
}

// Clones the whole object that owns the component and returns the matching component of the clone,
// or null if the clone failed.
Component* Scene::InstantiateComponent(const Component& original, const glm::vec3* position, const glm::quat* rotation,
                                       Transform* parent) {
    const GameObject* src = original.gameObject();
    // Which of the object's components of this type it is: the clone's counterpart is the
    // same one.
    int nth = 0;
    // Counts the components of exactly the same type before the original. For Transform, Light,
    // Light and the second Light, nth is 1. Counting by type still works when unregistered
    // components are missing from the clone and the positions have shifted.
    for (const auto& c : src->components()) {
        if (c.get() == &original) break;
        const Component& other = *c;
        if (typeid(other) == typeid(original)) ++nth;
    }
    GameObject* clone =
        position && rotation ? Instantiate(*src, *position, *rotation, parent) : Instantiate(*src, parent);
    if (!clone) return nullptr;
    for (const auto& c : clone->components()) {
        const Component& copy = *c;
        // nth drops only on a matching type, because && skips the right side otherwise. In the
        // example the first Light takes nth from 1 to 0 and the second is returned.
        if (typeid(copy) == typeid(original) && nth-- == 0) return c.get();
    }
    return nullptr;
}

void LoadSceneDocument(Scene& scene, const Json& document, std::string_view file) {
    // The loaders must be in place before any field that names a template file is read.
    InstallTemplateLoader();
    SceneBuilder::LoadDocument(scene, document, std::string(file));
}

void LoadSceneFile(Scene& scene, std::string_view path) {
    InstallTemplateLoader();
    // Tidies the text of the path without looking at the disk: "scenes/./old/../a.json" becomes
    // "scenes/a.json". The same name then appears in the problems.
    const std::string file = std::filesystem::path(std::string(path)).lexically_normal().generic_string();
    const Json doc = assets::Assets::ReadJsonFile(file);
    SceneBuilder::LoadDocument(scene, doc, file);
}

// ---------------------------------------------------------------------------------------
// Field helpers

namespace detail {

std::string TypeName(const std::type_info& type) { return assets::detail::TypeName(type); }

// Fits a resolved target to the type a field wants. It tries the target itself, then the object
// owning a referenced component, or else the components of a referenced object. An empty result
// means assigned, which Finish takes as success.
std::string BindReference(Object* target, const std::function<bool(Object*)>& accept, const std::type_info& type,
                          const std::function<void(Object*)>& assign) {
    if (accept(target)) {
        assign(target);
        return {};
    }
    const std::string wanted = assets::detail::TypeName(type);
    if (auto* c = dynamic_cast<Component*>(target)) {
        // A component reference where the object is wanted.
        if (accept(c->gameObject())) {
            assign(c->gameObject());
            return {};
        }
        return "the referenced component of '" + c->name() + "' is not a " + wanted;
    }
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        // The first component accepted wins, in list order. With two of the wanted type, naming
        // the object gives the first; reaching the second takes a "component" index.
        for (const auto& c : go->components()) {
            if (accept(c.get())) {
                assign(c.get());
                return {};
            }
        }
        return "the object '" + go->name() + "' has no " + wanted;
    }
    return "the reference does not name an object";
}

const Template* ReadTemplatePath(const Json& value, ReadContext& context,
                                 const std::function<std::string(const Template&)>& check) {
    InstallTemplateLoader();
    assets::Asset* a = assets::detail::ReadAssetPath(
        value, typeid(Template), context, [](assets::Asset* x) { return dynamic_cast<Template*>(x) != nullptr; });
    // Null when the asset could not be read as a template, and the caller then gets null as well.
    auto* t = dynamic_cast<const Template*>(a);
    if (!t) return nullptr;
    if (check) {
        // A template that refers to itself is still being built: its prototype is not
        // there yet, so the check is left to the clone.
        if (t->prototype()) {
            std::string problem = check(*t);
            if (!problem.empty()) {
                context.Error("'" + t->path() + "': " + problem);
                return nullptr;
            }
        }
    }
    return t;
}

// Takes three numbers as Euler angles in degrees or four as x, y, z, w. A value of another shape,
// or a zero quaternion, is reported and leaves out unchanged.
void ReadQuaternion(const Json& value, glm::quat& out, ReadContext& context) {
    if (value.is_array() && value.size() == 3) {
        glm::vec3 e(0.0f);
        assets::FieldTraits<glm::vec3>::Read(value, e, context);
        out = Euler(e);
        return;
    }
    if (value.is_array() && value.size() == 4) {
        glm::vec4 v(0.0f);
        assets::FieldTraits<glm::vec4>::Read(value, v, context);
        // The glm constructor takes w first while the file has it last: [0, 0, 0, 1] becomes q(1,
        // 0, 0, 0), which is no rotation.
        const glm::quat q(v.w, v.x, v.y, v.z);
        // A length near zero gives no direction and would make normalize divide by almost nothing.
        if (glm::length(q) < 1e-6f) {
            context.Error("a rotation quaternion cannot be zero");
            return;
        }
        // Files need not hold unit quaternions: [0, 0, 0, 2] ends up the same as [0, 0, 0, 1].
        out = glm::normalize(q);
        return;
    }
    context.Error("expected Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w], got " + value.dump());
}

}  // namespace detail
}  // namespace platform::scene
