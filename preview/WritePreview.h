// A picture of a written brush beside its T3D file.
#pragma once

#include <string>
#include <string_view>

enum PreviewResult : int {
    PREVIEW_WRITTEN,
    PREVIEW_NOT_WRITTEN, // the picture file could not be written
    PREVIEW_UNSUPPORTED, // a name not ending in .svg, or .png in a build without cairo
    PREVIEW_NOT_READ,    // the T3D file could not be read
};

// Draws the brush of a T3D document (the text as written) and writes the
// sheet as SVG or PNG, chosen by the path's extension in either case.
PreviewResult WritePreview(std::string_view t3dDocument, const std::string& path);

// The same for a T3D file on disk; kNotRead when it cannot be read.
PreviewResult WritePreviewOfFile(const std::string& t3dPath, const std::string& path);

// Whether this build writes .png pictures.
bool PreviewWritesPng();

// For a picture that was not written: when the library that draws it cannot
// be loaded, why, naming the package to install; else empty.
std::string PictureLibraryProblem(const std::string& path);

// Whether WritePreview takes the name: .svg, or .png where the build writes it.
bool PreviewNameAccepted(const std::string& path);
