// ActionScript through the engine, stated as the bytecode the authoring
// tool emits (swfgen's assembler): classes, closures, enumeration,
// exceptions, intervals, events, input, clips made by scripts, the
// version rules and the limits. Each test compares what the movie traces.
#include <gtest/gtest.h>

#include "avm1/decoder.h"
#include "avm1_support.h"
#include "swfgen/avm1_assembler.h"

namespace axplayer {
namespace {

using namespace test;

// Each case is a snippet that leaves one value on the stack. TraceOf appends Trace, plays one
// frame of a version-8 movie and also expects no reported problem. The expectations show numbers
// printed to at most 15 significant digits: 1/3 prints fifteen 3s and 0.1 + 0.2 prints 0.3. Very
// large and very small values use exponent forms such as 1e+21 and 1e-7, and -0 prints as 0.
TEST(Avm1, TraceFormatsValuesAsTheReferencePlayer) {
    struct Case {
        const char* code; // leaves one value
        const char* expect;
    };
    // Stack order matters. In the first InitArray case the count 3 is on top, and the value pushed
    // last, 1, becomes element 0, giving 1,a,undefined. A count of 1e25 still yields the one
    // pushed element and reports no problem. In the last case NewObject builds Number(255), and
    // CallMethod calls its toString with the one argument 16, printing ff.
    const Case cases[] = {
        {"Push 1.5", "1.5"},
        {"Push 0.1, 0.2\nAdd2", "0.3"},
        {"Push 1, 3\nDivide", "0.333333333333333"},
        {"Push 1e21", "1e+21"},
        {"Push 1.0e-7", "1e-7"},
        {"Push -0.0", "0"},
        {"Push 123456789", "123456789"},
        {"Push \"x\"\nToNumber", "NaN"},
        {"Push 1, 0\nDivide", "Infinity"},
        {"Push undefined", "undefined"},
        {"Push null", "null"},
        {"Push true", "true"},
        {"Push 0\nInitObject", "[object Object]"},
        {"Push undefined, \"a\", 1, 3\nInitArray", "1,a,undefined"},
        {"Push \"a\", 1e25\nInitArray", "a"},
        {"Push 1e25\nInitObject", "[object Object]"},
        {"DefineFunction \"\" () {\n}", "[type Function]"},
        {"Push \"this\"\nGetVariable", "_level0"},
        {"Push 16, 1, 255, 1, \"Number\"\nNewObject\nPush \"toString\"\nCallMethod", "ff"},
    };
    // Streaming c.code names the snippet that failed.
    for (const Case& c : cases) EXPECT_EQ(TraceOf(std::string(c.code) + "\nTrace"), Lines{c.expect}) << c.code;
}

// class A { var name; function A(n) { name = n; trace("A " + n); }
//           function hi() { return "A.hi " + name; } }
// class B extends A { function B(n) { super(n + "!"); trace("B"); }
//           function hi() { return "B+" + super.hi(); } }
// as the compiler emits them into #initclip blocks, then
// var b = new B("x"); trace(b.hi()); trace(b instanceof A);
TEST(Avm1, ClassWithSuperclassChainsConstructorsAndSuperCalls) {
    swfgen::Movie m(100, 100, 10, 8);
    swfgen::Timeline empty;
    empty.ShowFrame();
    // An empty one-frame sprite serves only as the holder for the two InitScript blocks. These
    // blocks define A and B in _global, and the expected traces require that this happens before
    // the frame script runs new B.
    uint16_t holder = m.DefineSprite(empty);
    // A's constructor is a DefineFunction2 with this preloaded into r1 and n in r2. StoreRegister
    // r1 keeps the new function in the outer script's register, so its prototype can be fetched
    // into r2 to hold hi. The final call is ASSetPropFlags(A.prototype, null, 1), with its
    // arguments pushed last to first before their count 3.
    m.InitScript(holder, R"(
        Push "_global"
        GetVariable
        Push "A"
        DefineFunction2 "" regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper ("n"=r2) {
          Push r1, "name", r2
          SetMember
          Push "A ", r2
          Add2
          Trace
        }
        StoreRegister r1
        SetMember
        Push r1, "prototype"
        GetMember
        StoreRegister r2
        Pop
        Push r2, "hi"
        DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
          Push "A.hi ", r1, "name"
          GetMember
          Add2
          Return
        }
        SetMember
        Push 1, null, r2, 3, "ASSetPropFlags"
        CallFunction
        Pop
    )");
    // B's constructor has this in r1, super in r2 and n in r3. CallMethod with an undefined method
    // name on r2 invokes the superclass constructor on this, so A's trace comes before B's.
    // Extends links B to A before hi is set, so hi lands on the prototype Extends installed. B.hi
    // preloads only super into r1 and calls super.hi, which still reads name through the instance.
    m.InitScript(holder, R"(
        Push "_global"
        GetVariable
        Push "B"
        DefineFunction2 "" regs=4 flags=PreloadThis|PreloadSuper|SuppressArguments ("n"=r3) {
          Push r3, "!"
          Add2
          Push 1, r2, undefined
          CallMethod
          Pop
          Push "B"
          Trace
        }
        SetMember
        Push "_global"
        GetVariable
        Push "B"
        GetMember
        Push "_global"
        GetVariable
        Push "A"
        GetMember
        Extends
        Push "_global"
        GetVariable
        Push "B"
        GetMember
        Push "prototype"
        GetMember
        Push "hi"
        DefineFunction2 "" regs=2 flags=PreloadSuper|SuppressThis|SuppressArguments () {
          Push "B+", 0, r1, "hi"
          CallMethod
          Add2
          Return
        }
        SetMember
    )");
    // DefineLocal in a frame script stores b where a later GetVariable finds it. The three traces
    // check the overriding hi, instanceof through the Extends chain, and that the name set by A's
    // constructor carries the "!" added by B.
    m.Script(R"(
        Push "b", "x", 1, "B"
        NewObject
        DefineLocal
        Push 0, "b"
        GetVariable
        Push "hi"
        CallMethod
        Trace
        Push "b"
        GetVariable
        Push "_global"
        GetVariable
        Push "A"
        GetMember
        InstanceOf
        Trace
        Push "b"
        GetVariable
        Push "name"
        GetMember
        Trace
    )");
    m.ShowFrame();
    Played r(m);
    r.Frames(1);
    // The constructor traces come first because new B runs before any trace in the frame script:
    // "A x!" from the super call, then "B".
    EXPECT_EQ(r.traces, (Lines{"A x!", "B", "B+A.hi x!", "true", "x!"}));
    EXPECT_EQ(r.Problems(), "");
}

// function makeF(v) { return function () { return v; }; }
// for (i = 0; i < 3; i++) { fs.push(makeF(i)); gs.push(function () { return i; }); }
// Each makeF call has its own v; the loop's own closures share the
// timeline's i.
TEST(Avm1, ClosuresCaptureTheirScope) {
    // The first loop exits through Not and If done once i < 3 is false. The second loop tests at
    // the bottom, so its body runs for k = 0, 1, 2. Each pass reads fs[k] and gs[k] and calls each
    // through CallMethod with an undefined name and no arguments, then traces their sum.
    Lines t = TraceOf(R"(
        DefineFunction "makeF" ("v") {
          DefineFunction "" () {
            Push "v"
            GetVariable
            Return
          }
          Return
        }
        Push "fs", 0
        InitArray
        SetVariable
        Push "gs", 0
        InitArray
        SetVariable
        Push "i", 0
        SetVariable
      top:
        Push "i"
        GetVariable
        Push 3
        Less2
        Not
        If done
        Push "i"
        GetVariable
        Push 1, "makeF"
        CallFunction
        Push 1, "fs"
        GetVariable
        Push "push"
        CallMethod
        Pop
        DefineFunction "" () {
          Push "i"
          GetVariable
          Return
        }
        Push 1, "gs"
        GetVariable
        Push "push"
        CallMethod
        Pop
        Push "i", "i"
        GetVariable
        Increment
        SetVariable
        Jump top
      done:
        Push "k", 0
        SetVariable
      each:
        Push 0, "fs"
        GetVariable
        Push "k"
        GetVariable
        GetMember
        Push undefined
        CallMethod
        Push 0, "gs"
        GetVariable
        Push "k"
        GetVariable
        GetMember
        Push undefined
        CallMethod
        Add2
        Trace
        Push "k", "k"
        GetVariable
        Increment
        SetVariable
        Push "k"
        GetVariable
        Push 3
        Less2
        If each
    )");
    // v + i: each v with the shared final i (3).
    EXPECT_EQ(t, (Lines{"3", "4", "5"}));
}

TEST(Avm1, ForInGivesNewestFirstForObjectsAndArrays) {
    // The suffix n keeps the labels of the two loops apart within one script. Enumerate2 leaves a
    // null marker under the names. StoreRegister keeps each name in r0 while Equals2 compares it
    // with null, so names are traced until the marker ends the loop.
    auto loop = [](const std::string& n) {
        return "Enumerate2\nnext" + n + ":\nStoreRegister r0\nPush null\nEquals2\nIf end" + n +
               "\nPush r0\nTrace\nJump next" + n + "\nend" + n + ":\n";
    };
    // {a: 1, b: 2, c: 3}, then o.d = 4; and [10, 20, 30].
    Lines t = TraceOf(std::string(R"(
        Push "o", "a", 1, "b", 2, "c", 3, 3
        InitObject
        SetVariable
        Push "o"
        GetVariable
        Push "d", 4
        SetMember
        Push "o"
        GetVariable
    )") + loop("1") + R"(
        Push 30, 20, 10, 3
        InitArray
    )" + loop("2"));
    // Object names come newest first, so d, added by SetMember after InitObject, leads. The array
    // [10, 20, 30] enumerates its indexes as 2, 1, 0.
    EXPECT_EQ(t, (Lines{"d", "c", "b", "a", "2", "1", "0"}));
}

// function thrower(x) { throw "boom " + x; }
// function mid() { thrower(1); trace("not reached"); }
// try { mid(); trace("not reached"); } catch (e) { trace("caught " + e); }
// finally { trace("finally"); }
// function f() { try { return "r"; } finally { trace("f finally"); } }
// trace(f());
TEST(Avm1, TryCatchFinallyAcrossNestedCalls) {
    // The throw in thrower unwinds through mid and the try body, skipping both "not reached"
    // traces. Catch binds the thrown value to the variable e, and finally runs after it. In f, the
    // Return inside the try still runs the finally block first, so "f finally" is traced before
    // the caller traces r.
    Lines t = TraceOf(R"(
        DefineFunction "thrower" ("x") {
          Push "boom ", "x"
          GetVariable
          Add2
          Throw
        }
        DefineFunction "mid" () {
          Push 1, 1, "thrower"
          CallFunction
          Pop
          Push "not reached"
          Trace
        }
        Try catch="e" {
          Push 0, "mid"
          CallFunction
          Pop
          Push "not reached"
          Trace
        } catch {
          Push "caught ", "e"
          GetVariable
          Add2
          Trace
        } finally {
          Push "finally"
          Trace
        }
        DefineFunction "f" () {
          Try {
            Push "r"
            Return
          } finally {
            Push "f finally"
            Trace
          }
        }
        Push 0, "f"
        CallFunction
        Trace
        Push "after"
        Trace
    )");
    EXPECT_EQ(t, (Lines{"caught boom 1", "finally", "f finally", "r", "after"}));
}

// The throw ends frame 1's script with nothing traced. The problem list records the exception, and
// frame 2's script still runs.
TEST(Avm1, UncaughtThrowIsReportedAndTheMovieGoesOn) {
    swfgen::Movie m(100, 100, 10, 8);
    m.Script("Push \"oops\"\nThrow");
    m.ShowFrame();
    m.Script("Push \"frame 2\"\nTrace");
    m.ShowFrame();
    Played r(m);
    r.Frames(2);
    EXPECT_EQ(r.traces, Lines{"frame 2"});
    EXPECT_NE(r.Problems().find("uncaught exception: oops"), std::string::npos) << r.Problems();
}

// id = setInterval(function () { trace(getTimer()); if (++n == 4) clearInterval(id); }, 250);
// at 10 frames a second: due at 250, 500, 750, 1000, each run at the first
// frame at or after it.
TEST(Avm1, SetIntervalFiresAtTheFramesItIsDue) {
    // Played starts its clock at 0 and adds 100 after each tick, so ticks happen at 0, 100, 200
    // and so on, and GetTime reads that clock. Due times 250 and 750 fall between ticks and run at
    // 300 and 800, while 500 and 1000 run on time. After the fourth run clearInterval stops the
    // interval, so the remaining ticks trace nothing.
    swfgen::Movie m(100, 100, 10, 8);
    // StoreRegister r1 leaves n + 1 on the stack for SetVariable and copies it into r1 for the
    // comparison. If keep jumps over clearInterval unless the new n equals 4. setInterval receives
    // the function and 250, pushed last to first before their count 2, and its result is stored in
    // id.
    m.Script(R"(
        Push "n", 0
        SetVariable
        Push "id", 250
        DefineFunction "" () {
          GetTime
          Trace
          Push "n", "n"
          GetVariable
          Increment
          StoreRegister r1
          SetVariable
          Push r1, 4
          Equals2
          Not
          If keep
          Push "id"
          GetVariable
          Push 1, "clearInterval"
          CallFunction
          Pop
        keep:
        }
        Push 2, "setInterval"
        CallFunction
        SetVariable
        Stop
    )");
    m.ShowFrame();
    Played r(m);
    r.Frames(20);
    EXPECT_EQ(r.traces, (Lines{"300", "500", "800", "1000"}));
}

TEST(Avm1, OnEnterFrameMovesAClip) {
    // The handler is set by frame 1's script, after that frame's enterFrame turn, so four ticks
    // give three runs and _x goes 5, 10, 15. PreloadThis puts the clip in r1, which the handler
    // both reads and writes.
    swfgen::Movie m = WithEmptyClip();
    // mc.onEnterFrame = function () { this._x += 5; trace(this._x); };
    m.Script(R"(
        Push "mc"
        GetVariable
        Push "onEnterFrame"
        DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
          Push r1, "_x", r1, "_x"
          GetMember
          Push 5
          Add2
          SetMember
          Push r1, "_x"
          GetMember
          Trace
        }
        SetMember
        Stop
    )");
    m.ShowFrame();
    Played r(m);
    r.Frames(4);
    EXPECT_EQ(r.traces, (Lines{"5", "10", "15"}));
}

// The same script runs on both frames. With the KeyState callback, isDown asks the host, which
// answers true only for 37. Key.LEFT therefore reads true while 39 stays false.
TEST(Avm1, KeyIsDownAsksTheHost) {
    // trace(Key.isDown(Key.LEFT) + " " + Key.isDown(39)); on both frames
    const char* script = R"(
        Push "Key"
        GetVariable
        Push "LEFT"
        GetMember
        Push 1, "Key"
        GetVariable
        Push "isDown"
        CallMethod
        Push " "
        Add2
        Push 39, 1, "Key"
        GetVariable
        Push "isDown"
        CallMethod
        Add2
        Trace
    )";
    swfgen::Movie m(100, 100, 10, 8);
    m.Script(script);
    m.ShowFrame();
    m.Script(script);
    m.ShowFrame();
    Played host(m);
    host.player->KeyState = [](int vk) { return vk == 37; };
    host.Frames(2);
    EXPECT_EQ(host.traces, (Lines{"true false", "true false"}));

