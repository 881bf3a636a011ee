#pragma once
// A minimal PNG decoder for the files the reference tests keep: 8-bit RGBA
// or RGB, not interlaced, any row filter.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace axplayer::swfdump {

struct PngImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // width*height*4, top row first
};

// Throws std::runtime_error for anything else or damaged data.
PngImage DecodePng(std::span<const uint8_t> png);
std::vector<uint8_t> ReadFile(const std::string& path);

} // namespace axplayer::swfdump
