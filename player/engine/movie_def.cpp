#include "engine/movie_def.h"

#include <cctype>

#include "render/glyph_shapes.h"
#include "swf/static_text.h"

namespace axplayer {

namespace {

constexpr int kMaxSpriteNesting = 8;

// Returns the class name of PlaceObject3; `clipActions` receives the slice
// of the clip-actions record, if any.
std::string ReadPlaceTag(ByteReader& r, uint16_t code, PlaceCommand& p, std::span<const uint8_t>& clipActions) {
    std::string className;
    if (code == tag::PlaceObject) {
        p.hasCharacter = true;
        p.characterId = r.U16();
        p.depth = r.U16();
        p.hasMatrix = true;
        p.matrix = ReadMatrix(r);
        if (!r.AtEnd()) {
            p.hasColorTransform = true;
            p.colorTransform = ReadColorTransform(r, false);
        }
        return className;
    }
    uint8_t flags = r.U8();
    uint8_t flags2 = code == tag::PlaceObject3 ? r.U8() : 0;
    p.depth = r.U16();
    p.move = flags & 0x01;
    if ((flags2 & 0x08) || ((flags2 & 0x10) && (flags & 0x02))) className = r.CString();
    if (flags & 0x02) {
        p.hasCharacter = true;
        p.characterId = r.U16();
    }
    if (flags & 0x04) {
        p.hasMatrix = true;
        p.matrix = ReadMatrix(r);
    }
    if (flags & 0x08) {
        p.hasColorTransform = true;
        p.colorTransform = ReadColorTransform(r, true);
    }
    if (flags & 0x10) {
        p.hasRatio = true;
        p.ratio = r.U16();
    }
    if (flags & 0x20) {
        p.hasName = true;
        p.name = r.CString();
    }
    if (flags & 0x40) p.clipDepth = r.U16();
    if (flags2 & 0x07) {
        auto effects = std::make_shared<DisplayEffects>();
        if (flags2 & 0x01) effects->filters = ReadFilterList(r);
        if (flags2 & 0x02) effects->blendMode = ToBlendMode(r.U8());
        if (flags2 & 0x04) effects->cacheAsBitmap = r.U8() != 0;
        p.effects = std::move(effects);
    }
    // Later versions' visibility and background colour are not played.
    if (flags2 & 0x20) r.U8();
    if (flags2 & 0x40) ReadRgba(r);
    if (flags & 0x80) clipActions = r.Rest();
    return className;
}

ButtonDef ReadButton(ByteReader& r, uint16_t code, const SwfFile& file, const Tag& t) {
    ButtonDef b;
    bool two = code == tag::DefineButton2;
    size_t actionsAt = 0;
    if (two) {
        b.trackAsMenu = r.U8() & 1;
        size_t offsetField = r.Pos();
        uint16_t off = r.U16();
        if (off) {
            actionsAt = offsetField + off;
            if (actionsAt > r.Size()) r.Fail("action offset " + std::to_string(off) + " past the end of the tag");
        }
    }
    for (;;) {
        uint8_t flags = r.U8();
        if (flags == 0) break;
        ButtonRecord rec;
        rec.states = flags & 0x0f;
        rec.characterId = r.U16();
        rec.depth = r.U16();
        rec.matrix = ReadMatrix(r);
        if (two) {
            rec.colorTransform = ReadColorTransform(r, true);
            // Filters and blend modes of button states are read, not played.
            if (flags & 0x10) ReadFilterList(r);
            if (flags & 0x20) r.U8();
        }
        b.records.push_back(rec);
    }
    auto body = file.Body(t);
    if (!two) {
        ButtonAction a;
        a.mouseConditions = cond::OverDownToOverUp;
        a.actions = body.subspan(r.Pos());
        b.actions.push_back(a);
        return b;
    }
    size_t at = actionsAt;
    while (at) {
        if (at + 4 > body.size()) r.Fail("button condition cut off");
        uint16_t size = uint16_t(body[at] | body[at + 1] << 8);
        ButtonAction a;
        a.mouseConditions = body[at + 2];
        a.keyCode = body[at + 3] >> 1;
        a.overDownToIdle = body[at + 3] & 1;
        size_t start = at + 4;
        size_t end = size ? at + size : body.size();
        if (end < start || end > body.size())
            r.Fail("button condition size " + std::to_string(size) + " runs past the tag");
        a.actions = body.subspan(start, end - start);
        b.actions.push_back(a);
        at = size ? end : 0;
    }
    return b;
}

class Loader {
public:
    explicit Loader(MovieDef& def) : def_(def) {}