    // With no KeyState callback, the key pressed through KeyDown between the two ticks shows up on
    // the second frame, where isDown(39) turns true.
    Played keys(m);
    keys.Frames(1);
    keys.player->KeyDown(39, 0);
    keys.Frames(1);
    EXPECT_EQ(keys.traces, (Lines{"false false", "false true"}));
}

// Ball = function () { trace("ctor " + this._name); };
// Ball.prototype = new MovieClip(); Ball.prototype.onLoad = function () { trace("onLoad"); };
// Object.registerClass("ball", Ball);
// c = attachMovie("ball", "b1", 5, {tag: "hi"});
// trace(c._name + " " + c.tag + " " + c.getDepth() + " " + (b1 == c) + " " + getNextHighestDepth());
TEST(Avm1, AttachMovieOfAnExportedSymbol) {
    // The exported sprite traces its own _name from its first frame. Ball is registered for the
    // symbol "ball". attachMovie receives "ball", "b1", depth 5 and an init object holding tag,
    // and returns the new clip, which is also reachable as b1.
    swfgen::Movie m(100, 100, 10, 8);
    swfgen::Timeline ball;
    ball.Script("Push \"inside \", \"_name\"\nGetVariable\nAdd2\nTrace");
    ball.ShowFrame();
    uint16_t id = m.DefineSprite(ball);
    m.Export(id, "ball");
    m.Script(R"(
        Push "Ball"
        DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
          Push "ctor ", r1, "_name"
          GetMember
          Add2
          Trace
        }
        SetVariable
        Push "Ball"
        GetVariable
        Push "prototype", 0, "MovieClip"
        NewObject
        SetMember
        Push "Ball"
        GetVariable
        Push "prototype"
        GetMember
        Push "onLoad"
        DefineFunction "" () {
          Push "onLoad"
          Trace
        }
        SetMember
        Push "Ball"
        GetVariable
        Push "ball", 2, "Object"
        GetVariable
        Push "registerClass"
        CallMethod
        Pop
        Push "c", "tag", "hi", 1
        InitObject
        Push 5, "b1", "ball", 4, "this"
        GetVariable
        Push "attachMovie"
        CallMethod
        SetVariable
        Push "c"
        GetVariable
        Push "_name"
        GetMember
        Push " ", "c"
        GetVariable
        Push "tag"
        GetMember
        Add2
        Add2
        Push " ", 0, "c"
        GetVariable
        Push "getDepth"
        CallMethod
        Add2
        Add2
        Push " ", "b1"
        GetVariable
        Push "c"
        GetVariable
        Equals2
        Add2
        Add2
        Push " ", 0, "this"
        GetVariable
        Push "getNextHighestDepth"
        CallMethod
        Add2
        Add2
        Trace
    )");
    m.ShowFrame();
    Played r(m);
    r.Frames(1);
    // The root's combined trace comes first. The init object's tag, depth 5, b1 == c and a next
    // highest depth of 6 are already in place when attachMovie returns. The constructor, onLoad
    // and the clip's own frame script run only after the root's script, in that order.
    EXPECT_EQ(r.traces, (Lines{"b1 hi 5 true 6", "ctor b1", "onLoad", "inside b1"}));
    EXPECT_EQ(r.Problems(), "");
}

