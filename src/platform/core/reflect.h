#pragma once
/// One field-and-method list per component, used by the scene loader, template copying,
/// delayed calls, buttons, messages and tests.
///
///   void Gun::describe(Describer& d) {
///     Component::describe(d);
///     d.field("FireRate", FireRate);
///     d.field("Bullets", Bullets);                 // Ref<SceneObject>: a template or object
///     d.field("NormalCamera", NormalCamera, kRequired);
///     d.method("Shoot", &Gun::Shoot);              // buttons and delayed calls reach it
///     d.message("ApplyDamage", &Gun::ApplyDamage); // a handler of a named message
///   }
///
/// A field's type needs a FieldCodec<T> (json <-> value). Codecs for numbers, text, vectors,
/// colours, rotations (Euler degrees in files), enums, lists and Refs live here; modules add
/// codecs for their asset handles (sound clips, meshes, textures, animation clips).
///
/// Values from files are read only through the checked reads below (readJsonFloat, readJsonInt,
/// ...): a value of the wrong type or out of range is a FieldError saying what was expected,
/// never a JSON library exception, an infinity or a wrapped-around integer. Every JSON text from
/// outside is parsed with parseJsonText, which refuses nesting past kMaxJsonNesting.
///
/// [SECTION] Parsing and checked reads
/// [SECTION] Field codecs
/// [SECTION] Describer
/// [SECTION] Type registry
#include <any>
#include <array>
#include <climits>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace qv {

using Json = nlohmann::json;

/// A value in a scene file that does not fit the field. `what` says what was expected.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ============================================================================================
// [SECTION] Parsing and checked reads
// ============================================================================================

/// Deepest nesting of lists and objects a JSON text from outside may have. Scene files need
/// about two levels per level of objects (see kMaxObjectNesting in loader.h); deeper texts are
/// refused before parsing, so no reader or copy of the document recurses without bound.
inline constexpr int kMaxJsonNesting = 1024;

/// Parses JSON text from a file. On failure returns false and says why in `outError`: "not
/// valid JSON: <the parser's words>" or "lists and objects nest deeper than 1024 levels (at
/// line L, column C)". Never throws.
bool parseJsonText(std::string_view text, Json& outValue, std::string& outError);

/// Checked reads of one value. Each throws FieldError saying what was expected.
/// A number that is finite as a float (so 1e39 is refused, not read as infinity).
float readJsonFloat(const Json& j);
/// A finite number.
double readJsonDouble(const Json& j);
/// A whole number in lo..hi (a fraction, a text or 4294967298 for an int is refused).
int readJsonInt(const Json& j, int lo = INT_MIN, int hi = INT_MAX);
/// true or false (or 1 / 0).
bool readJsonBool(const Json& j);
/// A text.
const std::string& readJsonText(const Json& j);

/// Resolves references while reading field values (scene load or template copy).
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  /// Resolves a reference value (a path string, or the copy encoding of a template copy) to
  /// an object. Returns nullptr for JSON null. Throws FieldError when it names nothing.
  virtual SceneObject* resolveObject(const Json& value) = 0;
  /// Registers work to run after every object of the file exists (forward references).
  virtual void defer(std::function<void()> fn) = 0;
  /// Where reading is (component and field), kept for messages about deferred references.
  std::string location;
};

/// Encodes references while writing field values (template copy, saving scenes).
class WriteContext {
 public:
  virtual ~WriteContext() = default;
  virtual Json encodeObject(const SceneObject* obj) = 0;
};

/// json <-> value for one field type. Specialise for new types.
template <class T, class Enable = void>
struct FieldCodec;

#define QV_SIMPLE_CODEC(T, expected, reader)                               \
  template <>                                                              \
  struct FieldCodec<T> {                                                   \
    static const char* name() { return expected; }                         \
    static void read(const Json& j, T& v, ReadContext&) { v = reader(j); } \
    static Json write(const T& v, WriteContext&) { return Json(v); }       \
  };
QV_SIMPLE_CODEC(bool, "a boolean", readJsonBool)
QV_SIMPLE_CODEC(int, "an integer", readJsonInt)
QV_SIMPLE_CODEC(float, "a number", readJsonFloat)
QV_SIMPLE_CODEC(double, "a number", readJsonDouble)
QV_SIMPLE_CODEC(std::string, "a text", readJsonText)
#undef QV_SIMPLE_CODEC

