/*
 * Turns JSON text into component fields and back, and calls component methods and message handlers
 * by name. Text goes through parseJsonText first; the codecs then take values out of the parsed
 * document with the checked reads. Reading, writing and checking a component all run its own
 * describe() with a different Describer, so one field list serves all three. A FieldError gains
 * the list position or field name in front as it passes up through the callers. Object references
 * are filled by deferred work, so checkRequiredFields has to run after that work, while readFields
 * can only notice a key that is absent.
 */
#include "platform/core/reflect.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "platform/core/log.h"

namespace qv {

// ---- Parsing and checked reads -----------------------------------------------------------------

namespace {
// Where the nesting first goes past the limit, as the byte offset of its bracket; npos when it
// never does. Brackets inside texts do not count. Malformed text is left to the parser.
size_t findTooDeepNesting(std::string_view text) {
  // A stray closing bracket can take this below zero, which does no harm because the parser stops
  // at that bracket anyway.
  int depth = 0;
  bool inText = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inText) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inText = false;
    } else if (c == '"') {
      inText = true;
    } else if (c == '[' || c == '{') {
      // The bracket is counted before the test: the 1024th open level passes and the 1025th is
      // returned.
      if (++depth > kMaxJsonNesting) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}
}  // namespace

bool parseJsonText(std::string_view text, Json& outValue, std::string& outError) {
  if (size_t at = findTooDeepNesting(text); at != std::string_view::npos) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    outError = "lists and objects nest deeper than " + std::to_string(kMaxJsonNesting) + " levels (at line " +
               std::to_string(line) + ", column " + std::to_string(column) + ")";
    return false;
  }
  try {
    // The assignment happens only after a full parse, so outValue keeps its old content on
    // failure.
    outValue = Json::parse(text);
    return true;
  } catch (const Json::exception& e) {  // bad syntax, or a number too large for a double
    std::string what = e.what();
    // The library prefixes "[json.exception.parse_error.101] "; keep the human part.
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    outError = "not valid JSON: " + what;
    return false;
  }
}

float readJsonFloat(const Json& j) {
  if (!j.is_number()) throw FieldError("expected a number");
  const float v = j.get<float>();
  // Tested after the narrowing, because 1e39 is still finite as a double.
  if (!std::isfinite(v)) throw FieldError("number " + j.dump() + " is out of range (beyond +-3.4e38)");
  return v;
}

double readJsonDouble(const Json& j) {
  if (!j.is_number()) throw FieldError("expected a number");
  const double v = j.get<double>();
  // The parser already refuses numbers this large, so an infinity here can only come from a Json
  // built in code.
  if (!std::isfinite(v)) throw FieldError("number " + j.dump() + " is out of range");
  return v;
}

int readJsonInt(const Json& j, int lo, int hi) {
  // Affects only the wording of messages, which would otherwise print both 32-bit limits.
  const bool anyInt = lo == INT_MIN && hi == INT_MAX;
  const std::string range = anyInt ? "of 32 bits" : std::to_string(lo) + ".." + std::to_string(hi);
  // The test goes by how the number is stored: 3.0 is held as a floating value and refused, though
  // it has no fraction.
  if (!j.is_number_integer())
    throw FieldError(anyInt ? "expected a whole number" : "expected a whole number " + range);
  // Compared in 64 bits, so a value past int's range is refused rather than wrapped.
  bool inRange = false;
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    // The signs are checked before the casts, since a negative limit would become a huge unsigned
    // number. With -16..255, 300 fails against hi, while lo needs no test because no unsigned
    // value is below it.
    inRange = hi >= 0 && u <= uint64_t(hi) && (lo <= 0 || u >= uint64_t(lo));
  } else {
    const int64_t i = j.get<int64_t>();
    inRange = i >= lo && i <= hi;
  }
  if (!inRange) throw FieldError("expected a whole number " + range + ", not " + j.dump());
  return int(j.get<int64_t>());
}

bool readJsonBool(const Json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_unsigned() && j.get<uint64_t>() <= 1) return j.get<uint64_t>() == 1;
  // A 0 or 1 built in code from an int is stored as signed, so it misses the test above.
  if (j.is_number_integer() && !j.is_number_unsigned() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1))
    return j.get<int64_t>() == 1;
  throw FieldError("expected a boolean (true or false)");
}

const std::string& readJsonText(const Json& j) {
  if (!j.is_string()) throw FieldError("expected a text");
  // The result points into j, so it must not be used after j is changed or destroyed.
  return j.get_ref<const std::string&>();
}

std::string detail::listEnumValues(const bool* named, size_t count, int first) {
  std::vector<int> values;
  // Index i stands for the value first + i: with first = -16, entries 16, 17 and 18 are the values
  // 0, 1 and 2.
  for (size_t i = 0; i < count; ++i)
    if (named[i]) values.push_back(first + int(i));
  if (values.empty())
    return "no value (the enum names none in " + std::to_string(first) + ".." +
           std::to_string(first + int(count) - 1) + ")";
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    // For three values the second gets a comma and the last gets the word, giving "0, 1 or 2"; a
    // single value gets neither.
    if (i > 0) out += i + 1 == values.size() ? " or " : ", ";
    out += std::to_string(values[i]);
  }
  return out;
}

