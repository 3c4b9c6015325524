// SceneLoader: two passes over a scene file. The first makes every object and component (and
// expands prefab instances); the second sets the fields, so that a reference may name any
// object of the file. The first error stops the load; the Engine then discards the objects.
#include "engine/scene/SceneLoader.h"

#include "engine/core/Assets.h"

#include "engine/core/Engine.h"
#include "engine/core/FileIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectPath.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/GameObjectFields.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/TypeBuilder.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace engine {
namespace {

// The file a piece of JSON came from, and how reference paths written in it resolve: from the
// scene's roots in a scene file, from the instance's root in a prefab file (whose one root is
// named as the prefab file names it).
struct FileContext {
  // Used in error lines, and for a prefab it is the path the document was read from.
  std::string file;
  bool isPrefab = false;
  // Null while the prefab's tree is still being built. Nothing resolves paths in that time,
  // because references are looked up in the second pass, when the root is set.
  GameObject* instanceRoot = nullptr;
  // The root's name before the instance renames it. If a prefab's root is "Door" and an instance
  // calls it "FrontDoor", a path "Door/Handle" written in the prefab file must still start at that
  // root.
  std::string authoredRootName;
};
using ContextPtr = std::shared_ptr<FileContext>;

// One field write put off to the second pass. It holds pointers instead of copies, so the object,
// the field's registration and the JSON document must all outlive the queue.
struct PendingSet {
  GameObject* object = nullptr;
  // The pointer handed to the field's setter, already adjusted to the class that registered the
  // field. It is not always the address of the Component.
  void* owner = nullptr;
  const FieldInfo* field = nullptr;
  const Json* value = nullptr;  // points into a document the builder keeps alive
  ContextPtr context;
  std::string label;  // "Type.field"
};

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string KeyList(std::initializer_list<const char*> keys) {
  std::string out;
  for (const char* k : keys) out += (out.empty() ? "" : ", ") + std::string(k);
  return out;
}

// A name the file system refuses (too long, say) is a missing file, not an exception.
bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string NotAFileName() {
  return "not a file name (1 to " + std::to_string(SceneLoader::kMaxNameLength) +
         " bytes, no control characters, no '/', '\\' or '..')";
}

// A listener is recognised by its shape, not by its type: a record with these three members of
// these kinds gets the extra checks in CheckListeners. A target that is a component reference has
// kind ComponentRef, so such a record does not count.
bool IsListenerRecord(const RecordInfo& r) {
  const FieldInfo* t = r.FindField("target");
  const FieldInfo* c = r.FindField("component");
  const FieldInfo* m = r.FindField("method");
  return t && c && m && t->kind == FieldKind::Object && c->kind == FieldKind::String && m->kind == FieldKind::String;
}

// Holds the state of a single load. Build makes the objects and queues the field values in
// pending_, then SetFields works through the queue. The counter, the queue and the error are not
// cleared in between, so each load needs a new builder.
class SceneBuilder {
 public:
  SceneBuilder(Scene& scene, std::string file) : scene_(scene) {
    // isPrefab stays false here, so paths in the scene file resolve from the scene's roots and
    // errors carry no prefab note.
    sceneContext_ = std::make_shared<FileContext>();
    sceneContext_->file = std::move(file);
  }