// A sprite holding a 50-unit box, placed with a translation of 10, acts as a button once mouse
// handlers are set on it. By the expected traces, (30, 30) lands on the box while (150, 150) and
// (5, 5) miss it.
TEST(Avm1, ClipWithHandlersActsAsAButton) {
    swfgen::Movie m(200, 200, 10, 8);
    swfgen::Timeline face;
    face.Place(1, Box(m, 50));
    face.ShowFrame();
    m.Place(1, m.DefineSprite(face), swfgen::Matrix::Translate(10, 10), "btn");
    std::string script;
    // For each handler name, the loop appends a SetMember that gives btn a function tracing that
    // name and this._name.
    for (const char* handler : {"onRollOver", "onPress", "onRelease", "onRollOut", "onDragOut", "onReleaseOutside"})
        script += std::string("Push \"btn\"\nGetVariable\nPush \"") + handler +
                  "\"\nDefineFunction \"\" () {\nPush \"" + handler +
                  " \", \"this\"\nGetVariable\nPush \"_name\"\nGetMember\nAdd2\nTrace\n}\nSetMember\n";
    m.Script(script + "Stop");
    m.ShowFrame();
    Played r(m);
    r.Frames(1);
    MoviePlayer& p = *r.player;
    // The pointer enters (rollOver, hand cursor on), then clicks inside (press, release). It then
    // presses, drags out (dragOut) and lets go outside (releaseOutside). The last move only checks
    // that the hand cursor is gone. No onRollOut is expected because the pointer had already left
    // while the button was pressed.
    p.Mouse(MouseEvent::Move, 30, 30);
    EXPECT_TRUE(p.HandCursor);
    p.Mouse(MouseEvent::LeftDown, 30, 30);
    p.Mouse(MouseEvent::LeftUp, 30, 30);
    p.Mouse(MouseEvent::LeftDown, 30, 30);
    p.Mouse(MouseEvent::Move, 150, 150);
    p.Mouse(MouseEvent::LeftUp, 150, 150);
    p.Mouse(MouseEvent::Move, 5, 5);
    EXPECT_FALSE(p.HandCursor);
    EXPECT_EQ(r.traces, (Lines{"onRollOver btn", "onPress btn", "onRelease btn", "onPress btn", "onDragOut btn",
                               "onReleaseOutside btn"}));
}

