/*
 * Builds a MovieDef from a parsed SWF. Loader walks the tag list once and turns each tag into one
 * of these: a dictionary character, a command in the frame being built, a frame label, an export,
 * a font, or a count of skipped tags. It recurses into sprite bodies with a nesting limit. Errors
 * are caught per tag, so a damaged tag becomes a line in `problems` and the load goes on. Frame
 * commands and definitions are charged to the movie's memory budget as they are read. The lookup
 * helpers afterwards search the finished maps and lower-case names so that matching ignores case.
 */
#include "engine/movie_def.h"

#include <cctype>

#include "render/glyph_shapes.h"
#include "swf/static_text.h"

namespace axplayer {

namespace {

// Depth of DefineSprite inside DefineSprite: the root is read at nesting 0, so sprites may sit at
// nestings 0 to 7 and a sprite found at nesting 8 is rejected.
constexpr int kMaxSpriteNesting = 8;

// Holds the MovieDef being filled and state that spans tags, such as whether a background colour
// was already seen.
class Loader {
public:
    explicit Loader(MovieDef& def) : def_(def) {}

    // Commands collect in `frame` until a ShowFrame moves them into `tl.frames`. A tag that throws
    // loses only itself, and the commands it had not yet emitted.
    void ReadTimeline(const std::vector<Tag>& tags, TimelineDef& tl, int nesting) {
        std::vector<FrameCommand> frame;
        for (const Tag& t : tags) {
            try {
                ReadTag(t, tl, frame, nesting);
            } catch (const SwfError& e) {
                def_.problems.push_back(e.what());
            }
        }
        // Commands after the last ShowFrame become one more frame, and an empty timeline still
        // gets one empty frame, so every timeline has at least one frame.
        if (!frame.empty() || tl.frames.empty()) tl.frames.push_back(std::move(frame));
    }

private:
    void ReadTag(const Tag& t, TimelineDef& tl, std::vector<FrameCommand>& frame, int nesting) {
        const SwfFile& file = *def_.file;
        ByteReader r = file.Reader(t);
        switch (t.code) {
        case tag::ShowFrame:
            // Each frame costs its vector's size against the budget before it is kept.
            Charge(sizeof(frame), r);
            tl.frames.push_back(std::move(frame));
            // The moved-from vector is cleared so the next frame starts in a known empty state.
            frame.clear();
            break;
        case tag::PlaceObject:
        case tag::PlaceObject2:
        case tag::PlaceObject3: {
            FrameCommand c;
            c.kind = FrameCommand::Kind::Place;
            // Assigns the parsed tag fields through the base class, which leaves `clipActions` to
            // be filled below.
            static_cast<PlaceObjectTag&>(c.place) = ReadPlaceObject(r, t.code);
            // Clip actions that fail to parse are reported, and the placement is still emitted
            // without them.
            if (!c.place.clipActionBytes.empty()) {
                try {
                    c.place.clipActions = std::make_shared<const avm1::ClipActions>(
                        avm1::ReadClipActions(c.place.clipActionBytes, def_.file->Header().version));
                } catch (const SwfError& e) {
                    def_.problems.push_back(TagName(t.code) + ": " + e.what());
                }
            }
            // A tag that neither names a character nor moves one changes nothing on the display
            // list, so no command is kept.
            if (!c.place.hasCharacter && !c.place.move) break; // nothing to do
            Emit(frame, std::move(c), r);
            break;
        }
        case tag::RemoveObject:
        case tag::RemoveObject2: {
            FrameCommand c;
            c.kind = FrameCommand::Kind::Remove;
            // The first form stores a character id before the depth. It is read and dropped
            // because removal goes by depth only.
            if (t.code == tag::RemoveObject) r.U16();
            c.depth = r.U16();
            Emit(frame, std::move(c), r);
            break;
        }
        case tag::DoAction: {
            FrameCommand c;
            c.kind = FrameCommand::Kind::Actions;
            // The action bytes stay a view into the file's data and are not parsed here.
            c.actions = r.Rest();
            Emit(frame, std::move(c), r);
            break;
        }
        case tag::DoInitAction: {
            FrameCommand c;
            c.kind = FrameCommand::Kind::InitActions;
            r.U16(); // sprite id: the actions run once, before the frame's own
            c.actions = r.Rest();
            Emit(frame, std::move(c), r);
            break;
        }
        case tag::ExportAssets: {
            uint16_t n = r.U16();
            for (uint16_t i = 0; i < n; ++i) {
                uint16_t id = r.U16();
                // emplace keeps the first character given a name; a later export of the same name
                // is ignored.
                def_.exports.emplace(r.CString(), id);
            }
            break;
        }
        case tag::FrameLabel: {
            std::string label = r.CString();
            // The frame number is the count of frames finished so far, which is the index of the
            // frame being built. A label read after two ShowFrames marks frame 2, counted from 0.
            tl.labels.emplace(AsciiLowerCase(label), static_cast<uint32_t>(tl.frames.size()));
            break;
        }
        case tag::SetBackgroundColor:
            // Only the first SetBackgroundColor counts, including one found inside a sprite,
            // because the flag belongs to the Loader.
            if (!haveBackground_) {
                def_.background = ReadRgb(r);
                haveBackground_ = true;
            }
            break;
        case tag::DefineShape:
        case tag::DefineShape2:
        case tag::DefineShape3:
        case tag::DefineShape4: {
            int version = t.code == tag::DefineShape    ? 1
                          : t.code == tag::DefineShape2 ? 2
                          : t.code == tag::DefineShape3 ? 3
                                                        : 4;
            uint16_t id = r.U16();
            auto shape = std::make_shared<ShapeDef>(ReadShape(r, version, &def_.budget));
            shape->id = id;
            Define(id, {.kind = Character::Kind::Shape, .tagCode = t.code, .shape = std::move(shape)});
            break;
        }
        case tag::DefineMorphShape:
        case tag::DefineMorphShape2: {
            uint16_t id = r.U16();
            auto morph = std::make_shared<MorphShapeDef>(
                ReadMorphShape(r, t.code == tag::DefineMorphShape2 ? 2 : 1, &def_.budget));
            Define(id, {.kind = Character::Kind::Morph, .tagCode = t.code, .morph = std::move(morph)});
            break;
        }
        case tag::DefineSprite: {
            uint16_t id = r.U16();
            r.U16(); // frame count: the ShowFrame tags decide
            // Fail abandons the tag, so a sprite nested too deeply is reported through the catch
            // in ReadTimeline and never defined.
            if (nesting >= kMaxSpriteNesting) r.Fail("sprites nested too deeply");
            auto tl2 = std::make_shared<TimelineDef>();
            std::string cut;
            // The sprite's inner tags are framed from the file, starting right after its id and
            // frame count. `cut` receives a note when that framing ends early, and the tags read
            // up to that point are still used.
            auto inner = file.ReadTags(t.offset + r.Pos(), r.Remaining(), TagName(t.code) + " " + std::to_string(id),
                                       &cut, &def_.budget);
            if (!cut.empty()) def_.problems.push_back(cut);
            // Nested timelines are read with the same rules, one level deeper.
            ReadTimeline(inner, *tl2, nesting + 1);
            Character c;
            c.kind = Character::Kind::Sprite;
            c.tagCode = t.code;
            c.sprite = std::move(tl2);
            Define(id, std::move(c));
            break;
        }
        case tag::DefineButton:
        case tag::DefineButton2: {
            // Button tags carry their own id, so ReadButton reads it along with the rest of the
            // body.
            auto button = std::make_shared<ButtonDef>(ReadButton(r, t.code));
            uint16_t id = button->id;
            Define(id, {.kind = Character::Kind::Button, .tagCode = t.code, .button = std::move(button)});
            break;
        }
        case tag::DefineBits:
        case tag::DefineBitsJpeg2:
        case tag::DefineBitsJpeg3:
        case tag::DefineBitsJpeg4:
        case tag::DefineBitsLossless:
        case tag::DefineBitsLossless2: {
            // Decoded on first use: a movie may hold many it never shows.
            Define(r.U16(), {.kind = Character::Kind::Bitmap, .tagCode = t.code, .bitmapTag = t});
            break;
        }
        case tag::JpegTables:
            // The first JPEGTables tag is kept; any later one is ignored.
            if (def_.jpegTables.empty()) def_.jpegTables = r.Rest();
            break;
        case tag::DefineFont:
        case tag::DefineFont2:
        case tag::DefineFont3: {
            uint16_t id = r.U16();
            int version = t.code == tag::DefineFont ? 1 : t.code == tag::DefineFont2 ? 2 : 3;
            auto font = std::make_shared<FontDef>(ReadFont(r, version, &def_.budget));
            font->id = id;
            // The FontDef stays mutable in `fonts` so that a later DefineFontInfo can complete it.
            // The dictionary entry only reserves the id.
            def_.fonts.emplace(id, font);
            Define(id, {.kind = Character::Kind::Font, .tagCode = t.code});
            break;
        }
        case tag::DefineFontInfo:
        case tag::DefineFontInfo2: {
            uint16_t id = r.U16();
            auto it = def_.fonts.find(id);
            // Font info can only apply to a font defined before it in the tag order.
            if (it == def_.fonts.end()) r.Fail("font " + std::to_string(id) + " is not defined");
            ReadFontInfo(r, t.code == tag::DefineFontInfo ? 1 : 2, *it->second);
            break;
        }
        case tag::DefineFontAlignZones:
        case tag::DefineFontName:
        case tag::CsmTextSettings:
            break; // hinting and naming only: the outlines draw without them
        case tag::DefineText:
        case tag::DefineText2: {
            uint16_t id = r.U16();
            StaticTextDef text = ReadStaticText(r, t.code == tag::DefineText ? 1 : 2, &def_.budget);
            std::string problem;
            auto shape = std::make_shared<ShapeDef>(StaticTextShape(
                text, [this](uint16_t font) { return def_.Font(font); }, problem));
            if (!problem.empty()) def_.problems.push_back(TagName(t.code) + " " + std::to_string(id) + ": " + problem);
            shape->id = id;
            Define(id, {.kind = Character::Kind::Shape, .tagCode = t.code, .shape = std::move(shape)});
            break;
        }
        case tag::DefineEditText: {
            uint16_t id = r.U16();
            Define(id, {.kind = Character::Kind::EditText,
                        .tagCode = t.code,
                        .editText = std::make_shared<EditTextDef>(ReadEditText(r))});
            break;
        }
        case tag::DefineSound: {
            uint16_t id = r.U16();
            auto sound = std::make_shared<SoundDef>(ReadSound(r));
            Define(id, {.kind = Character::Kind::Sound, .tagCode = t.code, .sound = std::move(sound)});
            break;
        }
        case tag::StartSound:
        case tag::StartSound2: {
            FrameCommand c;
            c.kind = FrameCommand::Kind::StartSound;
            if (t.code == tag::StartSound)
                c.sound.soundId = r.U16();
            else
                c.sound.className = r.CString();
            c.sound.info = std::make_shared<SoundInfo>(ReadSoundInfo(r));
            Emit(frame, std::move(c), r);
            break;
        }
        case tag::SoundStreamHead:
        case tag::SoundStreamHead2:
            tl.streamHead = std::make_shared<StreamHead>(ReadStreamHead(r));
            break;
        case tag::SoundStreamBlock: {
            FrameCommand c;
            c.kind = FrameCommand::Kind::StreamBlock;
            c.sound.block = r.Rest();
            Emit(frame, std::move(c), r);
            break;
        }
        case tag::DefineButtonSound: {
            // operator[] creates the button's entry of four empty sound commands the first time.
            // For each slot, an id of 0 means no sound and no sound info follows it.
            auto& sounds = def_.buttonSounds[r.U16()];
            for (SoundCommand& c : sounds) {
                c.soundId = r.U16();
                if (c.soundId) c.info = std::make_shared<SoundInfo>(ReadSoundInfo(r));
            }
            break;
        }
        case tag::DefineFont4:
        case tag::DefineVideoStream:
        case tag::DefineBinaryData: {
            // Characters we do not draw: placing them shows nothing.
            Character c;
            c.kind = Character::Kind::Other;
            c.tagCode = t.code;
            Define(r.U16(), std::move(c));
            // These characters are defined so that placing them is harmless, and are also counted
            // as skipped.
            ++def_.skippedTags[t.code];
            break;
        }
        case tag::FileAttributes:
        case tag::Metadata:
        case tag::ProductInfo:
        case tag::Protect:
        case tag::EnableDebugger:
        case tag::EnableDebugger2:
        case tag::ScriptLimits:
            break; // nothing to play
        default:
            // Unknown tags are counted by code so that tools can list them.
            ++def_.skippedTags[t.code];
            break;
        }
    }

