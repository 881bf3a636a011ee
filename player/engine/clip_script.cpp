// The script-facing side of Clip: the MovieClip methods that create,
// remove, restack and measure clips, in the coordinates scripts use
// (pixels; depths counted from -16384 as the authoring tool counts them).
#include <algorithm>
#include <cmath>

#include "engine/display.h"
#include "engine/text_field_script.h"
#include "render/shape_renderer.h"

namespace axplayer {

namespace {

// Script depths are stored shifted, as timeline depths are.
constexpr int kDepthOffset = 16384;
// Largest stored depth; script depths are checked against it minus the offset.
constexpr int kMaxDepth = 2'130'690'045;

// Takes a script depth: -16384 through 2,130,673,661 pass.
bool ValidDepth(int depth) { return depth >= -kDepthOffset && depth <= kMaxDepth - kDepthOffset; }

// A shape under the point, in this object's twips.
bool HitShapes(const DisplayObject& obj, double x, double y) {
    switch (obj.kind) {
    case DisplayObject::Kind::Shape:
        return HitTestShape(*static_cast<const ShapeObject&>(obj).shape, x, y);
    case DisplayObject::Kind::Clip:
        // Drawn content is tested first. Then each visible, non-mask child is tested with the
        // point moved into the child's space through its inverted matrix; a child whose matrix
        // cannot be inverted is skipped.
        if (auto drawn = static_cast<const Clip&>(obj).DrawnShape(); drawn && HitTestShape(*drawn, x, y)) return true;
        for (const auto& [d, child] : static_cast<const Clip&>(obj).Children()) {
            Matrix inv;
            if (!child->visible || child->clipDepth || !child->matrix.Invert(inv)) continue;
            Point p = inv.Apply(x, y);
            if (HitShapes(*child, p.x, p.y)) return true;
        }
        return false;
    case DisplayObject::Kind::Button:
        // Buttons answer with their hit-state shapes.
        return static_cast<const ButtonObject&>(obj).HitTest(x, y);
    case DisplayObject::Kind::Text: {
        Rect r;
        // Text fields are hit by their bounding box. The left and top edges count as inside, the
        // right and bottom edges as outside.
        obj.LocalBounds(r);
        return x >= r.xMin && x < r.xMax && y >= r.yMin && y < r.yMax;
    }
    case DisplayObject::Kind::Other:
        break;
    }
    return false;
}

} // namespace

void Clip::NamedChildren(std::vector<ScriptTarget*>& out) {
    // Only named clips are collected, in depth order.
    for (auto& [d, obj] : displayList_)
        if (obj->kind == Kind::Clip && !obj->name.empty()) out.push_back(static_cast<Clip*>(obj.get()));
}

Clip* Clip::AddScriptChild(std::shared_ptr<DisplayObject> obj, const std::string& newName, int depth) {
    // Refuses a null object or any non-clip, which also covers a failed Instantiate.
    if (!obj || obj->kind != Kind::Clip) return nullptr;
    obj->name = newName;
    obj->placedByScript = true;
    obj->depth = depth;
    // Whatever held the depth is removed first, so a script placement replaces it.
    RemoveDepth(depth);
    displayList_[depth] = obj;
    NamesChanged();
    auto* clip = static_cast<Clip*>(obj.get());
    // Start plays the new clip's first frame.
    clip->Start();
    stage_.MarkDirty();
    return clip;
}

avm1::ScriptTarget* Clip::Duplicate(const std::string& newName, int depth) {
    // Here depth is already a stored depth, hence the shift back before checking. The root has no
    // parent, so it cannot be duplicated, and an empty new name is refused.
    if (!parent || newName.empty() || !ValidDepth(depth - kDepthOffset)) return nullptr;
    auto obj = parent->Instantiate(characterId, depth);
    if (!obj) return nullptr;
    // The copy is built from the same character in the parent's definitions. It takes this clip's
    // matrix, color transform and clip actions.
    obj->matrix = matrix;
    obj->colorTransform = colorTransform;
    obj->scriptTransformed = scriptTransformed;
    if (obj->kind == Kind::Clip) static_cast<Clip*>(obj.get())->clipActions = clipActions;
    return parent->AddScriptChild(obj, newName, depth);
}

avm1::ScriptTarget* Clip::AttachMovie(const std::string& linkage, const std::string& newName, int depth) {
    const MovieDef& def = Definitions();
    // Linkage names are looked up in the exports of the nearest loaded movie's definitions. Script
    // depth 0 is stored as 16384.
    auto it = def.exports.find(linkage);
    if (it == def.exports.end() || !ValidDepth(depth)) return nullptr;
    return AddScriptChild(Instantiate(it->second, depth + kDepthOffset), newName, depth + kDepthOffset);
}

avm1::ScriptTarget* Clip::CreateEmptyClip(const std::string& newName, int depth) {
    // The stage may refuse another object, and then nothing is created.
    if (!ValidDepth(depth) || !stage_.AdmitObject()) return nullptr;
    auto obj = std::make_shared<Clip>(stage_, EmptyTimeline());
    obj->parent = this;
    // The child sits one nesting level below this clip.
    obj->level = level + 1;
    return AddScriptChild(obj, newName, depth + kDepthOffset);
}

avm1::Value Clip::ChildValue(avm1::Vm&, const std::string& instanceName) {
    // From SWF 7 on, names match exactly; before that, ASCII case is ignored. The first matching
    // text field in depth order wins.
    const bool exact = stage_.SwfVersion() >= 7;
    for (auto& [depth, obj] : displayList_)
        if (obj->kind == Kind::Text &&
            (exact ? obj->name == instanceName : AsciiLowerCase(obj->name) == AsciiLowerCase(instanceName)))
            return stage_.FieldValue(static_cast<TextFieldObject&>(*obj));
    return {};
}

avm1::Value Clip::CreateTextField(avm1::Vm&, const std::string& newName, int depth, const avm1::Box& box) {
    if (!ValidDepth(depth) || !stage_.AdmitObject()) return {};
    // The field's size comes from the box. Its position becomes the matrix translation, with each
    // coordinate clamped to ±1e6 pixels and a non-finite one taken as 0.
    auto field = std::make_shared<TextFieldObject>(stage_, ScriptFieldDef(box.xMax - box.xMin, box.yMax - box.yMin),
                                                   Definitions());
    const auto twips = [](double pixels) { return std::isfinite(pixels) ? std::clamp(pixels, -1e6, 1e6) * 20 : 0.0; };
    field->matrix = Matrix::Translate(twips(box.xMin), twips(box.yMin));
    field->parent = this;
    field->level = level + 1;
    field->name = newName;
    field->placedByScript = true;
    field->depth = depth + kDepthOffset;
    // An object already at that depth is replaced.
    RemoveDepth(field->depth);
    displayList_[field->depth] = field;
    NamesChanged();
    stage_.MarkDirty();
    return stage_.FieldValue(*field);
}

void Clip::RemoveSelf() {
    // Only clips made by scripts (or moved to script depths) can be removed.
    if (parent && (placedByScript || depth >= kDepthOffset)) parent->RemoveDepth(depth);
}

// Stored depth 16384 reads as script depth 0.
int Clip::Depth() const { return depth - kDepthOffset; }

void Clip::SwapDepths(int target) {
    if (!parent || !ValidDepth(target)) return;
    int to = target + kDepthOffset;
    // Swapping with its own depth does nothing.
    if (to == depth) return;
    auto& list = parent->displayList_;
    auto self = list.find(depth);
    if (self == list.end()) return;
    std::shared_ptr<DisplayObject> me = self->second;
    // The clip leaves the list before the target is looked up. Any occupant moves to the clip's
    // old depth and is also taken out of the timeline's reach.
    list.erase(self);
    auto other = list.find(to);
    if (other != list.end()) {
        std::shared_ptr<DisplayObject> them = other->second;
        list.erase(other);
        them->depth = depth;
        them->placedByScript = true;
        list[depth] = them;
    }
    me->depth = to;
    // A swapped clip leaves the timeline's control, as in the player.
    me->placedByScript = true;
    list[to] = me;
    parent->NamesChanged();
    stage_.MarkDirty();
}

int Clip::NextHighestDepth() {
    // Stored depths below the offset come from the timeline and go negative here. Example:
    // children at 16384 and 16390 give 7, while only timeline children, or none, give 0.
    int highest = -1;
    for (const auto& [d, obj] : displayList_) highest = std::max(highest, d - kDepthOffset);
    return std::max(0, highest + 1);
}

avm1::Box Clip::Bounds(ScriptTarget* space) {
    Rect local;
    // A clip with no content yields the default Box.
    if (!LocalBounds(local)) return {};
    Matrix toSpace = WorldMatrix();
    // Bounds land in space's pixels. A null space or the clip itself gives its own local box. When
    // the other clip's world matrix cannot be inverted, they stay in global space.
    if (auto* other = dynamic_cast<Clip*>(space); other && other != this) {
        Matrix inv;
        if (other->WorldMatrix().Invert(inv)) toSpace = inv * toSpace;
    } else {
        toSpace = Matrix{};
    }
    Point corners[4] = {toSpace.Apply(local.xMin, local.yMin), toSpace.Apply(local.xMax, local.yMin),
                        toSpace.Apply(local.xMin, local.yMax), toSpace.Apply(local.xMax, local.yMax)};
    // The box is the axis-aligned hull of the four transformed corners, converted from twips to
    // pixels.
    avm1::Box b{1e300, -1e300, 1e300, -1e300};
    for (const Point& p : corners) {
        b.xMin = std::min(b.xMin, p.x / 20);
        b.xMax = std::max(b.xMax, p.x / 20);
        b.yMin = std::min(b.yMin, p.y / 20);
        b.yMax = std::max(b.yMax, p.y / 20);
    }
    return b;
}

bool Clip::HitTestPoint(double x, double y, bool shapeFlag) {
    // Points are global pixels. Without shapeFlag the test is against the bounding box in the
    // root's space, edges included. With it, the point goes into local twips and is tested against
    // the shapes themselves.
    if (!shapeFlag) {
        avm1::Box b = Bounds(RootTarget());
        return x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
    }
    Matrix inv;
    if (!WorldMatrix().Invert(inv)) return false;
    Point p = inv.Apply(x * 20, y * 20);
    return HitShapes(*this, p.x, p.y);
}

void Clip::LocalToGlobal(double& x, double& y) {
    Point p = WorldMatrix().Apply(x * 20, y * 20);
    x = p.x / 20;
    y = p.y / 20;
}

void Clip::GlobalToLocal(double& x, double& y) {
    Matrix inv;
    // A matrix with no inverse leaves x and y as given.
    if (!WorldMatrix().Invert(inv)) return;
    Point p = inv.Apply(x * 20, y * 20);
    x = p.x / 20;
    y = p.y / 20;
}

void Clip::SetMask(avm1::ScriptTarget* target) {
    // Both ends of any earlier link are cut, so passing null or this clip just removes the mask.
    if (auto old = mask_.lock()) old->maskFor_.reset();
    mask_.reset();
    auto* mask = dynamic_cast<Clip*>(target);
    if (mask && mask != this) {
        // A clip masks one clip at a time: the last setMask wins.
        if (auto before = mask->maskFor_.lock()) before->mask_.reset();
        mask_ = std::static_pointer_cast<Clip>(mask->shared_from_this());
        mask->maskFor_ = std::static_pointer_cast<Clip>(shared_from_this());
    }
    stage_.MarkDirty();
}

std::shared_ptr<Clip> Clip::ScriptMask() const {
    auto mask = mask_.lock();
    // A mask taken off the stage stops masking.
    return mask && !mask->removed ? mask : nullptr;
}

bool Clip::MasksAnother() const {
    auto masked = maskFor_.lock();
    // This is true only while the masked clip still names this clip as its mask; a later setMask
    // elsewhere unlinks it.
    return masked && !masked->removed && masked->ScriptMask().get() == this;
}

avm1::ColorAdjust Clip::GetColorAdjust() {
    const ColorTransform& c = colorTransform;
    // Multipliers for red, green, blue and alpha, then the four offsets.
    return {c.rm, c.gm, c.bm, c.am, c.ra, c.ga, c.ba, c.aa};
}

void Clip::SetColorAdjust(const avm1::ColorAdjust& c) {
    auto finite = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
    // Non-finite multipliers fall back to 1 and offsets to 0, the identity values.
    colorTransform = {finite(c.rm, 1), finite(c.gm, 1), finite(c.bm, 1), finite(c.am, 1),
                      finite(c.ra, 0), finite(c.ga, 0), finite(c.ba, 0), finite(c.aa, 0)};
    stage_.MarkDirty();
}

} // namespace axplayer
