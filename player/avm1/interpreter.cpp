#include "avm1/interpreter.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "swf/swf_reader.h"

namespace axplayer::avm1 {

namespace {

struct Stack {
    std::vector<Value> v;
    Value Pop() {
        if (v.empty()) return {};
        Value r = std::move(v.back());
        v.pop_back();
        return r;
    }
    // Discards up to n values: never more than the stack holds, so a huge
    // count from the file costs nothing.
    void Drop(int64_t n) {
        size_t k = n <= 0 ? 0 : std::min<size_t>(size_t(n), v.size());
        v.resize(v.size() - k);
    }
    void Push(Value x) {
        // A runaway push loop is stopped by the action limit; this keeps
        // memory bounded before that.
        if (v.size() < 100000) v.push_back(std::move(x));
    }
};

bool LooseEquals(const Value& a, const Value& b, int ver) {
    using K = Value::Kind;
    K ka = a.GetKind(), kb = b.GetKind();
    bool na = ka == K::Undefined || ka == K::Null, nb = kb == K::Undefined || kb == K::Null;
    if (na || nb) return na && nb;
    if (ka == kb && (ka == K::String || ka == K::Clip)) return a.ToString(ver) == b.ToString(ver);
    if (ka == K::Clip || kb == K::Clip) return false;
    return a.ToNumber(ver) == b.ToNumber(ver);
}

bool StrictEquals(const Value& a, const Value& b, int ver) {
    if (a.GetKind() != b.GetKind()) return false;
    return LooseEquals(a, b, ver);
}

std::string TypeOf(const Value& v) {
    switch (v.GetKind()) {
    case Value::Kind::Undefined:
        return "undefined";
    case Value::Kind::Null:
        return "null";
    case Value::Kind::Bool:
        return "boolean";
    case Value::Kind::Number:
        return "number";
    case Value::Kind::String:
        return "string";
    case Value::Kind::Clip:
        return "movieclip";
    }
    return "undefined";
}

std::mt19937& Rng() {
    static std::mt19937 rng(12345);
    return rng;
}

} // namespace

void Interpreter::Run(std::span<const uint8_t> code, ScriptTarget* clip, int depth) {
    if (depth == 0) problem_.clear();
    if (depth > limits.maxCallDepth) {
        problem_ = "call depth limit reached";
        return;
    }
    const int ver = version_;
    auto boolValue = [ver](bool b) { return ver < 5 ? Value::Number(b ? 1 : 0) : Value::Bool(b); };
    Stack st;
    std::vector<std::string> pool;
    ScriptTarget* target = clip;
    uint32_t executed = 0;
    size_t pc = 0;

    auto gotoFrameValue = [&](const Value& frame, bool play, int bias) {
        if (!target) return;
        ScriptTarget* t = target;
        std::string s;
        if (frame.GetKind() == Value::Kind::String) {
            s = frame.ToString(ver);
            size_t colon = s.rfind(':');
            if (colon != std::string::npos) {
                t = ResolveTarget(target, s.substr(0, colon));
                s = s.substr(colon + 1);
                if (!t) return;
            }
            int label = t->FrameOfLabel(s);
            if (label >= 0) {
                t->GotoFrame(uint32_t(label), play);
                return;
            }
        }
        double n = s.empty() ? frame.ToNumber(ver) : Value::String(s).ToNumber(ver);
        if (!std::isfinite(n)) return;
        n = std::trunc(n) + bias;
        if (n < 1) n = 1;
        if (n > 16000000) return;
        t->GotoFrame(uint32_t(n) - 1, play);
    };
    auto clipOf = [&](const Value& v) -> ScriptTarget* {
        if (v.GetKind() == Value::Kind::Clip) return ResolveTarget(clip, v.ClipPath());
        if (v.GetKind() == Value::Kind::String) return ResolveTarget(target ? target : clip, v.ToString(ver));
        return nullptr;
    };

    while (pc < code.size()) {
        if (++executed > limits.maxActions || budget_ == 0) {
            problem_ = budget_ == 0 ? "action limit of this step reached; block abandoned"
                                    : "action limit reached; block abandoned";
            return;
        }
        --budget_;
        uint8_t op = code[pc];
        if (op == 0) return; // ActionEnd
        size_t len = 0;
        size_t bodyAt = pc + 1;
        if (op >= 0x80) {
            if (code.size() - pc < 3) {
                problem_ = "action header cut off";
                return;
            }
            len = code[pc + 1] | code[pc + 2] << 8;
            bodyAt = pc + 3;
            if (len > code.size() - bodyAt) {
                problem_ = "action 0x" + std::to_string(op) + " runs past the block";
                return;
            }
        }
        size_t next = bodyAt + len;
        ByteReader r(code.subspan(bodyAt, len), "action");
        try {
            switch (op) {
            // Frame control (SWF 3)
            case 0x04:
                if (target) target->NextFrame();
                break;
            case 0x05:
                if (target) target->PrevFrame();
                break;
            case 0x06:
                if (target) target->Play();
                break;
            case 0x07:
                if (target) target->Stop();
                break;
            case 0x08:
                host_.ToggleQuality();
                break;
            case 0x09:
                host_.StopSounds();
                break;
            case 0x81: {
                // gotoAndStop/gotoAndPlay are this plus Stop/Play: the
                // action itself keeps the play state.
                uint16_t f = r.U16();
                if (target) target->GotoFrame(f, target->IsPlaying());
                break;
            }
            case 0x83: {
                std::string url = r.CString();
                std::string win = r.CString();
                host_.GetUrl(url, win);
                break;
            }
            case 0x8A: { // WaitForFrame: every frame is loaded
                r.U16();
                r.U8();
                break;
            }
            case 0x8B: {
                std::string t = r.CString();
                target = t.empty() ? clip : ResolveTarget(clip, t);
                break;
            }
            case 0x8C: {
                std::string label = r.CString();
                if (target) target->GotoLabel(label, target->IsPlaying());
                break;
            }
            // Stack and arithmetic (SWF 4)
            case 0x96: {
                while (!r.AtEnd()) {
                    uint8_t type = r.U8();
                    switch (type) {
                    case 0:
                        st.Push(Value::String(r.CString()));
                        break;
                    case 1:
                        st.Push(Value::Number(r.F32()));
                        break;
                    case 2:
                        st.Push(Value::Null());
                        break;
                    case 3:
                        st.Push(Value::Undefined());
                        break;
                    case 4: {
                        uint8_t reg = r.U8();
                        st.Push(reg < 4 ? registers_[reg] : Value());
                        break;
                    }
                    case 5:
                        st.Push(Value::Bool(r.U8() != 0));
                        break;
                    case 6:
                        st.Push(Value::Number(r.ActionDouble()));
                        break;
                    case 7:
                        st.Push(Value::Number(static_cast<int32_t>(r.U32())));
                        break;
                    case 8:
                    case 9: {
                        uint16_t i = type == 8 ? r.U8() : r.U16();
                        st.Push(i < pool.size() ? Value::String(pool[i]) : Value());
                        break;
                    }
                    default:
                        r.Fail("unknown push type " + std::to_string(type));
                    }
                }
                break;
            }
            case 0x17:
                st.Pop();
                break;
            case 0x0A:
            case 0x0B:
            case 0x0C:
            case 0x0D: {
                double b = st.Pop().ToNumber(ver), a = st.Pop().ToNumber(ver);
                double res = op == 0x0A ? a + b : op == 0x0B ? a - b : op == 0x0C ? a * b : a / b;
                if (op == 0x0D && b == 0 && ver < 5) {
                    st.Push(Value::String("#ERROR#"));
                    break;
                }
                st.Push(Value::Number(res));
                break;
            }
            case 0x0E: {
                double b = st.Pop().ToNumber(ver), a = st.Pop().ToNumber(ver);
                st.Push(boolValue(a == b));
                break;
            }
            case 0x0F: {
                double b = st.Pop().ToNumber(ver), a = st.Pop().ToNumber(ver);
                st.Push(boolValue(a < b));
                break;
            }
            case 0x10: {
                bool b = st.Pop().ToBool(ver), a = st.Pop().ToBool(ver);
                st.Push(boolValue(a && b));
                break;
            }
            case 0x11: {
                bool b = st.Pop().ToBool(ver), a = st.Pop().ToBool(ver);
                st.Push(boolValue(a || b));
                break;
            }
            case 0x12:
                st.Push(boolValue(!st.Pop().ToBool(ver)));
                break;
            case 0x13: {
                std::string b = st.Pop().ToString(ver), a = st.Pop().ToString(ver);
                st.Push(boolValue(a == b));
                break;
            }
            case 0x14:
            case 0x31:
                st.Push(Value::Number(double(st.Pop().ToString(ver).size())));
                break;
            case 0x15:
            case 0x35: {
                double count = st.Pop().ToNumber(ver), index = st.Pop().ToNumber(ver);
                std::string s = st.Pop().ToString(ver);
                if (!std::isfinite(index) || !std::isfinite(count)) {
                    st.Push(Value::String(""));
                    break;
                }
                long long i = std::max(0LL, (long long)index - 1);
                long long n = count < 0 ? (long long)s.size() : (long long)count;
                st.Push(Value::String(
                    i >= (long long)s.size() ? "" : s.substr(size_t(i), size_t(std::min<long long>(n, s.size() - i)))));
                break;
            }
            case 0x21: {
                std::string b = st.Pop().ToString(ver), a = st.Pop().ToString(ver);
                st.Push(Value::String(a + b));
                break;
            }
            case 0x29:
            case 0x68: {
                std::string b = st.Pop().ToString(ver), a = st.Pop().ToString(ver);
                st.Push(boolValue(op == 0x29 ? a < b : a > b));
                break;
            }
            case 0x18: {
                double d = st.Pop().ToNumber(ver);
                st.Push(Value::Number(std::isfinite(d) ? std::trunc(d) : d));
                break;
            }
            case 0x32:
            case 0x36: {
                std::string s = st.Pop().ToString(ver);
                st.Push(Value::Number(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
                break;
            }
            case 0x33:
            case 0x37: {
                int c = st.Pop().ToInt32() & 0xff;
                st.Push(Value::String(c ? std::string(1, char(c)) : std::string()));
                break;
            }
            case 0x99: {
                int16_t off = r.S16();
                next = size_t(int64_t(next) + off);
                break;
            }
            case 0x9D: {
                int16_t off = r.S16();
                if (st.Pop().ToBool(ver)) next = size_t(int64_t(next) + off);
                break;
            }
            case 0x9E: {
                Value frame = st.Pop();
                if (!target) break;
                ScriptTarget* t = target;
                std::string s = frame.ToString(ver);
                size_t colon = s.rfind(':');
                if (colon != std::string::npos) {
                    t = ResolveTarget(target, s.substr(0, colon));
                    s = s.substr(colon + 1);
                }
                if (!t) break;
                int f = t->FrameOfLabel(s);
                if (f < 0) {
                    double n = Value::String(s).ToNumber(ver);
                    if (std::isfinite(n) && n >= 1 && n < 16000000) f = int(n) - 1;
                }
                if (f >= 0)
                    for (auto block : t->FrameActions(uint32_t(f))) Run(block, t, depth + 1);
                break;
            }
            case 0x1C: {
                std::string name = st.Pop().ToString(ver);
                st.Push(target ? GetVariable(target, name, ver) : Value());
                break;
            }
            case 0x1D: {
                Value v = st.Pop();
                std::string name = st.Pop().ToString(ver);
                if (target) SetVariable(target, name, v);
                break;
            }
            case 0x9A: {
                uint8_t flags = r.U8();
                std::string win = st.Pop().ToString(ver);
                std::string url = st.Pop().ToString(ver);
                // The low bit asks for variables to be loaded into the target;
                // the send method and the load-target flag are the host's business.
                if (flags & 0x01)
                    host_.LoadVariables(url, win);
                else
                    host_.GetUrl(url, win);
                break;
            }
            case 0x9F: {
                uint8_t flags = r.U8();
                int bias = (flags & 2) ? r.U16() : 0;
                gotoFrameValue(st.Pop(), (flags & 1) != 0, bias);
                break;
            }
            case 0x20: {
                Value t = st.Pop();
                std::string path = t.ToString(ver);
                target = path.empty() ? clip : clipOf(t);
                break;
            }
            case 0x22: {
                int index = st.Pop().ToInt32();
                ScriptTarget* t = clipOf(st.Pop());
                if (!t && target) t = target; // "" means the current clip
                st.Push(t && index >= 0 && index < PropCount ? t->GetProp(index) : Value());
                break;
            }
            case 0x23: {
                Value v = st.Pop();
                int index = st.Pop().ToInt32();
                Value tv = st.Pop();
                ScriptTarget* t = tv.ToString(ver).empty() ? target : clipOf(tv);
                if (t && index >= 0 && index < PropCount) t->SetProp(index, v);
                break;
            }
            case 0x24: {
                int d = st.Pop().ToInt32();
                std::string name = st.Pop().ToString(ver);
                ScriptTarget* src = clipOf(st.Pop());
                if (src) src->Duplicate(name, d);
                break;
            }
            case 0x25: {
                ScriptTarget* t = clipOf(st.Pop());
                if (t && t != clip) t->RemoveSelf();
                break;
            }
            case 0x26:
                host_.Trace(st.Pop().ToString(ver));
                break;
            case 0x27: {
                ScriptTarget* t = clipOf(st.Pop());
                bool lock = st.Pop().ToBool(ver);
                if (st.Pop().ToBool(ver))
                    for (int i = 0; i < 4; ++i) st.Pop();
                if (t) host_.StartDrag(t, lock);
                break;
            }
            case 0x28:
                host_.StopDrag();
                break;
            case 0x8D: { // WaitForFrame2
                r.U8();
                st.Pop();
                break;
            }
            case 0x30: {
                int max = st.Pop().ToInt32();
                st.Push(Value::Number(max > 0 ? double(Rng()() % uint32_t(max)) : 0));
                break;
            }
            case 0x34:
                st.Push(Value::Number(std::floor(host_.TimeMs())));
                break;
            // SWF 5 and later: the parts that make sense without objects.
            case 0x88: {
                uint16_t n = r.U16();
                pool.clear();
                for (uint16_t i = 0; i < n; ++i) pool.push_back(r.CString());
                break;
            }
            case 0x3C: {
                Value v = st.Pop();
                std::string name = st.Pop().ToString(ver);
                if (target) target->SetVar(name, v);
                break;
            }
            case 0x41: {
                std::string name = st.Pop().ToString(ver);
                if (target && !target->HasVar(name)) target->SetVar(name, Value());
                break;
            }
            case 0x3A: {
                std::string name = st.Pop().ToString(ver);
                ScriptTarget* t = clipOf(st.Pop());
                st.Push(Value::Bool(t && t->DeleteVar(name)));
                break;
            }
            case 0x3B: {
                std::string name = st.Pop().ToString(ver);
                st.Push(Value::Bool(target && target->DeleteVar(name)));
                break;
            }
            case 0x47: {
                Value b = st.Pop(), a = st.Pop();
                if (a.GetKind() == Value::Kind::String || b.GetKind() == Value::Kind::String)
                    st.Push(Value::String(a.ToString(ver) + b.ToString(ver)));
                else
                    st.Push(Value::Number(a.ToNumber(ver) + b.ToNumber(ver)));
                break;
            }
            case 0x48:
            case 0x67: {
                Value b = st.Pop(), a = st.Pop();
                if (op == 0x67) std::swap(a, b);
                if (a.GetKind() == Value::Kind::String && b.GetKind() == Value::Kind::String) {
                    st.Push(Value::Bool(a.ToString(ver) < b.ToString(ver)));
                } else {
                    double x = a.ToNumber(ver), y = b.ToNumber(ver);
                    st.Push(std::isnan(x) || std::isnan(y) ? Value() : Value::Bool(x < y));
                }
                break;
            }
            case 0x49: {
                Value b = st.Pop(), a = st.Pop();
                st.Push(Value::Bool(LooseEquals(a, b, ver)));
                break;
            }
            case 0x66: {
                Value b = st.Pop(), a = st.Pop();
                st.Push(Value::Bool(StrictEquals(a, b, ver)));
                break;
            }
            case 0x3F: {
                double b = st.Pop().ToNumber(ver), a = st.Pop().ToNumber(ver);
                st.Push(Value::Number(std::fmod(a, b)));
                break;
            }
            case 0x50:
                st.Push(Value::Number(st.Pop().ToNumber(ver) + 1));
                break;
            case 0x51:
                st.Push(Value::Number(st.Pop().ToNumber(ver) - 1));
                break;
            case 0x60:
            case 0x61:
            case 0x62:
            case 0x63:
            case 0x64:
            case 0x65: {
                int32_t b = st.Pop().ToInt32(), a = st.Pop().ToInt32();
                double res = 0;
                switch (op) {
                case 0x60:
                    res = a & b;
                    break;
                case 0x61:
                    res = a | b;
                    break;
                case 0x62:
                    res = a ^ b;
                    break;
                case 0x63:
                    res = int32_t(uint32_t(a) << (b & 31));
                    break;
                case 0x64:
                    res = a >> (b & 31);
                    break;
                case 0x65:
                    res = uint32_t(a) >> (b & 31);
                    break;
                }
                st.Push(Value::Number(res));
                break;
            }
            case 0x4C: {
                Value v = st.v.empty() ? Value() : st.v.back();
                st.Push(v);
                break;
            }
            case 0x4D: {
                Value b = st.Pop(), a = st.Pop();
                st.Push(b);
                st.Push(a);
                break;
            }
            case 0x87: {
                uint8_t reg = r.U8();
                if (reg < 4) registers_[reg] = st.v.empty() ? Value() : st.v.back();
                break;
            }
            case 0x4A:
                st.Push(Value::Number(st.Pop().ToNumber(ver)));
                break;
            case 0x4B:
                st.Push(Value::String(st.Pop().ToString(ver)));
                break;
            case 0x44:
                st.Push(Value::String(TypeOf(st.Pop())));
                break;
            case 0x45: {
                Value v = st.Pop();
                st.Push(v.GetKind() == Value::Kind::Clip ? Value::String(v.ClipPath()) : Value());
                break;
            }
            case 0x4E: {
                std::string name = st.Pop().ToString(ver);
                Value obj = st.Pop();
                if (obj.GetKind() == Value::Kind::Clip) {
                    ScriptTarget* t = clipOf(obj);
                    st.Push(t ? GetVariable(t, name, ver) : Value());
                } else if (obj.GetKind() == Value::Kind::String && name == "length") {
                    st.Push(Value::Number(double(obj.ToString(ver).size())));
                } else {
                    st.Push(Value());
                }
                break;
            }
            case 0x4F: {
                Value v = st.Pop();
                std::string name = st.Pop().ToString(ver);
                Value obj = st.Pop();
                if (obj.GetKind() == Value::Kind::Clip)
                    if (ScriptTarget* t = clipOf(obj)) SetVariable(t, name, v);
                break;
            }
            case 0x3D:
            case 0x40: { // CallFunction, NewObject: no functions or objects here
                st.Pop();
                st.Drop(st.Pop().ToInt32());
                st.Push(Value());
                break;
            }
            case 0x52:
            case 0x53: { // CallMethod: the movie clip's frame methods only
                std::string name = st.Pop().ToString(ver);
                Value obj = st.Pop();
                int64_t n = st.Pop().ToInt32();
                std::vector<Value> args;
                for (int64_t i = 0; i < n && i < 16 && !st.v.empty(); ++i) args.push_back(st.Pop());
                if (n > 16) st.Drop(n - 16);
                ScriptTarget* t = op == 0x52 && obj.GetKind() == Value::Kind::Clip ? clipOf(obj) : nullptr;
                if (t) {
                    Value a0 = args.empty() ? Value() : args[0];
                    if (name == "play")
                        t->Play();
                    else if (name == "stop")
                        t->Stop();
                    else if (name == "nextFrame")
                        t->NextFrame();
                    else if (name == "prevFrame")
                        t->PrevFrame();
                    else if (name == "gotoAndPlay" || name == "gotoAndStop") {
                        ScriptTarget* saved = target;
                        target = t;
                        gotoFrameValue(a0, name == "gotoAndPlay", 0);
                        target = saved;
                    } else if (name == "removeMovieClip") {
                        if (t != clip) t->RemoveSelf();
                    }
                }
                st.Push(Value());
                break;
            }
            case 0x42: {
                st.Drop(st.Pop().ToInt32());
                st.Push(Value());
                break;
            }
            case 0x43: {
                st.Drop(int64_t(st.Pop().ToInt32()) * 2);
                st.Push(Value());
                break;
            }
            case 0x46:
            case 0x55:
                st.Pop();
                st.Push(Value::Null());
                break;
            case 0x54:
            case 0x2B:
                st.Pop();
                st.Pop();
                st.Push(Value::Bool(false));
                break;
            case 0x69:
                st.Pop();
                st.Pop();
                break;
            case 0x3E:
                return; // Return outside a function ends the block
            case 0x2A:
                problem_ = "throw";
                return;
            case 0x9B:
            case 0x8E: { // DefineFunction(2): the body is skipped; calls yield undefined
                std::string name = r.CString();
                size_t codeSize = 0;
                if (op == 0x9B) {
                    uint16_t n = r.U16();
                    for (uint16_t i = 0; i < n; ++i) r.CString();
                } else {
                    uint16_t n = r.U16();
                    r.U8();
                    r.U16();
                    for (uint16_t i = 0; i < n; ++i) {
                        r.U8();
                        r.CString();
                    }
                }
                codeSize = r.U16();
                next += codeSize;
                if (name.empty()) st.Push(Value());
                break;
            }
            case 0x94:
                r.U16();
                break; // With: the body runs in the current scope
            default:
                break; // unknown actions are skipped by their length
            }
        } catch (const SwfError& e) {
            problem_ = std::string("malformed action: ") + e.what();
            return;
        }
        if (next > code.size()) return; // a jump out of the block ends it
        pc = next;
    }
}

} // namespace axplayer::avm1
