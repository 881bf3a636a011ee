// The calls of Flash.ocx a host redirects: device text through ExtTextOutW,
// hairlines through LineTo, sound through waveOut. The test patches the
// loaded control's import table itself, as the runtime does, and watches.
#include <gtest/gtest.h>
#include <windows.h>

#include <mmsystem.h> // after windows.h, which it needs

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "import_patch.h"
#include "shockwave_flash.h"
#include "swfgen/swfgen.h"
#include "test_host.h"

namespace axplayer::testing {
namespace {

constexpr COLORREF kTextColour = RGB(220, 0, 0);
constexpr COLORREF kLineColour = RGB(0, 0, 230);

// The 32-bit DIB section a DC draws on: its pixels and size.
struct SelectedDib {
    uint32_t* bits = nullptr;
    int width = 0, height = 0;
};

SelectedDib DibOf(HDC dc) {
    DIBSECTION dib = {};
    HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    if (!bitmap || ::GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib || dib.dsBm.bmBitsPixel != 32) return {};
    return {static_cast<uint32_t*>(dib.dsBm.bmBits), dib.dsBm.bmWidth, dib.dsBm.bmHeight};
}

// What the replacements saw.
struct Seen {
    std::vector<std::wstring> texts;
    std::vector<int> textXs; // where each text starts
    std::vector<COLORREF> textColours;
    int lines = 0;
    std::vector<COLORREF> penColours; // of one-pixel pens
    std::vector<SIZE> drawnOn;        // the DIB of each text and line call
    std::vector<int16_t> pcm;         // as written, interleaved stereo
    WAVEFORMATEX format = {};
} seen;

void* realExtTextOutW = nullptr;
void* realLineTo = nullptr;
// Whether the replacements make what they draw opaque, as a host drawing
// into a transparent window does.
bool opaqueReplacements = false;

// Runs a GDI call; with opaque replacements, every pixel it changed gets alpha 255.
template <typename Call> BOOL Drawing(HDC dc, Call call) {
    const SelectedDib dib = DibOf(dc);
    seen.drawnOn.push_back({dib.width, dib.height});
    if (!opaqueReplacements || !dib.bits) return call();
    ::GdiFlush();
    const size_t count = size_t(dib.width) * dib.height;
    std::vector<uint32_t> before(dib.bits, dib.bits + count);
    BOOL result = call();
    ::GdiFlush();
    for (size_t i = 0; i < count; ++i)
        if (dib.bits[i] != before[i]) dib.bits[i] |= 0xFF000000u;
    return result;
}

BOOL WINAPI RecordExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                              const INT* dx) {
    seen.texts.emplace_back(text, count);
    seen.textXs.push_back(x);
    seen.textColours.push_back(::GetTextColor(dc));
    return Drawing(dc, [&] {
        return reinterpret_cast<decltype(&::ExtTextOutW)>(realExtTextOutW)(dc, x, y, options, rect, text, count, dx);
    });
}

BOOL WINAPI RecordLineTo(HDC dc, int x, int y) {
    ++seen.lines;
    LOGPEN pen = {};
    if (::GetObjectW(::GetCurrentObject(dc, OBJ_PEN), sizeof pen, &pen) == sizeof pen && pen.lopnWidth.x == 1)
        seen.penColours.push_back(pen.lopnColor);
    return Drawing(dc, [&] { return reinterpret_cast<decltype(&::LineTo)>(realLineTo)(dc, x, y); });
}

// The wave device is replaced whole: the test machine may have none.
MMRESULT WINAPI FakeOpen(LPHWAVEOUT device, UINT, LPCWAVEFORMATEX format, DWORD_PTR, DWORD_PTR, DWORD) {
    seen.format = *format;
    *device = reinterpret_cast<HWAVEOUT>(0x1234);
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI FakePrepare(HWAVEOUT, LPWAVEHDR header, UINT) {
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI RecordWrite(HWAVEOUT, LPWAVEHDR header, UINT) {
    auto* samples = reinterpret_cast<const int16_t*>(header->lpData);
    seen.pcm.insert(seen.pcm.end(), samples, samples + header->dwBufferLength / 2);
    header->dwFlags |= WHDR_DONE; // played at once
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI FakeUnprepare(HWAVEOUT, LPWAVEHDR header, UINT) {
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}
uint32_t devicePosition = 0;
MMRESULT WINAPI FakeReset(HWAVEOUT) {
    devicePosition = 0;
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI FakeClose(HWAVEOUT) { return MMSYSERR_NOERROR; }
MMRESULT WINAPI FakePosition(HWAVEOUT, LPMMTIME time, UINT) {
    time->wType = TIME_SAMPLES;
    time->u.sample = devicePosition;
    return MMSYSERR_NOERROR;
}

// The control's wave output patched whole, its writes going to `write`.
struct FakeWaveOut {
    FakeWaveOut(HMODULE ocx, void* write)
        : open(ocx, "winmm.dll", "waveOutOpen", reinterpret_cast<void*>(&FakeOpen)),
          prepare(ocx, "winmm.dll", "waveOutPrepareHeader", reinterpret_cast<void*>(&FakePrepare)),
          write(ocx, "winmm.dll", "waveOutWrite", write),
          unprepare(ocx, "winmm.dll", "waveOutUnprepareHeader", reinterpret_cast<void*>(&FakeUnprepare)),
          reset(ocx, "winmm.dll", "waveOutReset", reinterpret_cast<void*>(&FakeReset)),
          close(ocx, "winmm.dll", "waveOutClose", reinterpret_cast<void*>(&FakeClose)),
          position(ocx, "winmm.dll", "waveOutGetPosition", reinterpret_cast<void*>(&FakePosition)) {}
    bool Applied() const {
        return open.Applied() && prepare.Applied() && write.Applied() && unprepare.Applied() && reset.Applied() &&
               close.Applied() && position.Applied();
    }
    ImportPatch open, prepare, write, unprepare, reset, close, position;
};

constexpr double kPeriod = 100; // samples of the 441 Hz tone at 44.1 kHz
constexpr double kAmplitude = 9000;

// A device-font field, a hairline and a tone that starts on the first frame.
swfgen::Movie Bubble() {
    swfgen::Movie m(200, 100, 12);
    swfgen::EditTextSpec e;
    e.x = 10, e.y = 10, e.w = 180, e.h = 30;
    e.fontClass = "_sans";
    e.sizePx = 16;
    e.text = "Hello bubble";
    e.leftMarginPx = 6, e.indentPx = 2; // after the 2-pixel gutter: the text starts at 20
    e.color = {GetRValue(kTextColour), GetGValue(kTextColour), GetBValue(kTextColour)};
    m.Place(1, m.DefineEditText(e));
    swfgen::Shape s;
    swfgen::Shape::LineOptions o;
    s.Line(s.LineStyle(0, {GetRValue(kLineColour), GetGValue(kLineColour), GetBValue(kLineColour)}, o))
        .MoveTo(10, 60)
        .LineTo(190, 80);
    m.Place(2, m.DefineShape(s, 4));
    std::vector<uint8_t> tone;
    for (int i = 0; i < 44100; ++i) {
        auto v = int16_t(std::lround(kAmplitude * std::sin(2 * std::numbers::pi * i / kPeriod)));
        tone.push_back(uint8_t(v));
        tone.push_back(uint8_t(uint16_t(v) >> 8));
    }
    m.StartSound(m.DefineSoundData(3, 44100, true, false, 44100, tone));
    m.ShowFrame();
    m.ShowFrame();
    return m;
}

class SystemCallsTest : public HostedControlTest {
protected:
    static void SetUpTestSuite() { ASSERT_HRESULT_SUCCEEDED(::OleInitialize(nullptr)); }
    static void TearDownTestSuite() { ::OleUninitialize(); }

    void SetUp() override {
        wchar_t path[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring ocx = path;
        ocx.erase(ocx.find_last_of(L'\\') + 1);
        ocx += L"Flash.ocx";
        module_.reset(::LoadLibraryW(ocx.c_str()));
        ASSERT_TRUE(module_) << "cannot load Flash.ocx";
        auto getClass =
            ax::ProcAddress<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>(module_.get(), "DllGetClassObject");
        ASSERT_NE(getClass, nullptr);
        ax::ComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK, getClass(CLSID_ShockwaveFlash, IID_IClassFactory, factory.put_void()));
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IShockwaveFlash, flash.put_void()));
        QueryInterfaces();
    }

    // Patches the control's text and line calls with the recorders, plays
    // the bubble in the given window mode and draws it into `frame`.
    void DrawBubble(const wchar_t* windowMode, bool opaque, Dib32& frame) {
        seen = {};
        opaqueReplacements = opaque;
        ImportPatch text(module_.get(), "gdi32.dll", "ExtTextOutW", reinterpret_cast<void*>(&RecordExtTextOutW));
        ImportPatch line(module_.get(), "gdi32.dll", "LineTo", reinterpret_cast<void*>(&RecordLineTo));
        ASSERT_TRUE(text.Applied() && line.Applied()) << "an import of Flash.ocx is missing";
        realExtTextOutW = text.Original();
        realLineTo = line.Original();
        Bstr mode(windowMode);
        ASSERT_EQ(S_OK, flash->put_WMode(mode.value));
        site.position = {0, 0, 200, 100};
        ASSERT_EQ(S_OK, ole->SetClientSite(&site));
        ASSERT_EQ(S_OK, persist->Load(MovieStream(Bubble().Bytes()).get()));
        ASSERT_EQ(S_OK, ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, host.get(), &site.position));
        PumpMessages(400);
        frame.Fill(0);
        RECTL bounds = {0, 0, 200, 100};
        ASSERT_EQ(S_OK, view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, frame.dc(), &bounds, nullptr,
                                   nullptr, 0));
    }

    ax::UniqueModule module_;
};

bool Near(uint32_t pixel, COLORREF colour) {
    const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    return std::abs(r - GetRValue(colour)) < 12 && std::abs(g - GetGValue(colour)) < 12 &&
           std::abs(b - GetBValue(colour)) < 12;
}

// The alpha of the pixels in the box that have the colour; empty when none has.
std::vector<uint8_t> AlphaOf(Dib32& frame, RECT box, COLORREF colour) {
    std::vector<uint8_t> alphas;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (Near(frame.At(x, y), colour)) alphas.push_back(uint8_t(frame.At(x, y) >> 24));
    return alphas;
}

struct DeviceDrawingCase {
    const wchar_t* windowMode;
    bool opaqueReplacements;
};

class DeviceDrawingTest : public SystemCallsTest, public ::testing::WithParamInterface<DeviceDrawingCase> {};

// Text and hairlines are drawn in their colour straight into the frame's
// picture, which GDI leaves with alpha 0 on their pixels; a host whose
// replacements make them opaque gets them opaque. Both window modes.
TEST_P(DeviceDrawingTest, TextAndHairlinesAreDrawnInTheFrameInTheirColour) {
    const DeviceDrawingCase c = GetParam();
    Dib32 frame(200, 100);
    DrawBubble(c.windowMode, c.opaqueReplacements, frame);
    bool sawText = false;
    for (size_t i = 0; i < seen.texts.size(); ++i)
        if (seen.texts[i] == L"Hello bubble") {
            sawText = true;
            EXPECT_EQ(seen.textXs[i], 20); // the field's left, gutter, margin and indent
        }
    EXPECT_TRUE(sawText) << seen.texts.size() << " ExtTextOutW calls, none with the field's text";
    EXPECT_NE(std::find(seen.textColours.begin(), seen.textColours.end(), kTextColour), seen.textColours.end());
    EXPECT_NE(std::find(seen.penColours.begin(), seen.penColours.end(), kLineColour), seen.penColours.end());
    for (SIZE drawnOn : seen.drawnOn) EXPECT_TRUE(drawnOn.cx == 200 && drawnOn.cy == 100);

    const uint8_t want = c.opaqueReplacements ? 255 : 0;
    const std::vector<uint8_t> text = AlphaOf(frame, {10, 10, 190, 40}, kTextColour);
    const std::vector<uint8_t> line = AlphaOf(frame, {95, 60, 105, 80}, kLineColour);
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(line.empty());
    for (uint8_t alpha : text) EXPECT_EQ(alpha, want) << "text";
    for (uint8_t alpha : line) EXPECT_EQ(alpha, want) << "hairline";
}

INSTANTIATE_TEST_SUITE_P(Modes, DeviceDrawingTest,
                         ::testing::Values(DeviceDrawingCase{L"Window", false},
                                           DeviceDrawingCase{L"Transparent", false},
                                           DeviceDrawingCase{L"Transparent", true}));

TEST_F(SystemCallsTest, SoundGoesThroughTheImportTable) {
    seen = {};
    devicePosition = 0;
    FakeWaveOut device(module_.get(), reinterpret_cast<void*>(&RecordWrite));
    ASSERT_TRUE(device.Applied()) << "an import of Flash.ocx is missing";
    site.position = {0, 0, 200, 100};
    ASSERT_EQ(S_OK, ole->SetClientSite(&site));
    ASSERT_EQ(S_OK, persist->Load(MovieStream(Bubble().Bytes()).get()));
    ASSERT_EQ(S_OK, ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, host.get(), &site.position));
    // The frame timer writes the mix; a busy machine may need a while.
    for (int i = 0; i < 50 && seen.pcm.size() < 2u * 4410; ++i) PumpMessages(100);