template <>
struct FieldCodec<Vec2> {
  static const char* name() { return "[x, y]"; }
  static void read(const Json& j, Vec2& v, ReadContext&);
  static Json write(const Vec2& v, WriteContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vec3> {
  static const char* name() { return "[x, y, z]"; }
  static void read(const Json& j, Vec3& v, ReadContext&);
  static Json write(const Vec3& v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vec4> {
  static const char* name() { return "[x, y, z, w]"; }
  static void read(const Json& j, Vec4& v, ReadContext&);
  static Json write(const Vec4& v, WriteContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
/// Rotations are written as Euler degrees [pitch, yaw, roll].
template <>
struct FieldCodec<Quat> {
  static const char* name() { return "Euler degrees [x, y, z]"; }
  static void read(const Json& j, Quat& v, ReadContext&);
  static Json write(const Quat& v, WriteContext&);
};
/// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static const char* name() { return "a colour [r, g, b, a] or \"#rrggbb\""; }
  static void read(const Json& j, Color& v, ReadContext&);
  static Json write(const Color& v, WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};
namespace detail {
/// True when V is one of its enum's named values. The compiler spells a named value by its name
/// in the function's signature ("... V = qv::LightType::Spot]") and any other as a cast
/// ("... V = (qv::LightType)7]"), so a value is unnamed when its text ends in ")<number>".
template <auto V>
constexpr bool isNamedEnumValue() {
  std::string_view sig = __PRETTY_FUNCTION__;
  const size_t eq = sig.rfind("V = ");
  if (eq == std::string_view::npos) return false;
  std::string_view value = sig.substr(eq + 4);
  if (!value.empty() && value.back() == ']') value.remove_suffix(1);
  const size_t close = value.rfind(')');
  if (close == std::string_view::npos) return true;
  std::string_view tail = value.substr(close + 1);
  if (!tail.empty() && tail.front() == '-') tail.remove_prefix(1);
  if (tail.empty()) return true;
  for (char c : tail)
    if (c < '0' || c > '9') return true;
  return false;
}
/// Enum values a file may name: the named enumerators in kEnumFirst..kEnumFirst+kEnumSpan-1.
inline constexpr int kEnumFirst = -16;
inline constexpr int kEnumSpan = 272;
template <class E, int... I>
constexpr std::array<bool, sizeof...(I)> namedEnumTable(std::integer_sequence<int, I...>) {
  return {isNamedEnumValue<static_cast<E>(I + kEnumFirst)>()...};
}
template <class E>
inline constexpr std::array<bool, size_t(kEnumSpan)> kNamedEnumValues =
    namedEnumTable<E>(std::make_integer_sequence<int, kEnumSpan>{});
/// "0, 1 or 2": the values a file may give an enum field, for messages.
std::string listEnumValues(const bool* named, size_t count, int first);
}  // namespace detail

/// Enums: the integer value of one of their named enumerators (in -16..255).
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static_assert(!std::is_convertible_v<E, int>, "enum fields are enum classes");
  static const char* name() { return "an integer (enum)"; }
  static void read(const Json& j, E& v, ReadContext&) {
    const auto& named = detail::kNamedEnumValues<E>;
    auto refuse = [&](const std::string& given) {
      std::string expected =
          "expected " + detail::listEnumValues(named.data(), named.size(), detail::kEnumFirst);
      throw FieldError(given.empty() ? expected : expected + ", not " + given);
    };
    if (!j.is_number_integer()) refuse("");
    int value = 0;
    try {
      value = readJsonInt(j, detail::kEnumFirst, detail::kEnumFirst + detail::kEnumSpan - 1);
    } catch (const FieldError&) {
      refuse(j.dump());
    }
    if (!named[size_t(value - detail::kEnumFirst)]) refuse(std::to_string(value));
    v = static_cast<E>(value);
  }
  static Json write(const E& v, WriteContext&) { return Json(static_cast<int>(v)); }
};
/// Lists: a JSON array of the element's form.
template <class T>
struct FieldCodec<std::vector<T>> {
  static const char* name() { return "a list"; }
  static void read(const Json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!j.is_array()) throw FieldError(std::string("expected a list of ") + FieldCodec<T>::name());
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<T>::read(j[i], v[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
  static Json write(const std::vector<T>& v, WriteContext& ctx) {
    Json a = Json::array();
    for (auto& e : v) a.push_back(FieldCodec<T>::write(e, ctx));
    return a;
  }
};
template <>
struct FieldCodec<std::vector<bool>> {
  static const char* name() { return "a list of booleans"; }
  static void read(const Json& j, std::vector<bool>& v, ReadContext&) {
    if (!j.is_array()) throw FieldError("expected a list of booleans");
    v.clear();
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        v.push_back(readJsonBool(j[i]));
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
  static Json write(const std::vector<bool>& v, WriteContext&) {
    Json a = Json::array();
    for (bool b : v) a.push_back(b);
    return a;
  }
};

/// Shared assets named by a text in files (a path under assets/, or a built-in name), or null.
/// T::cached(name, &error) loads or finds the asset; `Key` gives its name back. An asset made in
/// code has no name and is written as null. Use as the base of the asset's FieldCodec, which
/// adds only name().
template <class Handle, class T = std::remove_const_t<typename Handle::element_type>,
          const std::string& (T::*Key)() const = &T::path>
struct AssetCodec {
  static void read(const Json& j, Handle& v, ReadContext&) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    if (!j.is_string())
      throw FieldError(std::string("expected ") + FieldCodec<Handle>::name() + " (text) or null");
    std::string error;
    v = T::cached(readJsonText(j), &error);
    if (!v) throw FieldError(error);
  }
  static Json write(const Handle& v, WriteContext&) {
    if (!v || ((*v).*Key)().empty()) return nullptr;
    return ((*v).*Key)();
  }
};

/// Object references: "path/from/file/root" (or "/absolute/scene/path"), or null.
template <>
struct FieldCodec<Ref<SceneObject>> {
  static const char* name() { return "an object path"; }
  static void read(const Json& j, Ref<SceneObject>& v, ReadContext& ctx) {
    Ref<SceneObject>* field = &v;
    Json copy = j;
    ctx.defer([field, copy, &ctx] { *field = ctx.resolveObject(copy); });
  }
  static Json write(const Ref<SceneObject>& v, WriteContext& ctx) { return ctx.encodeObject(v.get()); }
};
/// The parts of a component reference, checked as it is read (resolving waits for every object).
struct ComponentRefValue {
  Json object;
  int index = 0;
};
/// Splits {"object": ..., "index": n} (or a bare object value); throws FieldError.
ComponentRefValue readComponentRef(const Json& j);

/// Component references: the path of the object that holds it; the first component of the
/// field's type there. {"object": path, "index": n} picks the n-th of that type.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static const char* name() { return "an object path (component reference)"; }
  static void read(const Json& j, Ref<T>& v, ReadContext& ctx) {
    Ref<T>* field = &v;
    ComponentRefValue ref = readComponentRef(j);
    ctx.defer([field, ref = std::move(ref), &ctx] {
      const int index = ref.index;
      SceneObject* go = ctx.resolveObject(ref.object);
      if (!go) {
        *field = nullptr;
        return;
      }
      auto all = go->getAll<T>();
      if (index < 0 || size_t(index) >= all.size())
        throw FieldError(std::string("object '") + go->name() + "' has no component " +
                         (all.empty() ? "of the field's type" : "at index " + std::to_string(index)));
      *field = all[size_t(index)];
    });
  }
  static Json write(const Ref<T>& v, WriteContext& ctx) {
    T* c = v.get();
    if (!c) return nullptr;
    auto all = c->object()->template getAll<T>();
    int index = 0;
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == c) index = int(i);
    Json o = ctx.encodeObject(c->object());
    if (index == 0) return o;
    return Json{{"object", o}, {"index", index}};
  }
};

// ============================================================================================
// [SECTION] Describer
// ============================================================================================

/// Field flags.
enum FieldFlags : unsigned {
  kNoFlags = 0,
  /// The component cannot work without it: a scene that leaves it unset or null fails to load.
  kRequired = 1u << 0,
};

/// Type-erased access to one field.
struct FieldOps {
  const char* typeName;
  void (*read)(void* field, const Json& j, ReadContext& ctx);
  Json (*write)(const void* field, WriteContext& ctx);
  /// True when the value counts as unset for a required field (an empty reference).
  bool (*isEmpty)(const void* field);
};
template <class T>
struct IsEmptyValue {
  static bool test(const T&) { return false; }
};
template <class T>
struct IsEmptyValue<Ref<T>> {
  static bool test(const Ref<T>& r) { return !r.valid(); }
};
template <class T>
const FieldOps* fieldOps() {
  static const FieldOps ops{
      FieldCodec<T>::name(),
      [](void* f, const Json& j, ReadContext& ctx) { FieldCodec<T>::read(j, *static_cast<T*>(f), ctx); },
      [](const void* f, WriteContext& ctx) { return FieldCodec<T>::write(*static_cast<const T*>(f), ctx); },
      [](const void* f) { return IsEmptyValue<T>::test(*static_cast<const T*>(f)); }};
  return &ops;
}

/// Arguments of a named message, packed as std::tuple<decayed argument types...>.
using MessageArgs = std::any;
using MethodFn = std::function<void(Component*)>;
using MessageFn = std::function<void(Component*, const MessageArgs&)>;

/// Visitor of a component's fields and callable methods.
class Describer {
 public:
  virtual ~Describer() = default;

  template <class T>
  void field(const char* name, T& value, unsigned flags = kNoFlags) {
    onField(name, &value, fieldOps<T>(), flags);
  }
  /// A method callable by name (buttons, delayed calls). No arguments.
  template <class C>
  void method(const char* name, void (C::*fn)()) {
    onMethod(name, [fn](Component* c) { (static_cast<C*>(c)->*fn)(); });
  }
  /// A handler of a named message with these argument types.
  template <class C, class... A>
  void message(const char* name, void (C::*fn)(A...)) {
    using Tuple = std::tuple<std::decay_t<A>...>;
    onMessage(name, std::type_index(typeid(Tuple)), [fn](Component* c, const MessageArgs& args) {
      const Tuple& t = *std::any_cast<Tuple>(&args);
      std::apply([&](const auto&... a) { (static_cast<C*>(c)->*fn)(a...); }, t);
    });
  }

 protected:
  virtual void onField(const char* /*name*/, void* /*ptr*/, const FieldOps* /*ops*/, unsigned /*flags*/) {}
  virtual void onMethod(const char* /*name*/, MethodFn /*fn*/) {}
  virtual void onMessage(const char* /*name*/, std::type_index /*signature*/, MessageFn /*fn*/) {}
};

// ============================================================================================
// [SECTION] Type registry
// ============================================================================================

/// What a registered component type offers.
struct ComponentType {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;
  /// Companions added with it when missing: (is-present test, type name to add).
  std::vector<std::pair<std::function<bool(const SceneObject&)>, std::string>> needs;
  std::map<std::string, MethodFn, std::less<>> methods;
  std::multimap<std::string, std::pair<std::type_index, MessageFn>, std::less<>> messages;
};

/// Process-wide list of component types. Modules register theirs from a register function
/// (registerCoreTypes, registerPhysicsTypes, ...), called once by the app and by tests.
class TypeRegistry {
 public:
  static TypeRegistry& instance();

  template <class T>
  class Builder {
   public:
    explicit Builder(ComponentType& t) : t_(t) {}
    /// When the object has no `Need` (or subclass), a `Add` is added with this component.
    template <class Need, class Add = Need>
    Builder& require() {
      t_.needs.emplace_back([](const SceneObject& go) { return go.get<Need>() != nullptr; }, Add::kTypeName);
      return *this;
    }

   private:
    ComponentType& t_;
  };

  /// Registers T under T::kTypeName. Registering again is harmless.
  template <class T>
  Builder<T> add() {
    ComponentType& t = entry(T::kTypeName, typeid(T));
    if (!t.create) {
      t.create = [] { return std::make_unique<T>(); };
      T probe;
      collectMethods(t, probe);
    }
    return Builder<T>(t);
  }

  const ComponentType* find(std::string_view name) const;
  const ComponentType* find(std::type_index type) const;
  std::vector<std::string> names() const;

 private:
  ComponentType& entry(const char* name, std::type_index type);
  static void collectMethods(ComponentType& t, Component& probe);
  std::map<std::string, ComponentType, std::less<>> byName_;
  std::map<std::type_index, std::string> byType_;
};

/// Calls `method` (registered with Describer::method) on `c`. False when it has none.
bool callMethod(Component* c, std::string_view method);
/// Delivers a message to one component. False when it has no matching handler.
bool deliverMessage(Component* c, std::string_view name, const MessageArgs& args, std::type_index sig);

template <class... A>
int SceneObject::notify(const std::string& name, A... args) {
  using Tuple = std::tuple<std::decay_t<A>...>;
  MessageArgs packed = Tuple(args...);
  int n = 0;
  auto count = components_.size();
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->isRemoved() && deliverMessage(c, name, packed, typeid(Tuple))) ++n;
  }
  return n;
}
template <class... A>
int SceneObject::notifyUpwards(const std::string& name, A... args) {
  int n = 0;
  for (Transform* t = &transform_; t; t = t->parent()) n += t->object()->notify(name, args...);
  return n;
}

/// Reads the fields of `c` from a JSON object {field: value}. Throws FieldError naming the
/// field on a wrong type, an unknown field, or a required field left out.
void readFields(Component& c, const Json& fields, ReadContext& ctx, bool checkRequired);
/// Writes the fields of `c` into a JSON object.
Json writeFields(Component& c, WriteContext& ctx);
/// Checks the required fields after references are resolved; throws FieldError.
void checkRequiredFields(Component& c);

}  // namespace qv
