// Many scenes in one run: the files named and the scenes of the folders
// named, each converted as a single conversion would convert it, several at
// a time.
#pragma once

#include "conversion/ConvertFile.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class CConverterCommandLine;

struct BatchFile {
    std::string asePath;
    std::string t3dPath;
    std::string picturePath; // empty: no picture
};

// The files to convert, in the order given (a folder's in name order), each
// once, with its T3D path: beside it, or in outDir when not empty; and when
// pictureDir is not empty, its picture there, named after its T3D file with
// .svg. False with why when a folder cannot be listed, two files would write
// one T3D path or one picture, or a path to write names an input or another
// ASE scene: then nothing may be written.
bool PlanBatch(const std::vector<std::string>& paths, bool recursive, const std::string& outDir,
               const std::string& pictureDir, std::vector<BatchFile>& files, std::string& why);

struct BatchSettings {
    unsigned jobs = 1;
    bool verbose = false;
    bool progress = false; // "[12/40] name.ase" on diagnostics, replaced in place
    // Makes one file's conversion from its two paths.
    std::function<FileConversion(const BatchFile&)> conversionFor;
};

// Converts every file, says what failed or warned and the count; returns 0
// when every file converted, else the highest status of a failed one.
// diagnostics takes the progress and the failures and warnings, output the
// count and the verbose lines; each file's lines are written whole.
int RunBatch(const std::vector<BatchFile>& files, const BatchSettings& settings, std::ostream* diagnostics,
             std::ostream* output);

// --batch from a parsed, valid command line.
int ConvertBatchFromCommandLine(const CConverterCommandLine& cmdInfo, bool progress, std::ostream* diagnostics,
                                std::ostream* output);