    EXPECT_EQ(seen.format.nSamplesPerSec, 44100u);
    EXPECT_EQ(seen.format.nChannels, 2);
    EXPECT_EQ(seen.format.wBitsPerSample, 16);
    ASSERT_GE(seen.pcm.size(), 2u * 4410);
    for (size_t f = 0; f < 4410; ++f) {
        double want = kAmplitude * std::sin(2 * std::numbers::pi * double(f) / kPeriod);
        ASSERT_NEAR(seen.pcm[2 * f], want, 4) << "left, frame " << f;
        ASSERT_NEAR(seen.pcm[2 * f + 1], want, 4) << "right, frame " << f;
    }
}

// A stream sound at 12 frames a second, 3675 samples a frame: the timeline
// goes as far as the device has played and no further. A movie loaded
// afterwards counts from what the device plays of its own mix.
TEST_F(SystemCallsTest, StreamSoundPacesFramesByTheDevicesPosition) {
    constexpr uint32_t kBlockFrames = 3675;
    swfgen::Movie m(20, 20, 12);
    m.SoundStreamHead(3, 44100, true, false, kBlockFrames);
    for (int frame = 0; frame < 20; ++frame) m.SoundStreamBlock(std::vector<uint8_t>(2 * kBlockFrames, 0)).ShowFrame();
    // Blocks are taken at once; the device has played what the test says.
    seen = {};
    devicePosition = 0;
    FakeWaveOut device(module_.get(), reinterpret_cast<void*>(&RecordWrite));
    ASSERT_TRUE(device.Applied()) << "an import of Flash.ocx is missing";
    site.position = {0, 0, 20, 20};
    ASSERT_EQ(S_OK, ole->SetClientSite(&site));
    ASSERT_EQ(S_OK, persist->Load(MovieStream(m.Bytes()).get()));
    ASSERT_EQ(S_OK, ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, host.get(), &site.position));
    long frame = -1;
    PumpMessages(300);
    ASSERT_EQ(S_OK, flash->CurrentFrame(&frame));
    EXPECT_EQ(frame, 0) << "ran ahead of a device that has played nothing";

    devicePosition = 2 * kBlockFrames + 100;
    for (int i = 0; i < 50 && frame < 2; ++i) {
        PumpMessages(100);
        ASSERT_EQ(S_OK, flash->CurrentFrame(&frame));
    }
    EXPECT_EQ(frame, 2);
    PumpMessages(300);
    ASSERT_EQ(S_OK, flash->CurrentFrame(&frame));
    EXPECT_EQ(frame, 2) << "ran ahead of the device";

    ASSERT_EQ(S_OK, persist->Load(MovieStream(m.Bytes()).get()));
    PumpMessages(300);
    ASSERT_EQ(S_OK, flash->CurrentFrame(&frame));
    EXPECT_EQ(frame, 0) << "the new movie took the old one's sound as its own";
}

} // namespace
} // namespace axplayer::testing