ComponentRefValue readComponentRef(const Json& j) {
  ComponentRefValue out;
  // Anything without an "object" key is kept whole with index 0, even another kind of object, and
  // is left for resolveObject to judge.
  if (!j.is_object() || !j.contains("object")) {
    out.object = j;
    return out;
  }
  // Refusing other keys keeps a misspelt "index" from quietly meaning component 0.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "object" && it.key() != "index")
      throw FieldError("unknown key '" + it.key() + "' in a component reference (expected object, index)");
  out.object = j["object"];
  if (auto it = j.find("index"); it != j.end()) {
    try {
      // Only the lower bound can be checked now; the upper one depends on the components present
      // when the reference is resolved.
      out.index = readJsonInt(*it, 0);
    } catch (const FieldError& e) {
      throw FieldError(std::string("index: ") + e.what());
    }
  }
  return out;
}

// ---- Codecs ------------------------------------------------------------------------------------

namespace {
// Writes n consecutive floats, so callers passing &v.x rely on the members lying side by side in
// memory. A wrong length or a non-number reports the whole expected form, while a number out of
// range reports its position. Elements before a bad one are already written when it throws.
void readFloats(const Json& j, float* out, size_t n, const char* expected) {
  if (!j.is_array() || j.size() != n) throw FieldError(std::string("expected ") + expected);
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) throw FieldError(std::string("expected ") + expected);
    try {
      out[i] = readJsonFloat(j[i]);
    } catch (const FieldError& e) {
      throw FieldError("[" + std::to_string(i) + "]: " + e.what());
    }
  }
}
}  // namespace

void FieldCodec<Vec2>::read(const Json& j, Vec2& v, ReadContext&) {
  readFloats(j, &v.x, 2, name());
}
void FieldCodec<Vec3>::read(const Json& j, Vec3& v, ReadContext&) {
  readFloats(j, &v.x, 3, name());
}
void FieldCodec<Vec4>::read(const Json& j, Vec4& v, ReadContext&) {
  readFloats(j, &v.x, 4, name());
}

void FieldCodec<Quat>::read(const Json& j, Quat& v, ReadContext&) {
  if (j.is_array() && j.size() == 4) {
    // Exact copies carry the quaternion itself: [x, y, z, w] tagged by a fifth-less form is
    // ambiguous with nothing else, since Euler angles are three numbers.
    float q[4];
    readFloats(j, q, 4, name());
    // The list holds w last but the constructor takes it first, hence the reordering.
    v = glm::normalize(Quat(q[3], q[0], q[1], q[2]));
    return;
  }
  Vec3 e;
  readFloats(j, &e.x, 3, name());
  v = quatFromEuler(e);
}
Json FieldCodec<Quat>::write(const Quat& v, WriteContext&) {
  // Written as a quaternion so a copy is exact.
  return Json::array({v.x, v.y, v.z, v.w});
}

void FieldCodec<Color>::read(const Json& j, Color& v, ReadContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // Alpha starts at 255, so the six-digit form is opaque: "#ff8000" reads as 255, 128, 0 and
    // becomes about (1, 0.5, 0, 1).
    unsigned r = 0, g = 0, b = 0, a = 255;
    int n = 0;
    if (s.size() == 7 && s[0] == '#')
      n = std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b);
    else if (s.size() == 9 && s[0] == '#')
      n = std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a);
    if (n < 3) throw FieldError(std::string("expected ") + name());
    v = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw FieldError(std::string("expected ") + name());
  // A list of three leaves the last element at 1, which makes the colour opaque.
  float c[4] = {1, 1, 1, 1};
  readFloats(j, c, j.size(), name());
  v = Color(c[0], c[1], c[2], c[3]);
}

// ---- Registry ----------------------------------------------------------------------------------

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry r;
  return r;
}

// Finds or creates the record for a name. A new record has no create function, which is how add()
// knows it still has to be filled. Map nodes do not move, so references and pointers to a record
// stay valid while more types are added.
ComponentType& TypeRegistry::entry(const char* name, std::type_index type) {
  auto it = byName_.find(name);
  if (it == byName_.end()) {
    it = byName_.emplace(name, ComponentType{}).first;
    it->second.name = name;
    it->second.type = type;
    byType_[type] = name;
  }
  return it->second;
}

namespace {
class MethodCollector final : public Describer {
 public:
  explicit MethodCollector(ComponentType& t) : t_(t) {}

 protected:
  // A later method of the same name replaces the earlier one, so a subclass that describes its
  // base first overrides it.
  void onMethod(const char* name, MethodFn fn) override { t_.methods[name] = std::move(fn); }
  void onMessage(const char* name, std::type_index sig, MessageFn fn) override {
    // Handlers of the same name are all kept, so a base handler and a subclass handler can both
    // run for one message.
    t_.messages.emplace(name, std::make_pair(sig, std::move(fn)));
  }

 private:
  ComponentType& t_;
};
}  // namespace

