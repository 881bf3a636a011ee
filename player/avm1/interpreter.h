#pragma once
// The AVM1 interpreter: runs decoded actions for the Vm, in a frame that
// holds the stack, the scope chain, the registers and the constant pool.
#include <cstdint>
#include <span>
#include <string>

#include "avm1/value.h"

namespace axplayer::avm1 {

class Vm;
class Object;
class FunctionObject;
class ScriptTarget;

// A frame's or a button's action block with `clip` as this and target.
void RunTimeline(Vm& vm, std::span<const uint8_t> code, ScriptTarget* clip);
// A DefineFunction(2) body.
Value CallScript(Vm& vm, FunctionObject& f, const Value& self, std::span<const Value> args, Object* home);

// Variables by path relative to a clip: "name", "a.b.c", "/a/b:name", "../:x".
Value GetPathVariable(Vm& vm, ScriptTarget* base, const std::string& path);
void SetPathVariable(Vm& vm, ScriptTarget* base, const std::string& path, const Value& v);

} // namespace axplayer::avm1
