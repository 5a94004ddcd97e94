#pragma once
// A position in the script text, and how the parser's messages name it.

#include <cstdint>
#include <string>

struct TStreamPoint {
    int32_t Line = 1;    // counted from 1
    int32_t Pos = 0;     // within the line, as the parser counts
    int64_t Offset = 0;  // of the byte, from the start of the text
};

// "at line <Line>, pos <Pos>"
inline std::string PositionText(const TStreamPoint& point) {
    return "at line " + std::to_string(point.Line) + ", pos " + std::to_string(point.Pos);
}
