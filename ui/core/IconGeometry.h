// The geometry of the slider icons (suns and half-filled discs), in pixels
// of the icon's window. Portable: no Windows header.
#pragma once

namespace orv::ui {

struct IconPoint {
    int x = 0;
    int y = 0;
    bool operator==(const IconPoint& o) const { return x == o.x && y == o.y; }
};

struct IconRay {
    IconPoint start;
    IconPoint step;
};

struct SunGeometry {
    int side = 0;      // a: the smaller side of the icon rectangle (window size + 1)
    int size = 0;      // s, odd
    int offset = 0;    // o
    int centre = 0;    // c
    int edge = 0;      // e
    int penWidth = 0;
    int radius = 0;    // of the centre disc
    IconRay rays[8];
    // The centre disc's ellipse box, right and bottom exclusive.
    int discLeft = 0, discTop = 0, discRight = 0, discBottom = 0;
};

// `width` and `height`: the icon rectangle (the window's size plus one).
SunGeometry MakeSun(int width, int height, bool bright);

struct DiscGeometry {
    int size = 0;     // d
    int offset = 0;   // o: the disc's square is (o, o, o + d, o + d)
    int split = 0;    // the vertical line the half fill starts at: o + (d + 1) / 2
    int penWidth = 0;
};

// `width` and `height`: the window's client size.
DiscGeometry MakeDisc(int width, int height);

}  // namespace orv::ui
