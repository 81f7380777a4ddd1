// Writes RGB images as PNG files (for screenshots a reviewer looks at).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// rgb holds width * height pixels, three bytes each, the top row first.
bool write_png(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgb);
