// The movie's lifetime: persistence stream, files named by URL, links the
// movie opens.
#include <hlink.h>
#include <urlmon.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "base/unique_handle.h"
#include "com_guard.h"
#include "flash_control.h"
#include "wide_text.h"

namespace axplayer {
namespace {

// The persistence stream: this magic, the SWF length (both little-endian
// 32-bit), then the SWF file.
constexpr uint32_t kStreamMagic = 0x55665566;
constexpr size_t kStreamHeaderSize = 8;
// Larger than any movie we play; keeps a corrupt length from allocating gigabytes.
constexpr uint32_t kMaxMovieBytes = 256u << 20;
// Larger files are mapped rather than read.
constexpr uint32_t kMappedFileBytes = 64u << 10;
constexpr char kFsCommandPrefix[] = "FSCommand:";

uint32_t ReadLe32(const uint8_t* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void WriteLe32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads exactly size bytes; a stream that ends early is an error.
HRESULT ReadExactly(IStream* stream, uint8_t* buffer, size_t size) {
    while (size > 0) {
        ULONG chunk = static_cast<ULONG>(std::min<size_t>(size, 1u << 20));
        ULONG read = 0;
        HRESULT hr = stream->Read(buffer, chunk, &read);
        if (FAILED(hr)) return hr;
        if (read == 0) return STG_E_READFAULT;
        buffer += read;
        size -= read;
    }
    return S_OK;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t length = std::strlen(prefix);
    return text.size() >= length && _strnicmp(text.c_str(), prefix, length) == 0;
}

void ReportError(const char* what) {
    std::string text = std::string("Flash.ocx: ") + what + "\n";
    ::OutputDebugStringA(text.c_str());
}

} // namespace

STDMETHODIMP FlashControl::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_ShockwaveFlash;
    return S_OK;
}

STDMETHODIMP FlashControl::IsDirty() { return S_FALSE; }

STDMETHODIMP FlashControl::InitNew() {
    RetirePlayer();
    movieBytes_.clear();
    return S_OK;
}

STDMETHODIMP FlashControl::Load(LPSTREAM stream) {
    if (!stream) return E_POINTER;
    return Guarded([&] {
        uint8_t header[kStreamHeaderSize];
        if (HRESULT hr = ReadExactly(stream, header, sizeof(header)); FAILED(hr)) return hr;
        if (ReadLe32(header) != kStreamMagic) {
            ReportError("the stream does not start with 66 55 66 55");
            return STG_E_INVALIDHEADER;
        }
        uint32_t length = ReadLe32(header + 4);
        if (length > kMaxMovieBytes) {
            ReportError("the stream's movie length is too large");
            return STG_E_INVALIDHEADER;
        }
        std::vector<uint8_t> bytes(length);
        if (HRESULT hr = ReadExactly(stream, bytes.data(), bytes.size()); FAILED(hr)) {
            ReportError("the stream ends before the movie does");
            return hr;
        }
        return LoadMovieBytes(std::move(bytes));
    });
}

STDMETHODIMP FlashControl::Save(LPSTREAM stream, BOOL) {
    if (!stream) return E_POINTER;
    uint8_t header[kStreamHeaderSize];
    WriteLe32(header, kStreamMagic);
    WriteLe32(header + 4, static_cast<uint32_t>(movieBytes_.size()));
    HRESULT hr = stream->Write(header, sizeof(header), nullptr);
    if (SUCCEEDED(hr) && !movieBytes_.empty())
        hr = stream->Write(movieBytes_.data(), static_cast<ULONG>(movieBytes_.size()), nullptr);
    return hr;
}

STDMETHODIMP FlashControl::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    size->QuadPart = kStreamHeaderSize + movieBytes_.size();
    return S_OK;
}

