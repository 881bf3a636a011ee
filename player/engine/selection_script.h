#pragma once
// The Selection object: the keyboard focus and the focused field's
// selection, for scripts.
#include "avm1/object.h"

namespace axplayer {

class TextFieldHost;

class SelectionObject final : public avm1::Object {
public:
    explicit SelectionObject(TextFieldHost& h) : host(h) {}
    void Trace(std::vector<avm1::Object*>& work) const override;
    TextFieldHost& host;
    avm1::Value focus = avm1::Value::Null(); // a field's or a clip's object
};

SelectionObject* InstallSelection(avm1::Vm& vm, TextFieldHost& host);

} // namespace axplayer
