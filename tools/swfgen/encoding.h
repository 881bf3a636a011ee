#pragma once
// The value encoders the tag writers of swfgen share.
#include <cstdint>

#include "swfgen/swfgen.h"

namespace axplayer::swfgen {

int32_t Twips(double px);
void WriteRgb(BitWriter& w, Color c, bool alpha);
void WriteRect(BitWriter& w, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax);
void WriteMatrix(BitWriter& w, const Matrix& m);

} // namespace axplayer::swfgen
