#pragma once
// Reading authored data into C++ objects: a registry of named types with their fields, and
// FieldTraits<T>, which reads and writes one field value as JSON.
//
// Registering (once at start-up, before anything is loaded):
//
//   TypeRegistry::Enum<Owner>("Owner", {{"None", Owner::None}, {"Player", Owner::Player}});
//   TypeRegistry::Record<Island>("Island")          // a plain record inside fields
//       .Field("CentreNumbGexa", &Island::CentreNumbGexa)
//       .Field("CancellGaxaNumb", &Island::CancellGaxaNumb);
//   TypeRegistry::Asset<ColorConfig>("ColorConfig") // a config asset (derives from Asset)
//       .Base<Config>()                             // inherit Config's registered fields
//       .Field("_newlistColor", &ColorConfig::_newlistColor);
// Scene components are registered the same way through platform/scene/registry.h.
//
// Field values in JSON:
//   bool, integers (range-checked), float/double   JSON booleans and numbers
//   std::string                                    strings
//   enums                                          the registered name or an integer
//   glm::vec2/3/4, ivec2/3                         arrays of numbers; a vec4 may also be a
//                                                  colour "#RRGGBB" or "#RRGGBBAA"
//   std::vector<T>, std::array<T, N>               arrays
//   std::optional<T>                               null or a value
//   registered records                             objects of their fields
//   T* for an asset type T                         the asset's path ("Configs/Audio.json"),
//                                                  or null
//   scene references, templates, quaternions       see platform/scene/registry.h
// A member missing from the JSON keeps the value the constructor gave it; an unknown member
// is an error.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/assets/assets.h"

namespace platform::scene {
class Object;
}

namespace platform::assets {

// ---------------------------------------------------------------------------------------
// Where a value is being read, and the problems found so far.

class ReadContext {
public:
    explicit ReadContext(std::string file);
    virtual ~ReadContext();

    const std::string& file() const { return file_; }
    void objectPath(std::string path) { objectPath_ = std::move(path); }
    const std::string& objectPath() const { return objectPath_; }
    // Steps into a child object ("World" -> "World/Tile") and back out to the path it had
    // (EnterObject returns it as a mark), without copying the whole path for every object.
    std::size_t EnterObject(std::string_view name) {
        const std::size_t mark = objectPath_.size();
        if (mark) objectPath_ += '/';
        objectPath_ += name;
        return mark;
    }
    void LeaveObject(std::size_t mark) { objectPath_.resize(mark); }
    void component(std::string name) { component_ = std::move(name); }
    const std::string& component() const { return component_; }
    // The field path being read, as "gameLevels[2].levelSchema".
    std::string fieldPath() const;
    // "file: object path: component: field" (empty parts left out).
    std::string Where() const;

    // Records a problem at the current place.
    void Error(std::string_view problem);
    // Records a problem that already carries its own place.
    void AddProblem(std::string problem) { problems_.push_back(std::move(problem)); }
    bool ok() const { return problems_.empty(); }
    const std::vector<std::string>& problems() const { return problems_; }
    // Throws LoadError when any problem was recorded.
    void ThrowIfFailed() const;

    // Enters a field (by name) or an element (by index) for the place of problems.
    class Scope {
    public:
        Scope(ReadContext& context, std::string_view field);
        Scope(ReadContext& context, std::size_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& context_;
    };