    // Fail is only reached when the budget refuses the bytes. The shift by 20 turns the limit in
    // bytes into whole megabytes.
    void Charge(size_t bytes, const ByteReader& r) {
        if (!def_.budget.Take(bytes))
            r.Fail("memory budget of " + std::to_string(def_.budget.Limit() >> 20) + " MB exceeded by the timeline");
    }

    void Emit(std::vector<FrameCommand>& frame, FrameCommand c, const ByteReader& r) {
        // A command costs its struct size plus the length of its placement name, the one
        // variable-sized part counted here.
        Charge(sizeof(FrameCommand) + c.place.name.size(), r);
        frame.push_back(std::move(c));
    }

    void Define(uint16_t id, Character c) {
        // A later definition with the same id is ignored, as players do.
        def_.dictionary.emplace(id, std::move(c));
    }

    MovieDef& def_;
    bool haveBackground_ = false;
};

} // namespace

std::string AsciiLowerCase(std::string s) {
    // Goes through unsigned char because tolower on a negative char value is undefined.
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

const FontDef* MovieDef::Font(uint16_t id) const {
    auto it = fonts.find(id);
    return it == fonts.end() ? nullptr : it->second.get();
}

const FontDef* MovieDef::FontNamed(const std::string& name, bool bold, bool italic) const {
    const FontDef* best = nullptr;
    // Fonts without glyphs are passed over, since they cannot draw. Names match regardless of
    // case.
    for (const auto& [id, font] : fonts) {
        if (font->glyphs.empty() || AsciiLowerCase(font->name) != AsciiLowerCase(name)) continue;
        // An exact bold/italic match returns at once. Otherwise the result is the first name match
        // in the unordered map's iteration order, so which of several candidates wins is not
        // fixed.
        if (font->bold == bold && font->italic == italic) return font.get();
        if (!best) best = font.get();
    }
    return best;
}

std::string MovieDef::ExportName(uint16_t id) const {
    // Linear search by id. If several names export the same id, the alphabetically first name is
    // returned, because `exports` is an ordered map. An unexported id gives an empty string.
    for (const auto& [name, exported] : exports)
        if (exported == id) return name;
    return {};
}

int TimelineDef::FrameOfLabel(const std::string& label) const {
    // Labels are stored lower-cased, so the lookup lower-cases its argument too. A missing label
    // gives -1.
    auto it = labels.find(AsciiLowerCase(label));
    return it == labels.end() ? -1 : int(it->second);
}

std::shared_ptr<const MovieDef> LoadMovieDef(std::span<const uint8_t> bytes) {
    auto def = std::make_shared<MovieDef>();
    // Parsing the header and tag framing can throw, and that ends the load. Only tag bodies are
    // protected per tag.
    def->file = SwfFile::Parse(bytes, &def->budget);
    if (!def->file->Warning().empty()) def->problems.push_back("SWF file: " + def->file->Warning());
    Loader loader(*def);
    // The root timeline starts at nesting 0 and may itself hold sprites.
    loader.ReadTimeline(def->file->Tags(), def->root, 0);
    return def;
}

} // namespace axplayer
