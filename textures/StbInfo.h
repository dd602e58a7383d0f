// stb_image's header readers, each built alone with only its own format, so
// that a file failing its format is never retried as another.
#pragma once

#include "textures/HeaderSource.h"

bool StbPngSize(HeaderSource& source, int& width, int& height);
bool StbBmpSize(HeaderSource& source, int& width, int& height);
bool StbTgaSize(HeaderSource& source, int& width, int& height);
