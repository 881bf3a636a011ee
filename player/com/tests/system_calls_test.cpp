// The calls of Flash.ocx a host redirects: device text through ExtTextOutW,
// hairlines through LineTo, sound through waveOut. The test patches the
// loaded control's import table itself, as the runtime does, and watches.
#include <gtest/gtest.h>
#include <windows.h>

#include <mmsystem.h> // after windows.h, which it needs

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

// What the replacements saw.
struct Seen {
    std::vector<std::wstring> texts;
    int lines = 0;
    std::vector<int16_t> pcm; // as written, interleaved stereo
    WAVEFORMATEX format = {};
} seen;

void* realExtTextOutW = nullptr;
void* realLineTo = nullptr;

BOOL WINAPI RecordExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                              const INT* dx) {
    seen.texts.emplace_back(text, count);
    return reinterpret_cast<decltype(&::ExtTextOutW)>(realExtTextOutW)(dc, x, y, options, rect, text, count, dx);
}

BOOL WINAPI RecordLineTo(HDC dc, int x, int y) {
    ++seen.lines;
    return reinterpret_cast<decltype(&::LineTo)>(realLineTo)(dc, x, y);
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
MMRESULT WINAPI FakeReset(HWAVEOUT) { return MMSYSERR_NOERROR; }
MMRESULT WINAPI FakeClose(HWAVEOUT) { return MMSYSERR_NOERROR; }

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
    m.Place(1, m.DefineEditText(e));
    swfgen::Shape s;
    swfgen::Shape::LineOptions o;
    s.Line(s.LineStyle(0, {0, 0, 0}, o)).MoveTo(10, 60).LineTo(190, 80);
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

    ax::UniqueModule module_;
};

TEST_F(SystemCallsTest, DeviceTextHairlinesAndSoundGoThroughTheImportTable) {
    seen = {};
    HMODULE ocx = module_.get();
    ImportPatch text(ocx, "gdi32.dll", "ExtTextOutW", reinterpret_cast<void*>(&RecordExtTextOutW));
    ImportPatch line(ocx, "gdi32.dll", "LineTo", reinterpret_cast<void*>(&RecordLineTo));
    ImportPatch open(ocx, "winmm.dll", "waveOutOpen", reinterpret_cast<void*>(&FakeOpen));
    ImportPatch prepare(ocx, "winmm.dll", "waveOutPrepareHeader", reinterpret_cast<void*>(&FakePrepare));
    ImportPatch write(ocx, "winmm.dll", "waveOutWrite", reinterpret_cast<void*>(&RecordWrite));
    ImportPatch unprepare(ocx, "winmm.dll", "waveOutUnprepareHeader", reinterpret_cast<void*>(&FakeUnprepare));
    ImportPatch reset(ocx, "winmm.dll", "waveOutReset", reinterpret_cast<void*>(&FakeReset));
    ImportPatch close(ocx, "winmm.dll", "waveOutClose", reinterpret_cast<void*>(&FakeClose));
    for (const ImportPatch* p : {&text, &line, &open, &prepare, &write, &unprepare, &reset, &close})
        ASSERT_TRUE(p->Applied()) << "an import of Flash.ocx is missing";
    realExtTextOutW = text.Original();
    realLineTo = line.Original();

    site.position = {0, 0, 200, 100};
    ASSERT_EQ(S_OK, ole->SetClientSite(&site));
    ASSERT_EQ(S_OK, persist->Load(MovieStream(Bubble().Bytes()).get()));
    ASSERT_EQ(S_OK, ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, host.get(), &site.position));
    PumpMessages(400);
    Dib32 frame(200, 100);
    frame.Fill(0);
    RECTL bounds = {0, 0, 200, 100};
    ASSERT_EQ(S_OK,
              view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, frame.dc(), &bounds, nullptr, nullptr, 0));

    bool sawText = false;
    for (const auto& t : seen.texts) sawText |= t == L"Hello bubble";
    EXPECT_TRUE(sawText) << seen.texts.size() << " ExtTextOutW calls, none with the field's text";
    EXPECT_GT(seen.lines, 0);
    // The field's text is painted: some pixel of its box has colour now.
    bool painted = false;
    for (int y = 10; y < 40 && !painted; ++y)
        for (int x = 10; x < 190 && !painted; ++x)
            painted = (frame.At(x, y) >> 24) != 0 && frame.At(x, y) != 0xFFFFFFFF;
    EXPECT_TRUE(painted);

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

} // namespace
} // namespace axplayer::testing