HRESULT FlashControl::LoadMovieBytes(std::vector<uint8_t> bytes) {
    std::unique_ptr<MoviePlayer> player;
    try {
        player = MoviePlayer::Load(bytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        ReportError(error.what());
        return E_FAIL;
    }
    readyState_ = READYSTATE_LOADING;
    events_.FireReadyStateChange(readyState_);

    // The callbacks of a movie the host has replaced in the meantime (from
    // one of its own commands) go nowhere.
    MoviePlayer* movie = player.get();
    player->OnGetUrl = [this, movie](const std::string& url, const std::string& target) {
        if (movie == player_.get()) HandleGetUrl(url, target);
    };
    player->OnReadText = [this](const std::string& url, std::string& text) {
        std::vector<uint8_t> bytes;
        if (FAILED(ReadUrlFile(FromUtf8(url), bytes))) return false;
        text.assign(bytes.begin(), bytes.end());
        return true;
    };
    // Key.isDown asks the system, as the player does, so the host's key
    // redirections apply.
    player->KeyState = [](int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; };
    player->Device = canvas_;
    player->KeyToggled = [](int virtualKey) { return (GetKeyState(virtualKey) & 1) != 0; };
    // A stream sound paces the frames by what the wave device has played.
    player->HeardFrames = [this] { return audio_.HeardFrames(); };
    player->SetLoop(loop_);
    player->NeedsRedraw = true;
    // The movie is the control's before its first frame runs: that frame's
    // commands reach the host, which may call back into the control. The
    // movie it replaces may be the one whose command is being handled.
    RetirePlayer();
    audio_.Restart();
    player_ = std::move(player);
    movieBytes_ = std::move(bytes);
    // Variables the host set before the load are there for the first frame.
    std::vector<std::pair<std::string, std::string>> pending = std::move(pendingVariables_);
    pendingVariables_.clear();
    for (const auto& [name, value] : pending) movie->SetVariable(name, value);
    if (movie == player_.get()) {
        if (playing_)
            movie->Play();
        else
            movie->Stop();
    }
    StartFrameTimer();

    events_.FireProgress(100);
    readyState_ = READYSTATE_COMPLETE;
    events_.FireReadyStateChange(readyState_);
    AfterPlayerCall();
    return S_OK;
}

HRESULT FlashControl::ReadUrlFile(const std::wstring& url, std::vector<uint8_t>& bytes) const {
    std::wstring path = ResolveUrl(url);
    constexpr wchar_t kFileScheme[] = L"file:///";
    if (_wcsnicmp(path.c_str(), kFileScheme, std::size(kFileScheme) - 1) == 0)
        path.erase(0, std::size(kFileScheme) - 1);
    // ANSI file calls, as hosts redirect these to their own packed files.
    std::string ansiPath(path.size() * 2 + 1, '\0');
    int length = ::WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, ansiPath.data(), static_cast<int>(ansiPath.size()),
                                       nullptr, nullptr);
    if (length <= 0) return E_INVALIDARG;
    // Probed first: a missing file ends here with the system's error.
    WIN32_FIND_DATAA found{};
    HANDLE search = ::FindFirstFileA(ansiPath.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(::GetLastError());
    ::FindClose(search);
    ax::UniqueFile file(::CreateFileA(ansiPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return HRESULT_FROM_WIN32(::GetLastError());
    DWORD size = ::GetFileSize(file.get(), nullptr);
    if (size == INVALID_FILE_SIZE || size > kMaxMovieBytes) return E_FAIL;
    bytes.assign(size, 0);
    if (size >= kMappedFileBytes && ReadMapped(file.get(), bytes)) return S_OK;
    DWORD read = 0;
    if (size > 0 && (!::ReadFile(file.get(), bytes.data(), size, &read, nullptr) || read != size)) return E_FAIL;
    return S_OK;
}

bool FlashControl::ReadMapped(HANDLE file, std::vector<uint8_t>& bytes) {
    // Files the system cannot map (a host's own handles among them) are read instead.
    ax::UniqueKernelHandle mapping(::CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) return false;
    ax::UniqueMappedView view(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, bytes.size()));
    if (!view) return false;
    std::memcpy(bytes.data(), view.get(), bytes.size());
    return true;
}

HRESULT FlashControl::LoadMovieFile(const std::wstring& url) {
    std::vector<uint8_t> bytes;
    if (HRESULT hr = ReadUrlFile(url, bytes); FAILED(hr)) return hr;
    return LoadMovieBytes(std::move(bytes));
}

std::wstring FlashControl::ResolveUrl(const std::wstring& url) const {
    // Absolute paths and URLs with a scheme stand as they are.
    bool hasScheme = url.find(L':') != std::wstring::npos;
    if (hasScheme || url.starts_with(L"\\") || url.starts_with(L"/")) return url;
    std::wstring base = base_;
    if (base.empty()) {
        // Relative to the program that hosts the control.
        char modulePath[MAX_PATH] = {};
        DWORD length = ::GetModuleFileNameA(nullptr, modulePath, MAX_PATH);
        std::string directory(modulePath, length);
        directory.erase(directory.find_last_of("\\/") + 1);
        int size = ::MultiByteToWideChar(CP_ACP, 0, directory.data(), static_cast<int>(directory.size()), nullptr, 0);
        base.assign(size, L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, directory.data(), static_cast<int>(directory.size()), base.data(), size);
    } else if (!base.ends_with(L"\\") && !base.ends_with(L"/")) {
        base += L'\\';
    }
    return base + url;
}

void FlashControl::HandleGetUrl(const std::string& url, const std::string& target) {
    // The host may load another movie or run a message loop while it handles
    // the command; the movie that sent it is in the middle of its actions
    // until the host returns.
    ++hostCommandDepth_;
    auto leave = ax::ScopeExit([this] { --hostCommandDepth_; });
    if (StartsWithNoCase(url, kFsCommandPrefix)) {
        events_.FireFSCommand(FromUtf8(url.substr(std::size(kFsCommandPrefix) - 1)), FromUtf8(target));
        return;
    }
    // Other links open in the user's browser, through the system's hyperlink navigation.
    ax::ComPtr<IMoniker> moniker;
    std::wstring resolved = ResolveUrl(FromUtf8(url));
    if (FAILED(::CreateURLMoniker(nullptr, resolved.c_str(), moniker.put()))) return;
    std::wstring frame = FromUtf8(target);
    ::HlinkSimpleNavigateToMoniker(moniker.get(), nullptr, frame.empty() ? nullptr : frame.c_str(),
                                   static_cast<IShockwaveFlash*>(this), nullptr, nullptr, HLNF_OPENINNEWWINDOW, 0);
}

} // namespace axplayer
