// Sounds: decoding each format, the mixer's resampling, loops, envelopes and
// stops, sounds started by the timeline as the control hears them, and
// stream sounds pacing their timeline.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/player_diagnostics.h"
#include "engine/sound_mixer.h"
#include "engine/stream_sync.h"
#include "swf/sound.h"
#include "test_support.h"

namespace axplayer {
namespace {

SoundDef Sound(SoundFormat format, std::span<const uint8_t> data, bool sixteenBit = true, bool stereo = false) {
    SoundDef s;
    s.format = format;
    s.rate = 22050;
    s.sixteenBit = sixteenBit;
    s.stereo = stereo;
    s.data = data;
    return s;
}

// Little-endian 16-bit samples, all of one value.
std::vector<uint8_t> Constant16(size_t count, int16_t value) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) bytes.insert(bytes.end(), {uint8_t(value), uint8_t(uint16_t(value) >> 8)});
    return bytes;
}

// Little-endian 16-bit samples of a sine.
std::vector<uint8_t> Sine16(size_t count, double period, double amplitude) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        auto v = int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * double(i) / period)));
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return bytes;
}

TEST(SoundDecode, UncompressedSamplesOfEachWidth) {
    MemoryBudget budget;
    const uint8_t eight[] = {0, 128, 255};
    EXPECT_EQ(DecodeSound(Sound(SoundFormat::PcmLittle, eight, false), budget).samples,
              (std::vector<int16_t>{-32768, 0, 32512}));
    const uint8_t sixteen[] = {0x34, 0x12, 0xff, 0xff, 0x00}; // the odd byte is dropped
    EXPECT_EQ(DecodeSound(Sound(SoundFormat::PcmNative, sixteen), budget).samples, (std::vector<int16_t>{0x1234, -1}));
}

// 4-bit codes from sample 0, step index 0: +4 steps up by 7 (index 2),
// then sign+4 steps down by 9 + 9/8 (index 4).
TEST(SoundDecode, AdpcmCodesFollowTheStepTable) {
    MemoryBudget budget;
    const uint8_t data[] = {0x80, 0x00, 0x00, 0x4C};
    PcmSound pcm = DecodeSound(Sound(SoundFormat::Adpcm, data), budget);
    EXPECT_EQ(pcm.samples, (std::vector<int16_t>{0, 7, -3}));
    // Stereo packets interleave: each channel opens with its own sample.
    const uint8_t stereo[] = {0x80, 0x40, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00};
    PcmSound two = DecodeSound(Sound(SoundFormat::Adpcm, stereo, true, true), budget);
    ASSERT_GE(two.samples.size(), 2u);
    EXPECT_EQ(two.samples[0], 0x100);
    EXPECT_EQ(two.samples[1], 0x200);
}