// lv = new LoadVars(); lv.onLoad = function (ok) { trace(ok + " " + this.a + " " + this.b); };
// lv.load("vars.txt"); trace("asked"); and the same for a file that is not there.
TEST(Avm1, LoadVarsAnswersOnTheNextFrame) {
    // The same block is appended once per file. Each copy builds a fresh LoadVars in lv with an
    // onLoad that traces ok, a and b. It then calls load with the file as the single argument and
    // traces asked.
    std::string script;
    for (const char* file : {"vars.txt", "missing.txt"})
        script += std::string(R"(
            Push "lv", 0, "LoadVars"
            NewObject
            SetVariable
            Push "lv"
            GetVariable
            Push "onLoad"
            DefineFunction "" ("ok") {
              Push "ok"
              GetVariable
              Push " ", "this"
              GetVariable
              Push "a"
              GetMember
              Push " ", "this"
              GetVariable
              Push "b"
              GetMember
              Add2
              Add2
              Add2
              Add2
              Trace
            }
            SetMember
            Push ")") +
                  file + R"(", 1, "lv"
            GetVariable
            Push "load"
            CallMethod
            Pop
            Push "asked"
            Trace
        )";
    swfgen::Movie m(100, 100, 10, 8);
    m.Script(script + "Stop");
    m.ShowFrame();
    Played r(m);
    // The host fills in URL-encoded text for every request but returns true only for vars.txt. The
    // false result for the missing file leaves a and b undefined. Decoding turns + into a space
    // and %21 into the exclamation mark, as the expected trace shows.
    r.player->OnReadText = [](const std::string& url, std::string& text) {
        text = "a=1&b=hello+world%21";
        return url == "vars.txt";
    };
    // After the first tick only the two asked traces exist, so load answers nothing during the
    // call itself. Both onLoad calls arrive on the next tick, in request order.
    r.Frames(1);
    EXPECT_EQ(r.traces, (Lines{"asked", "asked"}));
    r.Frames(1);
    EXPECT_EQ(r.traces, (Lines{"asked", "asked", "true 1 hello world!", "false undefined undefined"}));
}