  bool Build(const Json& doc) {
    if (!doc.is_object()) return Fail(sceneContext_, "", "expected an object with an \"objects\" array");
    // Unknown keys are refused so that a misspelt one is reported, not silently dropped. "name" is
    // accepted, but its value is not read.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      if (it.key() == "objects" || it.key() == "name") continue;
      return Fail(sceneContext_, "", "unknown key " + Quoted(it.key()) + " (expected objects, name)");
    }
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) return Fail(sceneContext_, "", "expected an \"objects\" array");
    for (size_t i = 0; i < objects->size(); ++i)
      if (!BuildObject((*objects)[i], nullptr, sceneContext_, "objects[" + std::to_string(i) + "]", 0)) return false;
    // Setting fields has to wait until the last root is built: a field in objects[0] may refer to
    // something inside objects[5].
    return SetFields();
  }

  const std::string& error() const { return error_; }

 private:
  // --- errors ---
  bool Fail(const ContextPtr& ctx, const std::string& objectPath, const std::string& what) {
    if (!error_.empty()) return false;  // the first error is the one reported
    // The line starts with the scene file even when the fault is in a prefab, which is named after
    // the object path: "a.json: Hall/Door: (prefab door.json) tag: expected a non-empty string".
    // The result is always false, so callers can return it directly.
    error_ = sceneContext_->file + ": ";
    if (!objectPath.empty()) error_ += objectPath + ": ";
    if (ctx && ctx->isPrefab) error_ += "(prefab " + ctx->file + ") ";
    error_ += what;
    return false;
  }
  // The label stands for an object that does not exist yet. It is its name if known, otherwise its
  // place in the file, such as "Hall/children[2]". A root has no parent, so the label is the whole
  // path.
  static std::string PathOf(Transform* parent, const std::string& label) {
    return parent ? parent->gameObject().path() + "/" + label : label;
  }

  // --- pass 1 ---
  GameObject* BuildObject(const Json& j, Transform* parent, const ContextPtr& ctx, const std::string& label, int depth) {
    // Null from this method means that Fail has already recorded the reason, so callers just stop
    // and pass the failure up.
    if (!j.is_object()) {
      Fail(ctx, PathOf(parent, label), "expected an object record");
      return nullptr;
    }
    // Roots have depth 0, so with a limit of 100 the depths 0 to 99 pass and 100 is refused.
    // Testing before descending also bounds the recursion.
    if (depth >= SceneLoader::kMaxDepth) {
      Fail(ctx, PathOf(parent, label), "nested deeper than " + std::to_string(SceneLoader::kMaxDepth) + " levels of objects");
      return nullptr;
    }
    // Counted before the object is made: the 50000th passes and the 50001st is refused.
    if (++objectCount_ > SceneLoader::kMaxObjects) {
      Fail(ctx, PathOf(parent, label),
           "more than " + std::to_string(SceneLoader::kMaxObjects) + " objects in one load (prefab instances included)");
      return nullptr;
    }
    // Instances branch off before the key check because they allow other keys, such as
    // "overrides". The message below still lists "prefab", since adding it is what turns a record
    // into an instance.
    if (j.contains("prefab")) return BuildInstance(j, parent, ctx, label, depth);
    auto name = j.find("name");
    // Errors before the object exists still name it when they can. Paths are made only for
    // errors: made for every object, they would cost the square of the depth.
    auto here = [&] { return PathOf(parent, name != j.end() && name->is_string() ? name->get<std::string>() : label); };
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k != "name" && k != "tag" && k != "active" && k != "transform" && k != "components" && k != "children") {
        Fail(ctx, here(),
             "unknown key " + Quoted(k) + " (expected " +
                 KeyList({"name", "tag", "active", "transform", "components", "children", "prefab"}) + ")");
        return nullptr;
      }
    }
    if (name == j.end() || !name->is_string() || name->get<std::string>().empty()) {
      Fail(ctx, PathOf(parent, label), "name: expected a non-empty string");
      return nullptr;
    }
    // From here on the object belongs to the scene. A later failure returns null without removing
    // it.
    GameObject* o = Engine::Instance().CreateObject(name->get<std::string>(), &scene_, parent);
    if (!ApplyObjectKeys(*o, j, ctx)) return nullptr;
    if (auto comps = j.find("components"); comps != j.end())
      if (!AddComponents(*o, *comps, ctx)) return nullptr;
    if (auto kids = j.find("children"); kids != j.end())
      if (!AddChildren(*o, *kids, ctx, depth)) return nullptr;
    return o;
  }

  // tag, active and transform, shared by plain objects and prefab instances.
  bool ApplyObjectKeys(GameObject& o, const Json& j, const ContextPtr& ctx) {
    // These values refer to no other object, so they are applied at once instead of queued. A
    // missing key changes nothing, which lets an instance keep the tag, active flag and transform
    // of its prefab.
    if (auto tag = j.find("tag"); tag != j.end()) {
      if (!tag->is_string() || tag->get<std::string>().empty()) return Fail(ctx, o.path(), "tag: expected a non-empty string");
      o.tag = tag->get<std::string>();
    }
    if (auto active = j.find("active"); active != j.end()) {
      if (!active->is_boolean()) return Fail(ctx, o.path(), "active: expected true or false");
      o.SetActive(active->get<bool>());
    }
    if (auto t = j.find("transform"); t != j.end()) {
      if (!t->is_object()) return Fail(ctx, o.path(), "transform: expected an object with position, rotation, scale");
      Transform& tr = o.transform();
      // Positions, angles and scales hold no references, so a context without a resolver is
      // enough.
      static const ValueContext none;
      // Each part is optional: {"position": [1, 2, 3]} leaves rotation and scale as they were.
      for (auto it = t->begin(); it != t->end(); ++it) {
        Status read;
        if (it.key() == "position")
          read = ValueCodec<Vector3>::FromJson(it.value(), tr.localPosition, none);
        else if (it.key() == "rotation")
          read = ValueCodec<Quaternion>::FromJson(it.value(), tr.localRotation, none);
        else if (it.key() == "scale")
          read = ValueCodec<Vector3>::FromJson(it.value(), tr.localScale, none);
        else
          read = Status::Fail("unknown key (expected position, rotation, scale)");
        if (!read) return Fail(ctx, o.path(), "transform." + it.key() + ": " + read.error());
      }
    }
    return true;
  }

  bool AddChildren(GameObject& o, const Json& kids, const ContextPtr& ctx, int depth) {
    if (!kids.is_array()) return Fail(ctx, o.path(), "children: expected an array of objects");
    // Children are built in array order with the context of the file that lists them. Children
    // that a scene adds to an instance therefore resolve their paths from the scene's roots, not
    // from the prefab's root.
    for (size_t i = 0; i < kids.size(); ++i)
      if (!BuildObject(kids[i], &o.transform(), ctx, "children[" + std::to_string(i) + "]", depth + 1)) return false;
    return true;
  }

  bool AddComponents(GameObject& o, const Json& comps, const ContextPtr& ctx) {
    if (!comps.is_array()) return Fail(ctx, o.path(), "components: expected an array");
    // Components are created now but their fields are only queued, so a reference to a component
    // further down the file can still be met.
    for (size_t i = 0; i < comps.size(); ++i) {
      const Json& c = comps[i];
      std::string where = "components[" + std::to_string(i) + "]";
      if (!c.is_object()) return Fail(ctx, o.path(), where + ": expected {\"type\": ..., fields...}");
      auto type = c.find("type");
      if (type == c.end() || !type->is_string()) return Fail(ctx, o.path(), where + ": type: expected a component type name");
      const std::string typeName = type->get<std::string>();
      const TypeInfo* info = TypeRegistry::Get().Find(typeName);
      if (!info) return Fail(ctx, o.path(), where + ": unknown component type " + Quoted(typeName));
      if (typeName == "Transform")
        return Fail(ctx, o.path(), where + ": the Transform is given by the object's \"transform\" key");
      // Register leaves create empty for abstract types and for types without a default
      // constructor.
      if (!info->create) return Fail(ctx, o.path(), where + ": " + Quoted(typeName) + " cannot be added to an object");
      Component* component = o.AddComponent(*info);
      for (auto it = c.begin(); it != c.end(); ++it) {
        // "type" was used to choose the component. The other keys are taken as field names.
        if (it.key() == "type") continue;
        if (!QueueField(o, *component, it.key(), it.value(), ctx)) return false;
      }
    }
    return true;
  }

  // Checks that the field exists and may be set from a file, but not the value itself. A badly
  // typed value is reported in the second pass.
  bool QueueField(GameObject& o, Component& c, const std::string& field, const Json& value, const ContextPtr& ctx) {
    const TypeInfo* type = c.typeInfo();
    const TypeInfo* declaring = nullptr;
    const FieldInfo* f = type->FindField(field, &declaring);
    std::string label = type->name + "." + field;
    if (!f) return Fail(ctx, o.path(), label + ": " + type->name + " has no field " + Quoted(field));
    // Tested before authored, because a field registered as ReadOnly is also not authored and
    // would otherwise get the message about run-time fields.
    if (f->readOnly) return Fail(ctx, o.path(), label + ": the value is read-only");
    if (!f->authored) return Fail(ctx, o.path(), label + ": a run-time field, which scene files may not set");
    // A field's functions cast their void pointer back to the class that registered them. For an
    // inherited field that is the base, so the declaring type's cast is used, not that of the
    // component's own type. Order in the queue matters: if a prefab sets a field to 10 and an
    // override to 20, both writes run and 20 remains.
    pending_.push_back({&o, declaring->cast(c), f, &value, ctx, std::move(label)});
    return true;
  }

  // The prefab's document, read once per load; `path` receives its file.
  Result<const Json*> LoadPrefab(const std::string& name, std::string& path) {
    path = SceneLoader::PrefabPath(name);
    // Only documents that were read and parsed are stored, so a hit has already passed the checks
    // below.
    if (auto it = prefabs_.find(path); it != prefabs_.end()) return &it->second;
    if (!SceneLoader::IsFileName(name))
      return Status::Fail("prefab name of " + std::to_string(name.size()) + " bytes: " + NotAFileName());
    if (!IsRegularFile(path)) return Status::Fail("unknown prefab " + Quoted(name) + " (no file " + path + ")");
    Result<std::string> text = ReadWholeFile(path);
    if (!text) return text.status();
    Result<Json> doc = ParseJson(*text);
    if (!doc) return Status::Fail("prefab " + Quoted(name) + ": " + path + ": " + doc.error());
    // Instances of the same prefab share this one document, and their queued values point into it.
    // It must not be changed or erased before the second pass ends.
    return &prefabs_.emplace(path, std::move(doc).value()).first->second;
  }

  GameObject* BuildInstance(const Json& j, Transform* parent, const ContextPtr& ctx, const std::string& label, int depth) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k != "prefab" && k != "name" && k != "tag" && k != "active" && k != "transform" && k != "overrides" &&
          k != "components" && k != "children") {
        Fail(ctx, PathOf(parent, label),
             "unknown key " + Quoted(k) + " (expected " +
                 KeyList({"prefab", "name", "tag", "active", "transform", "overrides", "components", "children"}) + ")");
        return nullptr;
      }
    }
    // Indexing a const Json needs an existing key. BuildObject has checked this one, and the
    // lambda below tests for "name" first.
    const Json& prefab = j["prefab"];
    auto here = [&] { return PathOf(parent, j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : label); };
    if (!prefab.is_string() || prefab.get<std::string>().empty()) {
      Fail(ctx, here(), "prefab: expected a prefab name");
      return nullptr;
    }
    const std::string prefabName = prefab.get<std::string>();
    // expanding_ lists the prefabs whose files are being built right now, outermost first. If A
    // contains B and B contains A, the second A finds A, B in the list and stops here instead of
    // recursing further.
    for (const auto& open : expanding_)
      if (open == prefabName) {
        Fail(ctx, here(), "prefab " + Quoted(prefabName) + " contains itself");
        return nullptr;
      }
    std::string path;
    Result<const Json*> loaded = LoadPrefab(prefabName, path);
    if (!loaded) {
      Fail(ctx, here(), loaded.error());
      return nullptr;
    }
    const Json* doc = *loaded;

    // A context for each instance, not for each prefab: two instances of one file must resolve the
    // same path to their own objects. Queued fields share ownership, so it lives on after this
    // method returns.
    auto inner = std::make_shared<FileContext>();
    inner->file = path;
    inner->isPrefab = true;
    expanding_.push_back(prefabName);
    // The prefab's root takes the instance's place: the same depth, and no second count.
    --objectCount_;
    GameObject* root = BuildObject(*doc, parent, inner, prefabName, depth);
    // Popped before the instance's own children are built. An instance of A may thus be given
    // another instance of A as a child, and siblings may use the same prefab.
    expanding_.pop_back();
    if (!root) return nullptr;
    inner->instanceRoot = root;
    // Must come before the rename below, or paths in the prefab file would be matched against the
    // instance's name.
    inner->authoredRootName = root->name;

    if (auto name = j.find("name"); name != j.end()) {
      if (!name->is_string() || name->get<std::string>().empty()) {
        Fail(ctx, here(), "name: expected a non-empty string");
        return nullptr;
      }
      root->name = name->get<std::string>();
    }
    if (!ApplyObjectKeys(*root, j, ctx)) return nullptr;
    if (auto comps = j.find("components"); comps != j.end())
      if (!AddComponents(*root, *comps, ctx)) return nullptr;
    if (auto kids = j.find("children"); kids != j.end())
      if (!AddChildren(*root, *kids, ctx, depth)) return nullptr;
    // Overrides come last, so they can also reach the components and children this instance has
    // just added, and their queued values follow the prefab's own.
    if (auto ov = j.find("overrides"); ov != j.end())
      if (!ApplyOverrides(*root, prefabName, *ov, ctx)) return nullptr;
    return root;
  }

  // "Child/Path:Type.field" (or "Type.field" for the instance's root) -> value.
  bool ApplyOverrides(GameObject& root, const std::string& prefabName, const Json& ov, const ContextPtr& ctx) {
    if (!ov.is_object()) return Fail(ctx, root.path(), "overrides: expected an object of \"Child/Path:Type.field\": value");
    // Json keeps object keys sorted, so overrides run in that order and not as written. A rename
    // is seen only by the keys that sort after it.
    for (auto it = ov.begin(); it != ov.end(); ++it) {
      const std::string& key = it.key();
      // Split at the last colon, so object names may contain colons: "A:B/Lamp:Light.range" gives
      // the path "A:B/Lamp" and the member "Light.range".
      size_t colon = key.rfind(':');
      std::string childPath = colon == std::string::npos ? std::string() : key.substr(0, colon);
      std::string member = colon == std::string::npos ? key : key.substr(colon + 1);
      size_t dot = member.find('.');
      std::string where = "overrides[" + Quoted(key) + "]";
      // Refuses a member without a dot, with an empty type (".range") or with an empty field
      // ("Light.").
      if (dot == std::string::npos || dot == 0 || dot + 1 == member.size())
        return Fail(ctx, root.path(), where + ": expected \"Child/Path:Type.field\"");
      std::string typeName = member.substr(0, dot);
      std::string field = member.substr(dot + 1);
      GameObject* target = childPath.empty() ? &root : ObjectPath::Below(root, childPath, Reach::NotDestroyed);
      if (!target) return Fail(ctx, root.path(), where + ": prefab " + Quoted(prefabName) + " has no object " + Quoted(childPath));
      if (typeName == GameObjectFields::typeName) {
        // Applied at once: a renamed child must be found by its new name from here on.
        const FieldInfo* f = GameObjectFields::Find(field);
        if (!f) return Fail(ctx, target->path(), "GameObject." + field + ": no such value (expected name, tag, activeSelf)");
        if (f->readOnly) return Fail(ctx, target->path(), "GameObject." + field + ": the value is read-only");
        Status set;
        // The string codec accepts "", so the rule that names and tags are not empty, which plain
        // objects follow too, has to be enforced here.
        if (f->kind == FieldKind::String && (!it.value().is_string() || it.value().get<std::string>().empty()))
          set = Status::Fail("expected a non-empty string");
        else
          set = f->set(target, it.value(), ValueContext{});
        if (!set) return Fail(ctx, target->path(), "GameObject." + field + ": " + set.error());
        continue;
      }
      // Asked first so that a misspelt type gets a different message from a real type the object
      // does not have.
      if (!TypeRegistry::Get().Find(typeName))
        return Fail(ctx, target->path(), where + ": unknown component type " + Quoted(typeName));
      Component* c = target->GetComponentByTypeName(typeName);
      if (!c) return Fail(ctx, target->path(), where + ": the object has no " + typeName + " component");
      // The context is that of the file holding the override, not of the prefab being overridden.
      // References in the value are therefore paths as seen from the outer file.
      if (!QueueField(*target, *c, field, it.value(), ctx)) return false;
    }
    return true;
  }

  // --- pass 2 ---
  GameObject* Resolve(const FileContext& ctx, std::string_view path) const {
    // The same text can name different objects depending on its file: scene paths search from all
    // the scene's roots, prefab paths only from their own instance's root.
    if (!ctx.isPrefab) return ObjectPath::FromRoots(scene_.roots(), path, Reach::NotDestroyed);
    if (!ctx.instanceRoot) return nullptr;
    return ObjectPath::FromRoot(*ctx.instanceRoot, ctx.authoredRootName, path, Reach::NotDestroyed);
  }

  bool SetFields() {
    // Runs in queue order and stops at the first failure, leaving the earlier writes in place.
    for (const PendingSet& p : pending_) {
      ValueContext vc;
      const FileContext* fc = p.context.get();
      // Made anew for each entry, since neighbours in the queue may come from different files. The
      // raw pointer is good for the call because the entry holds the context.
      vc.resolveObject = [this, fc](std::string_view path) { return Resolve(*fc, path); };
      Status set = p.field->set(p.owner, *p.value, vc);
      // Looks at the JSON instead of the stored value, so it works for any record of the listener
      // shape without knowing its C++ type.
      if (set) set = CheckListeners(*p.field, *p.value, vc);
      if (!set) return Fail(p.context, p.object->path(), p.label + ": " + set.error());
    }
    return true;
  }

  // Button-style listeners are records {target, component, method}: the component type must
  // be registered, have the method, and be on the target.
  static Status CheckListeners(const FieldInfo& f, const Json& v, const ValueContext& vc) {
    // Calls itself for each element, so a bad method in the third listener reads "element 2:
    // method: ...".
    if (f.kind == FieldKind::Array && f.element) {
      if (!v.is_array()) return {};
      for (size_t i = 0; i < v.size(); ++i) {
        Status checked = CheckListeners(*f.element, v[i], vc);
        if (!checked) return Status::Fail("element " + std::to_string(i) + ": " + checked.error());
      }
      return {};
    }
    if (f.kind != FieldKind::Record || !f.record || !IsListenerRecord(*f.record) || !v.is_object()) return {};
    // A missing key, a value that is not a string and "" all come out as an empty string, so one
    // test for each member covers the three cases.
    auto text = [&](const char* key) { return v.contains(key) && v[key].is_string() ? v[key].get<std::string>() : std::string(); };
    std::string typeName = text("component"), method = text("method"), targetPath = text("target");
    if (targetPath.empty()) return Status::Fail("target: expected the path of the listener's object");
    if (typeName.empty()) return Status::Fail("component: expected the listener's component type");
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) return Status::Fail("component: unknown component type " + Quoted(typeName));
    if (method.empty()) return Status::Fail("method: expected a method name");
    if (!type->FindMethod(method)) return Status::Fail("method: " + typeName + " has no method " + Quoted(method));
    GameObject* target = vc.resolveObject(targetPath);
    if (target && !target->GetComponentByTypeName(typeName))
      return Status::Fail("target: the object " + Quoted(targetPath) + " has no " + typeName + " component");
    return {};
  }

  Scene& scene_;
  ContextPtr sceneContext_;
  // In the order the second pass applies them, where a later write to the same field wins.
  std::vector<PendingSet> pending_;
  std::map<std::string, Json> prefabs_;  // map nodes stay put, so pending values may point in
  std::vector<std::string> expanding_;
  // Plain objects and prefab contents together. An instance and its prefab's root count as one.
  size_t objectCount_ = 0;
  // Empty until something fails.
  std::string error_;
};

}  // namespace

