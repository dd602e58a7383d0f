// The Convert command of the main dialog as plain code: load, settle the
// texture sizes, write, report. Its surroundings come in as a ConvertHost,
// so it runs without any window.
#pragma once

#include "ase/ASE.h"
#include "conversion/TextureSizeOptions.h"
#include "t3d/WriteT3D.h"

#include <string>
#include <vector>

// What one run reads from the main dialog and its settings.
struct ConvertJob {
    std::string asePathName;
    std::string t3dPathName;
    std::string t3dFileName; // as the T3D name box shows it
    PolyFlags polyFlags = 0;
    bool useCustomFlags = false;
    bool promptForSize = false;
    int textureWidth = kDefaultTextureSize; // the settings' size when not prompting
    int textureHeight = kDefaultTextureSize;
    bool resetFiles = false;
};

// The five values the Results dialog shows.
struct ConversionResults {
    std::string fileName;
    std::string brushName;
    int polygons = 0;
    int textures = 0;
    int warnings = 0;
};

class ConvertHost {
public:
    virtual void SetBusyCursor(bool busy) = 0;
    virtual int Load(ASE& scene, const std::string& path) = 0;
    // A scene in another format than ASE, read as the command line reads it:
    // an ImportResult; embedded gets one size per material, 0 x 0 where the
    // file embeds no image.
    virtual int Import(ASE& scene, const std::string& path, std::vector<TEXTURESIZE>& embedded,
                       std::string& reason) = 0;
    // A refused ASE file: no owner, OK, warning icon.
    virtual void WarnRefused(const char* text, const char* caption) = 0;
    // Runs the size prompt under this caption; the size it holds afterwards,
    // however it was closed.
    virtual TEXTURESIZE AskTextureSize(const std::string& title) = 0;
    virtual int Write(const ASE& scene, const std::string& path, const std::vector<TEXTURESIZE>& sizes,
                      PolyFlags customFlags, bool deriveFlags) = 0;
    // A failed write: owned by the main dialog, OK and Cancel, no icon.
    virtual void ReportWriteFailure(const char* text, const char* caption) = 0;
    virtual void ShowResults(const ConversionResults& results) = 0;
    virtual void ResetControls() = 0;

protected:
    ~ConvertHost() = default;
};

void RunConvertCommand(const ConvertJob& job, ConvertHost& host);

// One size per material, element k for material k; prompts in material order.
// A material whose image the scene embeds (embedded[k] not 0 x 0) takes that
// image's size and is never asked about.
std::vector<TEXTURESIZE> SettleTextureSizes(const ASE& scene, const ConvertJob& job, ConvertHost& host,
                                            const std::vector<TEXTURESIZE>& embedded = {});

struct RefusalMessage {
    const char* caption;
    const char* text;
};

// The warning for a load result other than 0.
RefusalMessage RefusalMessageFor(int loadResult);

// The warning for a scene of another format that its importer refused;
// reason names the format.
std::string ImportRefusalText(const std::string& reason);
inline constexpr const char* kImportRefusalCaption = "Invalid scene file";

// Shown for every target the conversion may not replace (see TargetRule.h).
inline constexpr const char* kSceneTargetText =
    "The T3D file is an ASE file, which the conversion would\noverwrite. Aborting conversion.";
inline constexpr const char* kSceneTargetCaption = "Invalid T3D file";

inline constexpr const char* kConversionErrorText =
    "Unable to perform conversion. The ASE file may not contain the required data.";
inline constexpr const char* kConversionErrorCaption = "Conversion Error";