// c = new Color(mc); c.setRGB(0x336699); trace(c.getRGB().toString(16));
// c.setTransform({aa: 50, ab: 10}); t = c.getTransform(); trace(t.aa + " " + t.ab + " " + t.ra);
TEST(Avm1, ColorDrivesTheClipsColourTransform) {
    // getRGB returns the value set by setRGB, printed in base 16 through toString(16). ra reads 0
    // after setRGB followed by a setTransform that names only aa and ab. The clip's _alpha follows
    // aa and traces 50.
    swfgen::Movie m = WithEmptyClip();
    m.Script(R"(
        Push "c", "mc"
        GetVariable
        Push 1, "Color"
        NewObject
        SetVariable
        Push 3368601, 1, "c"
        GetVariable
        Push "setRGB"
        CallMethod
        Pop
        Push 16, 1, 0, "c"
        GetVariable
        Push "getRGB"
        CallMethod
        Push "toString"
        CallMethod
        Trace
        Push "aa", 50, "ab", 10, 2
        InitObject
        Push 1, "c"
        GetVariable
        Push "setTransform"
        CallMethod
        Pop
        Push "t", 0, "c"
        GetVariable
        Push "getTransform"
        CallMethod
        SetVariable
        Push "t"
        GetVariable
        Push "aa"
        GetMember
        Push " ", "t"
        GetVariable
        Push "ab"
        GetMember
        Push " ", "t"
        GetVariable
        Push "ra"
        GetMember
        Add2
        Add2
        Add2
        Add2
        Trace
        Push "mc"
        GetVariable
        Push "_alpha"
        GetMember
        Trace
    )");
    m.ShowFrame();
    Played r(m);
    r.Frames(1);
    EXPECT_EQ(r.traces, (Lines{"336699", "50 10 0", "50"}));
}