void SceneLoader::SetAssetsRoot(std::string root) { Assets::SetRoot(std::move(root)); }

std::string SceneLoader::AssetsRoot() { return Assets::Root(); }

// Only joins text. Callers check the name with IsFileName before they use the path on disk.
std::string SceneLoader::ScenePath(std::string_view sceneName) {
  return AssetsRoot() + "/scenes/" + std::string(sceneName) + ".json";
}

std::string SceneLoader::PrefabPath(std::string_view prefabName) {
  return AssetsRoot() + "/prefabs/" + std::string(prefabName) + ".json";
}

bool SceneLoader::IsFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  // Without the cast, a platform with signed char would see bytes from 0x80 up as negative, hence
  // below 0x20, and refuse names with UTF-8 letters such as "é".
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\') return false;
  // A name names a file in its folder and nothing outside it.
  return name.find("..") == std::string_view::npos;
}

// The name is checked first, so the disk is not asked about one that could lead outside the
// folder.
bool SceneLoader::SceneExists(std::string_view sceneName) { return IsFileName(sceneName) && IsRegularFile(ScenePath(sceneName)); }

Status SceneLoader::LoadScene(const std::string& sceneName, Scene& into) {
  std::string path = ScenePath(sceneName);
  // Gives the length instead of the name, which may be very long or hold control characters.
  if (!IsFileName(sceneName))
    return Status::Fail("no scene named so: a name of " + std::to_string(sceneName.size()) + " bytes is " + NotAFileName());
  if (!IsRegularFile(path)) return Status::Fail("no scene named '" + sceneName + "' (no file " + path + ")");
  Result<std::string> text = ReadWholeFile(path);
  if (!text) return text.status();
  return LoadSceneText(*text, path, into);
}

