/*
 * Objects keep their properties in two parallel vectors: props_ holds each name as written with
 * its value and flags, and keys_ holds the lookup key, which is case-folded when the object is
 * case-insensitive. Once an object has kIndexFrom keys, a hash map from key to position shadows
 * the linear scan. Arrays and clips answer some names through GetSpecial and SetSpecial instead of
 * stored properties, and SpecialNames lists those names for enumeration. The Trace overrides push
 * every referenced object onto the heap's mark work list. A ClipObject follows its ScriptTarget
 * and, once that clip is removed, looks up its last dot path again.
 */
#include "avm1/object.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "avm1/vm.h"

namespace axplayer::avm1 {

namespace {
// Below this many properties a scan beats hashing.
constexpr size_t kIndexFrom = 12;
} // namespace

// Folding happens only for case-insensitive objects, so "Foo" and "FOO" both become the key "foo".
std::string Object::Key(const std::string& name) const {
    if (caseSensitive) return name;
    std::string k = name;
    for (char& c : k) c = char(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

// The hash index is used once it exists; otherwise keys_ is scanned. The result is a position in
// props_, or -1.
int Object::IndexOf(const std::string& key) const {
    if (!index_.empty()) {
        auto it = index_.find(key);
        return it == index_.end() ? -1 : it->second;
    }
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return int(i);
    return -1;
}

Property* Object::Find(const std::string& name) {
    // With no live properties, the lookup returns at once and skips building a folded key.
    if (live_ == 0) return nullptr;
    int i = IndexOf(Key(name));
    return i < 0 ? nullptr : &props_[size_t(i)];
}

Property& Object::Put(const std::string& name, const Value& v, uint8_t flags) {
    std::string key = Key(name);
    int i = IndexOf(key);
    if (i >= 0) {
        Property& p = props_[size_t(i)];
        p.value = v;
        // Passing zero flags keeps the old flags, so an overwrite through Put cannot clear them.
        if (flags) p.flags = flags;
        return p;
    }
    // The property keeps the spelling it was first written with, and keys_ gets the folded form.
    props_.push_back(Property{name, v, nullptr, nullptr, flags});
    keys_.push_back(key);
    ++live_;
    // The index is built when the twelfth key arrives, covering all twelve. After that, each new
    // key is added at its own position.
    if (!index_.empty() || keys_.size() >= kIndexFrom) {
        if (index_.empty())
            for (size_t j = 0; j < keys_.size(); ++j)
                if (!keys_[j].empty()) index_[keys_[j]] = int(j);
        index_[keys_.back()] = int(keys_.size() - 1);
    }
    return props_.back();
}

bool Object::Remove(const std::string& name, bool force) {
    std::string key = Key(name);
    int i = IndexOf(key);
    if (i < 0) return false;
    // A DontDelete property stays unless force is set.
    if ((props_[size_t(i)].flags & prop::DontDelete) && !force) return false;
    props_.erase(props_.begin() + i);
    keys_.erase(keys_.begin() + i);
    --live_;
    // Erasing shifts every later position down by one, so the whole index is rebuilt from keys_.
    if (!index_.empty()) {
        index_.clear();
        for (size_t j = 0; j < keys_.size(); ++j) index_[keys_[j]] = int(j);
    }
    return true;
}

void Object::OwnNames(std::vector<std::string>& out, bool all) const {
    // Walking backwards gives the newest property first, which is the for-in order.
    for (size_t i = props_.size(); i-- > 0;)
        if (all || !(props_[i].flags & prop::DontEnum)) out.push_back(props_[i].name);
}

void Object::Trace(std::vector<Object*>& work) const {
    if (proto) work.push_back(proto);
    for (const Property& p : props_) {
        if (Object* o = p.value.AsObject()) work.push_back(o);
        if (p.getter) work.push_back(p.getter);
        if (p.setter) work.push_back(p.setter);
    }
    if (Object* o = primitive.AsObject()) work.push_back(o);
    if (watches)
        for (auto& [n, w] : *watches) {
            work.push_back(w.callback);
            if (Object* o = w.data.AsObject()) work.push_back(o);
        }
}

// ---- arrays

int64_t ArrayIndex(const std::string& name) {
    // At most ten digits are accepted, so the value (at most 9999999999) cannot overflow int64.
    if (name.empty() || name.size() > 10) return -1;
    int64_t v = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    // A leading zero rejects "01" and "007", while "0" alone is still index 0.
    if (name.size() > 1 && name[0] == '0') return -1;
    return v;
}

void ArrayObject::Trace(std::vector<Object*>& work) const {
    Object::Trace(work);
    for (const Value& v : items)
        if (Object* o = v.AsObject()) work.push_back(o);
}

bool ArrayObject::GetSpecial(Vm&, const std::string& name, Value& out) {
    if (name == "length") {
        out = Value::Number(double(items.size()));
        return true;
    }
    int64_t i = ArrayIndex(name);
    if (i < 0) return false;
    // An index past the end reads as undefined but still counts as handled, so stored properties
    // are not consulted.
    out = size_t(i) < items.size() ? items[size_t(i)] : Value();
    return true;
}

bool ArrayObject::SetSpecial(Vm& vm, const std::string& name, const Value& v) {
    if (name == "length") {
        double n = v.ToNumber(vm.version);
        // A NaN, infinite or negative length is ignored, yet still reported as handled.
        if (!std::isfinite(n) || n < 0) return true;
        if (n > double(vm.limits.maxArrayLength)) throw ScriptAbort("array longer than the limit");
        items.resize(size_t(n));
        return true;
    }
    int64_t i = ArrayIndex(name);
    if (i < 0) return false;
    if (size_t(i) >= vm.limits.maxArrayLength) throw ScriptAbort("array longer than the limit");
    // Writing index 5 to a 2-item array grows it to 6, and the gap fills with undefined values.
    if (size_t(i) >= items.size()) items.resize(size_t(i) + 1);
    items[size_t(i)] = v;
    return true;
}

void ArrayObject::SpecialNames(std::vector<std::string>& out) const {
    // Indices are listed from high to low to match the newest-first order, and undefined holes are
    // skipped.
    for (size_t i = items.size(); i-- > 0;)
        if (!items[i].IsUndefined()) out.push_back(std::to_string(i));
}

// ---- functions

void FunctionObject::Trace(std::vector<Object*>& work) const {
    Object::Trace(work);
    // Native functions have no script, so they reference nothing more.
    if (!script) return;
    for (Object* o : script->scope) work.push_back(o);
    if (script->definingClip) work.push_back(script->definingClip);
}

void SuperObject::Trace(std::vector<Object*>& work) const {
    Object::Trace(work);
    if (home) work.push_back(home);
    if (Object* o = self.AsObject()) work.push_back(o);
}

// ---- clips

ClipObject::ClipObject(ScriptTarget* t) : Object(Class::Clip), target_(t) {
    if (t) lastPath_ = t->DotPath();
}

ClipObject::~ClipObject() {
    // The back-pointer is cleared only if the clip still points at this object.
    if (target_ && target_->scriptObject == this) target_->scriptObject = nullptr;
}

void ClipObject::Detach() { target_ = nullptr; }

void ClipObject::RememberPath() {
    if (target_) lastPath_ = target_->DotPath();
}

ScriptTarget* ClipObject::Target(Vm& vm) {
    if (target_ && !target_->IsRemoved()) return target_;
    // A removed clip answers for whatever now has its path.
    if (target_) lastPath_ = target_->DotPath();
    ScriptTarget* root = vm.host.RootClip();
    if (!root || lastPath_.empty()) return nullptr;
    ScriptTarget* t = ResolveTarget(root, lastPath_);
    // If the path leads back to the same removed clip, null is returned instead of the dead clip.
    return t == target_ ? nullptr : t;
}

bool ClipObject::GetSpecial(Vm& vm, const std::string& name, Value& out) {
    if (name.empty()) return false;
    ScriptTarget* t = Target(vm);
    if (!t) return false;
    if (name[0] == '_') {
        int p = PropertyIndex(name);
        if (p >= 0) {
            out = t->GetProp(p);
            // An undefined _droptarget reads as an empty string.
            if (p == PropDropTarget && out.IsUndefined()) out = Value::String("");
            return true;
        }
        auto is = [&](const char* n) { return EqualsNoCase(name, n); };
        if (is("_parent")) {
            out = t->ParentTarget() ? vm.ClipValue(t->ParentTarget()) : Value();
            return true;
        }
        if (is("_root")) {
            out = vm.ClipValue(t->RootTarget());
            return true;
        }
        if (int level = LevelNumber(name); level >= 0) {
            ScriptTarget* levelRoot = t->LevelTarget(level);
            if (!levelRoot) return false;
            out = vm.ClipValue(levelRoot);
            return true;
        }
        if (is("_global")) {
            out = Value::From(vm.global);
            return true;
        }
    }
    // Returning false here lets the caller read the stored variable instead of the child.
    if (Find(name)) return false; // a variable shadows a child of that name
    if (ScriptTarget* child = t->ChildTarget(name)) {
        out = vm.ClipValue(child);
        return true;
    }
    if (Value other = t->ChildValue(vm, name); !other.IsUndefined()) {
        out = other;
        return true;
    }
    return false;
}

bool ClipObject::SetSpecial(Vm& vm, const std::string& name, const Value& v) {
    // Only names that start with an underscore and name a clip property are handled. If the clip
    // cannot be found, the value is dropped but the name still counts as handled.
    if (name.empty() || name[0] != '_') return false;
    int p = PropertyIndex(name);
    if (p < 0) return false;
    if (ScriptTarget* t = Target(vm)) vm.SetClipProperty(t, p, v);
    return true;
}

void ClipObject::SpecialNames(std::vector<std::string>& out) const {
    // The stored target is used directly here, without re-resolving the path, so a removed clip
    // lists no children.
    if (!target_ || target_->IsRemoved()) return;
    std::vector<ScriptTarget*> children;
    target_->NamedChildren(children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) out.push_back((*it)->InstanceName());
}

} // namespace axplayer::avm1
