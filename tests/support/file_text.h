// A file's whole content, byte for byte, for tests that compare what a
// program wrote; empty when the file cannot be read.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

inline std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Width and height of a PNG file, from its header; 0 x 0 for anything else.
inline std::pair<int, int> PngSize(const std::string& path) {
    std::string bytes = ReadFileText(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        return (int)(((uint32_t)(uint8_t)bytes[at] << 24) | ((uint32_t)(uint8_t)bytes[at + 1] << 16) |
                     ((uint32_t)(uint8_t)bytes[at + 2] << 8) | (uint32_t)(uint8_t)bytes[at + 3]);
    };
    return {be32(16), be32(20)};
}
