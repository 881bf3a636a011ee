#pragma once
// How FSCommand arguments are read: comma fields, whole numbers in the
// runtime's integer syntax, movie variables standing in for numbers, key
// codes and boolean words. Arguments come from the movie: every reader
// accepts any text and never reads outside it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ax {

// Field n (from 1) of a comma-separated text; the last field again when the
// text has fewer, an empty field for an empty text.
std::string ArgField(std::string_view text, int n);
// The text with everything up to and including its first comma removed;
// unchanged when it has no comma.
std::string_view AfterFirstComma(std::string_view text);

// Blanks and control characters off both ends.
std::string_view Trim(std::string_view text);
std::string Lower(std::string_view text);
std::string Upper(std::string_view text); // ASCII letters only, as Lower
// Lower case without blanks and underscores: "On_Top Of" -> "ontopof".
std::string CompactWord(std::string_view text);

// The value of a hex digit (either case), -1 for any other character.
int HexDigit(char c);

// A whole number: leading blanks, an optional sign, decimal digits or hex
// digits after "$", "x" or "0x", and nothing after them. Nothing when the
// text is not such a number or does not fit 32 bits.
std::optional<int32_t> ParseWholeNumber(std::string_view text);
// The number its leading part spells ("12px" -> 12), 0 when none.
int32_t LeadingNumber(std::string_view text);

// Reads a movie variable; nothing when the player cannot answer.
using VariableReader = std::function<std::optional<std::string>(const std::string& name)>;

// A number, or else the name of a movie variable holding one.
int32_t ReadNumberArg(std::string_view field, const VariableReader& getVariable);
// Decimal only: leading blanks, an optional sign, digits, nothing after.
std::optional<int32_t> ParseDecimal(std::string_view text);

// One character: its code; else a decimal number; else `previous`.
int32_t KeyCodeArg(std::string_view text, int32_t previous);
// "true" or "false" (any case, blanks around); nothing for other words.
std::optional<bool> BooleanWord(std::string_view text);
// A decimal parameter of "setmovement": `fallback` when it is not one.
int32_t IntegerOr(std::string_view text, int32_t fallback);

} // namespace ax
