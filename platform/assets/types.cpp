/*
 * Turns parsed JSON into C++ objects and back through one shared table of registered types, and
 * notes where in the data each problem arose. A read runs from TypeInfo::ReadFields through a
 * field's read function into FieldTraits and the detail helpers, which return to ReadFields for
 * nested records. A helper that rejects a value records the problem in the ReadContext instead of
 * throwing, so one pass can report many; ThrowIfFailed then turns them into a LoadError. Types are
 * looked up when a value is read, so they must be registered by then.
 */
#include "platform/assets/types.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/assets/detail.h"

namespace platform::assets {

// ---------------------------------------------------------------------------------------
// Errors and places

namespace {
// The separator is added only once `out` holds text, so {"a", "b"} gives "a, b" and an empty first
// part leaves no leading separator.
std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += separator;
        out += p;
    }
    return out;
}
}  // namespace

// The base class is initialised before problems_, so Join reads the list before it is moved from.
LoadError::LoadError(std::vector<std::string> problems)
    : std::runtime_error(Join(problems, "\n")), problems_(std::move(problems)) {}

ReadContext::ReadContext(std::string file) : file_(std::move(file)) {}
ReadContext::~ReadContext() = default;

// Names are joined with dots while index entries attach directly: "gameLevels", "[2]", "reusable"
// becomes "gameLevels[2].reusable". The leading bracket is the only thing that marks an entry as
// an index.
std::string ReadContext::fieldPath() const {
    std::string out;
    for (const auto& f : fieldStack_) {
        if (!out.empty() && f.front() != '[') out += '.';
        out += f;
    }
    return out;
}

std::string ReadContext::Where() const {
    std::vector<std::string> parts;
    for (const std::string* p : {&file_, &objectPath_, &component_})
        if (!p->empty()) parts.push_back(*p);
    std::string field = fieldPath();
    if (!field.empty()) parts.push_back(std::move(field));
    return Join(parts, ": ");
}

void ReadContext::Error(std::string_view problem) {
    std::string where = Where();
    problems_.push_back(where.empty() ? std::string(problem) : where + ": " + std::string(problem));
}

// The error gets a copy of the list, so the context still holds its problems after the throw.
void ReadContext::ThrowIfFailed() const {
    if (!problems_.empty()) throw LoadError(problems_);
}

// Scopes must end in the reverse order of their creation, because the destructor pops whatever
// entry is last. Held as local variables they do so on early returns and exceptions too.
ReadContext::Scope::Scope(ReadContext& context, std::string_view field) : context_(context) {
    context_.fieldStack_.emplace_back(field);
}
ReadContext::Scope::Scope(ReadContext& context, std::size_t index) : context_(context) {
    context_.fieldStack_.push_back("[" + std::to_string(index) + "]");
}
ReadContext::Scope::~Scope() { context_.fieldStack_.pop_back(); }

// The default for files without objects: the binder is dropped uncalled, so the field keeps its
// value and the load reports a problem.
void ReadContext::DeferReference(const Json&, ReferenceBinder) {
    Error("references to objects are allowed only in scene and template files");
}

const char* JsonTypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        default: return "a value of an unsupported kind";
    }
}

namespace detail {
// __cxa_demangle allocates its result with malloc, hence the free, which also accepts the null of
// a failed call. On failure the raw name is returned.
std::string Demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    std::free(d);
    return out;
}
}  // namespace detail

// ---------------------------------------------------------------------------------------
// Types

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    // From the back: a field the derived type registers again wins over the base's.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->name == fieldName) return &*it;
    return nullptr;
}

// Null counts as "no members given" and leaves the object as it is. Members are applied in the
// order the JSON object iterates them, and a bad one doesn't stop the rest, so an object can end
// up partly filled when problems were recorded.
void TypeInfo::ReadFields(void* object, const Json& value, ReadContext& context) const {
    if (value.is_null()) return;
    if (!value.is_object()) {
        context.Error(std::string("expected an object of fields, got ") + JsonTypeName(value));
        return;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        // Opened before the lookup so that an unknown field is also reported under its own name.
        ReadContext::Scope scope(context, it.key());
        const FieldInfo* f = FindField(it.key());
        if (!f) {
            std::vector<std::string> known;
            for (const auto& x : fields) known.push_back(x.name);
            context.Error(
                "unknown field of " + name +
                (known.empty() ? std::string(" (it has no fields)") : " (its fields: " + Join(known, ", ") + ")"));
            continue;
        }
        f->read(object, it.value(), context);
    }
}

// When a derived type registers a base's field name again, the later entry overwrites the earlier
// one here, which matches FindField's search from the back.
Json TypeInfo::WriteFields(const void* object, WriteContext& context) const {
    Json out = Json::object();
    for (const auto& f : fields) out[f.name] = f.write(object, context);
    return out;
}

