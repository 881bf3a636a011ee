// The typed tags read from bytes written out by hand from the file format,
// so a reader that agrees only with our own writer is caught.
#include <gtest/gtest.h>

#include <variant>

#include "swf/button.h"
#include "swf/place_object.h"
#include "swf/swf_file.h"

namespace axplayer {
namespace {

using Bytes = std::vector<uint8_t>;
using TypedTag = std::variant<PlaceObjectTag, ButtonDef>;

// Raw action bytes that the expected tags hold as they are. A case matches only if the reader
// gives back exactly these bytes, unparsed.
const Bytes kClipActions{0xAA, 0xBB};
const Bytes kStop{0x07, 0x00};
const Bytes kPlayStop{0x06, 0x07, 0x00};

// Only the kind, both radii and the pass count are set; every other Filter field keeps its
// default. The reader must leave those fields at their defaults too, or the equality check fails.
Filter Blur(double x, double y, int passes) {
    Filter f;
    f.kind = Filter::Kind::Blur;
    f.blurX = x;
    f.blurY = y;
    f.passes = passes;
    return f;
}

// The filters are moved into a new DisplayEffects, which is shared as const by the place tags and
// the button records that use it.
std::shared_ptr<const DisplayEffects> Effects(std::vector<Filter> filters, BlendMode mode, bool cache) {
    return std::make_shared<DisplayEffects>(DisplayEffects{std::move(filters), mode, cache});
}

// Character 2 at depth 1, untransformed.
ButtonRecord Record(uint8_t states, std::shared_ptr<const DisplayEffects> effects) {
    // states is a mask of button states: the DefineButton case passes 0x0F for a record in every
    // state, and the DefineButton2 case passes ButtonRecord::Up alone.
    ButtonRecord r;
    r.states = states;
    r.characterId = 2;
    r.depth = 1;
    r.effects = std::move(effects);
    return r;
}

// One hand-written tag body, the tag code that picks its reader, and the typed tag that reader
// must return.
struct Case {
    const char* what;
    uint16_t code;
    Bytes bytes;
    TypedTag expected;
};

// The cases are built afresh on each call. Each block sets only the fields its bytes carry and
// leaves the rest at their defaults, so equality also proves that nothing extra was read.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    {
        PlaceObjectTag p;
        p.hasCharacter = true;
        p.characterId = 5;
        p.depth = 3;
        p.hasMatrix = true;
        p.matrix = Matrix::Translate(10, -20);
        p.hasColorTransform = true;
        p.colorTransform.ra = 1;
        p.colorTransform.ga = -2;
        p.colorTransform.ba = 3;
        cases.push_back({"PlaceObject: translation in 6 bits, add terms in 4",
                         tag::PlaceObject,
                         {0x05, 0x00, 0x03, 0x00, 0x0C, 0x55, 0x80, 0x90, 0x78, 0xC0},
                         p});
    }
    {
        PlaceObjectTag p;
        p.move = true;
        p.depth = 7;
        p.hasRatio = true;
        p.ratio = 0x8000;
        p.hasName = true;
        p.name = "ab";
        p.clipDepth = 9;
        cases.push_back({"PlaceObject2: move with ratio, name and clip depth",
                         tag::PlaceObject2,
                         {0x71, 0x07, 0x00, 0x00, 0x80, 0x61, 0x62, 0x00, 0x09, 0x00},
                         p});
    }
    {
        PlaceObjectTag p;
        p.depth = 1;
        p.hasCharacter = true;
        p.characterId = 2;
        p.hasMatrix = true;
        p.matrix = Matrix::Scale(1.5, 0.5);
        p.hasColorTransform = true;
        p.colorTransform.am = 0.5;
        // Whatever follows the placement fields is kept byte for byte in clipActionBytes rather
        // than decoded.
        p.clipActionBytes = kClipActions;
        cases.push_back({"PlaceObject2: 18-bit scale, alpha multiply, clip actions kept raw",
                         tag::PlaceObject2,
                         {0x8E, 0x01, 0x00, 0x02, 0x00, 0xC9, 0x80, 0x00, 0x20, 0x00, 0x00, 0x69, 0x00, 0x40, 0x10,
                          0x02, 0x00, 0xAA, 0xBB},
                         p});
    }
    {
        PlaceObjectTag p;
        p.depth = 4;
        p.className = "C";
        p.hasCharacter = true;
        p.characterId = 6;
        p.effects = Effects({Blur(4, 2, 2)}, BlendMode::Multiply, true);
        p.hasVisible = true;
        p.visible = false;
        p.hasBackground = true;
        p.background = {0x10, 0x20, 0x30, 0x40};
        cases.push_back({"PlaceObject3: class name, blur, blend mode, caching, visibility, background",
                         tag::PlaceObject3,
                         {0x02, 0x6F, 0x04, 0x00, 0x43, 0x00, 0x06, 0x00, 0x01, 0x01, 0x00, 0x00, 0x04,
                          0x00, 0x00, 0x00, 0x02, 0x00, 0x10, 0x03, 0x01, 0x00, 0x10, 0x20, 0x30, 0x40},
                         p});
    }
    {
        ButtonDef b;
        b.id = 3;
        b.records.push_back(Record(0x0F, nullptr));
        // Designated initializers: any condition field not named stays at its default, so the
        // reader must leave the unset conditions clear.
        b.actions.push_back({.mouseConditions = cond::OverDownToOverUp, .actions = kStop});
        cases.push_back({"DefineButton: one record in every state, actions run on release",
                         tag::DefineButton,
                         {0x03, 0x00, 0x0F, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00},
                         b});
    }
    {
        ButtonDef b;
        b.id = 4;
        b.trackAsMenu = true;
        b.records.push_back(Record(ButtonRecord::Up, Effects({Blur(4, 2, 2)}, BlendMode::Screen, false)));
        b.actions.push_back({.mouseConditions = cond::OverUpToOverDown, .keyCode = 13, .actions = kPlayStop});
        // The last condition record has no offset to a following one, so its actions are expected
        // to run to the end of the tag.
        b.actions.push_back({.mouseConditions = cond::OverDownToOverUp, .overDownToIdle = true, .actions = kStop});
        cases.push_back({"DefineButton2: record with filter and blend mode, a key condition, the last runs to the end",
                         tag::DefineButton2,
                         {0x04, 0x00, 0x01, 0x16, 0x00, 0x31, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                          0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x10, 0x04, 0x00, 0x07,
                          0x00, 0x04, 0x1A, 0x06, 0x07, 0x00, 0x00, 0x00, 0x08, 0x01, 0x07, 0x00},
                         b});
    }
    return cases;
}

