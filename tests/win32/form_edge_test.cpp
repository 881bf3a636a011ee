// The skinned frame on a real window: its window procedure in front of the
// form's, the sizing band and caption bar it answers, the movie area, the
// region cut by the transparent colour, and the region made in batches.
#include <gtest/gtest.h>

#include "base/unique_handle.h"
#include "skin/orv_form_edge.h"
#include "skin/skin_drawing.h"
#include "skin/skin_geometry.h"

namespace ax {
namespace {

LRESULT CALLBACK PlainFormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(window, message, wParam, lParam);
}

// A borderless 200 x 150 form at (100, 100).
UniqueWindow MakeForm() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainFormProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "AxFormEdgeTest";
    ::RegisterClassA(&wc);
    return UniqueWindow(::CreateWindowExA(0, "AxFormEdgeTest", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                                          nullptr, wc.hInstance, nullptr));
}

// Corners 20 x 24 with a key-coloured outer pixel, a caption bar 24 high,
// sides 8 wide, a bottom edge 10 high.
BorderScheme Frame() {
    BorderScheme s;
    s.pictures[kFrameCornerTop] = SkinImage::Filled(20, 24, 0x404040);
    s.pictures[kFrameCornerTop].At(0, 0) = 0xFF00FF;
    s.pictures[kFrameEdgeTop] = SkinImage::Filled(4, 24, 0x505050);
    s.pictures[kFrameCornerBottom] = SkinImage::Filled(20, 10, 0x606060);
    s.pictures[kFrameEdgeBottom] = SkinImage::Filled(4, 10, 0x707070);
    s.pictures[kFrameEdgeSide] = SkinImage::Filled(8, 4, 0x808080);
    s.TransparentColor = 0x00FF00FF;
    s.Transparent = true;
    return s;
}

LRESULT HitAt(HWND form, int x, int y) { return ::SendMessageA(form, WM_NCHITTEST, 0, MAKELPARAM(100 + x, 100 + y)); }

TEST(FormEdge, HooksAnswersTheBandsAndCutsTheRegion) {
    UniqueWindow form = MakeForm();
    ASSERT_TRUE(form);
    HWND w = form.get();
    const auto proc = ::GetWindowLongPtrA(w, GWLP_WNDPROC);
    {
        TOrvFormEdge edge(w);
        edge.SetSizingWidth(5);
        bool overButton = false;
        edge.ControlAt = [&](POINT p, bool) {
            return overButton && p.x >= 150 && p.x < 166 && p.y < 20 ? 0 : kNoControl;
        };
        int asked = 0;
        edge.OnDragQuery = [&](int, bool& allow) {
            ++asked;
            allow = false;
        };
        edge.LoadFromStream(WriteBorderScheme(Frame()));
        ASSERT_TRUE(edge.Hooked());
        EXPECT_NE(::GetWindowLongPtrA(w, GWLP_WNDPROC), proc);
        EXPECT_EQ(edge.ClientArea(), (Rect{8, 24, 192, 140}));
        EXPECT_EQ(HitAt(w, 2, 70), HTLEFT);
        EXPECT_EQ(HitAt(w, 198, 148), HTBOTTOMRIGHT);
        EXPECT_EQ(HitAt(w, 100, 12), HTCAPTION);
        overButton = true;
        EXPECT_EQ(HitAt(w, 155, 12), HTCLIENT); // the drag query said no
        EXPECT_GT(asked, 0);
        EXPECT_EQ(HitAt(w, 100, 80), HTCLIENT);

        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(::GetWindowRgn(w, region), ERROR);
        EXPECT_FALSE(::PtInRegion(region, 0, 0));   // the key colour is cut out
        EXPECT_FALSE(::PtInRegion(region, 199, 0)); // and its mirror image
        EXPECT_TRUE(::PtInRegion(region, 1, 0));
        EXPECT_TRUE(::PtInRegion(region, 100, 80)); // the movie area stays
        ::DeleteObject(region);

        // Pictures whose top edge and corner differ in height: no frame at all.
        BorderScheme odd = Frame();
        odd.pictures[kFrameEdgeTop] = SkinImage::Filled(4, 20, 0x505050);
        edge.LoadFromStream(WriteBorderScheme(odd));
        EXPECT_FALSE(edge.Hooked());
        EXPECT_EQ(::GetWindowLongPtrA(w, GWLP_WNDPROC), proc);
        EXPECT_EQ(edge.ClientArea(), (Rect{0, 0, 200, 150}));
        HRGN none = ::CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(::GetWindowRgn(w, none), ERROR);
        ::DeleteObject(none);

        // A wrong signature is reported, and the frame is prepared again.
        edge.LoadFromStream(WriteBorderScheme(Frame()));
        std::vector<uint8_t> bad = WriteBorderScheme(Frame());
        bad[0] ^= 1;
        EXPECT_THROW(edge.LoadFromStream(bad), Error);
    }
    // Gone with the component.
    EXPECT_EQ(::GetWindowLongPtrA(w, GWLP_WNDPROC), proc);
}

TEST(FormEdge, FormDestroyedFirstLeavesTheComponentUnhooked) {
    UniqueWindow form = MakeForm();
    TOrvFormEdge edge(form.get());
    edge.LoadFromStream(WriteBorderScheme(Frame()));
    ASSERT_TRUE(edge.Hooked());
    form.reset();
    EXPECT_FALSE(edge.Hooked());
}

TEST(SkinRegion, BatchesMakeTheSameRegionAsOneBatch) {
    // A checkerboard gives one rectangle per opaque pixel: 2500 of them.
    SkinImage image = SkinImage::Filled(100, 50, 0xFF00FF);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = y % 2; x < image.width; x += 2) image.At(x, y) = 0x000000;
    const auto runs = RegionRuns(image, 0x00FF00FF, 0);
    ASSERT_EQ(runs.size(), 2500u);
    UniqueGdiObject batched(RegionFromRuns(runs));
    UniqueGdiObject whole(RegionFromRuns(runs, runs.size()));
    ASSERT_TRUE(batched);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(::EqualRgn(static_cast<HRGN>(batched.get()), static_cast<HRGN>(whole.get())));
    EXPECT_TRUE(::PtInRegion(static_cast<HRGN>(batched.get()), 0, 0));
    EXPECT_FALSE(::PtInRegion(static_cast<HRGN>(batched.get()), 1, 0));
    EXPECT_TRUE(::PtInRegion(static_cast<HRGN>(batched.get()), 99, 49));
    EXPECT_FALSE(::PtInRegion(static_cast<HRGN>(batched.get()), 98, 49));
}

} // namespace
} // namespace ax
