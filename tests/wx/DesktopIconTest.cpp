// The desktop's icon files are the program's own icon, image for image.
#include "res/Resources.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/mstream.h>

#include <string>

namespace {

TEST(WxDesktopIcon, ThePngsAreTheImagesOfIcon128)
{
    // wxWidgets reads only formats whose handler is registered. AddHandler takes ownership of the
    // object, so it is not deleted here.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const std::span<const unsigned char> ico = res::FindIcon(res::IDR_MAINFRAME);
    const struct {
        int index;
        const char* size;
    } images[] = {{0, "32x32"}, {1, "16x16"}};
    for (const auto& image : images) {
        SCOPED_TRACE(image.size);
        // Reading moves the stream on, so each image gets a new one from the start of the icon.
        wxMemoryInputStream in(ico.data(), ico.size());
        const wxImage fromIco(in, wxBITMAP_TYPE_ICO, image.index);
        const wxImage png(std::string(PQ_SOURCE_DIR "/desktop/icons/") + image.size + "/polyquill.png",
                          wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(fromIco.IsOk());
        ASSERT_TRUE(png.IsOk());
        ASSERT_EQ(fromIco.GetSize(), png.GetSize());
        int different = 0;
        for (int y = 0; y < png.GetHeight(); ++y)
            for (int x = 0; x < png.GetWidth(); ++x) {
                // An image without an alpha channel counts as fully opaque, 255, so it can equal
                // one that stores that value.
                const bool sameAlpha =
                    (fromIco.HasAlpha() ? fromIco.GetAlpha(x, y) : 255) == (png.HasAlpha() ? png.GetAlpha(x, y) : 255);
                // The colour under a fully transparent pixel is never seen, so it may differ; the
                // alpha itself must still agree.
                const bool transparent = png.HasAlpha() && png.GetAlpha(x, y) == 0;
                const bool sameColour = fromIco.GetRed(x, y) == png.GetRed(x, y) &&
                                        fromIco.GetGreen(x, y) == png.GetGreen(x, y) &&
                                        fromIco.GetBlue(x, y) == png.GetBlue(x, y);
                different += !sameAlpha || (!transparent && !sameColour);
            }
        EXPECT_EQ(different, 0);
    }
}

} // namespace
