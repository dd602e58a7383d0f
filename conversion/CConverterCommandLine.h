// The command-line grammar: nothing; a flag UNINSTALL (later parameters
// ignored); or an ASE path, an optional T3D path and an optional flag holding
// a decimal polygon flag word. Named options ("--" and a letter) may stand
// anywhere; the other parameters keep that grammar among themselves.
#pragma once

#include "base/Text.h"
#include "conversion/CCommandLineInfo.h"
#include "conversion/TextureSizeOptions.h"
#include "conversion/Placement.h"

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the named options ask for; each option of the table below stores
// into one field.
struct CommandLineOptions {
    bool help = false;
    bool version = false;
    bool verbose = false;
    bool lenient = false;
    std::string preview;         // the picture to write after a conversion; empty: none
    TextureSizeOptions textures; // --texture-size, --textures
    bool yUp = true;             // --up: the up axis of a scene in another format than ASE
    bool upGiven = false;        // --up was given: it overrides the axes a file declares
    Placement placement;
    // --flags N: the flag word, in either mode.
    bool flagsGiven = false;
    std::string flagsText;
    // --merge, and its --max-corners N (0: not given).
    bool merge = false;
    int maxCorners = 0;
    // --batch and what only it takes.
    bool batch = false;
    bool recursive = false;
    std::string outDir;
    unsigned jobs = 0; // 0: the usable cores
};

// One named option: "--name", or "--name VALUE" / "--name=VALUE" when it
// takes a value.
struct CommandLineOption {
    std::string_view name;      // behind "--"
    std::string_view shortName; // behind "-" ("v"), or empty
    std::string_view value;     // its placeholder in the help ("DIR"); empty: takes no value
    std::string_view help;      // one line for --help
    // Stores the value (empty for an option without one); false with why
    // when the value is not valid.
    bool (*store)(CommandLineOptions& options, std::string_view value, std::string& why);
};

// Every named option, one row each.
std::span<const CommandLineOption> CommandLineOptionTable();

class CConverterCommandLine : public CCommandLineInfo {
public:
    CConverterCommandLine();

    void ParseParam(const char* param, bool flag, bool last) override;

    // A named option: stored, or the line made invalid. argument is the
    // whole word as typed; value its value, when one was given.
    void ParseOption(const CommandLineOption& option, std::string_view argument, std::string_view value);
    // The next parameter exactly as typed, flag marker included, for the
    // reason of an invalid line.
    void NoteTyped(std::string typed) { m_strTyped = std::move(typed); }
    // A word that looks like a named option but is none of the table.
    void RejectUnknownOption(std::string_view argument);
    // An option given in a form it does not take.
    void RejectOption(std::string reason);

    bool HasParams() const { return m_nParamCount != 0 || m_bInvalid; }
    bool IsValid() const { return !m_bInvalid; }
    bool IsUninstall() const { return m_bUninstall; }
    const std::string& GetASEPath() const { return m_strASEPath; }
    // The T3D path given, or the one derived from the ASE path.
    std::string GetT3DPath() const;
    bool HasPolyFlags() const { return (m_nParamCount == 3 && !m_bInvalid) || m_options.flagsGiven; }
    int GetPolyFlags() const { return m_options.flagsGiven ? SaturatingAtoi(m_options.flagsText) : m_nPolyFlags; }
    // The flag word's parameter as typed, without its flag marker.
    const std::string& GetPolyFlagsText() const { return m_options.flagsGiven ? m_options.flagsText : m_strPolyFlags; }
    // What stood before it: the flag marker as typed for a flag parameter,
    // "--flags " for the option.
    const char* GetPolyFlagsMarker() const { return m_options.flagsGiven ? "--flags " : m_strPolyFlagsMarker.c_str(); }
    // The files and folders of --batch, as typed.
    const std::vector<std::string>& GetBatchPaths() const { return m_batchPaths; }
    // After every parameter: the rules between options and the mode.
    void CheckOptions();
    // A parameter of --batch.
    void AddBatchPath(const char* param);
    const CommandLineOptions& GetOptions() const { return m_options; }

    // Why the line is invalid (the first reason found), and whether the usage
    // should follow it.
    const std::string& GetInvalidReason() const { return m_strInvalid; }
    bool ShowsUsage() const { return m_bShowUsage; }

private:
    void MakeInvalid(std::string reason, bool showUsage = true);

    bool m_bUninstall;
    std::string m_strASEPath;
    std::string m_strT3DPath;
    int m_nPolyFlags;
    int m_nParamCount; // at most 3
    bool m_bInvalid = false;
    std::string m_strPolyFlags;
    std::string m_strPolyFlagsMarker = "-";
    std::string m_strInvalid;
    std::string m_strTyped;
    bool m_bShowUsage = true;
    CommandLineOptions m_options;
    std::vector<std::string> m_batchPaths;
};

// The ASE path's folder kept whole, its file name cut at the first "." and
// ".t3d" appended. Folders end at "\" and, on POSIX systems, also at "/".
std::string DerivedT3DPath(const std::string& asePath);

// Hands each argument to info in order, removing the flag marker: "/" or "-"
// on Windows, only "-" elsewhere ("/" begins every absolute path there).
void ParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv);

// The same, with the named options of CommandLineOptionTable() taken out first.
void ParseCommandLine(CConverterCommandLine& info, int argc, const char* const* argv);

// Exit statuses of the command-line program.
enum ConversionStatus : int {
    STATUS_CONVERTED = 0,
    STATUS_INVALID = 2,
    STATUS_NOT_READ = 3,
    STATUS_NOT_WRITTEN = 4,
};

// Converts with the texture sizes of the options (the default size for
// every texture without them) and derived flags unless a flag word was given. A
// target that may not be written (see TargetRule.h) makes the line invalid:
// nothing is read or written. Says what failed in one line on diagnostics,
// when given (an invalid target followed by the usage), and after a success
// each warning there; the verbose summary goes to output.
int ConvertFromCommandLine(const CConverterCommandLine& cmdInfo, std::ostream* diagnostics,
                           std::ostream* output = nullptr);

struct FileConversion;
// What the line asks of every file it converts (flag word, placement, ...),
// for these two paths.
FileConversion FileConversionFor(const CConverterCommandLine& cmdInfo, const std::string& asePath,
                                 const std::string& t3dPath);

// One line on how to use the command line.
const char* CommandLineUsage();

// --help: usage, options, flag words, exit statuses and results.
std::string CommandLineHelp();
