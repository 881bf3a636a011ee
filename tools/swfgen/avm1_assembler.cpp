/*
 * Assembles a line-oriented text form of AVM1 actions into bytecode. Assembler::Run tokenizes each
 * line and appends actions to out_, recording label offsets as they appear and leaving zero
 * placeholders for branch offsets and block sizes. With, function and try blocks wait on a stack
 * until their closing brace patches their sizes. Branches are patched only after the last line, so
 * a label may come after the branches that use it. Every error is a std::invalid_argument naming
 * the line.
 */
#include "avm1_assembler.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

#include "avm1/action_codes.h"

namespace axplayer::swfgen {

namespace {

using avm1::Op;

// A Word is any run of characters up to whitespace, punctuation, ';' or a quote. A String holds
// its text with escapes already resolved.
struct Token {
    enum Kind { Word, String, Punct } kind;
    std::string text;
};

class Assembler {
public:
    // Splits on '\n' with `<=` so that the text after the final newline is still read. lineNo_
    // counts from 1 for messages.
    std::vector<uint8_t> Run(const std::string& text) {
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            ++lineNo_;
            Line(text.substr(start, end - start));
            start = end + 1;
        }
        // Any With, function or try still open at the end of the text is an error.
        if (!blocks_.empty()) Fail("a block is not closed");
        for (const Fixup& f : fixups_) {
            auto l = labels_.find(f.label);
            if (l == labels_.end()) {
                // Points the error at the branch's line rather than the last line.
                lineNo_ = f.line;
                Fail("no label " + f.label);
            }
            // Offsets count from the end of the branch action. A branch ending at 12 with its
            // label at 30 stores 18; with its label at 0 it stores -12, as bytes F4 FF.
            int64_t off = int64_t(l->second) - int64_t(f.after);
            if (off < -32768 || off > 32767) Fail("branch to " + f.label + " is too far");
            out_[f.at] = uint8_t(off);
            out_[f.at + 1] = uint8_t(uint16_t(off) >> 8);
        }
        // A trailing zero byte ends the action list.
        out_.push_back(0);
        return out_;
    }

private:
    // `at` is where the two-byte offset placeholder sits, `after` the offset just past the branch
    // action, and `line` where the branch was written.
    struct Fixup {
        size_t at, after;
        std::string label;
        int line;
    };
    // An open With, function or try: where its size fields are.
    struct Block {
        enum Kind { With, Function, Try } kind;
        size_t sizeAt;    // With, Function: the U16 size; Try: the try size
        size_t bodyStart; // of the part now being written
        int part = 0;     // Try: 0 try, 1 catch, 2 finally
    };

    // All assembler errors pass through here, so each carries the current line number.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::invalid_argument("assembler line " + std::to_string(lineNo_) + ": " + what);
    }