void TypeRegistry::collectMethods(ComponentType& t, Component& probe) {
  // describe() needs an instance, but the collected functions hold only member pointers, so the
  // probe may be destroyed afterwards.
  MethodCollector m(t);
  probe.describe(m);
}

const ComponentType* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

const ComponentType* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : find(it->second);
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : byName_) out.push_back(n);
  return out;
}

bool callMethod(Component* c, std::string_view method) {
  if (!c || c->isRemoved()) return false;
  // typeid of the dereferenced pointer gives the object's actual class, so an unregistered
  // subclass is not found even when its base is registered.
  const ComponentType* t = TypeRegistry::instance().find(std::type_index(typeid(*c)));
  if (!t) return false;
  auto it = t->methods.find(method);
  if (it == t->methods.end()) return false;
  it->second(c);
  return true;
}

// Unlike callMethod, this does not test for null or removed components; the caller must, as
// SceneObject::notify does for removal. sig must be the tuple type packed in args.
bool deliverMessage(Component* c, std::string_view name, const MessageArgs& args, std::type_index sig) {
  const ComponentType* t = TypeRegistry::instance().find(std::type_index(typeid(*c)));
  if (!t) return false;
  bool any = false;
  auto [b, e] = t->messages.equal_range(name);
  // The signature has to match exactly, so a message sent with an int does not reach a handler
  // taking a float. The match is also what lets the handler unpack args without a check of its
  // own.
  for (auto it = b; it != e; ++it)
    if (it->second.first == sig) {
      it->second.second(c, args);
      any = true;
    }
  return any;
}

// ---- Field reading and writing -------------------------------------------------------------------

namespace {
class FieldReader final : public Describer {
 public:
  FieldReader(Component& c, const Json& fields, ReadContext& ctx) : c_(c), fields_(fields), ctx_(ctx) {}
  std::set<std::string> seen;
  std::vector<std::string> missingRequired;

 protected:
  void onField(const char* name, void* ptr, const FieldOps* ops, unsigned flags) override {
    // Noted even when the file lacks the key, so this ends up as the full list of names the
    // component accepts.
    seen.insert(name);
    auto it = fields_.find(name);
    if (it == fields_.end()) {
      // An absent field keeps the value it had. A required one is only recorded here, and
      // readFields decides whether that is an error.
      if (flags & kRequired) missingRequired.push_back(name);
      return;
    }
    ctx_.location = std::string(c_.typeName()) + "." + name;
    try {
      ops->read(ptr, *it, ctx_);
    } catch (const FieldError& e) {
      throw FieldError(std::string("field '") + name + "' of " + c_.typeName() + ": " + e.what());
    } catch (const Json::exception& e) {
      // The codecs here report through FieldError; this covers a codec that calls the JSON library
      // directly.
      throw FieldError(std::string("field '") + name + "' of " + c_.typeName() + ": expected " +
                       ops->typeName);
    }
  }

 private:
  Component& c_;
  const Json& fields_;
  ReadContext& ctx_;
};

class FieldWriter final : public Describer {
 public:
  FieldWriter(WriteContext& ctx) : ctx_(ctx) {}
  // Starts as an object so that a component without fields is written as {} and not as null.
  Json out = Json::object();

 protected:
  void onField(const char* name, void* ptr, const FieldOps* ops, unsigned) override {
    out[name] = ops->write(ptr, ctx_);
  }

 private:
  WriteContext& ctx_;
};

class RequiredChecker final : public Describer {
 public:
  explicit RequiredChecker(Component& c) : c_(c) {}

 protected:
  void onField(const char* name, void* ptr, const FieldOps* ops, unsigned flags) override {
    // Only a Ref can count as empty, so for a required number or text the flag matters only when
    // the key is absent.
    if ((flags & kRequired) && ops->isEmpty(ptr))
      throw FieldError(std::string("required field '") + name + "' of " + c_.typeName() +
                       " refers to nothing");
  }

 private:
  Component& c_;
};
}  // namespace

void readFields(Component& c, const Json& fields, ReadContext& ctx, bool checkRequired) {
  if (!fields.is_object())
    throw FieldError(std::string("component ") + c.typeName() + ": expected an object");
  FieldReader r(c, fields, ctx);
  // Fields are filled during this call, so an error thrown further down leaves the component
  // already changed.
  c.describe(r);
  // Unknown keys are reported before missing ones, so a misspelt required field is named as it
  // stands in the file.
  for (auto& [key, value] : fields.items()) {
    if (key == "type") continue;
    if (!r.seen.count(key))
      throw FieldError(std::string("unknown field '") + key + "' of component " + c.typeName());
  }
  if (checkRequired && !r.missingRequired.empty())
    throw FieldError(std::string("required field '") + r.missingRequired.front() + "' of " + c.typeName() +
                     " is missing");
}

Json writeFields(Component& c, WriteContext& ctx) {
  FieldWriter w(ctx);
  c.describe(w);
  return w.out;
}

void checkRequiredFields(Component& c) {
  RequiredChecker r(c);
  c.describe(r);
}

}  // namespace qv