namespace {

// byName owns the TypeInfo objects and byType only points at them. They sit behind unique_ptr, so
// their addresses hold while the maps grow; TypeBuilder relies on that as well.
struct Registry {
    std::map<std::pair<TypeKind, std::string>, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::map<std::type_index, TypeInfo*> byType;
    std::map<std::type_index, TypeRegistry::EnumInfo> enums;
};

// Built on first use, so types can be registered from static initialisers in other source files
// whatever order those run in.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

// Registering a kind and name again resets the existing TypeInfo in place. Pointers to it stay
// valid but now describe the new registration, with no fields until the builder adds them.
TypeInfo& TypeRegistry::Add(std::string name, TypeKind kind, std::type_index type,
                            std::function<std::unique_ptr<assets::Asset>()> createAsset) {
    Registry& r = registry();
    // The key takes a copy of the name, which is moved into the slot further down.
    auto key = std::make_pair(kind, name);
    auto& slot = r.byName[key];
    if (!slot) slot = std::make_unique<TypeInfo>();
    // Drop a stale mapping of the same type under another name.
    if (auto old = r.byType.find(type); old != r.byType.end() && old->second != slot.get()) r.byType.erase(old);
    *slot = TypeInfo{};
    slot->name = std::move(name);
    slot->kind = kind;
    slot->type = type;
    slot->createAsset = std::move(createAsset);
    r.byType[type] = slot.get();
    return *slot;
}

void TypeRegistry::AddEnum(std::string name, std::type_index type,
                           std::vector<std::pair<std::string, long long>> values) {
    registry().enums[type] = EnumInfo{std::move(name), std::move(values)};
}

const TypeInfo* TypeRegistry::Find(TypeKind kind, std::string_view name) {
    Registry& r = registry();
    auto it = r.byName.find(std::make_pair(kind, std::string(name)));
    return it == r.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    Registry& r = registry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

// Follows base names upwards, starting with the type itself, and looks each base up under the same
// kind. The limit of 64 steps ends the walk if the names form a loop.
bool TypeRegistry::DerivesFrom(const TypeInfo& type, std::string_view ancestor) {
    const TypeInfo* t = &type;
    for (int guard = 0; t && guard < 64; ++guard) {
        if (t->name == ancestor) return true;
        if (t->baseName.empty()) return false;
        t = Find(t->kind, t->baseName);
    }
    return false;
}

const TypeRegistry::EnumInfo* TypeRegistry::FindEnum(std::type_index type) {
    Registry& r = registry();
    auto it = r.enums.find(type);
    return it == r.enums.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------
// Values

void FieldTraits<bool>::Read(const Json& value, bool& out, ReadContext& context) {
    if (value.is_boolean()) {
        out = value.get<bool>();
        return;
    }
    context.Error(std::string("expected true or false, got ") + JsonTypeName(value));
}

void FieldTraits<std::string>::Read(const Json& value, std::string& out, ReadContext& context) {
    if (value.is_string()) {
        out = value.get<std::string>();
        return;
    }
    context.Error(std::string("expected a string, got ") + JsonTypeName(value));
}

namespace detail {

void ReadRecord(std::type_index type, const char* cppName, void* object, const Json& value, ReadContext& context) {
    const TypeInfo* info = TypeRegistry::Find(type);
    if (!info) {
        context.Error("the type " + Demangle(cppName) + " is not registered");
        return;
    }
    // Nested records recurse through here while the field stack grows, so a problem deep inside
    // still shows its full path.
    info->ReadFields(object, value, context);
}

Json WriteRecord(std::type_index type, const char*, const void* object, WriteContext& context) {
    const TypeInfo* info = TypeRegistry::Find(type);
    return info ? info->WriteFields(object, context) : Json(nullptr);
}

// The bounds have different types so that one function serves every integer width, from signed
// 64-bit minimum to unsigned 64-bit maximum. `out` is written only on success.
bool ReadInteger(const Json& value, long long min, unsigned long long max, long long& out, ReadContext& context) {
    long long v = 0;
    // Must come first, since is_number_integer is also true for unsigned values and reading those
    // as long long would lose the upper half of the range. Above the signed maximum the cast below
    // wraps, and the caller's cast to its unsigned type restores the number.
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        if (u > max) {
            context.Error(std::to_string(u) + " is out of range [" + std::to_string(min) + ", " + std::to_string(max) +
                          "]");
            return false;
        }
        out = static_cast<long long>(u);
        return true;
    }
    if (value.is_number_integer()) {
        v = value.get<long long>();
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        // Whole floats pass, so 3.0 reads as 3 and 2.5 is refused. The limits lie just inside the
        // 64-bit range, about 9.22e18, which keeps the cast below defined.
        if (!std::isfinite(d) || std::floor(d) != d || d < -9.2e18 || d > 9.2e18) {
            context.Error("expected an integer, got " + value.dump());
            return false;
        }
        v = static_cast<long long>(d);
    } else {
        context.Error(std::string("expected an integer, got ") + JsonTypeName(value));
        return false;
    }
    // The v > 0 test keeps a negative number from turning into a huge unsigned one in the
    // comparison with max. For an 8-bit unsigned field, -1 fails on min and 300.0 fails on max.
    if (v < min || (v > 0 && static_cast<unsigned long long>(v) > max)) {
        context.Error(std::to_string(v) + " is out of range [" + std::to_string(min) + ", " + std::to_string(max) +
                      "]");
        return false;
    }
    out = v;
    return true;
}

// Names must match exactly, including case. An integer is accepted even if no registered name has
// that value, or the enum isn't registered at all, but it must fit in 32 bits.
bool ReadEnum(std::type_index type, const Json& value, long long& out, ReadContext& context) {
    const TypeRegistry::EnumInfo* info = TypeRegistry::FindEnum(type);
    if (value.is_string()) {
        const auto text = value.get<std::string>();
        if (!info) {
            context.Error("the enum type is not registered; give its value as an integer");
            return false;
        }
        for (const auto& [n, v] : info->values) {
            if (n == text) {
                out = v;
                return true;
            }
        }
        std::vector<std::string> names;
        for (const auto& nv : info->values) names.push_back(nv.first);
        context.Error("'" + text + "' is not a value of " + info->name + " (one of: " + Join(names, ", ") + ")");
        return false;
    }
    if (value.is_number_integer() || value.is_number_unsigned()) {
        return ReadInteger(value, INT32_MIN, INT32_MAX, out, context);
    }
    context.Error(std::string("expected the name or number of an enum value, got ") + JsonTypeName(value));
    return false;
}

// If several names share a value, the first registered one is written. A value without a name is
// written as an integer, the other form ReadEnum takes.
Json WriteEnum(std::type_index type, long long value) {
    if (const TypeRegistry::EnumInfo* info = TypeRegistry::FindEnum(type))
        for (const auto& [n, v] : info->values)
            if (v == value) return n;
    return value;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Every element is checked before the first is stored, so a failed read leaves `out` untouched.
// With allowColour, `out` needs room for four floats.
bool ReadFloats(const Json& value, float* out, int count, ReadContext& context, bool allowColour) {
    if (allowColour && value.is_string()) {
        const auto s = value.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1 for the form without it. "#FF8000" gives hex pairs at i = 0, 2 and
            // 4, so the result is 1, 128/255 (about 0.502), 0 and 1.
            float c[4] = {0, 0, 0, 1};
            bool ok = true;
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = HexDigit(s[i + 1]);
                const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0) ok = false;
                else c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                for (int i = 0; i < 4; ++i) out[i] = c[i];
                return true;
            }
        }
        context.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
        return false;
    }
    if (!value.is_array() || static_cast<int>(value.size()) != count) {
        context.Error("expected an array of " + std::to_string(count) + " numbers" +
                      (allowColour ? " or a colour \"#RRGGBBAA\"" : "") + ", got " + value.dump());
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!value[i].is_number()) {
            context.Error("expected an array of " + std::to_string(count) + " numbers, got " + value.dump());
            return false;
        }
    }
    for (int i = 0; i < count; ++i) out[i] = value[i].get<float>();
    return true;
}