    // A reference to an object of the same file ({"ref": "id"}). Files that hold objects
    // resolve it once every object exists and call `bind` with the target (a game object,
    // or a component when the reference names one); bind returns a problem or "". Other
    // files do not allow references.
    using ReferenceBinder = std::function<std::string(scene::Object* target)>;
    virtual void DeferReference(const Json& value, ReferenceBinder bind);

private:
    friend class Scope;
    std::string file_;
    std::string objectPath_;
    std::string component_;
    std::vector<std::string> fieldStack_;
    std::vector<std::string> problems_;
};

// Writing values back to JSON (clones of live scene objects).
class WriteContext {
public:
    virtual ~WriteContext() = default;
    // A scene reference as the matching reader expects it; null when not supported.
    virtual Json WriteReference(const scene::Object* target) {
        (void)target;
        return nullptr;
    }
};

const char* JsonTypeName(const Json& value);

// ---------------------------------------------------------------------------------------
// Named types and their fields.

enum class TypeKind { Record, Asset, Component };

struct FieldInfo {
    std::string name;
    // The object pointer is the registered type's own pointer (T*).
    std::function<void(void* object, const Json& value, ReadContext& context)> read;
    std::function<Json(const void* object, WriteContext& context)> write;
};

struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Record;
    std::type_index type = typeid(void);
    std::string baseName;  // the registered base given with Base<B>(), if any
    std::vector<FieldInfo> fields;
    // Assets only: a new default instance.
    std::function<std::unique_ptr<Asset>()> createAsset;

    const FieldInfo* FindField(std::string_view fieldName) const;
    // Reads the members of a JSON object into the fields of `object` (a T*).
    void ReadFields(void* object, const Json& value, ReadContext& context) const;
    Json WriteFields(const void* object, WriteContext& context) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

    // A data member of T or of a base class of T.
    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*member);
    // A field read and written through functions (derived or private values).
    TypeBuilder& Field(std::string name, std::function<void(T&, const Json&, ReadContext&)> read,
                       std::function<Json(const T&, WriteContext&)> write);
    // Inherits every field registered for B so far (B is registered before T).
    template <class B>
    TypeBuilder& Base();

    TypeInfo& info() { return *info_; }

private:
    TypeInfo* info_;
};

class TypeRegistry {
public:
    template <class T>
    static TypeBuilder<T> Record(std::string name) {
        static_assert(std::is_default_constructible_v<T>, "records are default constructible");
        return TypeBuilder<T>(Add(std::move(name), TypeKind::Record, typeid(T), {}));
    }
    template <class T>
    static TypeBuilder<T> Asset(std::string name) {
        static_assert(std::is_base_of_v<assets::Asset, T>, "asset types derive from platform::assets::Asset");
        return TypeBuilder<T>(
            Add(std::move(name), TypeKind::Asset, typeid(T), [] { return std::unique_ptr<assets::Asset>(new T()); }));
    }
    template <class E>
    static void Enum(std::string name, std::initializer_list<std::pair<const char*, E>> values) {
        static_assert(std::is_enum_v<E>);
        std::vector<std::pair<std::string, long long>> v;
        for (const auto& [n, e] : values) v.emplace_back(n, static_cast<long long>(e));
        AddEnum(std::move(name), typeid(E), std::move(v));
    }

    // Registering a name twice for the same kind replaces the first one (tests re-register).
    static TypeInfo& Add(std::string name, TypeKind kind, std::type_index type,
                         std::function<std::unique_ptr<assets::Asset>()> createAsset);
    static void AddEnum(std::string name, std::type_index type, std::vector<std::pair<std::string, long long>> values);

