/*
 * Splits a raw command line into parameters and drops the program name. Flags are read from the
 * stored parameters by comparing them, ignoring ASCII case, with fixed switches. The query methods
 * read only params and never change it.
 */
#include "app/command_line.h"

#include "base/ansi_text.h"

namespace ax {
namespace {

// Only the ASCII letters a to z are changed; any other byte, including non-ASCII text, is left as
// it is.
std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// A whole decimal number with an optional sign, as the runtime converts text.
std::optional<int> ParseInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Text that is empty, only spaces or only a sign gives nothing. Only leading spaces are
    // skipped: a tab or a trailing space makes the parse fail.
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // The limit of 2147483648 lets "-2147483648" through while keeping the long long far from
        // overflow. "+2147483648" passes this check, but it is not negative, so it fails at the
        // next range check.
        if (value > 2147483648LL) return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > 2147483647LL) return std::nullopt;
    return int(value);
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> params;
    size_t i = 0;
    const size_t n = commandLine.size();
    // Any byte up to the space counts as blank, control characters included. The unsigned cast
    // keeps bytes of 0x80 and above from counting as blank.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    bool first = true;
    for (;;) {
        while (i < n && isBlank(commandLine[i])) ++i;
        if (i >= n) break;
        std::string param;
        bool quoted = false;
        // Inside quotes, blanks are kept. Each quote flips the state and is not copied, so a"b c"d
        // becomes the single parameter "ab cd". A quote that is never closed runs to the end of
        // the line.
        for (; i < n && (quoted || !isBlank(commandLine[i])); ++i) {
            if (commandLine[i] == '"')
                quoted = !quoted;
            else
                param += commandLine[i];
        }
        // The first token is the program name, so it is skipped. A bare "" still adds an empty
        // parameter.
        if (!first) params.push_back(param);
        first = false;
    }
    return params;
}

bool CommandLine::IsUninstall() const { return !params.empty() && AsciiUpper(params[0]) == "/UNINSTALL"; }

bool CommandLine::IsDeleteExe() const { return params.size() > 1 && AsciiUpper(params[1]) == "/DELETEEXE"; }

bool CommandLine::IsConfigureMode() const { return !params.empty() && AsciiUpper(params[0]) == "/C"; }

std::optional<int> CommandLine::MonitorChoice() const {
    std::optional<int> choice;
    for (const auto& p : params) {
        // A parameter of exactly "/m:" is skipped. Each later match overwrites the choice, so the
        // last one wins.
        if (p.size() <= 3 || AsciiLower(p.substr(0, 3)) != "/m:") continue;
        std::string rest = p.substr(3);
        if (AsciiLower(rest) == "all")
            choice = 0;
        else
            choice = ParseInteger(rest).value_or(-1);
    }
    return choice;
}

std::vector<std::pair<std::string, std::string>> CommandLine::FlashVariables() const {
    std::vector<std::pair<std::string, std::string>> vars;
    // Parameter names count from 1, so params[0] becomes "Param1".
    for (size_t i = 0; i < params.size(); ++i) vars.emplace_back("Param" + std::to_string(i + 1), params[i]);
    vars.emplace_back("ParamCount", std::to_string(params.size()));
    return vars;
}

} // namespace ax