Status SceneLoader::LoadSceneText(std::string_view text, const std::string& file, Scene& into) {
  Engine* engine = Engine::TryInstance();
  // Also covers the case where no engine exists. The check comes before parsing, so a call at the
  // wrong time leaves the scene untouched.
  if (!engine || !engine->isBuilding(&into)) return Status::Fail(file + ": scenes are built only while the engine loads them");
  Result<Json> doc = ParseJson(text);
  if (!doc) return Status::Fail(file + ": " + doc.error());
  // Declared after doc because the builder's queue points into that document, which must still
  // exist while Build runs.
  SceneBuilder builder(into, file);
  std::string error;
  try {
    if (builder.Build(*doc)) return {};
    error = builder.error();
  } catch (const std::exception& e) {
    // Every check above should have caught bad data first; this keeps a miss from ending the game.
    error = file + ": " + e.what();
  }
  // The line quotes the file's own keys and names, which may hold newlines or run on.
  return Status::Fail(Log::OneLine(error));
}

void SceneLoader::Install(Engine& engine) {
  // The function captures nothing. The assets root is read again at each load, so a later
  // SetAssetsRoot applies without installing again.
  engine.SetSceneSource([](const std::string& name, Scene& into) { return LoadScene(name, into); });
}

}  // namespace engine
