/*
 * Resolves the names and paths that actions use to reach clips and their properties. PropertyIndex
 * and LevelNumber match names without regard to case. SplitVariablePath cuts a variable path into
 * its clip part and name, and ResolveTarget walks a clip part from a base clip through the
 * ScriptTarget navigation methods.
 */
#include "avm1/script_target.h"

#include <cctype>

#include "avm1/object.h"

namespace axplayer::avm1 {

namespace {

// The order follows ClipProperty, so the index found is the property number.
const char* const kPropertyNames[PropCount] = {
    "_x",          "_y",     "_xscale",      "_yscale",    "_currentframe", "_totalframes",  "_alpha",
    "_visible",    "_width", "_height",      "_rotation",  "_target",       "_framesloaded", "_name",
    "_droptarget", "_url",   "_highquality", "_focusrect", "_soundbuftime", "_quality",      "_xmouse",
    "_ymouse"};

} // namespace

int PropertyIndex(const std::string& name) {
    // Every property name starts with '_', so any other name is rejected before the comparisons.
    if (name.empty() || name[0] != '_') return -1;
    for (int i = 0; i < PropCount; ++i)
        if (EqualsNoCase(name, kPropertyNames[i])) return i;
    return -1;
}

int LevelNumber(const std::string& name) {
    constexpr size_t kPrefix = 6; // "_level"
    // Nine digits at most, so that the number fits an int.
    if (name.size() <= kPrefix || name.size() > kPrefix + 9 || !EqualsNoCase(name.substr(0, kPrefix), "_level"))
        return -1;
    // Only digits may follow the prefix, so "_level1x" is rejected; "_level" alone was already
    // rejected above.
    if (name.find_first_not_of("0123456789", kPrefix) != std::string::npos) return -1;
    return std::stoi(name.substr(kPrefix));
}

VariablePath SplitVariablePath(const std::string& path) {
    VariablePath vp;
    // A colon outranks slashes and dots, and the last one splits: "/a/b:c" gives target "/a/b" and
    // name "c".
    size_t colon = path.rfind(':');
    if (colon != std::string::npos) {
        vp.target = path.substr(0, colon);
        vp.name = path.substr(colon + 1);
        vp.hasTarget = true;
        return vp;
    }
    bool slash = path.find('/') != std::string::npos;
    // A path with any slash splits at its last slash; otherwise it splits at its last dot, so
    // "a.b.c" gives "a.b" and "c".
    size_t cut = path.rfind(slash ? '/' : '.');
    if (cut == std::string::npos) {
        vp.name = path;
        return vp;
    }
    vp.target = path.substr(0, cut);
    // "/c" would leave an empty target, meaning the current clip, so it becomes "/" and resolves
    // to the root.
    if (slash && vp.target.empty()) vp.target.assign(1, '/');
    vp.name = path.substr(cut + 1);
    vp.hasTarget = true;
    return vp;
}

ScriptTarget* ResolveTarget(ScriptTarget* base, const std::string& path) {
    if (!base) return nullptr;
    if (path.empty()) return base;
    ScriptTarget* t = base;
    // The separator is chosen once for the whole path, so in slash syntax a dot is only "." or
    // part of a name.
    bool slash = path.find('/') != std::string::npos;
    char sep = slash ? '/' : '.';
    size_t i = 0;
    if (slash && path[0] == '/') {
        t = base->RootTarget();
        i = 1;
    }
    // The <= bound lets a trailing empty part be read and skipped; a null step ends the walk and
    // null is returned.
    while (i <= path.size() && t) {
        size_t next = path.find(sep, i);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(i, next - i);
        i = next + 1;
        // Empty parts (from "//" or a trailing separator), "." in slash syntax and "this" all
        // leave the clip unchanged.
        if (part.empty() || (part == "." && slash) || EqualsNoCase(part, "this")) continue;
        if (part == ".." || EqualsNoCase(part, "_parent"))
            t = t->ParentTarget();
        else if (EqualsNoCase(part, "_root"))
            t = t->RootTarget();
        else if (int level = LevelNumber(part); level >= 0)
            t = t->LevelTarget(level);
        else
            t = t->ChildTarget(part);
    }
    return t;
}

ScriptTarget::~ScriptTarget() {
    if (scriptObject) scriptObject->Detach();
}

} // namespace axplayer::avm1
