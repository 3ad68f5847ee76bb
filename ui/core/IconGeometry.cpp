/*
 * Computes icon layouts in integers from the smaller side of the given rectangle, so the drawing
 * stays square and centred in that side. Negative sizes count as 0.
 */
#include "IconGeometry.h"

#include <algorithm>

namespace orv::ui {

SunGeometry MakeSun(int width, int height, bool bright) {
    SunGeometry g;
    const int a = std::max(std::min(width, height), 0);
    g.side = a;
    // The low bit makes the size odd, giving the sun a true middle pixel: side 33 gives 31 when
    // bright, 29 otherwise.
    const int s = (bright ? (a * 15 + 15) / 16 : (a + 1) * 14 / 16) | 1;
    g.size = s;
    g.offset = (a - s) / 2;
    g.centre = g.offset + s / 2;
    g.edge = g.offset + s;
    g.penWidth = (s + 31) / 32;
    const int c = g.centre, e = g.edge, gs = s / 5, f = s / 6;
    g.rays[0] = {{c, 0}, {0, gs}};
    g.rays[1] = {{c, e - 1}, {0, -gs}};
    g.rays[2] = {{0, c}, {gs, 0}};
    g.rays[3] = {{e - 1, c}, {-gs, 0}};
    g.rays[4] = {{e - f - 1, f}, {-f, f}};
    g.rays[5] = {{e - f - 1, e - f - 1}, {-f, -f}};
    g.rays[6] = {{f, e - f - 1}, {f, -f}};
    g.rays[7] = {{f, f}, {f, f}};
    g.radius = bright ? s / 4 : s / 6;
    g.discLeft = c - g.radius;
    g.discTop = c - g.radius;
    // The extra 1 makes the box 2 × radius + 1 wide, symmetric around the centre pixel.
    g.discRight = c + g.radius + 1;
    g.discBottom = c + g.radius + 1;
    return g;
}

DiscGeometry MakeDisc(int width, int height) {
    DiscGeometry g;
    const int a = std::max(std::min(width, height), 0);
    g.size = a * 12 / 16;
    g.offset = (a - g.size) / 2;
    g.split = g.offset + (g.size + 1) / 2;
    g.penWidth = (g.size + 31) / 32;
    return g;
}

}  // namespace orv::ui