// Silent MPEG-1 layer III frames: 44.1 kHz mono, 128 kbit/s, 417 bytes.
std::vector<uint8_t> SilentMp3(int frames) {
    std::vector<uint8_t> out;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> frame(417, 0);
        frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90, frame[3] = 0xC0;
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

TEST(SoundDecode, Mp3FramesDecodeThroughTheLibrary) {
    MemoryBudget budget;
    std::vector<uint8_t> data = {0, 0}; // seek samples
    auto frames = SilentMp3(4);
    data.insert(data.end(), frames.begin(), frames.end());
    PcmSound pcm = DecodeSound(Sound(SoundFormat::Mp3, data), budget);
    EXPECT_EQ(pcm.rate, 44100);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_GE(pcm.Frames(), 1152u);
    EXPECT_EQ(pcm.Frames() % 1152, 0u);
    for (int16_t s : pcm.samples) ASSERT_EQ(s, 0);
}

// Input that must fail with a report, never crash or allocate without bound.
TEST(SoundDecode, BadDataIsReported) {
    std::vector<uint8_t> junk(3000, 0x5A);
    std::vector<uint8_t> mp3Cut = {0, 0};
    auto frame = SilentMp3(1);
    mp3Cut.insert(mp3Cut.end(), frame.begin(), frame.begin() + 40);
    struct Case {
        const char* what;
        SoundDef sound;
        size_t budget;
        const char* problem;
    } cases[] = {
        {"MP3 without frames", Sound(SoundFormat::Mp3, junk), MemoryBudget::kDefaultLimit, "MP3"},
        {"MP3 without its seek field", Sound(SoundFormat::Mp3, std::span(junk).first(1)), MemoryBudget::kDefaultLimit,
         "seek"},
        {"Nellymoser", Sound(SoundFormat::Nelly, junk), MemoryBudget::kDefaultLimit, "Nellymoser sound not played"},
        {"MP3 cut inside its only frame", Sound(SoundFormat::Mp3, mp3Cut), MemoryBudget::kDefaultLimit, "MP3"},
        {"PCM past the budget", Sound(SoundFormat::PcmLittle, junk), 1000, "budget"},
        {"ADPCM past the budget", Sound(SoundFormat::Adpcm, junk), 1000, "budget"},
    };
    for (const Case& c : cases) {
        MemoryBudget budget(c.budget);
        try {
            DecodeSound(c.sound, budget);
            ADD_FAILURE() << c.what << " decoded";
        } catch (const SwfError& e) {
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // A cut ADPCM packet ends the sound where the data ends.
    MemoryBudget budget;
    const uint8_t cut[] = {0x80, 0x00};
    EXPECT_TRUE(DecodeSound(Sound(SoundFormat::Adpcm, cut), budget).samples.empty());
}

std::shared_ptr<PcmSound> SinePcm(size_t frames, int rate, double period, double amplitude) {
    auto pcm = std::make_shared<PcmSound>();
    pcm->rate = rate;
    for (size_t i = 0; i < frames; ++i)
        pcm->samples.push_back(int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * double(i) / period))));
    return pcm;
}

TEST(SoundMixer, ResamplesTo44kStereoThroughLoopsAndEnds) {
    SoundMixer mixer;
    SoundInfo info;
    info.loops = 2;
    // 22.05 kHz: a 50-sample period becomes 100 output frames; 44 periods a loop.
    mixer.Start(SinePcm(2200, 22050, 50, 10000), info, nullptr);
    std::vector<int16_t> out(2 * 10000);
    mixer.Mix(out);
    for (size_t f = 0; f < 8799; ++f) { // the very last frame holds: nothing follows it
        double want = 10000 * std::sin(2 * std::numbers::pi * double(f % 4400) / 100);
        ASSERT_NEAR(out[2 * f], want, 60) << f;
        ASSERT_EQ(out[2 * f], out[2 * f + 1]) << f;
    }
    for (size_t f = 8800; f < 10000; ++f) ASSERT_EQ(out[2 * f], 0) << f;
    EXPECT_FALSE(mixer.Active());
}

TEST(SoundMixer, EnvelopeVolumeAndPanScaleTheChannels) {
    SoundMixer mixer;
    auto flat = std::make_shared<PcmSound>();
    flat->rate = 44100;
    flat->samples.assign(1000, 10000);
    SoundInfo info;
    info.envelope = {{0, 32768, 0}, {1000, 0, 32768}}; // left fades out, right in
    mixer.Start(flat, info, nullptr);
    std::vector<int16_t> out(2 * 1000);
    mixer.Mix(out);
    EXPECT_NEAR(out[0], 10000, 20);
    EXPECT_NEAR(out[1], 0, 20);
    EXPECT_NEAR(out[2 * 500], 5000, 30);
    EXPECT_NEAR(out[2 * 500 + 1], 5000, 30);

    int owner = 0;
    mixer.TransformOf(&owner) = {50, 100, 0, 0, 0}; // half volume, right silent
    mixer.Start(flat, SoundInfo{}, &owner);
    mixer.Mix(std::span(out).first(20));
    EXPECT_NEAR(out[0], 5000, 20);
    EXPECT_EQ(out[1], 0);
}