    void ReadTimeline(const std::vector<Tag>& tags, TimelineDef& tl, int nesting) {
        std::vector<FrameCommand> frame;
        for (const Tag& t : tags) {
            try {
                ReadTag(t, tl, frame, nesting);
            } catch (const SwfError& e) {
                def_.problems.push_back(e.what());
            }
        }
        if (!frame.empty() || tl.frames.empty()) tl.frames.push_back(std::move(frame));
    }

private:
    void ReadTag(const Tag& t, TimelineDef& tl, std::vector<FrameCommand>& frame, int nesting) {
        const SwfFile& file = *def_.file;
        ByteReader r = file.Reader(t);
        switch (t.code) {
        case tag::ShowFrame:
            Charge(sizeof(frame), r);
            tl.frames.push_back(std::move(frame));
            frame.clear();
            break;
        case tag::PlaceObject:
        case tag::PlaceObject2:
        case tag::PlaceObject3: {
            FrameCommand c;
            c.kind = FrameCommand::Kind::Place;
            std::span<const uint8_t> clipActions;
            ReadPlaceTag(r, t.code, c.place, clipActions);
            if (!clipActions.empty()) {
                try {
                    c.place.clipActions = std::make_shared<const avm1::ClipActions>(
                        avm1::ReadClipActions(clipActions, def_.file->Header().version));
                } catch (const SwfError& e) {
                    def_.problems.push_back(TagName(t.code) + ": " + e.what());
                }
            }
            if (!c.place.hasCharacter && !c.place.move) break; // nothing to do
            Emit(frame, std::move(c), r);
            break;
        }
        case tag::RemoveObject:
        case tag::RemoveObject2: {
            FrameCommand c;
            c.kind = FrameCommand::Kind::Remove;
            if (t.code == tag::RemoveObject) r.U16();
            c.depth = r.U16();
            Emit(frame, std::move(c), r);
            break;
        }
        case tag::DoAction: {
            FrameCommand c;
            c.kind = FrameCommand::Kind::Actions;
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
                def_.exports.emplace(r.CString(), id);
            }
            break;
        }
        case tag::FrameLabel: {
            std::string label = r.CString();
            tl.labels.emplace(AsciiLowerCase(label), static_cast<uint32_t>(tl.frames.size()));
            break;
        }
        case tag::SetBackgroundColor:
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
            if (nesting >= kMaxSpriteNesting) r.Fail("sprites nested too deeply");
            auto tl2 = std::make_shared<TimelineDef>();
            std::string cut;
            auto inner =
                file.ReadTags(t.offset + r.Pos(), r.Remaining(), TagName(t.code) + " " + std::to_string(id), &cut);
            if (!cut.empty()) def_.problems.push_back(cut);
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
            uint16_t id = r.U16();
            Character c;
            c.kind = Character::Kind::Button;
            c.tagCode = t.code;
            c.button = std::make_shared<ButtonDef>(ReadButton(r, t.code, file, t));
            Define(id, std::move(c));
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
            if (def_.jpegTables.empty()) def_.jpegTables = r.Rest();
            break;
        case tag::DefineFont:
        case tag::DefineFont2:
        case tag::DefineFont3: {
            uint16_t id = r.U16();
            int version = t.code == tag::DefineFont ? 1 : t.code == tag::DefineFont2 ? 2 : 3;
            auto font = std::make_shared<FontDef>(ReadFont(r, version, &def_.budget));
            font->id = id;
            def_.fonts.emplace(id, font);
            Define(id, {.kind = Character::Kind::Font, .tagCode = t.code});
            break;
        }
        case tag::DefineFontInfo:
        case tag::DefineFontInfo2: {
            uint16_t id = r.U16();
            auto it = def_.fonts.find(id);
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
            ++def_.skippedTags[t.code];
            break;
        }
    }

    void Charge(size_t bytes, const ByteReader& r) {
        if (!def_.budget.Take(bytes))
            r.Fail("memory budget of " + std::to_string(def_.budget.Limit() >> 20) + " MB exceeded by the timeline");
    }

    void Emit(std::vector<FrameCommand>& frame, FrameCommand c, const ByteReader& r) {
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
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

const FontDef* MovieDef::Font(uint16_t id) const {
    auto it = fonts.find(id);
    return it == fonts.end() ? nullptr : it->second.get();
}

const FontDef* MovieDef::FontNamed(const std::string& name, bool bold, bool italic) const {
    const FontDef* best = nullptr;
    for (const auto& [id, font] : fonts) {
        if (font->glyphs.empty() || AsciiLowerCase(font->name) != AsciiLowerCase(name)) continue;
        if (font->bold == bold && font->italic == italic) return font.get();
        if (!best) best = font.get();
    }
    return best;
}

std::string MovieDef::ExportName(uint16_t id) const {
    for (const auto& [name, exported] : exports)
        if (exported == id) return name;
    return {};
}

int TimelineDef::FrameOfLabel(const std::string& label) const {
    auto it = labels.find(AsciiLowerCase(label));
    return it == labels.end() ? -1 : int(it->second);
}

std::shared_ptr<const MovieDef> LoadMovieDef(std::span<const uint8_t> bytes) {
    auto def = std::make_shared<MovieDef>();
    def->file = SwfFile::Parse(bytes);
    if (!def->file->Warning().empty()) def->problems.push_back("SWF file: " + def->file->Warning());
    Loader loader(*def);
    loader.ReadTimeline(def->file->Tags(), def->root, 0);
    return def;
}

} // namespace axplayer
