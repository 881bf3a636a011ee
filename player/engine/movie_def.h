#pragma once
// A loaded movie: its dictionary of characters and its timelines, read from
// the tag list once. Tags the engine does not draw are kept as placeholders
// so that placing them is harmless; each is counted so tools can report
// what was skipped.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "avm1/clip_actions.h"
#include "swf/bitmap.h"
#include "swf/button.h"
#include "swf/edit_text.h"
#include "swf/filters.h"
#include "swf/font.h"
#include "swf/morph_shape.h"
#include "swf/place_object.h"
#include "swf/shape.h"
#include "swf/sound.h"
#include "swf/swf_file.h"

namespace axplayer {

// A place tag as the timeline plays it, with its clip actions parsed.
struct PlaceCommand : PlaceObjectTag {
    // onClipEvent handlers (PlaceObject2/3 with clip actions).
    std::shared_ptr<const avm1::ClipActions> clipActions;
};

// StartSound (by id), StartSound2 (by class name), or a SoundStreamBlock.
struct SoundCommand {
    uint16_t soundId = 0;
    std::string className;
    std::shared_ptr<const SoundInfo> info;
    std::span<const uint8_t> block;
};

struct FrameCommand {
    enum class Kind { Place, Remove, Actions, InitActions, StartSound, StreamBlock };
    Kind kind = Kind::Place;
    PlaceCommand place;               // Place
    uint16_t depth = 0;               // Remove
    std::span<const uint8_t> actions; // Actions, InitActions
    SoundCommand sound;               // StartSound, StreamBlock
};

struct TimelineDef {
    std::vector<std::vector<FrameCommand>> frames;
    std::map<std::string, uint32_t> labels; // lower-case label -> frame
    // SoundStreamHead(2): the format of the timeline's stream blocks.
    std::shared_ptr<const StreamHead> streamHead;
    int FrameOfLabel(const std::string& label) const;
};

struct Character {
    enum class Kind { Shape, Morph, Sprite, Button, Bitmap, EditText, Sound, Font, Other };
    Kind kind = Kind::Other;
    uint16_t tagCode = 0;
    std::shared_ptr<const ShapeDef> shape = {};
    std::shared_ptr<const MorphShapeDef> morph = {};
    std::shared_ptr<const TimelineDef> sprite = {};
    std::shared_ptr<const ButtonDef> button = {};
    Tag bitmapTag = {}; // Bitmap: decoded on first use (engine/bitmap_store.h)
    std::shared_ptr<const EditTextDef> editText = {};
    std::shared_ptr<const SoundDef> sound = {}; // decoded on first use
};

struct MovieDef {
    std::shared_ptr<const SwfFile> file;
    TimelineDef root;
    std::unordered_map<uint16_t, Character> dictionary;
    Rgba background{255, 255, 255, 255};
    std::span<const uint8_t> jpegTables; // the JPEGTables tag's body, for DefineBits
    // What parsing took of the movie's memory; decoding bitmaps takes more.
    MemoryBudget budget;
    // Tags kept but not acted on, by tag code, and problems found in tag
    // bodies (each names its tag); the movie plays without those parts.
    std::map<uint16_t, int> skippedTags;
    std::vector<std::string> problems;
    // ExportAssets: linkage name -> character, for attachMovie and
    // registerClass.
    std::map<std::string, uint16_t> exports;
    std::string ExportName(uint16_t id) const;
    // DefineButtonSound: the sounds of a button's roll out, roll over,
    // press and release, by button id.
    std::unordered_map<uint16_t, std::array<SoundCommand, 4>> buttonSounds;
    // Embedded fonts by id (DefineFontInfo completes them as it comes).
    std::unordered_map<uint16_t, std::shared_ptr<FontDef>> fonts;
    const FontDef* Font(uint16_t id) const;
    // A font by name, for text fields and TextFormat (device fonts have none).
    const FontDef* FontNamed(const std::string& name, bool bold, bool italic) const;
};

// Throws SwfError for a file whose header or tag framing is broken; damaged
// tag bodies are skipped and listed in `problems`.
std::shared_ptr<const MovieDef> LoadMovieDef(std::span<const uint8_t> bytes);

std::string AsciiLowerCase(std::string s);

} // namespace axplayer
