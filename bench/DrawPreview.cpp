// Draws the picture of a written T3D file, as --preview does after a
// conversion, so bench/run can time the drawing alone.
//
// usage: draw_preview IN.t3d OUT.svg|OUT.png

#include "preview/WritePreview.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: draw_preview IN.t3d OUT.svg|OUT.png\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 3;
    }
    return WritePreview(text.str(), argv[2]) == PreviewResult::kWritten ? 0 : 4;
}
