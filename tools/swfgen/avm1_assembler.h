#pragma once
// The AVM1 assembler: a readable text form of actions, so a test states
// the bytecode the authoring tool would emit.
//
//   ConstantPool "x" "trace"
//   Push c0, 0                ; strings "..", numbers 1 / 2.5 (typed
//   SetVariable               ; integer / double), f:1.5 float, true,
//   top:                      ; false, null, undefined, r1 register,
//   Push c0                   ; c3 / c16:300 constants
//   GetVariable
//   Push 10
//   Less2
//   Not
//   If done
//   ...
//   Jump top
//   done:
//   DefineFunction2 "f" regs=3 flags=PreloadThis|SuppressArguments ("a"=r1, "b") {
//     Push r1
//     Return
//   }
//   Try catch="e" { ... } catch { ... } finally { ... }  (one part a line)
//   With { ... }
//   GotoFrame2 play bias=2, GetURL "url" "target", GetURL2 192, StoreRegister r0,
//   GotoFrame 3, GoToLabel "x", SetTarget "/a", WaitForFrame 1 0, Op 0x99 ...
//
// Names of actions are those of avm1/action_codes.h, in any case.
// `;` or `//` starts a comment. ListActions (avm1/decoder.h) prints the
// same form, so a listing assembles back to the same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace axplayer::swfgen {

// The action block with its closing End. Throws std::invalid_argument
// naming the line for text it cannot read.
std::vector<uint8_t> AssembleActions(const std::string& text);

} // namespace axplayer::swfgen
