// XMLNode and XML: a tree of node objects whose links (parentNode,
// firstChild, nextSibling, ...) are kept in step with each node's
// childNodes array, the one record of the tree's shape.
#include "avm1/builtins.h"
#include "avm1/xml_text.h"

namespace axplayer::avm1 {

namespace {

// Structural fields are written with this flag so that they are marked DontEnum on every node.
constexpr uint8_t kHidden = prop::DontEnum;

// Returns nullptr for a null node, a missing childNodes property, or a childNodes value that is
// not an Array object. Callers use a non-null result as the test that an object is a node.
ArrayObject* Children(Object* node) {
    Property* p = node ? node->Find("childNodes") : nullptr;
    Object* a = p ? p->value.AsObject() : nullptr;
    return a && a->cls == Object::Class::Array ? static_cast<ArrayObject*>(a) : nullptr;
}

// `node` must not be null. A parentNode that is Null or not an object yields nullptr.
Object* ParentOf(Object* node) {
    Property* p = node->Find("parentNode");
    return p ? p->value.AsObject() : nullptr;
}

// Gives the node a new attributes object and a new empty childNodes array, and sets all five links
// to null, whatever the node held before.
void InitNode(Vm& vm, Object* n, int type, const Value& name, const Value& value) {
    n->Put("nodeType", Value::Number(type), kHidden);
    n->Put("nodeName", name, kHidden);
    n->Put("nodeValue", value, kHidden);
    n->Put("attributes", Value::From(vm.NewObject()), kHidden);
    n->Put("childNodes", Value::From(vm.NewArray()), kHidden);
    for (const char* link : {"parentNode", "firstChild", "lastChild", "previousSibling", "nextSibling"})
        n->Put(link, Value::Null(), kHidden);
}

// Type 1 stores the text as nodeName and leaves nodeValue null; any other type does the reverse.
// For example, NewNode(vm, 1, "a") names an element "a", and NewNode(vm, 5, "hi") has nodeValue
// "hi".
Object* NewNode(Vm& vm, int type, const std::string& text) {
    Object* n = vm.NewObject(vm.xmlNodeProto);
    Value v = Value::String(text);
    InitNode(vm, n, type, type == 1 ? v : Value::Null(), type == 1 ? Value::Null() : v);
    return n;
}

// Sets the links of `parent` and its children from its childNodes.
void Relink(Object* parent) {
    ArrayObject* kids = Children(parent);
    if (!kids) return;
    const std::vector<Value>& items = kids->items;
    parent->Put("firstChild", items.empty() ? Value::Null() : items.front(), kHidden);
    parent->Put("lastChild", items.empty() ? Value::Null() : items.back(), kHidden);
    for (size_t i = 0; i < items.size(); ++i) {
        Object* k = items[i].AsObject();
        if (!k) continue;
        k->Put("parentNode", Value::From(parent), kHidden);
        k->Put("previousSibling", i > 0 ? items[i - 1] : Value::Null(), kHidden);
        k->Put("nextSibling", i + 1 < items.size() ? items[i + 1] : Value::Null(), kHidden);
    }
}

// Removes every entry equal to the node from the parent's array, then relinks the parent's
// remaining children. It then clears the node's own up and sideways links. firstChild, lastChild
// and childNodes are untouched, so the node keeps its subtree. A node with no parent only has its
// links cleared.
void Detach(Object* node) {
    if (Object* parent = ParentOf(node)) {
        if (ArrayObject* kids = Children(parent)) {
            std::erase_if(kids->items, [&](const Value& v) { return v.AsObject() == node; });
            Relink(parent);
        }
    }
    for (const char* link : {"parentNode", "previousSibling", "nextSibling"}) node->Put(link, Value::Null(), kHidden);
}

// Whether `child` may go under `parent`: a node, and not one of parent's
// ancestors (which would make the tree a loop).
bool CanAdopt(Object* parent, Object* child) {
    // The walk starts at `parent` itself, so a node cannot adopt itself or one of its own
    // ancestors. With the chain a→b→c, c.appendChild(a) visits c, b and then a, and refuses.
    if (!parent || !child || !Children(child)) return false;
    for (Object* a = parent; a; a = ParentOf(a))
        if (a == child) return false;
    return true;
}

// Returns undefined in every case and fails silently when adoption is refused. Detaching first
// keeps a node that moves within the same parent from being listed twice: with [a, b],
// appendChild(a) yields [b] and then [b, a].
Value AppendChild(Vm&, const Value& self, std::span<const Value> args) {
    Object* parent = self.AsObject();
    Object* child = Arg(args, 0).AsObject();
    if (!CanAdopt(parent, child) || !Children(parent)) return {};
    Detach(child);
    Children(parent)->items.push_back(Value::From(child));
    Relink(parent);
    return {};
}

// child == before is refused because Detach(child) would also remove the anchor. The anchor is
// searched for only after Detach, because the erase inside Detach would invalidate an iterator
// taken earlier.
Value InsertBefore(Vm&, const Value& self, std::span<const Value> args) {
    Object* parent = self.AsObject();
    Object* child = Arg(args, 0).AsObject();
    Object* before = Arg(args, 1).AsObject();
    if (!CanAdopt(parent, child) || !Children(parent) || child == before) return {};
    Detach(child);
    std::vector<Value>& items = Children(parent)->items;
    auto at = std::find_if(items.begin(), items.end(), [&](const Value& v) { return v.AsObject() == before; });
    if (at == items.end()) return {};
    items.insert(at, Value::From(child));
    Relink(parent);
    return {};
}

Value RemoveNode(Vm&, const Value& self, std::span<const Value>) {
    if (Object* n = self.AsObject()) Detach(n);
    return {};
}

// Returns false for a non-node or an empty childNodes array.
Value HasChildNodes(Vm&, const Value& self, std::span<const Value>) {
    ArrayObject* kids = Children(self.AsObject());
    return Value::Bool(kids && !kids->items.empty());
}

// Copies type, name, value and each own attribute, reading them with GetMember. The copy starts
// with null links, so it has no parent. Attribute names are walked in reverse of OwnNames order,
// the same order Serialize uses.
Object* Clone(Vm& vm, Object* n, bool deep, size_t depth) {
    Value self = Value::From(n);
    int type = ToInt32(vm.ToNumber(vm.GetMember(self, "nodeType")));
    Object* copy = vm.NewObject(vm.xmlNodeProto);
    InitNode(vm, copy, type, vm.GetMember(self, "nodeName"), vm.GetMember(self, "nodeValue"));
    Value attrs = vm.GetMember(self, "attributes");
    if (Object* from = attrs.AsObject()) {
        std::vector<std::string> names;
        from->OwnNames(names);
        Object* to = vm.GetMember(Value::From(copy), "attributes").AsObject();
        for (auto it = names.rbegin(); it != names.rend(); ++it) to->Put(*it, vm.GetMember(attrs, *it));
    }
    ArrayObject* kids = Children(n);
    // Nodes at depth kMaxXmlDepth are copied without their children, which bounds the recursion.
    // Each child copy gets linked by the Relink on the copy below.
    if (deep && kids && depth < kMaxXmlDepth) {
        for (size_t i = 0; i < kids->items.size(); ++i)
            if (Object* k = kids->items[i].AsObject())
                Children(copy)->items.push_back(Value::From(Clone(vm, k, true, depth + 1)));
        Relink(copy);
    }
    return copy;
}

// The truthiness of argument 0 selects a deep copy. A self that is not an object returns
// undefined.
Value CloneNode(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* n = self.AsObject();
    return n ? Value::From(Clone(vm, n, vm.ToBool(Arg(args, 0)), 0)) : Value();
}

// Text nodes write their escaped nodeValue. A node with a name writes a tag with its attributes,
// and becomes self-closing "<a />" when it has no children. A node with a null name, such as a
// document from XmlCtor, writes only its children. For example, element a with x="1" and a text
// child "hi" gives <a x="1">hi</a>. Past kMaxXmlDepth, the subtree is reported and dropped.
void Serialize(Vm& vm, const Value& node, std::string& out, size_t depth) {
    if (!node.IsObject()) return;
    if (depth > kMaxXmlDepth) {
        vm.Report("XML nested deeper than " + std::to_string(kMaxXmlDepth) + " levels; the rest not written");
        return;
    }
    if (ToInt32(vm.ToNumber(vm.GetMember(node, "nodeType"))) == XmlNode::Text) {
        out += EscapeXml(vm.ToString(vm.GetMember(node, "nodeValue")));
        return;
    }
    Value name = vm.GetMember(node, "nodeName");
    bool named = !name.IsNullish();
    ArrayObject* kids = Children(node.AsObject());
    if (named) {
        std::string tag = vm.ToString(name);
        out += "<" + tag;
        Value attrs = vm.GetMember(node, "attributes");
        if (Object* a = attrs.AsObject()) {
            std::vector<std::string> names;
            a->OwnNames(names);
            for (auto it = names.rbegin(); it != names.rend(); ++it)
                out += " " + *it + "=\"" + EscapeXml(vm.ToString(vm.GetMember(attrs, *it))) + "\"";
        }
        if (!kids || kids->items.empty()) {
            out += " />";
            return;
        }
        out += ">";
        for (size_t i = 0; i < kids->items.size(); ++i) Serialize(vm, kids->items[i], out, depth + 1);
        out += "</" + tag + ">";
    } else if (kids) {
        for (size_t i = 0; i < kids->items.size(); ++i) Serialize(vm, kids->items[i], out, depth + 1);
    }
    vm.CheckStringLength(out.size());
}

// The declarations go first, and only when not null or undefined. ParseXmlMethod stores undefined
// when the parser found none.
Value NodeToString(Vm& vm, const Value& self, std::span<const Value>) {
    std::string out;
    // A document starts with its declarations.
    for (const char* decl : {"xmlDecl", "docTypeDecl"}) {
        Value d = vm.GetMember(self, decl);
        if (!d.IsNullish()) out += vm.ToString(d);
    }
    Serialize(vm, self, out, 0);
    return vm.MakeString(std::move(out));
}

// Implements new XMLNode(type, text) on the object being built, using the same name/value split as
// NewNode.
Value NodeCtor(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* n = self.AsObject();
    if (!n) return {};
    int type = ToInt32(vm.ToNumber(Arg(args, 0)));
    Value text = Value::String(vm.ToString(Arg(args, 1)));
    InitNode(vm, n, type, type == 1 ? text : Value::Null(), type == 1 ? Value::Null() : text);
    return {};
}

// Converts one parsed node recursively. Each child subtree is built and linked before `n` is
// pushed onto `parent`. The links of `parent` itself are left to the caller's Relink. Elements
// take the parsed name, and other nodes take the parsed value.
void Build(Vm& vm, Object* parent, const XmlNode& from) {
    Object* n = NewNode(vm, from.type, from.type == XmlNode::Element ? from.name : from.value);
    Object* attrs = vm.GetMember(Value::From(n), "attributes").AsObject();
    for (const auto& [name, value] : from.attributes) attrs->Put(name, Value::String(value));
    for (const XmlNode& child : from.children) Build(vm, n, child);
    Relink(n);
    Children(parent)->items.push_back(Value::From(n));
}

// Replaces the document's contents. The old children are detached through a copy of the array,
// because Detach erases from the live one. ignoreWhite is read through GetMember, so the prototype
// default of false applies unless a script sets it. status is written from the parser result.
Value ParseXmlMethod(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* doc = self.AsObject();
    if (!doc || !Children(doc)) return {};
    for (const Value& k : std::vector<Value>(Children(doc)->items))
        if (Object* o = k.AsObject()) Detach(o);
    XmlDocument parsed = ParseXml(vm.ToString(Arg(args, 0)), vm.ToBool(vm.GetMember(self, "ignoreWhite")));
    for (const XmlNode& n : parsed.children) Build(vm, doc, n);
    Relink(doc);
    doc->Put("status", Value::Number(parsed.status));
    doc->Put("xmlDecl", parsed.xmlDecl.empty() ? Value() : Value::String(parsed.xmlDecl));
    doc->Put("docTypeDecl", parsed.docTypeDecl.empty() ? Value() : Value::String(parsed.docTypeDecl));
    return {};
}

// A document is an element-type node with a null name, which makes Serialize write only its
// children. Only the first argument is passed on, and only when it is not null or undefined.
Value XmlCtor(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* doc = self.AsObject();
    if (!doc) return {};
    InitNode(vm, doc, XmlNode::Element, Value::Null(), Value::Null());
    if (!Arg(args, 0).IsNullish()) ParseXmlMethod(vm, self, args.first(1));
    return {};
}

// Creates an unattached element node. `self` is ignored.
Value CreateElement(Vm& vm, const Value&, std::span<const Value> args) {
    return Value::From(NewNode(vm, XmlNode::Element, vm.ToString(Arg(args, 0))));
}

// Creates an unattached text node. `self` is ignored.
Value CreateTextNode(Vm& vm, const Value&, std::span<const Value> args) {
    return Value::From(NewNode(vm, XmlNode::Text, vm.ToString(Arg(args, 0))));
}

// What the player does with loaded text unless a script replaces onData.
Value XmlOnData(Vm& vm, const Value& self, std::span<const Value> args) {
    // An undefined argument means the load failed. In that case nothing is parsed, loaded is not
    // set, and onLoad(false) is called. Otherwise the text is parsed, loaded becomes true, and
    // onLoad(true) is called.
    bool ok = !Arg(args, 0).IsUndefined();
    if (ok) {
        ParseXmlMethod(vm, self, args.first(1));
        vm.SetMember(self, "loaded", Value::Bool(true));
    }
    Value result[] = {Value::Bool(ok)};
    vm.CallMethod(self, "onLoad", result);
    return {};
}

// A shared no-op that returns undefined; it backs onLoad, getBytesLoaded and getBytesTotal.
Value Nothing(Vm&, const Value&, std::span<const Value>) { return {}; }

} // namespace

// xmlNodeProto must be set before anything calls NewNode or Clone. The XML prototype inherits from
// the XMLNode prototype, so documents also get appendChild, toString and the rest. The ignoreWhite
// and status defaults sit on the prototype.
void InstallXmlBuiltins(Vm& vm) {
    vm.xmlNodeProto = vm.NewObject();
    Object* node = vm.xmlNodeProto;
    const NativeMethod nodes[] = {{"appendChild", AppendChild}, {"insertBefore", InsertBefore},
                                  {"removeNode", RemoveNode},   {"hasChildNodes", HasChildNodes},
                                  {"cloneNode", CloneNode},     {"toString", NodeToString}};
    vm.Methods(node, nodes);
    DefineClass(vm, "XMLNode", NodeCtor, node);

    Object* xml = vm.NewObject(node);
    const NativeMethod docs[] = {{"parseXML", ParseXmlMethod},
                                 {"createElement", CreateElement},
                                 {"createTextNode", CreateTextNode},
                                 {"load", LoadText},
                                 {"onData", XmlOnData},
                                 {"onLoad", Nothing},
                                 {"getBytesLoaded", Nothing},
                                 {"getBytesTotal", Nothing}};
    vm.Methods(xml, docs);
    for (const char* name : {"send", "sendAndLoad", "addRequestHeader"}) vm.Unimplemented(xml, "XML", name);
    xml->Put("ignoreWhite", Value::Bool(false), kHidden);
    xml->Put("status", Value::Number(0), kHidden);
    xml->Put("contentType", Value::String("application/x-www-form-urlencoded"), kHidden);
    DefineClass(vm, "XML", XmlCtor, xml);
}

} // namespace axplayer::avm1