// The tag code picks the reader: the two button codes go to ReadButton and every other code to
// ReadPlaceObject. The ByteReader is given the tag's name so that errors can name the tag.
TypedTag Read(uint16_t code, const Bytes& bytes) {
    ByteReader r(bytes, TagName(code));
    if (code == tag::DefineButton || code == tag::DefineButton2) return ReadButton(r, code);
    return ReadPlaceObject(r, code);
}

// The comparison is == on the variant, so the reader must return the same alternative and every
// compared field must match. SCOPED_TRACE labels any failure with the case's description.
TEST(TypedTags, ReadFromHandWrittenBytes) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Read(c.code, c.bytes) == c.expected);
    }
}

// Each damaged body must throw an SwfError whose message contains the expected text. Any other
// exception type is not caught here, and gtest reports it.
TEST(TypedTags, DamagedBodiesGiveErrorsThatNameTheTag) {
    struct Bad {
        uint16_t code;
        Bytes bytes;
        const char* message;
    };
    const Bad cases[] = {
        {tag::PlaceObject2, {0x22, 0x01, 0x00, 0x05, 0x00, 0x61}, "PlaceObject2 (26)"}, // name not terminated
        {tag::PlaceObject3, {0x00, 0x01, 0x01, 0x00, 0x01, 0x09}, "unknown filter 9"},
        {tag::DefineButton2, {0x01, 0x00, 0x00, 0x02, 0x00, 0x00}, "points into the button records"},
        {tag::DefineButton2, {0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x10, 0x00, 0x08, 0x00}, "runs past the tag"},
        {tag::DefineButton2, {0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x06, 0x00}, "condition cut off"},
    };
    for (const Bad& c : cases) {
        try {
            Read(c.code, c.bytes);
            // Reached only when the read returns normally. ADD_FAILURE records the failure without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.message << ": no error";
        } catch (const SwfError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace axplayer