    std::vector<Token> Tokenize(const std::string& line) {
        std::vector<Token> tokens;
        size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == ';' || (c == '/' && i + 1 < line.size() && line[i + 1] == '/')) {
                break;
            } else if (c == '"') {
                std::string s;
                ++i;
                for (; i < line.size() && line[i] != '"'; ++i) {
                    if (line[i] != '\\') {
                        s += line[i];
                        continue;
                    }
                    if (++i >= line.size()) Fail("string ends in an escape");
                    // "\xHH" takes exactly two hex digits. Any other escaped character, such as \"
                    // or \\, stands for itself.
                    char e = line[i];
                    if (e == 'n')
                        s += '\n';
                    else if (e == 't')
                        s += '\t';
                    else if (e == 'x' && i + 2 < line.size()) {
                        s += char(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                        i += 2;
                    } else
                        s += e;
                }
                // Reaching the end of the line without a closing quote fails.
                if (i >= line.size()) Fail("string not closed");
                ++i;
                tokens.push_back({Token::String, s});
            } else if (std::strchr("(),={}", c)) {
                tokens.push_back({Token::Punct, std::string(1, c)});
                ++i;
            } else {
                size_t j = i;
                // A word also stops at ';' or '"'. So "a;b" is the word a followed by a comment,
                // while "a//b" stays one word.
                while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) &&
                       !std::strchr("(),={};\"", line[j]))
                    ++j;
                tokens.push_back({Token::Word, line.substr(i, j - i)});
                i = j;
            }
        }
        return tokens;
    }

    void U8(std::vector<uint8_t>& b, uint32_t v) { b.push_back(uint8_t(v)); }
    // Little-endian, as the action stream stores its integers.
    void U16(std::vector<uint8_t>& b, uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void U32(std::vector<uint8_t>& b, uint32_t v) {
        U16(b, v & 0xffff);
        U16(b, v >> 16);
    }
    void CString(std::vector<uint8_t>& b, const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    }
    // Sizes are patched into two bytes that Emit already wrote, hence the 65535 limit.
    void Patch16(size_t at, size_t v) {
        if (v > 0xffff) Fail("block larger than 65535 bytes");
        out_[at] = uint8_t(v);
        out_[at + 1] = uint8_t(v >> 8);
    }

    // Appends an action; returns the offset of its body.
    size_t Emit(uint8_t code, const std::vector<uint8_t>& body = {}) {
        out_.push_back(code);
        // Codes below 0x80 carry no length or body, so the returned offset is just past the code.
        // From 0x80 up, a U16 length precedes the body. With out_ at size 5, a two-byte body puts
        // the code at 5, the length at 6-7, and returns 8.
        if (code < 0x80) return out_.size();
        if (body.size() > 0xffff) Fail("action body too long");
        U16(out_, uint32_t(body.size()));
        size_t at = out_.size();
        out_.insert(out_.end(), body.begin(), body.end());
        return at;
    }

    long Integer(const std::string& w) {
        char* end = nullptr;
        // Base 0 accepts 0x hex and leading-0 octal as well as decimal. An empty word or trailing
        // characters fail.
        long v = std::strtol(w.c_str(), &end, 0);
        if (w.empty() || *end) Fail("not a number: " + w);
        return v;
    }

    uint8_t Register(const std::string& w) {
        // A register is written r or R followed by a number from 0 to 255, e.g. r3.
        if (w.size() < 2 || (w[0] != 'r' && w[0] != 'R')) Fail("not a register: " + w);
        long r = Integer(w.substr(1));
        if (r < 0 || r > 255) Fail("no register " + w);
        return uint8_t(r);
    }

    // Each item is written as one type byte chosen by the token's form, followed by its value.
    void PushItem(std::vector<uint8_t>& b, const Token& t) {
        if (t.kind == Token::String) {
            U8(b, 0);
            CString(b, t.text);
            return;
        }
        const std::string& w = t.text;
        if (w == "null") return U8(b, 2);
        if (w == "undefined") return U8(b, 3);
        if (w == "true" || w == "false") {
            U8(b, 5);
            return U8(b, w == "true");
        }
        // r or R followed by a digit is read as a register.
        if ((w[0] == 'r' || w[0] == 'R') && w.size() > 1 && std::isdigit(static_cast<unsigned char>(w[1]))) {
            U8(b, 4);
            return U8(b, Register(w));
        }
        // Constant-pool indexes: c5 writes one byte, c300 switches to two bytes by itself, and the
        // c16: prefix forces two bytes even for small indexes.
        if (w.rfind("c16:", 0) == 0 ||
            (w[0] == 'c' && w.size() > 1 && std::isdigit(static_cast<unsigned char>(w[1])))) {
            bool wide = w.rfind("c16:", 0) == 0;
            long i = Integer(w.substr(wide ? 4 : 1));
            if (i < 0 || i > 0xffff) Fail("no constant " + w);
            if (wide || i > 255) {
                U8(b, 9);
                return U16(b, uint32_t(i));
            }
            U8(b, 8);
            return U8(b, uint32_t(i));
        }
        // f: pushes a single-precision float, whose bit pattern is written as a little-endian U32.
        if (w.rfind("f:", 0) == 0) {
            float f = std::stof(w.substr(2));
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            U8(b, 1);
            return U32(b, bits);
        }
        // Words containing '.', 'e', 'E' or 'n' (as in nan and inf) are doubles unless they start
        // with 0x, where e is a hex digit. "1.5" is a double, "0x1e" the integer 30, "42" an
        // integer.
        bool isDouble = w.find_first_of(".eEn") != std::string::npos && w.rfind("0x", 0) != 0;
        if (!isDouble) {
            long v = Integer(w);
            U8(b, 7);
            // Integers are truncated to 32 bits.
            return U32(b, uint32_t(int32_t(v)));
        }
        char* end = nullptr;
        double d = std::strtod(w.c_str(), &end);
        if (*end) Fail("not a push item: " + w);
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        // Doubles are stored high word first.
        U8(b, 6);
        U32(b, uint32_t(bits >> 32));
        // The low word follows; each word is itself little-endian.
        U32(b, uint32_t(bits));
    }

    // Unknown names return 0, which tells Function to parse that piece as a number instead.
    static uint16_t FunctionFlag(const std::string& name) {
        static const std::map<std::string, uint16_t> flags = {
            {"PreloadThis", 0x1},       {"SuppressThis", 0x2},   {"PreloadArguments", 0x4},
            {"SuppressArguments", 0x8}, {"PreloadSuper", 0x10},  {"SuppressSuper", 0x20},
            {"PreloadRoot", 0x40},      {"PreloadParent", 0x80}, {"PreloadGlobal", 0x100}};
        auto it = flags.find(name);
        return it == flags.end() ? 0 : it->second;
    }

    // Handles one line: empty, a closing brace, a label ("name:" as the only token), or an action
    // with its arguments.
    void Line(const std::string& line) {
        std::vector<Token> t = Tokenize(line);
        if (t.empty()) return;
        if (t[0].kind == Token::Punct && t[0].text == "}") return Close(t);
        if (t.size() == 1 && t[0].kind == Token::Word && t[0].text.size() > 1 && t[0].text.back() == ':') {
            std::string name = t[0].text.substr(0, t[0].text.size() - 1);
            // A label's value is the current output offset, where the next action will begin.
            if (!labels_.emplace(name, out_.size()).second) Fail("label " + name + " twice");
            return;
        }
        if (t[0].kind != Token::Word) Fail("expected an action name");
        std::string name = t[0].text;
        bool opens = t.back().kind == Token::Punct && t.back().text == "{";
        if (opens) t.pop_back();
        std::vector<Token> args(t.begin() + 1, t.end());
        // Op is a raw escape: the code must be 0 to 255, and each following number is written as
        // one byte, truncated to 8 bits. A length is added only when the code is 0x80 or higher.
        if (name == "Op" || name == "op") {
            if (args.empty()) Fail("Op needs a code");
            long code = Integer(args[0].text);
            if (code < 0 || code > 255) Fail("no action code " + args[0].text);
            std::vector<uint8_t> body;
            for (size_t i = 1; i < args.size(); ++i) body.push_back(uint8_t(Integer(args[i].text)));
            Emit(uint8_t(code), body);
            return;
        }
        std::optional<uint8_t> code = avm1::OpByName(name);
        if (!code) Fail("no action named " + name);
        Action(static_cast<Op>(*code), args, opens);
    }

    std::string Text(const std::vector<Token>& args, size_t i) {
        if (i >= args.size() || args[i].kind != Token::String) Fail("expected a quoted string");
        return args[i].text;
    }

    void Action(Op op, const std::vector<Token>& args, bool opens) {
        std::vector<uint8_t> b;
        // With, both function forms and Try are the actions that open a block. Exactly these must
        // end their line with "{".
        auto block = op == Op::With || op == Op::DefineFunction || op == Op::DefineFunction2 || op == Op::Try;
        if (block != opens) Fail(block ? "this action opens a block: end the line with {" : "unexpected {");
        switch (op) {
        case Op::Push:
            // Commas between items are optional separators and are dropped.
            for (const Token& a : args)
                if (!(a.kind == Token::Punct && a.text == ",")) PushItem(b, a);
            if (b.empty()) Fail("Push needs items");
            break;
        case Op::ConstantPool:
            // The pool's count comes first, and every entry must be a quoted string.
            U16(b, uint32_t(args.size()));
            for (size_t i = 0; i < args.size(); ++i) CString(b, Text(args, i));
            break;
        case Op::Jump:
        case Op::If: {
            if (args.size() != 1) Fail("a branch needs one label");
            // A branch gets a zero placeholder and a fixup, and returns here instead of reaching
            // the Emit at the end.
            size_t at = Emit(uint8_t(op), {0, 0});
            fixups_.push_back({at, out_.size(), args[0].text, lineNo_});
            return;
        }
        case Op::GotoFrame:
            U16(b, uint32_t(Integer(args.at(0).text)));
            break;
        case Op::GetURL:
            CString(b, Text(args, 0));
            CString(b, Text(args, 1));
            break;
        case Op::StoreRegister:
            U8(b, Register(args.at(0).text));
            break;
        case Op::WaitForFrame:
            U16(b, uint32_t(Integer(args.at(0).text)));
            U8(b, uint32_t(Integer(args.at(1).text)));
            break;
        case Op::SetTarget:
        case Op::GoToLabel:
            CString(b, Text(args, 0));
            break;
        case Op::WaitForFrame2:
        case Op::GetURL2:
            U8(b, uint32_t(Integer(args.at(0).text)));
            break;
        case Op::GotoFrame2: {
            // "play" as the first argument sets flag bit 1. "bias = N" after it sets bit 2 and
            // appends N as a U16, so "GotoFrame2 play bias=3" writes 03 03 00.
            bool play = !args.empty() && args[0].text == "play";
            long bias = -1;
            for (size_t i = 1; i + 2 < args.size(); ++i)
                if (args[i].text == "bias" && args[i + 1].text == "=") bias = Integer(args[i + 2].text);
            U8(b, (play ? 1 : 0) | (bias >= 0 ? 2 : 0));
            if (bias >= 0) U16(b, uint32_t(bias));
            break;
        }
        case Op::With: {
            // The size placeholder is filled at the closing brace. bodyStart is the first byte
            // after the With action.
            size_t at = Emit(uint8_t(op), {0, 0});
            blocks_.push_back({Block::With, at, out_.size()});
            return;
        }
        case Op::DefineFunction:
        case Op::DefineFunction2:
            return Function(op, args);
        case Op::Try:
            return Try(args);
        default:
            // Every other action takes no arguments.
            if (!args.empty()) Fail(std::string(avm1::OpName(uint8_t(op))) + " takes no arguments");
            break;
        }
        Emit(uint8_t(op), b);
    }

    // Syntax: DefineFunction2 "f" regs=3 flags=PreloadThis|0x200 ("a"=r1, "b") {. The quoted name
    // comes first, then key=value settings, then the parameters in parentheses, each optionally
    // bound to a register.
    void Function(Op op, const std::vector<Token>& args) {
        bool v2 = op == Op::DefineFunction2;
        std::vector<uint8_t> b;
        CString(b, Text(args, 0));
        size_t i = 1;
        uint32_t regs = 0, flags = 0;
        // Settings are read as long as the next token is a word.
        while (i < args.size() && args[i].kind == Token::Word) {
            std::string key = args[i].text;
            if (i + 2 >= args.size() || args[i + 1].text != "=") Fail("expected " + key + "=...");
            std::string value = args[i + 2].text;
            if (key == "regs") {
                regs = uint32_t(Integer(value));
            } else if (key == "flags") {
                size_t s = 0;
                while (s <= value.size()) {
                    size_t bar = value.find('|', s);
                    if (bar == std::string::npos) bar = value.size();
                    std::string f = value.substr(s, bar - s);
                    uint16_t bit = FunctionFlag(f);
                    // Each |-separated piece is a flag name or, failing that, a number.
                    flags |= bit ? bit : uint32_t(Integer(f));
                    s = bar + 1;
                }
            } else {
                Fail("unknown function setting " + key);
            }
            i += 3;
        }
        if (i >= args.size() || args[i].text != "(") Fail("expected ( and the parameters");
        ++i;
        std::vector<std::pair<std::string, uint8_t>> params;
        while (i < args.size() && args[i].text != ")") {
            if (args[i].text == ",") {
                ++i;
                continue;
            }
            std::string pname = Text(args, i++);
            uint8_t reg = 0;
            // A parameter without "=rN" gets register 0.
            if (i + 1 < args.size() && args[i].text == "=") {
                reg = Register(args[i + 1].text);
                i += 2;
            }
            params.emplace_back(pname, reg);
        }
        U16(b, uint32_t(params.size()));
        // Only DefineFunction2 stores the register count, the flags and one register per
        // parameter. Plain DefineFunction parses them but writes only the names.
        if (v2) {
            U8(b, regs);
            U16(b, flags);
        }
        for (auto& [pname, reg] : params) {
            if (v2) U8(b, reg);
            CString(b, pname);
        }
        U16(b, 0); // body size, patched at the closing brace
        Emit(uint8_t(op), b);
        // The size placeholder is the action body's last two bytes, just before out_.size(). The
        // function body starts right after it.
        blocks_.push_back({Block::Function, out_.size() - 2, out_.size()});
    }

    void Try(const std::vector<Token>& args) {
        std::vector<uint8_t> b;
        // Layout: a flags byte, then the try, catch and finally sizes, then the catch variable as
        // either a name or a register byte.
        U8(b, 0); // flags, patched as the parts appear
        U16(b, 0);
        U16(b, 0);
        U16(b, 0);
        bool inRegister = false;
        if (args.size() == 3 && args[0].text == "catch" && args[1].text == "=") {
            if (args[2].kind == Token::String) {
                CString(b, args[2].text);
            } else {
                inRegister = true;
                U8(b, Register(args[2].text));
            }
        } else if (!args.empty()) {
            Fail("expected catch=\"name\" or catch=rN");
        } else {
            // Without catch=, the variable name is empty.
            CString(b, "");
        }
        size_t at = Emit(uint8_t(Op::Try), b);
        // `at` is the flags byte, the first byte of the body. Bit value 4 marks a catch variable
        // held in a register.
        if (inRegister) out_[at] |= 4;
        // sizeAt points at the try size. The catch and finally sizes follow 2 and 4 bytes later,
        // and the flags byte sits one before it.
        blocks_.push_back({Block::Try, at + 1, out_.size()});
    }

    void Close(const std::vector<Token>& t) {
        if (blocks_.empty()) Fail("} without a block");
        // The reference stays valid because nothing is pushed onto blocks_ while closing.
        Block& blk = blocks_.back();
        // Everything written since the current part began.
        size_t size = out_.size() - blk.bodyStart;
        if (blk.kind != Block::Try) {
            if (t.size() != 1) Fail("only a try block goes on after }");
            Patch16(blk.sizeAt, size);
            blocks_.pop_back();
            return;
        }
        // Patches the size of the part just ended: part 0 the try size, 1 the catch size, 2 the
        // finally size.
        Patch16(blk.sizeAt + 2 * size_t(blk.part), size);
        if (t.size() == 1) {
            blocks_.pop_back();
            return;
        }
        // A try continues with "} catch {" or "} finally {". catch is allowed only after the try
        // part and sets flag bit 1; finally is allowed after try or catch and sets bit 2.
        if (t.size() != 3 || t[2].text != "{") Fail("expected } catch { or } finally {");
        size_t flagsAt = blk.sizeAt - 1;
        if (t[1].text == "catch" && blk.part == 0) {
            out_[flagsAt] |= 1;
            blk.part = 1;
        } else if (t[1].text == "finally" && blk.part < 2) {
            out_[flagsAt] |= 2;
            blk.part = 2;
        } else {
            Fail("unexpected " + t[1].text);
        }
        // The next part's size counts from here.
        blk.bodyStart = out_.size();
    }

    // The action bytes written so far. Every offset in labels_, fixups_ and blocks_ indexes this
    // vector.
    std::vector<uint8_t> out_;
    // Label name to output offset; a repeated name fails.
    std::map<std::string, size_t> labels_;
    std::vector<Fixup> fixups_;
    // Open blocks, innermost last; Close always works on the back.
    std::vector<Block> blocks_;
    // The line being assembled, 1-based, as Fail reports it.
    int lineNo_ = 0;
};

} // namespace

// A fresh Assembler for each call, so labels and blocks never carry over between texts.
std::vector<uint8_t> AssembleActions(const std::string& text) { return Assembler().Run(text); }

} // namespace axplayer::swfgen
