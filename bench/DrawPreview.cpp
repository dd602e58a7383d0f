// Draws the picture of a written T3D file, as --preview does after a
// conversion, so bench/run can time the drawing alone.
//
// usage: draw_preview IN.t3d OUT.svg|OUT.png

#include "preview/WritePreview.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: draw_preview IN.t3d OUT.svg|OUT.png\n");
        return 2;
    }
    return WritePreviewOfFile(argv[1], argv[2]) == PREVIEW_WRITTEN ? 0 : 4;
}
