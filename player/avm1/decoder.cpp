/*
 * Decodes AVM1 action records and turns an action block into a text listing. DecodeAction splits
 * the action at an offset into its code, a body span and the next offset. The body decoders read
 * that span with ByteReader, which throws SwfError when the span is cut short. Lister makes two
 * passes over a block: the first collects every branch target as a label, and the second prints
 * the actions. It nests With, function and Try bodies by their declared sizes and indents them.
 */
#include "avm1/decoder.h"

#include <cstdio>
#include <map>
#include <set>

#include "swf/swf_reader.h"

namespace axplayer::avm1 {

namespace {

// The reader is named after the op, or "action" when the op has no name, and it is given the
// action's offset.
ByteReader BodyReader(const Action& a) {
    std::string_view name = OpName(a.code);
    return ByteReader(a.body, name.empty() ? "action" : std::string(name), a.offset);
}

} // namespace

// `pc` must be inside `code`, since the code byte is read without a check. An action with a body
// has a 2-byte little-endian length after the code byte. With length bytes 05 00, the body spans
// pc+3 to pc+8 and next is pc+8. The size checks subtract pc only after the header is known to
// fit, so they cannot wrap.
Action DecodeAction(std::span<const uint8_t> code, size_t pc) {
    Action a;
    a.code = code[pc];
    a.offset = pc;
    if (!HasBody(a.code)) {
        a.next = pc + 1;
        return a;
    }
    if (code.size() - pc < 3) throw SwfError("action at offset " + std::to_string(pc) + ": header cut off");
    size_t len = code[pc + 1] | size_t(code[pc + 2]) << 8;
    if (len > code.size() - pc - 3) {
        std::string_view name = OpName(a.code);
        throw SwfError(std::string(name.empty() ? "action" : name) + " at offset " + std::to_string(pc) +
                       " runs past the end of its block");
    }
    a.body = code.subspan(pc + 3, len);
    a.next = pc + 3 + len;
    return a;
}

// The reader works on the rest of the body, so Pos() is the number of bytes this item used, and
// pos moves past them. Returns false at the end of the body. Integer items are read unsigned and
// then taken as signed, so FF FF FF FF gives -1. An unknown type throws.
bool NextPushItem(std::span<const uint8_t> body, size_t& pos, PushItem& item) {
    if (pos >= body.size()) return false;
    ByteReader r(body.subspan(pos), "Push");
    item.type = static_cast<PushType>(r.U8());
    switch (item.type) {
    case PushType::String:
        item.text = r.CString();
        break;
    case PushType::Float:
        item.number = r.F32();
        break;
    case PushType::Null:
    case PushType::Undefined:
        break;
    case PushType::Register:
    case PushType::Constant8:
        item.index = r.U8();
        break;
    case PushType::Boolean:
        item.boolean = r.U8() != 0;
        break;
    case PushType::Double:
        item.number = r.ActionDouble();
        break;
    case PushType::Integer:
        item.number = static_cast<int32_t>(r.U32());
        break;
    case PushType::Constant16:
        item.index = r.U16();
        break;
    default:
        r.Fail("unknown push type " + std::to_string(int(item.type)));
    }
    pos += r.Pos();
    return true;
}

// Version 2 headers add a register count, flags and a register byte for each parameter. codeSize
// is the length of the function body that follows this action.
FunctionHeader DecodeFunction(const Action& a) {
    ByteReader r = BodyReader(a);
    FunctionHeader f;
    f.v2 = a.code == uint8_t(Op::DefineFunction2);
    f.name = r.CString();
    uint16_t n = r.U16();
    if (f.v2) f.registerCount = r.U8(), f.flags = r.U16();
    for (uint16_t i = 0; i < n; ++i) {
        FunctionHeader::Param p;
        if (f.v2) p.reg = r.U8();
        p.name = r.CString();
        f.params.push_back(std::move(p));
    }
    f.codeSize = r.U16();
    return f;
}

// Flag bit 1 marks a catch block, bit 2 a finally block and bit 4 a catch kept in a register. The
// three sizes are the lengths of blocks laid end to end after the action. The catch name or
// register is read even when there is no catch block.
TryHeader DecodeTry(const Action& a) {
    ByteReader r = BodyReader(a);
    TryHeader t;
    uint8_t flags = r.U8();
    t.hasCatch = flags & 1;
    t.hasFinally = flags & 2;
    t.catchInRegister = flags & 4;
    t.trySize = r.U16();
    t.catchSize = r.U16();
    t.finallySize = r.U16();
    if (t.catchInRegister)
        t.catchRegister = r.U8();
    else
        t.catchName = r.CString();
    return t;
}

// Every string takes at least its terminator byte, so the remaining byte count caps the reserve. A
// large count in a short body therefore cannot reserve much.
std::vector<std::string> DecodeConstantPool(const Action& a) {
    ByteReader r = BodyReader(a);
    uint16_t n = r.U16();
    std::vector<std::string> pool;
    pool.reserve(std::min<size_t>(n, r.Remaining()));
    for (uint16_t i = 0; i < n; ++i) pool.push_back(r.CString());
    return pool;
}

// Quotes, backslashes, \n and \t get escapes. Other control bytes and 127 become \xNN, so byte 1
// is written as \x01. Bytes of 128 and up pass through unchanged.
std::string QuoteText(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 32 || c == 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

namespace {

// %.17g keeps enough digits to read the same double back. ".0" is added only when there is no
// point, no exponent, and no 'n' as in nan or inf, so 3 becomes "3.0" while 1e+20 and inf stay as
// they are.
std::string NumberText(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    std::string s = buf;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0"; // stays a double
    return s;
}

class Lister {
public:
    explicit Lister(std::span<const uint8_t> code) : code_(code) {}

    std::string Run() {
        FindLabels(0, code_.size());
        List(0, code_.size(), 0);
        return out_;
    }

private:
    // Branch targets anywhere in the block, so nested ranges label them too.
    void FindLabels(size_t begin, size_t end) {
        size_t pc = begin;
        while (pc < end) {
            // A linear scan also walks through nested bodies, because they are stored inline. A
            // target is next plus a signed 16-bit offset: a Jump ending at 20 with offset -8
            // targets 12. A zero code ends the block.
            Action a = DecodeAction(code_, pc);
            if ((a.code == uint8_t(Op::Jump) || a.code == uint8_t(Op::If)) && a.body.size() >= 2) {
                int16_t off = int16_t(a.body[0] | a.body[1] << 8);
                labels_.insert(size_t(int64_t(a.next) + off));
            }
            pc = a.next;
            if (a.code == 0) break;
        }
    }

    std::string Label(size_t at) { return std::string("L").append(std::to_string(at)); }

    // Indents by two spaces for each level.
    void Line(int indent, const std::string& text) { out_ += std::string(size_t(indent) * 2, ' ') + text + "\n"; }

    // Lists [begin, end); returns where it stopped.
    void List(size_t begin, size_t end, int indent) {
        size_t pc = begin;
        while (pc < end) {
            // A label is printed before the action at its offset. A zero code stops the listing at
            // once.
            if (labels_.count(pc)) Line(indent, Label(pc) + ":");
            Action a = DecodeAction(code_, pc);
            if (a.code == 0) return; // the block's end marker
            pc = ListOne(a, end, indent);
        }
        // A target just past the end of the block is printed only when this range ends at the end
        // of the whole block.
        if (labels_.count(pc) && pc == code_.size()) Line(indent, Label(pc) + ":");
    }

    // Returns the offset at which the caller should go on. For nested constructs this is the end
    // of the body, so bytes that were already listed are skipped. Unknown codes are printed as a
    // hex byte and stepped over by their length.
    size_t ListOne(const Action& a, size_t end, int indent) {
        std::string_view name = OpName(a.code);
        std::string text = name.empty() ? "Unknown" : std::string(name);
        if (name.empty()) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%02X", a.code);
            Line(indent, "Op " + std::string(buf) + " ; not an action this player knows");
            return a.next;
        }
        // Reads the operands of simple ops from the body, throwing if the body is too short.
        ByteReader r(a.body, text, a.offset);
        switch (static_cast<Op>(a.code)) {
        case Op::Push: {
            size_t pos = 0;
            PushItem item;
            std::string items;
            // Formats registers as rN, 8-bit constants as cN and 16-bit constants as c16:N. Floats
            // are marked f:.
            while (NextPushItem(a.body, pos, item)) {
                if (!items.empty()) items += ", ";
                switch (item.type) {
                case PushType::String:
                    items += QuoteText(item.text);
                    break;
                case PushType::Float:
                    items.append("f:").append(NumberText(item.number));
                    break;
                case PushType::Null:
                    items += "null";
                    break;
                case PushType::Undefined:
                    items += "undefined";
                    break;
                case PushType::Register:
                    items.append("r").append(std::to_string(item.index));
                    break;
                case PushType::Boolean:
                    items += item.boolean ? "true" : "false";
                    break;
                case PushType::Double:
                    items += NumberText(item.number);
                    break;
                case PushType::Integer:
                    items += std::to_string(int32_t(item.number));
                    break;
                case PushType::Constant8:
                    items.append("c").append(std::to_string(item.index));
                    break;
                case PushType::Constant16:
                    items.append("c16:").append(std::to_string(item.index));
                    break;
                }
            }
            text.append(" ").append(items);
            break;
        }
        case Op::ConstantPool:
            for (const std::string& s : DecodeConstantPool(a)) text.append(" ").append(QuoteText(s));
            break;
        case Op::Jump:
        case Op::If: {
            int16_t off = r.S16();
            text.append(" ").append(Label(size_t(int64_t(a.next) + off)));
            break;
        }
        case Op::GotoFrame:
            text.append(" ").append(std::to_string(r.U16()));
            break;
        case Op::GetURL: {
            std::string url = r.CString();
            text.append(" ").append(QuoteText(url)).append(" ").append(QuoteText(r.CString()));
            break;
        }
        case Op::StoreRegister:
            text.append(" r").append(std::to_string(r.U8()));
            break;
        case Op::WaitForFrame: {
            uint16_t f = r.U16();
            text.append(" ").append(std::to_string(f)).append(" ").append(std::to_string(r.U8()));
            break;
        }
        case Op::SetTarget:
        case Op::GoToLabel:
            text.append(" ").append(QuoteText(r.CString()));
            break;
        case Op::WaitForFrame2:
        case Op::GetURL2:
            text.append(" ").append(std::to_string(r.U8()));
            break;
        case Op::GotoFrame2: {
            uint8_t flags = r.U8();
            text += (flags & 1) ? " play" : " stop";
            if (flags & 2) text.append(" bias=").append(std::to_string(r.U16()));
            break;
        }
        case Op::With: {
            uint16_t size = r.U16();
            Line(indent, text + " {");
            // The body end is clamped to `end`, so a size that runs past the enclosing range
            // cannot list beyond it. With next 50, size 100 and end 120, the body ends at 120.
            size_t bodyEnd = std::min(a.next + size, end);
            List(a.next, bodyEnd, indent + 1);
            Line(indent, "}");
            return bodyEnd;
        }
        case Op::DefineFunction:
        case Op::DefineFunction2: {
            FunctionHeader f = DecodeFunction(a);
            text.append(" ").append(QuoteText(f.name));
            if (f.v2) {
                text.append(" regs=").append(std::to_string(f.registerCount));
                if (f.flags) text.append(" flags=").append(std::to_string(f.flags));
            }
            text += " (";
            for (size_t i = 0; i < f.params.size(); ++i) {
                if (i) text += ", ";
                text += QuoteText(f.params[i].name);
                // A parameter's register is printed only when it is nonzero.
                if (f.params[i].reg) text.append("=r").append(std::to_string(f.params[i].reg));
            }
            Line(indent, text + ") {");
            size_t bodyEnd = std::min(a.next + f.codeSize, end);
            List(a.next, bodyEnd, indent + 1);
            Line(indent, "}");
            return bodyEnd;
        }
        case Op::Try: {
            TryHeader t = DecodeTry(a);
            if (t.hasCatch)
                text.append(" catch=").append(t.catchInRegister
                                                  ? std::string("r").append(std::to_string(t.catchRegister))
                                                  : QuoteText(t.catchName));
            Line(indent, text + " {");
            // The three blocks follow one another. catchEnd and finallyEnd advance by their sizes
            // even for absent blocks, so the return value skips all three. With next 10 and sizes
            // 5, 4 and 0, try spans 10..15, catch spans 15..19, and the return value is 19.
            size_t at = a.next;
            size_t tryEnd = std::min(at + t.trySize, end);
            List(at, tryEnd, indent + 1);
            size_t catchEnd = std::min(tryEnd + t.catchSize, end);
            if (t.hasCatch) {
                Line(indent, "} catch {");
                List(tryEnd, catchEnd, indent + 1);
            }
            size_t finallyEnd = std::min(catchEnd + t.finallySize, end);
            if (t.hasFinally) {
                Line(indent, "} finally {");
                List(catchEnd, finallyEnd, indent + 1);
            }
            Line(indent, "}");
            return finallyEnd;
        }
        default:
            break;
        }
        Line(indent, text);
        return a.next;
    }

    std::span<const uint8_t> code_;
    std::set<size_t> labels_;
    std::string out_;
};

} // namespace

// Lists a whole action block, one action per line, with labels and nested bodies indented.
std::string ListActions(std::span<const uint8_t> code) { return Lister(code).Run(); }

} // namespace axplayer::avm1
