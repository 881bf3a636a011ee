#pragma once
// How many times the background music plays, and what each notification of
// the media device leads to.
#include <cstdint>

namespace ax {

class MusicRepeat {
public:
    // A fresh open: `playCount` plays in all, 0 for no end.
    void Start(int32_t playCount) { loopsLeft_ = playCount == 0 ? INT32_MAX : playCount; }
    int32_t LoopsLeft() const { return loopsLeft_; }

    enum class Step { Close, PlayAgain, Stop };
    // After a notification, with the device stopped or not: a stopped device
    // was rewound and plays again while plays are left; one still busy is
    // stopped, and its stop notification comes back here.
    Step AfterNotify(bool stopped) {
        if (!stopped) return Step::Stop;
        if (loopsLeft_ <= 1) return Step::Close;
        --loopsLeft_;
        return Step::PlayAgain;
    }

private:
    int32_t loopsLeft_ = 0;
};

} // namespace ax
