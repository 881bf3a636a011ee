#include "avm1/script_target.h"

#include <cctype>

namespace axplayer::avm1 {

namespace {

bool EqualsNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

const char* const kPropertyNames[PropCount] = {
    "_x",          "_y",     "_xscale",      "_yscale",    "_currentframe", "_totalframes",  "_alpha",
    "_visible",    "_width", "_height",      "_rotation",  "_target",       "_framesloaded", "_name",
    "_droptarget", "_url",   "_highquality", "_focusrect", "_soundbuftime", "_quality",      "_xmouse",
    "_ymouse"};

} // namespace

int PropertyIndex(const std::string& name) {
    if (name.empty() || name[0] != '_') return -1;
    for (int i = 0; i < PropCount; ++i)
        if (EqualsNoCase(name, kPropertyNames[i])) return i;
    return -1;
}

VariablePath SplitVariablePath(const std::string& path) {
    VariablePath vp;
    size_t colon = path.rfind(':');
    if (colon != std::string::npos) {
        vp.target = path.substr(0, colon);
        vp.name = path.substr(colon + 1);
        vp.hasTarget = true;
        return vp;
    }
    bool slash = path.find('/') != std::string::npos;
    size_t cut = path.rfind(slash ? '/' : '.');
    if (cut == std::string::npos) {
        vp.name = path;
        return vp;
    }
    vp.target = path.substr(0, cut);
    if (slash && vp.target.empty()) vp.target.assign(1, '/');
    vp.name = path.substr(cut + 1);
    vp.hasTarget = true;
    return vp;
}

ScriptTarget* ResolveTarget(ScriptTarget* base, const std::string& path) {
    if (!base) return nullptr;
    if (path.empty()) return base;
    ScriptTarget* t = base;
    bool slash = path.find('/') != std::string::npos;
    char sep = slash ? '/' : '.';
    size_t i = 0;
    if (slash && path[0] == '/') {
        t = base->RootTarget();
        i = 1;
    }
    while (i <= path.size() && t) {
        size_t next = path.find(sep, i);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(i, next - i);
        i = next + 1;
        if (part.empty() || (part == "." && slash) || EqualsNoCase(part, "this")) continue;
        if (part == ".." || EqualsNoCase(part, "_parent"))
            t = t->ParentTarget();
        else if (EqualsNoCase(part, "_root") || EqualsNoCase(part, "_level0"))
            t = t->RootTarget();
        else
            t = t->ChildTarget(part);
    }
    return t;
}

Value GetVariable(ScriptTarget* base, const std::string& path, int swfVersion) {
    VariablePath vp = SplitVariablePath(path);
    ScriptTarget* t = vp.hasTarget ? ResolveTarget(base, vp.target) : base;
    if (!t) return {};
    const std::string& n = vp.name;
    if (n.empty()) return Value::Clip(t->DotPath());
    if (EqualsNoCase(n, "_root") || EqualsNoCase(n, "_level0")) return Value::Clip(t->RootTarget()->DotPath());
    if (EqualsNoCase(n, "this")) return Value::Clip(t->DotPath());
    if (EqualsNoCase(n, "_parent")) {
        ScriptTarget* p = t->ParentTarget();
        return p ? Value::Clip(p->DotPath()) : Value();
    }
    int prop = PropertyIndex(n);
    if (prop >= 0) return t->GetProp(prop);
    if (t->HasVar(n)) return t->GetVar(n);
    if (ScriptTarget* child = t->ChildTarget(n)) return Value::Clip(child->DotPath());
    (void)swfVersion;
    return {};
}

void SetVariable(ScriptTarget* base, const std::string& path, const Value& v) {
    VariablePath vp = SplitVariablePath(path);
    ScriptTarget* t = vp.hasTarget ? ResolveTarget(base, vp.target) : base;
    if (!t || vp.name.empty()) return;
    int prop = PropertyIndex(vp.name);
    if (prop >= 0)
        t->SetProp(prop, v);
    else
        t->SetVar(vp.name, v);
}

} // namespace axplayer::avm1
