#pragma once
// Text fields as scripts see them: TextField objects for the fields on stage
// (their properties read and write the field), TextFormat objects, and the
// fields scripts create with createTextField.
#include <functional>
#include <memory>
#include <vector>

#include "avm1/vm.h"
#include "engine/text_field.h"

namespace axplayer {

class TextFieldScripting {
public:
    // `canvas` measures device-font text for autoSize and textWidth.
    TextFieldScripting(avm1::Vm& vm, std::function<DeviceCanvas*()> canvas);
    ~TextFieldScripting() { vm_.hostRoots = nullptr; }
    TextFieldScripting(const TextFieldScripting&) = delete;
    TextFieldScripting& operator=(const TextFieldScripting&) = delete;
    // The field's script object, made on first use and kept while the field lives.
    avm1::Value ValueOf(TextFieldObject& field);
    // A TextFormat object holding the format.
    avm1::Value FormatValue(const TextFormat& f);
    // The field's script object if one was made, else null.
    avm1::Object* Existing(TextFieldObject& field);
    // The field of a TextField object, null when it is none or gone.
    static std::shared_ptr<TextFieldObject> FieldOf(const avm1::Value& v);
    // "_level0.clip.field"
    static std::string Path(TextFieldObject& field);
    // An object the collector must keep as long as this lives.
    void Keep(avm1::Object* o) { kept_.push_back(o); }
    // What the collector must keep: the objects of fields that live, the
    // prototypes and what was kept.
    void Roots(std::vector<avm1::Object*>& work);
    DeviceCanvas* Canvas() const { return canvas_ ? canvas_() : nullptr; }

private:
    avm1::Vm& vm_;
    std::function<DeviceCanvas*()> canvas_;
    avm1::Object* fieldProto_ = nullptr;
    avm1::Object* formatProto_ = nullptr;
    std::vector<std::pair<std::weak_ptr<TextFieldObject>, avm1::Object*>> objects_;
    std::vector<avm1::Object*> kept_;
};

// The definition of a field createTextField makes: a dynamic, selectable
// field in the default device font, of the given size (pixels).
std::shared_ptr<EditTextDef> ScriptFieldDef(double width, double height);

} // namespace axplayer
