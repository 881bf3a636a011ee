#pragma once
// What scripts draw into a clip with the drawing API, kept as a shape the
// renderer draws under the clip's children: each beginFill starts a style
// group with that fill, line styles join the group they are set in, and an
// open fill is closed back to where it began.
#include <functional>
#include <memory>

#include "avm1/script_target.h"
#include "swf/shape.h"

namespace axplayer {

class ClipDrawing final : public avm1::Drawing {
public:
    // `changed` is told after every change (the stage repaints).
    explicit ClipDrawing(std::function<void()> changed) : changed_(std::move(changed)) {}

    bool LineStyle(const avm1::LineStyleSpec* style) override;
    bool BeginFill(uint32_t color, double alpha) override;
    bool BeginGradientFill(const avm1::GradientFill& fill) override;
    bool EndFill() override;
    bool MoveTo(double x, double y) override;
    bool LineTo(double x, double y) override;
    bool CurveTo(double cx, double cy, double x, double y) override;
    void Clear() override;

    // The drawing as it is now; null while nothing is drawn. A shape once
    // handed out never changes: a later change makes a new one.
    std::shared_ptr<const ShapeDef> Shape() const;

    // Edges one clip may hold.
    static constexpr size_t kMaxEdges = 100'000;

private:
    bool StartFill(FillStyle fill);
    void CloseFill();
    bool AddEdge(bool curve, double cx, double cy, double x, double y);
    void Changed();

    std::function<void()> changed_;
    ShapeDef shape_;
    bool haveBounds_ = false;
    mutable std::shared_ptr<const ShapeDef> snapshot_;
    uint32_t fill_ = 0, line_ = 0; // 1-based into shape_'s lists, 0: none
    int32_t penX_ = 0, penY_ = 0;  // twips
    int32_t startX_ = 0, startY_ = 0;
};

} // namespace axplayer
