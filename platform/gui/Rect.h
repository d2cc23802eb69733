#pragma once
// Integer points and rectangles in client pixels. A rectangle includes its
// left and top edges and excludes its right and bottom edges.
struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    // The rectangle moved inwards by dx on the left and right and dy on the
    // top and bottom (outwards for negative values).
    TRect Shrunk(int dx, int dy) const { return {Left + dx, Top + dy, Right - dx, Bottom - dy}; }
    TRect Shrunk(int d) const { return Shrunk(d, d); }
    friend bool operator==(const TRect&, const TRect&) = default;
};
