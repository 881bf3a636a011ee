#pragma once
// Decoding of action records, apart from running them: the interpreter,
// swfdump's listing and the fuzz target all read actions through here.
// Every reader is bounded by the action's own body and throws SwfError
// naming the action when the bytes are cut off or inconsistent.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "avm1/action_codes.h"

namespace axplayer::avm1 {

struct Action {
    uint8_t code = 0;
    size_t offset = 0; // of the action code in the block
    size_t next = 0;   // offset of the following action
    std::span<const uint8_t> body;
};
// The action at `pc` (which must be inside `code`).
Action DecodeAction(std::span<const uint8_t> code, size_t pc);

struct PushItem {
    PushType type = PushType::Undefined;
    std::string text;   // String
    double number = 0;  // Float, Double, Integer
    uint16_t index = 0; // Register, Constant8/16
    bool boolean = false;
};
// Reads the next item of a Push body into `item`; false at the end.
bool NextPushItem(std::span<const uint8_t> body, size_t& pos, PushItem& item);

struct FunctionHeader {
    bool v2 = false;
    std::string name;
    struct Param {
        uint8_t reg = 0;
        std::string name;
    };
    std::vector<Param> params;
    uint8_t registerCount = 0;
    uint16_t flags = 0;
    uint16_t codeSize = 0; // the body follows the action
};
FunctionHeader DecodeFunction(const Action& a);

struct TryHeader {
    bool hasCatch = false, hasFinally = false, catchInRegister = false;
    uint8_t catchRegister = 0;
    std::string catchName;
    uint16_t trySize = 0, catchSize = 0, finallySize = 0;
};
TryHeader DecodeTry(const Action& a);

std::vector<std::string> DecodeConstantPool(const Action& a);

// One action per line in the text form swfgen's assembler reads; bodies of
// functions, with and try blocks are indented, branch targets labelled.
std::string ListActions(std::span<const uint8_t> code);

// A string as the assembler writes it: quoted, with \" \\ \n \t \xNN escapes.
std::string QuoteText(const std::string& s);

} // namespace axplayer::avm1