TEST(SoundMixer, TimelineSoundsReachTheControlAndStopTagsStopThem) {
    swfgen::Movie m(10, 10);
    auto samples = Sine16(22050, 50, 8000);
    uint16_t id = m.DefineSoundData(3, 22050, true, false, 22050, samples);
    m.StartSound(id).ShowFrame();
    m.ShowFrame();
    m.StartSound(id, 1, true).ShowFrame();
    m.ShowFrame();
    auto player = test::Load(m);
    std::vector<int16_t> out(2 * 441);
    EXPECT_FALSE(player->MixAudio(out.data(), 441));
    player->Tick(); // frame 1 starts the sound
    ASSERT_TRUE(player->MixAudio(out.data(), 441));
    EXPECT_NEAR(out[2 * 25], 8000 * std::sin(std::numbers::pi / 2), 60);
    player->Tick();
    player->Tick(); // frame 3 stops it
    EXPECT_FALSE(player->MixAudio(out.data(), 441));
    for (int16_t s : out) ASSERT_EQ(s, 0);
}

// Coming back to a frame by a loop or a goto plays its event sound again.
TEST(SoundMixer, FramesReachedByJumpsPlayTheirSounds) {
    swfgen::Movie m(10, 10);
    uint16_t id = m.DefineSoundData(3, 44100, true, false, 441, Sine16(441, 100, 8000));
    m.StartSound(id).ShowFrame();
    m.ShowFrame();
    for (bool byGoto : {false, true}) {
        auto player = test::Load(m);
        player->SetLoop(!byGoto);
        std::vector<int16_t> out(2 * 1000);
        player->Tick();
        ASSERT_TRUE(player->MixAudio(out.data(), 1000));
        player->Tick(); // frame 1; the sound has played out
        ASSERT_FALSE(player->MixAudio(out.data(), 1000));
        if (byGoto)
            player->GotoFrame(0);
        else
            player->Tick();
        EXPECT_EQ(player->CurrentFrame(), 0u);
        EXPECT_TRUE(player->MixAudio(out.data(), 1000)) << (byGoto ? "goto" : "loop");
    }
}

// A movie loaded into a clip plays the sounds of its own library, though
// the first movie has a sound of the same id, which the first movie's stop
// tag for its own sound leaves alone.
TEST(SoundMixer, LoadedMoviesPlayTheirOwnSounds) {
    swfgen::Movie inner(10, 10);
    inner.StartSound(inner.DefineSoundData(3, 44100, true, false, 1000, Constant16(1000, 3000))).ShowFrame();
    const std::vector<uint8_t> innerBytes = inner.Bytes();
    swfgen::Movie m(10, 10);
    uint16_t own = m.DefineSoundData(3, 44100, true, false, 1000, Constant16(1000, 1000)); // the same id, 1
    swfgen::Timeline holder;
    holder.ShowFrame();
    m.Place(1, m.DefineSprite(holder), {}, "holder");
    m.Script("Push \"inner.swf\", \"holder\"\nGetURL2 64").ShowFrame();
    m.ShowFrame();
    m.StartSound(own, 1, true).ShowFrame();
    auto player = test::Load(m);
    player->OnReadText = [&](const std::string&, std::string& bytes) {
        bytes.assign(innerBytes.begin(), innerBytes.end());
        return true;
    };
    player->Tick();
    player->Tick(); // the load completes; the inner movie's first frame starts its sound
    player->Tick(); // the first movie stops its own sound
    std::vector<int16_t> out(2 * 100);
    ASSERT_TRUE(player->MixAudio(out.data(), 100));
    EXPECT_EQ(out[0], 3000);
}

