/*
 * Converts between AVM1 action code bytes and their names, in both directions. One constant table
 * of (Op, name) pairs is the only source for both. At compile time MakeNames spreads that table
 * into a 256-slot array indexed by code byte, so OpName is a single lookup. OpByName instead walks
 * the table in order and matches names while ignoring ASCII case.
 */
#include "avm1/action_codes.h"

#include <array>
#include <cctype>

namespace axplayer::avm1 {

namespace {

// Each entry's op is converted to uint8_t to find its slot, so that byte is the action code used
// everywhere else in this file.
struct Entry {
    Op op;
    std::string_view name;
};

// The order of this table is the order in which OpByName searches it.
constexpr Entry kOps[] = {
    {Op::End, "End"},
    {Op::NextFrame, "NextFrame"},
    {Op::PreviousFrame, "PreviousFrame"},
    {Op::Play, "Play"},
    {Op::Stop, "Stop"},
    {Op::ToggleQuality, "ToggleQuality"},
    {Op::StopSounds, "StopSounds"},
    {Op::Add, "Add"},
    {Op::Subtract, "Subtract"},
    {Op::Multiply, "Multiply"},
    {Op::Divide, "Divide"},
    {Op::Equals, "Equals"},
    {Op::Less, "Less"},
    {Op::And, "And"},
    {Op::Or, "Or"},
    {Op::Not, "Not"},
    {Op::StringEquals, "StringEquals"},
    {Op::StringLength, "StringLength"},
    {Op::StringExtract, "StringExtract"},
    {Op::Pop, "Pop"},
    {Op::ToInteger, "ToInteger"},
    {Op::GetVariable, "GetVariable"},
    {Op::SetVariable, "SetVariable"},
    {Op::SetTarget2, "SetTarget2"},
    {Op::StringAdd, "StringAdd"},
    {Op::GetProperty, "GetProperty"},
    {Op::SetProperty, "SetProperty"},
    {Op::CloneSprite, "CloneSprite"},
    {Op::RemoveSprite, "RemoveSprite"},
    {Op::Trace, "Trace"},
    {Op::StartDrag, "StartDrag"},
    {Op::EndDrag, "EndDrag"},
    {Op::StringLess, "StringLess"},
    {Op::Throw, "Throw"},
    {Op::CastOp, "CastOp"},
    {Op::ImplementsOp, "ImplementsOp"},
    {Op::RandomNumber, "RandomNumber"},
    {Op::MBStringLength, "MBStringLength"},
    {Op::CharToAscii, "CharToAscii"},
    {Op::AsciiToChar, "AsciiToChar"},
    {Op::GetTime, "GetTime"},
    {Op::MBStringExtract, "MBStringExtract"},
    {Op::MBCharToAscii, "MBCharToAscii"},
    {Op::MBAsciiToChar, "MBAsciiToChar"},
    {Op::Delete, "Delete"},
    {Op::Delete2, "Delete2"},
    {Op::DefineLocal, "DefineLocal"},
    {Op::CallFunction, "CallFunction"},
    {Op::Return, "Return"},
    {Op::Modulo, "Modulo"},
    {Op::NewObject, "NewObject"},
    {Op::DefineLocal2, "DefineLocal2"},
    {Op::InitArray, "InitArray"},
    {Op::InitObject, "InitObject"},
    {Op::TypeOf, "TypeOf"},
    {Op::TargetPath, "TargetPath"},
    {Op::Enumerate, "Enumerate"},
    {Op::Add2, "Add2"},
    {Op::Less2, "Less2"},
    {Op::Equals2, "Equals2"},
    {Op::ToNumber, "ToNumber"},
    {Op::ToString, "ToString"},
    {Op::PushDuplicate, "PushDuplicate"},
    {Op::StackSwap, "StackSwap"},
    {Op::GetMember, "GetMember"},
    {Op::SetMember, "SetMember"},
    {Op::Increment, "Increment"},
    {Op::Decrement, "Decrement"},
    {Op::CallMethod, "CallMethod"},
    {Op::NewMethod, "NewMethod"},
    {Op::InstanceOf, "InstanceOf"},
    {Op::Enumerate2, "Enumerate2"},
    {Op::BitAnd, "BitAnd"},
    {Op::BitOr, "BitOr"},
    {Op::BitXor, "BitXor"},
    {Op::BitLShift, "BitLShift"},
    {Op::BitRShift, "BitRShift"},
    {Op::BitURShift, "BitURShift"},
    {Op::StrictEquals, "StrictEquals"},
    {Op::Greater, "Greater"},
    {Op::StringGreater, "StringGreater"},
    {Op::Extends, "Extends"},
    {Op::GotoFrame, "GotoFrame"},
    {Op::GetURL, "GetURL"},
    {Op::StoreRegister, "StoreRegister"},
    {Op::ConstantPool, "ConstantPool"},
    {Op::WaitForFrame, "WaitForFrame"},
    {Op::SetTarget, "SetTarget"},
    {Op::GoToLabel, "GoToLabel"},
    {Op::WaitForFrame2, "WaitForFrame2"},
    {Op::DefineFunction2, "DefineFunction2"},
    {Op::Try, "Try"},
    {Op::With, "With"},
    {Op::Push, "Push"},
    {Op::Jump, "Jump"},
    {Op::GetURL2, "GetURL2"},
    {Op::DefineFunction, "DefineFunction"},
    {Op::If, "If"},
    {Op::Call, "Call"},
    {Op::GotoFrame2, "GotoFrame2"},
};

// Slots for codes missing from the table keep an empty string_view. If two entries had the same
// code byte, the later one would overwrite the earlier.
constexpr std::array<std::string_view, 256> MakeNames() {
    std::array<std::string_view, 256> names{};
    for (const Entry& e : kOps) names[static_cast<uint8_t>(e.op)] = e.name;
    return names;
}
// The array is constant-initialized, so it is already filled before any dynamic initializer can
// call OpName.
constexpr std::array<std::string_view, 256> kNames = MakeNames();

// Strings of different length fail at once. Each char is cast to unsigned char before tolower,
// because passing tolower a negative char value is undefined. For example, "pushduplicate" matches
// "PushDuplicate".
bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// Any byte from 0 to 255 is a valid index. A code with no table entry returns an empty view
// instead of failing.
std::string_view OpName(uint8_t code) { return kNames[code]; }

// The search is linear and returns the first match. For example, "gotoframe2" yields
// Op::GotoFrame2's byte. An unknown name or an empty one yields nullopt, since no entry has an
// empty name.
std::optional<uint8_t> OpByName(std::string_view name) {
    for (const Entry& e : kOps)
        if (SameNoCase(e.name, name)) return static_cast<uint8_t>(e.op);
    return std::nullopt;
}

} // namespace axplayer::avm1
