// What a conversion may write over, for every driver: the single command
// line, the batch and the main dialog's Convert. Nothing is lost but a file
// the program could have written itself.
#pragma once

#include <string>

enum class TargetVerdict {
    kWritable,   // missing, empty, not a plain file, or of the kind to be written
    kTheScene,   // the scene being converted, under any name
    kAseScene,   // another ASE scene
    kNotBrush,   // a file that is no brush document (its first word is not Begin)
    kNotPicture, // a file that is no SVG or PNG picture
    kTheBrush,   // the brush document the same run writes
};

// The brush document may replace a missing or empty file, or one whose first
// word is "Begin" (in any case, after a UTF-8 byte-order mark). A path that is
// no plain file (a device, a pipe) is the writer's to try.
TargetVerdict CheckBrushTarget(const std::string& scenePath, const std::string& t3dPath);

// The picture may replace a missing or empty file, an SVG or a PNG picture,
// but neither the scene nor the brush of its run.
TargetVerdict CheckPictureTarget(const std::string& scenePath, const std::string& t3dPath,
                                 const std::string& picturePath);

// What the file is, for a message that names it: "an ASE scene".
const char* TargetDescription(TargetVerdict verdict);

// The command line's one line for a refused target, naming it and saying how
// to convert several scenes.
std::string TargetRefusal(TargetVerdict verdict, const std::string& path);

// The refusal of the first target of a single conversion that may not be
// written: the brush's, then the picture's (none when picturePath is empty);
// empty when both may be.
std::string TargetsRefusal(const std::string& scenePath, const std::string& t3dPath, const std::string& picturePath);