TEST(SoundMixer, UnplayableSoundsAreReportedOnce) {
    swfgen::Movie m(10, 10);
    uint16_t id = m.DefineSoundData(6, 22050, true, false, 0xFFFFFFFF, {1, 2, 3});
    m.StartSound(id).ShowFrame();
    m.StartSound(id).ShowFrame();
    auto player = test::Load(m);
    player->Tick();
    player->Tick();
    player->Tick();
    int reports = 0;
    for (const auto& p : Diagnose(*player).problems) reports += p.find("Nellymoser") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

// A Sound object playing an exported sound: its duration, its volume on the
// mix, and onSoundComplete once the control has heard it all.
TEST(SoundObject, PlaysAnExportedSoundAndCallsBackWhenDone) {
    swfgen::Movie m(10, 10);
    auto samples = Sine16(4410, 100, 8000); // 0.1 s at 44.1 kHz
    m.Export(m.DefineSoundData(3, 44100, true, false, 4410, samples), "tone");
    m.Script(R"(
        Push "s", 0, "Sound"
        NewObject
        SetVariable
        Push "tone", 1, "s"
        GetVariable
        Push "attachSound"
        CallMethod
        Pop
        Push 50, 1, "s"
        GetVariable
        Push "setVolume"
        CallMethod
        Pop
        Push "s"
        GetVariable
        Push "onSoundComplete"
        DefineFunction "" () {
          Push "done"
          Trace
        }
        SetMember
        Push 1, 0, 2, "s"
        GetVariable
        Push "start"
        CallMethod
        Pop
        Push "s"
        GetVariable
        Push "duration"
        GetMember
        Trace
    )");
    m.ShowFrame();
    m.ShowFrame();
    auto player = test::Load(m);
    std::vector<std::string> traces;
    player->OnTrace = [&](const std::string& t) { traces.push_back(t); };
    player->Tick();
    ASSERT_EQ(traces, std::vector<std::string>{"100"});
    std::vector<int16_t> out(2 * 5000);
    ASSERT_TRUE(player->MixAudio(out.data(), 5000));
    EXPECT_NEAR(out[2 * 25], 4000, 30); // the peak at half volume
    EXPECT_EQ(out[2 * 4500], 0);
    player->Tick();
    EXPECT_EQ(traces, (std::vector<std::string>{"100", "done"}));
}

// `name` = new Sound() playing the sound exported as `linkage`.
std::string StartedSound(const std::string& name, const std::string& linkage) {
    return "Push \"" + name + "\", 0, \"Sound\"\nNewObject\nSetVariable\n" + //
           "Push \"" + linkage + "\", 1, \"" + name + "\"\nGetVariable\nPush \"attachSound\"\nCallMethod\nPop\n" +
           "Push 0, \"" + name + "\"\nGetVariable\nPush \"start\"\nCallMethod\nPop\n";
}

// Each Sound object tells its own sound's position, and keeps it once the
// sound has ended (its duration) or been stopped (where it stopped).
TEST(SoundObject, PositionIsTheSoundsOwnAndOutlastsIt) {
    swfgen::Movie m(10, 10);
    m.Export(m.DefineSoundData(3, 44100, true, false, 22050, Sine16(22050, 100, 8000)), "long");
    m.Export(m.DefineSoundData(3, 44100, true, false, 2205, Sine16(2205, 100, 8000)), "short");
    m.Script(StartedSound("s1", "long") + StartedSound("s2", "short") + "Stop");
    m.ShowFrame();
    m.FrameLabel("halt");
    m.Script("Push 0, \"s1\"\nGetVariable\nPush \"stop\"\nCallMethod\nPop");
    m.ShowFrame();
    auto player = test::Load(m);
    player->Tick();
    std::vector<int16_t> out(2 * 4410);
    player->MixAudio(out.data(), 4410); // 100 ms
    EXPECT_EQ(player->GetVariable("s1.position"), "100");
    EXPECT_EQ(player->GetVariable("s2.position"), "50");
    player->CallLabel("/", "halt");
    player->MixAudio(out.data(), 4410);
    EXPECT_EQ(player->GetVariable("s1.position"), "100");
}

// At 12 frames a second a frame lasts 3675 samples; a frame is due a
// quarter of a frame before the sound reaches it.
TEST(StreamSync, FramesFollowTheSoundsClock) {
    constexpr uint64_t kFrame = 3675;
    struct Case {
        uint64_t framesRun, heard;
        uint32_t due;
    } cases[] = {
        {0, 0, 0},                       // the first frame shows while its block plays
        {0, kFrame - kFrame / 4 - 1, 0}, // not yet
        {0, kFrame - kFrame / 4, 1},     // the tick came a little early
        {0, kFrame * 3 + kFrame / 2, 3}, // behind: three frames run, two of them not drawn
        {5, kFrame * 2, 0},              // ahead: waits for the sound
        {5, kFrame * 5, 0},              // in step
        {5, kFrame * 6, 1},
    };
    for (const Case& c : cases) {
        StreamSync sync(12);
        sync.Ran(uint32_t(c.framesRun));
        EXPECT_EQ(sync.Due(c.heard), c.due) << c.framesRun << " frames run, " << c.heard << " samples heard";
    }
}

constexpr uint32_t kBlockFrames = 3675; // a frame of 44.1 kHz sound at 12 frames a second

// Ten frames, each tracing its number; frames 0 to 7 carry a block of the
// stream whose samples all hold 1000 * (frame + 1), frames 8 and 9 none.
// Frame 9, "quiet", stops all sounds.
swfgen::Movie StreamMovie() {
    swfgen::Movie m(10, 10, 12);
    m.SoundStreamHead(3, 44100, true, false, kBlockFrames);
    for (int frame = 0; frame < 10; ++frame) {
        if (frame < 8) m.SoundStreamBlock(Constant16(kBlockFrames, int16_t(1000 * (frame + 1))));
        if (frame == 9) m.FrameLabel("quiet").Script("StopSounds");
        m.Script("Push \"f" + std::to_string(frame) + "\"\nTrace");
        m.ShowFrame();
    }
    return m;
}

// A player of StreamMovie whose listener hears what the test says.
struct StreamPlayer {
    StreamPlayer() : player(test::Load(StreamMovie())) {
        player->HeardFrames = [this] { return std::optional<uint64_t>(heard); };
        player->OnTrace = [this](const std::string& t) { traces.push_back(t); };
    }
    // The left channel of the next `frames` mixed frames.
    std::vector<int16_t> Mix(size_t frames) {
        std::vector<int16_t> out(2 * frames);
        player->MixAudio(out.data(), frames);
        std::vector<int16_t> left;
        for (size_t f = 0; f < frames; ++f) left.push_back(out[2 * f]);
        return left;
    }
    std::unique_ptr<MoviePlayer> player;
    uint64_t heard = 0;
    std::vector<std::string> traces;
};

TEST(StreamSound, TheTimelineFollowsTheSoundUntilItEnds) {
    StreamPlayer s;
    s.player->Tick(); // frame 0 starts the stream
    s.player->Tick();
    EXPECT_EQ(s.player->CurrentFrame(), 0u) << "ran ahead of a sound not yet heard";

    // The stream's blocks are taken ahead of the timeline, without gaps.
    std::vector<int16_t> left = s.Mix(3 * kBlockFrames);
    for (uint32_t frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(left[frame * kBlockFrames], 1000 * int(frame + 1));
        EXPECT_EQ(left[frame * kBlockFrames + kBlockFrames - 1], 1000 * int(frame + 1));
    }
    s.heard = kBlockFrames; // two frames of it still queued
    s.player->Tick();
    EXPECT_EQ(s.player->CurrentFrame(), 1u);

    s.heard = 3 * kBlockFrames + 100; // behind: frame 2 runs undrawn, then frame 3
    s.player->Tick();
    EXPECT_EQ(s.player->CurrentFrame(), 3u);
    EXPECT_EQ(s.traces, (std::vector<std::string>{"f0", "f1", "f2", "f3"}));

    // Played out (its last block is frame 7's): one frame a tick again.
    left = s.Mix(6 * kBlockFrames);
    EXPECT_EQ(left[5 * kBlockFrames - 1], 8000);
    EXPECT_EQ(left[5 * kBlockFrames], 0);
    s.heard = 9 * kBlockFrames;
    s.player->Tick();
    EXPECT_EQ(s.player->CurrentFrame(), 4u);
    s.player->Tick();
    EXPECT_EQ(s.player->CurrentFrame(), 5u);
}

TEST(StreamSound, GotoStartsAtThatFramesBlockAndStopPausesIt) {
    StreamPlayer s;
    s.player->Tick();
    s.Mix(100);
    s.player->GotoFrame(5);
    EXPECT_EQ(s.Mix(1)[0], 6000);

    s.player->Stop();
    for (int16_t v : s.Mix(500)) ASSERT_EQ(v, 0);
    s.player->Play();
    // Resumed where it paused: the rest of frame 5's block, then frame 6's.
    std::vector<int16_t> left = s.Mix(kBlockFrames);
    EXPECT_EQ(left[kBlockFrames - 2], 6000);
    EXPECT_EQ(left[kBlockFrames - 1], 7000);

    // Stopped by stopAllSounds, it starts again with the next frame's block.
    s.player->CallLabel("/", "quiet");
    for (int16_t v : s.Mix(100)) ASSERT_EQ(v, 0);
    s.player->Tick();
    ASSERT_EQ(s.player->CurrentFrame(), 6u);
    EXPECT_EQ(s.Mix(1)[0], 7000);

    // A jump to a frame without a block ends the stream.
    s.player->GotoFrame(8);
    for (int16_t v : s.Mix(100)) ASSERT_EQ(v, 0);
}

// Four MP3 frames in two blocks, the second frame cut between them: one
// decoder takes the stream, so the cut frame plays whole.
// A stream in a clip inside another ends when the outer clip is removed.
TEST(StreamSound, EndsWithAClipRemovedWithItsParent) {
    swfgen::Movie m(10, 10, 12);
    swfgen::Timeline inner;
    inner.SoundStreamHead(3, 44100, true, false, kBlockFrames);
    for (int frame = 0; frame < 4; ++frame) inner.SoundStreamBlock(Constant16(kBlockFrames, 500)).ShowFrame();
    swfgen::Timeline outer;
    outer.Place(1, m.DefineSprite(inner)).ShowFrame();
    m.Place(1, m.DefineSprite(outer)).ShowFrame();
    m.Remove(1).ShowFrame();
    m.Script("Stop").ShowFrame();
    auto player = test::Load(m);
    player->Tick();
    std::vector<int16_t> out(2 * 100);
    ASSERT_TRUE(player->MixAudio(out.data(), 100));
    EXPECT_EQ(out[0], 500);
    for (int tick = 0; tick < 3; ++tick) player->Tick();
    EXPECT_FALSE(player->MixAudio(out.data(), 100));
}

TEST(StreamSound, Mp3FramesCutBetweenBlocksPlayWhole) {
    std::vector<uint8_t> frames = SilentMp3(4);
    const size_t cut = 417 + 200;
    swfgen::Movie m(10, 10, 12);
    m.SoundStreamHead(2, 44100, true, false, 2 * 1152);
    for (auto [from, to] : {std::pair<size_t, size_t>{0, cut}, {cut, frames.size()}}) {
        std::vector<uint8_t> block = {0, 0, 0, 0}; // sample count, seek samples
        block.insert(block.end(), frames.begin() + ptrdiff_t(from), frames.begin() + ptrdiff_t(to));
        m.SoundStreamBlock(block).ShowFrame();
    }
    auto player = test::Load(m);
    player->Tick();
    std::vector<int16_t> out(2 * 1152);
    size_t mixed = 0;
    while (mixed < 10 && player->MixAudio(out.data(), 1152)) ++mixed;
    EXPECT_EQ(mixed, 4u) << "frames of 1152 samples played";
    EXPECT_TRUE(Diagnose(*player).problems.empty());
}

} // namespace
} // namespace axplayer