    static const TypeInfo* Find(TypeKind kind, std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    // True when `type` is `ancestor` or registered (through Base<>) as deriving from it.
    static bool DerivesFrom(const TypeInfo& type, std::string_view ancestor);

    struct EnumInfo {
        std::string name;
        std::vector<std::pair<std::string, long long>> values;
    };
    static const EnumInfo* FindEnum(std::type_index type);
};

// ---------------------------------------------------------------------------------------
// FieldTraits<T>: one value from and to JSON. Problems go to the context; on a problem the
// value is left as it was.

namespace detail {
void ReadRecord(std::type_index type, const char* cppName, void* object, const Json& value, ReadContext& context);
Json WriteRecord(std::type_index type, const char* cppName, const void* object, WriteContext& context);
bool ReadInteger(const Json& value, long long min, unsigned long long max, long long& out, ReadContext& context);
bool ReadEnum(std::type_index type, const Json& value, long long& out, ReadContext& context);
Json WriteEnum(std::type_index type, long long value);
bool ReadFloats(const Json& value, float* out, int count, ReadContext& context, bool allowColour);
bool ReadInts(const Json& value, int* out, int count, ReadContext& context);
Asset* ReadAssetPath(const Json& value, const std::type_info& wanted, ReadContext& context,
                     const std::function<bool(Asset*)>& isWanted);
}  // namespace detail

// Records (registered class types) by default.
template <class T, class Enable = void>
struct FieldTraits {
    static_assert(std::is_class_v<T>, "no FieldTraits for this type");
    static void Read(const Json& value, T& out, ReadContext& context) {
        detail::ReadRecord(typeid(T), typeid(T).name(), &out, value, context);
    }
    static Json Write(const T& value, WriteContext& context) {
        return detail::WriteRecord(typeid(T), typeid(T).name(), &value, context);
    }
};

template <>
struct FieldTraits<bool> {
    static void Read(const Json& value, bool& out, ReadContext& context);
    static Json Write(bool value, WriteContext&) { return value; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const Json& value, T& out, ReadContext& context) {
        long long v = 0;
        if (detail::ReadInteger(value, static_cast<long long>(std::numeric_limits<T>::min()),
                                static_cast<unsigned long long>(std::numeric_limits<T>::max()), v, context))
            out = static_cast<T>(v);
    }
    static Json Write(T value, WriteContext&) { return value; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const Json& value, T& out, ReadContext& context) {
        if (value.is_number()) {
            out = value.get<T>();
            return;
        }
        context.Error(std::string("expected a number, got ") + JsonTypeName(value));
    }
    static Json Write(T value, WriteContext&) { return value; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(const Json& value, T& out, ReadContext& context) {
        long long v = 0;
        if (detail::ReadEnum(typeid(T), value, v, context)) out = static_cast<T>(v);
    }
    static Json Write(T value, WriteContext&) { return detail::WriteEnum(typeid(T), static_cast<long long>(value)); }
};

template <>
struct FieldTraits<std::string> {
    static void Read(const Json& value, std::string& out, ReadContext& context);
    static Json Write(const std::string& value, WriteContext&) { return value; }
};

template <int N, class T, glm::qualifier Q>
struct FieldTraits<glm::vec<N, T, Q>, std::enable_if_t<std::is_same_v<T, float>>> {
    static void Read(const Json& value, glm::vec<N, T, Q>& out, ReadContext& context) {
        float tmp[4] = {};
        if (detail::ReadFloats(value, tmp, N, context, N == 4))
            for (int i = 0; i < N; ++i) out[i] = tmp[i];
    }
    static Json Write(const glm::vec<N, T, Q>& value, WriteContext&) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(value[i]);
        return a;
    }
};

template <int N, class T, glm::qualifier Q>
struct FieldTraits<glm::vec<N, T, Q>, std::enable_if_t<std::is_same_v<T, int>>> {
    static void Read(const Json& value, glm::vec<N, T, Q>& out, ReadContext& context) {
        int tmp[4] = {};
        if (detail::ReadInts(value, tmp, N, context))
            for (int i = 0; i < N; ++i) out[i] = tmp[i];
    }
    static Json Write(const glm::vec<N, T, Q>& value, WriteContext&) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(value[i]);
        return a;
    }
};

template <class T, class A>
struct FieldTraits<std::vector<T, A>> {
    static void Read(const Json& value, std::vector<T, A>& out, ReadContext& context) {
        if (!value.is_array()) {
            context.Error(std::string("expected an array, got ") + JsonTypeName(value));
            return;
        }
        // References bind into the elements later, so the elements must not move after
        // this: the vector is sized once.
        out.clear();
        out.resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            ReadContext::Scope scope(context, i);
            FieldTraits<T>::Read(value[i], out[i], context);
        }
    }
    static Json Write(const std::vector<T, A>& value, WriteContext& context) {
        Json a = Json::array();
        for (const auto& v : value) a.push_back(FieldTraits<T>::Write(v, context));
        return a;
    }
};