// The SWF version changes the results. SWF 6 finds Foo under foo and treats undefined as 0 in
// Add2; SWF 7 does neither. Add adds numerically while Add2 joins strings. Less2 compares two
// strings as text ("10" before "9") but a string and a number as numbers. Comparing "a" with 1
// yields undefined, and the old Less in SWF 4 traces 1 rather than true.
TEST(Avm1, VersionRulesForNamesConversionsAndComparisons) {
    struct Case {
        const char* code;
        int version;
        const char* expect;
    };
    const Case cases[] = {
        {"Push \"Foo\", 1\nSetVariable\nPush \"foo\"\nGetVariable", 6, "1"},
        {"Push \"Foo\", 1\nSetVariable\nPush \"foo\"\nGetVariable", 7, "undefined"},
        {"Push undefined, 1\nAdd2", 6, "1"},
        {"Push undefined, 1\nAdd2", 7, "NaN"},
        {"Push \"1\", \"2\"\nAdd", 8, "3"},
        {"Push \"1\", \"2\"\nAdd2", 8, "12"},
        {"Push \"10\", \"9\"\nLess2", 8, "true"},
        {"Push \"10\", 9\nLess2", 8, "false"},
        {"Push \"a\", 1\nLess2", 8, "undefined"},
        {"Push 1, 2\nLess", 4, "1"},
    };
    // The version passes through TraceOf into OneScript, so each case is built as a movie of that
    // version.
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(std::string(c.code) + "\nTrace", c.version), Lines{c.expect})
            << c.code << " in SWF " << c.version;
}

// InitArray takes the first value below the count as element 0, so a starts as ["b", "A", "c", 10,
// 9]. With no flag, items sort as text, putting 10 before 9. Flag 1 gives the same order here, and
// 3 reverses it. With 16, numbers compare numerically, so slice(0, 2) gives 9,10. Flag 8 returns
// the indices in sorted order (3 is 10, 4 is 9) instead of the sorted array.
TEST(Avm1, ArraySortHonoursItsFlags) {
    struct Case {
        const char* call; // on ["b", "A", "c", 10, 9]
        const char* expect;
    };
    const Case cases[] = {
        {"Push 0, \"a\"\nGetVariable\nPush \"sort\"\nCallMethod", "10,9,A,b,c"},
        {"Push 1, 1, \"a\"\nGetVariable\nPush \"sort\"\nCallMethod", "10,9,A,b,c"},
        {"Push 3, 1, \"a\"\nGetVariable\nPush \"sort\"\nCallMethod", "c,b,A,9,10"},
        {"Push 16, 1, \"a\"\nGetVariable\nPush \"sort\"\nCallMethod\nPop\nPush 2, 0, 2, \"a\"\nGetVariable\n"
         "Push \"slice\"\nCallMethod",
         "9,10"},
        {"Push 8, 1, \"a\"\nGetVariable\nPush \"sort\"\nCallMethod", "3,4,1,0,2"},
    };
    // Each case rebuilds a from the same literal, so no case sees another's sort. The numeric case
    // drops sort's result and slices a itself, which shows that sort reorders in place. In the
    // sortOn check, a is [x 3, y 5, w 3]. Age descending puts y first, and the tie at 3 falls to
    // names, w before x, giving yw.
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(std::string("Push \"a\", 9, 10, \"c\", \"A\", \"b\", 5\nInitArray\nSetVariable\n") + c.call +
                          "\nTrace"),
                  Lines{c.expect})
            << c.call;
    // sortOn(["age", "n"], [DESCENDING | NUMERIC, 0]): by age descending, then name.
    EXPECT_EQ(TraceOf(R"(
        Push "a"
        Push "age", 3, "n", "w", 2
        InitObject
        Push "age", 5, "n", "y", 2
        InitObject
        Push "age", 3, "n", "x", 2
        InitObject
        Push 3
        InitArray
        SetVariable
        Push 0, 18, 2
        InitArray
        Push "n", "age", 2
        InitArray
        Push 2, "a"
        GetVariable
        Push "sortOn"
        CallMethod
        Pop
        Push "a"
        GetVariable
        Push 0
        GetMember
        Push "n"
        GetMember
        Push "a"
        GetVariable
        Push 1
        GetMember
        Push "n"
        GetMember
        Add2
        Trace
    )"),
              Lines{"yw"});
}

