// The objects that face the user and the machine: Key, Mouse, Stage,
// System, and AsBroadcaster, whose listener lists they share (the
// Selection object comes with the text fields, which it mostly concerns).
#include <cmath>

#include "avm1/builtins.h"

namespace axplayer::avm1 {

namespace {

// Returns the receiver's _listeners array. An empty hidden array is created when the member is
// missing or is not an array. A receiver that is not an object gives null.
ArrayObject* Listeners(Vm& vm, const Value& self) {
    Object* o = self.AsObject();
    if (!o) return nullptr;
    auto* list = dynamic_cast<ArrayObject*>(vm.GetMember(self, "_listeners").AsObject());
    if (!list) {
        list = vm.NewArray();
        o->Put("_listeners", Value::From(list), prop::DontEnum);
    }
    return list;
}

} // namespace

Value AddListener(Vm& vm, const Value& self, std::span<const Value> args) {
    ArrayObject* list = Listeners(vm, self);
    Value l = Arg(args, 0);
    // null and undefined are refused with false.
    if (!list || l.IsNullish()) return Value::Bool(false);
    // Adding an object that is already listed returns true without adding it a second time.
    for (const Value& v : list->items)
        if (v.AsObject() == l.AsObject()) return Value::Bool(true);
    list->items.push_back(l);
    return Value::Bool(true);
}

Value RemoveListener(Vm& vm, const Value& self, std::span<const Value> args) {
    ArrayObject* list = Listeners(vm, self);
    if (!list) return Value::Bool(false);
    // Only the first match is removed. Entries are compared by object, so a primitive value never
    // matches.
    for (auto it = list->items.begin(); it != list->items.end(); ++it)
        if (it->AsObject() && it->AsObject() == Arg(args, 0).AsObject()) {
            list->items.erase(it);
            return Value::Bool(true);
        }
    return Value::Bool(false);
}

namespace {

Value BroadcastMessage(Vm& vm, const Value& self, std::span<const Value> args) {
    if (args.empty() || !self.AsObject()) return {};
    // The first argument names the method to call on each listener; the remaining arguments are
    // passed to it.
    vm.Broadcast(self.AsObject(), vm.ToString(args[0]), args.subspan(1));
    return {};
}

void MakeBroadcaster(Vm& vm, Object* o) {
    vm.Method(o, "addListener", AddListener);
    vm.Method(o, "removeListener", RemoveListener);
    vm.Method(o, "broadcastMessage", BroadcastMessage);
    // Creates the list at once, so each broadcaster has its own array before any listener is
    // added.
    Listeners(vm, Value::From(o));
}

Value Initialize(Vm& vm, const Value&, std::span<const Value> args) {
    // AsBroadcaster.initialize(obj) gives obj the three broadcaster methods and its own list. A
    // non-object is ignored.
    if (Object* o = Arg(args, 0).AsObject()) MakeBroadcaster(vm, o);
    return {};
}

// ---- Key

Value IsDown(Vm& vm, const Value&, std::span<const Value> args) {
    int code = ToInt32(vm.ToNumber(Arg(args, 0)));
    // A code outside 1 to 255 gives false without asking the host.
    return Value::Bool(code > 0 && code < 256 && vm.host.IsKeyDown(code));
}

Value IsToggled(Vm& vm, const Value&, std::span<const Value> args) {
    int code = ToInt32(vm.ToNumber(Arg(args, 0)));
    return Value::Bool(code > 0 && code < 256 && vm.host.IsKeyToggled(code));
}

// These report the values the vm last stored, not a key state read now.
Value GetCode(Vm& vm, const Value&, std::span<const Value>) { return Value::Number(vm.lastKeyCode); }
Value GetAscii(Vm& vm, const Value&, std::span<const Value>) { return Value::Number(vm.lastAscii); }

// ---- Mouse

Value Hide(Vm& vm, const Value&, std::span<const Value>) {
    vm.host.ShowMouse(false);
    // hide returns 1 and show returns 0.
    return Value::Number(1);
}

Value Show(Vm& vm, const Value&, std::span<const Value>) {
    vm.host.ShowMouse(true);
    return Value::Number(0);
}

// ---- Stage

Value StageWidth(Vm& vm, const Value&, std::span<const Value>) {
    Box b = vm.host.StageBox();
    // Computed from the host's stage box on every read and rounded, so a box from 0 to 550.4 gives
    // 550.
    return Value::Number(std::round(b.xMax - b.xMin));
}

Value StageHeight(Vm& vm, const Value&, std::span<const Value>) {
    Box b = vm.host.StageBox();
    return Value::Number(std::round(b.yMax - b.yMin));
}

Value Nothing(Vm&, const Value&, std::span<const Value>) { return {}; }

// ContextMenu and ContextMenuItem hold what a movie puts in its menu; the
// control builds its own menu (with the real player's commands).
Value ContextMenuCtor(Vm& vm, const Value& self, std::span<const Value> args) {
    // The first argument is kept as the menu's onSelect handler, exactly as given.
    vm.SetMember(self, "onSelect", Arg(args, 0));
    vm.SetMember(self, "customItems", Value::From(vm.NewArray()));
    Object* builtIn = vm.NewObject();
    // All eight built-in items start out true.
    for (const char* item : {"forward_back", "loop", "play", "print", "quality", "rewind", "save", "zoom"})
        builtIn->Put(item, Value::Bool(true));
    vm.SetMember(self, "builtInItems", Value::From(builtIn));
    return {};
}

Value HideBuiltInItems(Vm& vm, const Value& self, std::span<const Value>) {
    if (Object* items = vm.GetMember(self, "builtInItems").AsObject()) {
        std::vector<std::string> names;
        items->OwnNames(names);
        // Every own member of builtInItems is set to false, including any a script added.
        for (const std::string& n : names) items->Put(n, Value::Bool(false));
    }
    return {};
}

Value ContextMenuItemCtor(Vm& vm, const Value& self, std::span<const Value> args) {
    vm.SetMember(self, "caption", Value::String(vm.ToString(Arg(args, 0))));
    vm.SetMember(self, "onSelect", Arg(args, 1));
    vm.SetMember(self, "separatorBefore", Value::Bool(vm.ToBool(Arg(args, 2))));
    // enabled and visible default to true when their argument is left out. An explicit value goes
    // through ToBool.
    vm.SetMember(self, "enabled", Value::Bool(args.size() < 4 || vm.ToBool(args[3])));
    vm.SetMember(self, "visible", Value::Bool(args.size() < 5 || vm.ToBool(args[4])));
    return {};
}

} // namespace

void InstallInputBuiltins(Vm& vm) {
    Object* g = vm.global;
    Object* broadcaster = vm.NewObject();
    vm.Method(broadcaster, "initialize", Initialize);
    g->Put("AsBroadcaster", Value::From(broadcaster), prop::DontEnum);

    // Key, Mouse and Stage are kept on the vm as well as on _global.
    vm.keyObject = vm.NewObject();
    Object* key = vm.keyObject;
    g->Put("Key", Value::From(key), prop::DontEnum);
    MakeBroadcaster(vm, key);
    vm.Method(key, "isDown", IsDown);
    vm.Method(key, "getCode", GetCode);
    vm.Method(key, "getAscii", GetAscii);
    vm.Method(key, "isToggled", IsToggled);
    const std::pair<const char*, int> keys[] = {
        {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46}, {"DOWN", 40}, {"END", 35},
        {"ENTER", 13},    {"ESCAPE", 27},   {"HOME", 36},    {"INSERT", 45},    {"LEFT", 37}, {"PGDN", 34},
        {"PGUP", 33},     {"RIGHT", 39},    {"SHIFT", 16},   {"SPACE", 32},     {"TAB", 9},   {"UP", 38}};
    // Key constants such as Key.LEFT (37) are read-only and hidden from enumeration.
    for (auto [name, code] : keys) key->Put(name, Value::Number(code), prop::DontEnum | prop::ReadOnly);

    vm.mouseObject = vm.NewObject();
    g->Put("Mouse", Value::From(vm.mouseObject), prop::DontEnum);
    MakeBroadcaster(vm, vm.mouseObject);
    vm.Method(vm.mouseObject, "hide", Hide);
    vm.Method(vm.mouseObject, "show", Show);

    vm.stageObject = vm.NewObject();
    Object* stage = vm.stageObject;
    g->Put("Stage", Value::From(stage), prop::DontEnum);
    MakeBroadcaster(vm, stage);
    // The property is ReadOnly and has a getter, so each read computes the value with StageWidth
    // instead of storing it.
    Property& w = stage->Put("width", Value(), prop::DontEnum | prop::ReadOnly);
    w.getter = vm.NewNative(StageWidth, "Stage.width");
    Property& h = stage->Put("height", Value(), prop::DontEnum | prop::ReadOnly);
    h.getter = vm.NewNative(StageHeight, "Stage.height");
    stage->Put("scaleMode", Value::String("showAll"), prop::DontEnum);
    stage->Put("align", Value::String(""), prop::DontEnum);
    stage->Put("showMenu", Value::Bool(true), prop::DontEnum);

    Object* system = vm.NewObject();
    g->Put("System", Value::From(system), prop::DontEnum);
    Object* caps = vm.NewObject();
    system->Put("capabilities", Value::From(caps), prop::DontEnum);
    const std::pair<const char*, Value> capabilities[] = {
        {"version", Value::String("WIN 8,0,0,0")},
        {"os", Value::String("Windows XP")},
        {"manufacturer", Value::String("Adobe Windows")},
        {"playerType", Value::String("ActiveX")},
        {"language", Value::String("en")},
        {"hasAudio", Value::Bool(true)},
        {"hasMP3", Value::Bool(true)},
        {"isDebugger", Value::Bool(false)},
        {"screenResolutionX", Value::Number(1024)},
        {"screenResolutionY", Value::Number(768)},
        {"screenDPI", Value::Number(96)},
        {"screenColor", Value::String("color")},
        {"pixelAspectRatio", Value::Number(1)},
    };
    // The capabilities are plain, writable, enumerable properties with fixed values.
    for (const auto& [name, v] : capabilities) caps->Put(name, v);
    Object* security = vm.NewObject();
    system->Put("security", Value::From(security), prop::DontEnum);
    // A local player has no domains to open up: these are no-ops by nature.
    vm.Method(security, "allowDomain", Nothing);
    vm.Method(security, "allowInsecureDomain", Nothing);
    vm.Method(security, "loadPolicyFile", Nothing);
    // A desktop runtime plays local files with a projector's trust.
    security->Put("sandboxType", Value::String("localTrusted"), prop::DontEnum);
    system->Put("useCodepage", Value::Bool(false), prop::DontEnum);

    Object* menuProto = vm.NewObject();
    vm.Method(menuProto, "hideBuiltInItems", HideBuiltInItems);
    vm.Unimplemented(menuProto, "ContextMenu", "copy");
    // ContextMenu.prototype gets hideBuiltInItems, and the constructor sets up each new menu's
    // members.
    DefineClass(vm, "ContextMenu", ContextMenuCtor, menuProto);
    DefineClass(vm, "ContextMenuItem", ContextMenuItemCtor, vm.NewObject());

    // No page hosts this player's scripts: ExternalInterface says so, and
    // its calls are reported.
    Object* flash = vm.NewObject();
    g->Put("flash", Value::From(flash), prop::DontEnum);
    Object* external = vm.NewObject();
    flash->Put("external", Value::From(external), prop::DontEnum);
    Object* ei = vm.NewObject();
    external->Put("ExternalInterface", Value::From(ei), prop::DontEnum);
    // available is a read-only false.
    ei->Put("available", Value::Bool(false), prop::DontEnum | prop::ReadOnly);
    vm.Unimplemented(ei, "ExternalInterface", "call");
    vm.Unimplemented(ei, "ExternalInterface", "addCallback");
    vm.Unimplemented(system, "System", "showSettings");
    vm.Unimplemented(system, "System", "setClipboard");
}

} // namespace axplayer::avm1