template <class T, std::size_t N>
struct FieldTraits<std::array<T, N>> {
    static void Read(const Json& value, std::array<T, N>& out, ReadContext& context) {
        if (!value.is_array() || value.size() != N) {
            context.Error("expected an array of " + std::to_string(N) + " elements");
            return;
        }
        for (std::size_t i = 0; i < N; ++i) {
            ReadContext::Scope scope(context, i);
            FieldTraits<T>::Read(value[i], out[i], context);
        }
    }
    static Json Write(const std::array<T, N>& value, WriteContext& context) {
        Json a = Json::array();
        for (const auto& v : value) a.push_back(FieldTraits<T>::Write(v, context));
        return a;
    }
};

template <class T>
struct FieldTraits<std::optional<T>> {
    static void Read(const Json& value, std::optional<T>& out, ReadContext& context) {
        if (value.is_null()) {
            out.reset();
            return;
        }
        if (!out) out.emplace();
        FieldTraits<T>::Read(value, *out, context);
    }
    static Json Write(const std::optional<T>& value, WriteContext& context) {
        return value ? FieldTraits<T>::Write(*value, context) : Json(nullptr);
    }
};

// Pointers to assets: the asset's path, loaded (and cached) on read.
template <class T>
struct FieldTraits<T*, std::enable_if_t<std::is_base_of_v<Asset, std::remove_cv_t<T>>>> {
    static void Read(const Json& value, T*& out, ReadContext& context) {
        if (value.is_null()) {
            out = nullptr;
            return;
        }
        Asset* a =
            detail::ReadAssetPath(value, typeid(T), context, [](Asset* x) { return dynamic_cast<T*>(x) != nullptr; });
        if (a) out = dynamic_cast<T*>(a);
    }
    static Json Write(T* value, WriteContext&) { return value ? Json(value->path()) : Json(nullptr); }
};

// ---------------------------------------------------------------------------------------

template <class T>
template <class M, class C>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member belongs to the type or one of its bases");
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* object, const Json& value, ReadContext& context) {
        T* self = static_cast<T*>(object);
        FieldTraits<M>::Read(value, static_cast<C*>(self)->*member, context);
    };
    f.write = [member](const void* object, WriteContext& context) {
        const T* self = static_cast<const T*>(object);
        return FieldTraits<M>::Write(static_cast<const C*>(self)->*member, context);
    };
    info_->fields.push_back(std::move(f));
    return *this;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, std::function<void(T&, const Json&, ReadContext&)> read,
                                      std::function<Json(const T&, WriteContext&)> write) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [read](void* object, const Json& value, ReadContext& context) {
        read(*static_cast<T*>(object), value, context);
    };
    f.write = [write](const void* object, WriteContext& context) {
        return write ? write(*static_cast<const T*>(object), context) : Json(nullptr);
    };
    info_->fields.push_back(std::move(f));
    return *this;
}

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T>);
    const TypeInfo* base = TypeRegistry::Find(typeid(B));
    if (!base) throw std::logic_error("register the base type before " + info_->name);
    info_->baseName = base->name;
    for (const FieldInfo& bf : base->fields) {
        FieldInfo f;
        f.name = bf.name;
        auto read = bf.read;
        auto write = bf.write;
        f.read = [read](void* object, const Json& value, ReadContext& context) {
            read(static_cast<B*>(static_cast<T*>(object)), value, context);
        };
        f.write = [write](const void* object, WriteContext& context) {
            return write(static_cast<const B*>(static_cast<const T*>(object)), context);
        };
        info_->fields.push_back(std::move(f));
    }
    return *this;
}

}  // namespace platform::assets