// Each GetURL2 names a clip or level target and is handed to OnReadText in script order; none
// reaches OnGetUrl, which is what fills r.urls. SetTarget "" returns the target to the root before
// property 4 of clip is read on both frames.
TEST(Avm1, FaultsOfTheOldActionLayerStayFixed) {
    swfgen::Movie m(100, 100, 10, 8);
    swfgen::Timeline frames;
    frames.ShowFrame();
    frames.ShowFrame();
    frames.ShowFrame();
    m.Place(1, m.DefineSprite(frames), {}, "clip");
    m.Script(R"(
        Push "vars.txt", "clip"
        GetURL2 192
        Push "other.swf", "clip"
        GetURL2 64
        Push "level.swf", "_level1"
        GetURL2 0
        Push "nothere", 0
        GetProperty
        Trace
        SetTarget "clip"
        GotoFrame 1
        SetTarget ""
        Push "clip", 4
        GetProperty
        Trace
    )");
    m.ShowFrame();
    m.Script("Push \"clip\", 4\nGetProperty\nTrace");
    m.ShowFrame();
    Played r(m);
    std::vector<std::string> loads;
    // The callback is installed after Played is built but before the first tick, so all three
    // loads are captured. It reports success without filling in any text.
    r.player->OnReadText = [&](const std::string& url, std::string&) {
        loads.push_back(url);
        return true;
    };
    r.Frames(2);
    EXPECT_TRUE(r.urls.empty()) << "loadMovie and loadVariables never open a page";
    EXPECT_EQ(loads, (Lines{"vars.txt", "other.swf", "level.swf"}));
    // Unresolved path: undefined; GotoFrame stops the clip at frame 2.
    EXPECT_EQ(r.traces, (Lines{"undefined", "2", "2"}));

    // random() is seeded per run.
    auto draws = [] {
        // Each call builds a fresh player and traces two RandomNumber draws with a limit of
        // 1000000000. The two runs' results are expected to differ.
        Played run(OneScript("Push 1000000000\nRandomNumber\nTrace\nPush 1000000000\nRandomNumber\nTrace"));
        run.Frames(1);
        return run.traces;
    };
    EXPECT_NE(draws(), draws());
}

// Each case gets its own two-frame movie whose frame 2 traces "next frame". The case must be
// stopped by a limit, report the given text, and still let frame 2 run. The first case recurses
// through f without end, and the second loops forever. The third doubles a 16-character string
// each pass (16, 32, 64 ...). The fourth sets an array's length to 1e12, and the fifth passes 1e25
// as the single Array constructor argument.
TEST(Avm1, HostileScriptsHitLimitsAndTheMovieKeepsPlaying) {
    struct Case {
        const char* script;
        const char* problem;
    };
    const Case cases[] = {
        {"DefineFunction \"f\" () {\nPush 0, \"f\"\nCallFunction\nReturn\n}\nPush 0, \"f\"\nCallFunction\nPop",
         "more than 256 nested calls"},
        {"top:\nJump top", "action limit reached"},
        {"Push \"s\", \"xxxxxxxxxxxxxxxx\"\nSetVariable\ntop:\nPush \"s\", \"s\"\nGetVariable\nPush \"s\"\n"
         "GetVariable\nAdd2\nSetVariable\nJump top",
         "a string longer than"},
        {"Push \"a\", 0\nInitArray\nSetVariable\nPush \"a\"\nGetVariable\nPush \"length\", 1e12\nSetMember",
         "array longer than the limit"},
        {"Push 1e25, 1, \"Array\"\nNewObject", "array longer than the limit"},
    };
    for (const Case& c : cases) {
        swfgen::Movie m(100, 100, 10, 8);
        m.Script(c.script);
        m.ShowFrame();
        m.Script("Push \"next frame\"\nTrace");
        m.ShowFrame();
        Played r(m);
        r.Frames(2);
        EXPECT_EQ(r.traces, Lines{"next frame"}) << c.script;
        EXPECT_NE(r.Problems().find(c.problem), std::string::npos) << r.Problems();
    }
}

