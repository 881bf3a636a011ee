#pragma once
// A minimal PNG encoder (8-bit RGBA, no filtering, zlib from the system).
#include <cstdint>
#include <string>
#include <vector>

namespace axplayer::swfdump {

// `rgba` holds width*height*4 bytes, top row first. Throws std::runtime_error.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int width, int height);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace axplayer::swfdump