bool ReadInts(const Json& value, int* out, int count, ReadContext& context) {
    if (!value.is_array() || static_cast<int>(value.size()) != count) {
        context.Error("expected an array of " + std::to_string(count) + " integers, got " + value.dump());
        return false;
    }
    // Holds the values until all have passed, so a bad third element doesn't leave two new ones in
    // `out`. It limits count to 4.
    int tmp[4] = {};
    for (int i = 0; i < count; ++i) {
        long long v = 0;
        ReadContext::Scope scope(context, static_cast<std::size_t>(i));
        if (!ReadInteger(value[i], INT32_MIN, INT32_MAX, v, context)) return false;
        tmp[i] = static_cast<int>(v);
    }
    for (int i = 0; i < count; ++i) out[i] = tmp[i];
    return true;
}

// Not a template, so the caller passes the type test as `isWanted`; `wanted` serves only to name
// the expected type in the message.
Asset* ReadAssetPath(const Json& value, const std::type_info& wanted, ReadContext& context,
                     const std::function<bool(Asset*)>& isWanted) {
    if (!value.is_string()) {
        context.Error(std::string("expected the path of an asset, got ") + JsonTypeName(value));
        return nullptr;
    }
    const auto path = value.get<std::string>();
    Asset* a = nullptr;
    try {
        a = Assets::Load(path);
    } catch (const LoadError& e) {
        context.Error("cannot load '" + path + "'");
        // These problems already carry their place in the asset's own file, so they are added as
        // they are, indented under the line that names the path.
        for (const auto& p : e.problems()) context.AddProblem("  " + p);
        return nullptr;
    }
    if (!isWanted(a)) {
        context.Error("'" + path + "' is " + AssetTypeName(*a) + ", not " + TypeName(wanted));
        return nullptr;
    }
    return a;
}

std::string TypeName(const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::Find(std::type_index(type))) return info->name;
    return Demangle(type.name());
}

// typeid on a reference to a polymorphic object gives its actual class, so the message names the
// loaded asset's type rather than Asset.
std::string AssetTypeName(const Asset& asset) { return TypeName(typeid(asset)); }

}  // namespace detail
}  // namespace platform::assets