// The frame order of the reference player: a parent's frame script before
// its new children's, a child's load event before its first frame script;
// afterwards children run before their parents, each clip's enterFrame
// before its frame script.
TEST(Avm1, FrameScriptsAndClipEventsRunInThePlayersOrder) {
    swfgen::Movie m(100, 100, 10, 8);
    swfgen::Timeline child;
    child.Script("Push \"child frame\"\nTrace");
    child.ShowFrame();
    child.Script("Push \"child frame 2\"\nTrace");
    child.ShowFrame();
    uint16_t childId = m.DefineSprite(child);
    // The two handler kinds are separate bits of the event mask that PlaceWithEvents takes with
    // each script.
    const uint32_t load = 1u << 0, enterFrame = 1u << 1;
    m.PlaceWithEvents(1, childId, {}, "kid",
                      {{load, "Push \"kid load\"\nTrace"}, {enterFrame, "Push \"kid enterFrame\"\nTrace"}});
    m.Script("Push \"root frame\"\nTrace");
    m.ShowFrame();
    m.Script("Push \"root frame 2\"\nTrace\nStop");
    m.ShowFrame();
    Played r(m);
    r.Frames(2);
    // Frame 1 supplies the first three traces and frame 2 the last three, so the child's
    // enterFrame appears only once the movie reaches its second frame.
    EXPECT_EQ(r.traces,
              (Lines{"root frame", "kid load", "child frame", "kid enterFrame", "child frame 2", "root frame 2"}));
}

// createEmptyMovieClip receives "a" and depth 1, pushed last to first. Renaming through r still
// reaches the same clip, so r._name traces b. After removeMovieClip, a new clip named b at depth 2
// gets v = 7. r.v then reads 7, because the reference to the removed clip resolves by its path, b.
TEST(Avm1, ClipReferencesSurviveRenamingAndFollowTheirPathOnceRemoved) {
    // r = createEmptyMovieClip("a", 1); r._name = "b"; trace(r._name);
    // r.removeMovieClip(); createEmptyMovieClip("b", 2).v = 7; trace(r.v);
    Lines t = TraceOf(R"(
        Push "r", 1, "a", 2, "this"
        GetVariable
        Push "createEmptyMovieClip"
        CallMethod
        SetVariable
        Push "r"
        GetVariable
        Push "_name", "b"
        SetMember
        Push "r"
        GetVariable
        Push "_name"
        GetMember
        Trace
        Push 0, "r"
        GetVariable
        Push "removeMovieClip"
        CallMethod
        Pop
        Push 2, "b", 2, "this"
        GetVariable
        Push "createEmptyMovieClip"
        CallMethod
        Push "v", 7
        SetMember
        Push "r"
        GetVariable
        Push "v"
        GetMember
        Trace
    )");
    EXPECT_EQ(t, (Lines{"b", "7"}));
}

TEST(Avm1, ListingAssemblesBackToTheSameBytes) {
    // The listing exercises constant-pool entries, typed and register pushes, an escaped quote,
    // and DefineFunction2 with both register and plain parameters. It also covers Try with a
    // register catch, With, GotoFrame2 with a bias, GetURL, and a backward If to a label.
    std::vector<uint8_t> code = swfgen::AssembleActions(R"(
        ConstantPool "a" "b\n"
        Push c0, c1, 1, 2.5, f:0.5, true, null, undefined, r3, "q\"uote"
        DefineFunction2 "f" regs=4 flags=PreloadThis|SuppressArguments ("x"=r2, "y") {
          Try catch=r1 {
            Push 1
            Throw
          } catch {
            Push r1
            Return
          } finally {
            Push "fin"
            Trace
          }
        }
        Push "o"
        GetVariable
        With {
          Push "p"
          GetVariable
          Pop
        }
      top:
        GotoFrame2 play bias=2
        GetURL "u" "t"
        If top
    )");
    std::string listing = avm1::ListActions(code);
    // Disassembling with avm1::ListActions and assembling again must give the same bytes. The
    // listing is streamed when the check fails.
    EXPECT_EQ(swfgen::AssembleActions(listing), code) << listing;
    // The assembler rejects both an unknown action name and a jump to a label that is never
    // defined with std::invalid_argument.
    EXPECT_THROW(swfgen::AssembleActions("NoSuchAction"), std::invalid_argument);
    EXPECT_THROW(swfgen::AssembleActions("Jump nowhere"), std::invalid_argument);
}

} // namespace
} // namespace axplayer
