/*
 * Parses the command line into a CConverterCommandLine, judges it, and builds and runs conversions
 * from it. Named options come from one table whose rows each carry a function that stores the
 * value; the parser and the help text both walk that table. Parsing takes two passes, options
 * first and the remaining parameters after, because --batch changes what a parameter means and may
 * stand anywhere; CheckOptions comes last, when everything is known. A fault does not stop
 * parsing: the line is marked invalid, and its first reason stands. FileConversionFor then turns
 * the parsed line and two paths into a job, for a single run and for each file of a batch.
 */
#include "conversion/CConverterCommandLine.h"

#include "ase/ASE.h"
#include "ase/FileNameOf.h"
#include "base/PathNames.h"
#include "base/Text.h"
#include "base/Utf8Path.h"
#include "conversion/ConversionReport.h"
#include "conversion/ConvertCommand.h"
#include "conversion/ConvertFile.h"
#include "conversion/ResultMessages.h"
#include "conversion/TargetRule.h"
#include "import/ImportScene.h"
#include "preview/WritePreview.h"
#include "t3d/EditorLimits.h"
#include "t3d/StemOf.h"
#include "t3d/WriteT3D.h"
#include "textures/ReadImageSize.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// The pointer to member lets one function serve every option that is only switched on. It cannot
// fail, so it returns true for the row's store to pass on.
bool StoreTrue(bool CommandLineOptions::*field, CommandLineOptions& options)
{
    options.*field = true;
    return true;
}

// The store functions share one contract: true when the value was taken, else false with why set.
// ParseOption puts the option's name in front of why, so the text here leaves it out.
bool StoreTextureSize(CommandLineOptions& options, std::string_view value, std::string& why)
{
    if (ParseTextureSize(value, options.textures.size))
        return true;
    why = Quoted(value) + " is not a size: give WxH, two whole numbers above 0 (512x256)";
    return false;
}

bool StoreTextureFolder(CommandLineOptions& options, std::string_view value, std::string& why)
{
    if (value.empty()) {
        why = "needs a folder (--textures .. for the scene's parent folder)";
        return false;
    }
    // Giving a folder also switches on reading sizes from image files. Repeated options append, so
    // the folders stay in the order typed.
    options.textures.readFiles = true;
    options.textures.folders.emplace_back(value);
    return true;
}

bool StoreUpAxis(CommandLineOptions& options, std::string_view value, std::string& why)
{
    if (value == "y" || value == "Y" || value == "z" || value == "Z") {
        options.yUp = value == "y" || value == "Y";
        // Recorded apart from yUp, so that an axis the user chose can be told from the default.
        options.upGiven = true;
        return true;
    }
    why = Quoted(value) + " is not an axis: give y or z";
    return false;
}

#ifdef _WIN32
// Used when a message or the help spells a flag. Parsing goes by IsFlagMarker, which on Windows
// takes "-" as well.
constexpr const char* kFlagMarker = "/";
// The name a user types at the prompt: the windowed program has no console.
constexpr const char* kCommand = "polyquill-cli";
#else
constexpr const char* kFlagMarker = "-";
constexpr const char* kCommand = "polyquill";
#endif

// Accepts plain digits only, so a sign, a blank or an empty value is refused.
bool StoreJobs(CommandLineOptions& options, std::string_view value, std::string& why)
{
    unsigned jobs = 0;
    // Four digits are enough for 1024 and keep the sum below far from overflow. Leading zeros
    // count as digits: "0016" gives 16, "00016" is refused.
    bool digits = !value.empty() && value.size() <= 4;
    for (char c : value)
        digits = digits && c >= '0' && c <= '9';
    if (digits)
        for (char c : value)
            jobs = jobs * 10 + static_cast<unsigned>(c - '0');
    // Refusing 0 leaves it free to mean that --jobs was not given, which the batch and
    // CheckOptions rely on.
    if (!digits || jobs == 0 || jobs > 1024) {
        why = "the number of jobs must be 1 to 1024, not " + Quoted(value);
        return false;
    }
    options.jobs = jobs;
    return true;
}

// A function rather than a literal in the table, so that the platforms can differ in the picture
// formats they offer.
constexpr std::string_view PreviewHelp()
{
#ifdef _WIN32
    return "after a conversion, a picture of the brush: four views (FILE ends in .svg); with --batch, a "
           "folder DIR that gets one NAME.svg per NAME.t3d";
#else
    return "after a conversion, a picture of the brush: four views (FILE ends in .svg or .png); with --batch, "
           "a folder DIR that gets one NAME.svg per NAME.t3d";
#endif
}

// The value must be a whole number from 3 to 32. The field is 0 until this succeeds, which
// CheckOptions and FileConversionFor read as not given.
bool StoreMaxCorners(CommandLineOptions& options, std::string_view value, std::string& why)
{
    int corners = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), corners);
    // from_chars stops at the first character that does not fit, so end must be the end of the
    // text: "8x" stops at the x and is refused. "+8" fails because from_chars takes no plus sign,
    // and a number too large for int comes back as an error.
    if (error != std::errc{} || end != value.data() + value.size() || corners < 3 || corners > 32) {
        why = "the most corners of a polygon must be 3 to 32, not " + Quoted(value);
        return false;
    }
    options.maxCorners = corners;
    return true;
}

// The name is checked once the mode is known: --batch may follow it.
bool StorePreview(CommandLineOptions& options, std::string_view value, std::string& why)
{
    // An empty preview stands for no picture everywhere else, so an empty value must not pass as a
    // name.
    if (value.empty()) {
        why = "needs the picture's name (with --batch, its folder)";
        return false;
    }
    options.preview = std::string(value);
    return true;
}

#ifdef _WIN32
constexpr const char* kExampleFolder = "maps\\";
constexpr const char* kFlagNamesPlace = "README.txt";
#else
constexpr const char* kExampleFolder = "maps/";
constexpr const char* kFlagNamesPlace = "polyquill(1)";
#endif

// Where several scenes were given as parameters. cmd has no glob: --batch
// takes the folder, and a loop is spelled the way cmd spells it.
std::string TooManyHint()
{
#ifdef _WIN32
    return "; to convert several scenes: polyquill-cli --batch a.ase b.ase (or a folder), or for %f in (*.ase) do "
           "polyquill-cli \"%f\" (in a .bat file %%f)";
#else
    return "";
#endif
}

} // namespace

namespace {

// Every named option, one row each: a new option is a row and a field.
const CommandLineOption kOptionRows[] = {
    {"help", "", "", "show this help and exit",
     [](CommandLineOptions& o, std::string_view, std::string&) { return StoreTrue(&CommandLineOptions::help, o); }},
    {"version", "", "", "show the program's version and exit",
     [](CommandLineOptions& o, std::string_view, std::string&) { return StoreTrue(&CommandLineOptions::version, o); }},
    {"verbose", "v", "", "after a conversion, one line: polygons, textures, warnings and the brush's size",
     [](CommandLineOptions& o, std::string_view, std::string&) { return StoreTrue(&CommandLineOptions::verbose, o); }},
    {"lenient", "", "",
     "read what exporters write beyond the strict rules (UTF-16 text, faces without AB: BC: CA:, texture "
     "coordinates without a material or texture vertex: written untextured), each with a warning",
     [](CommandLineOptions& o, std::string_view, std::string&) { return StoreTrue(&CommandLineOptions::lenient, o); }},
    {"texture-size", "", "WxH", "every texture's size in pixels (and the size of one --textures cannot read)",
     StoreTextureSize},
    {"textures", "", "DIR", "read each texture's size from its image file, beside the scene or in DIR (repeatable)",
     StoreTextureFolder},
    {"up", "", "y|z", "the up axis of a scene in another format than ASE (default y; ASE keeps its own)", StoreUpAxis},
    {"preview", "", "FILE|DIR", PreviewHelp(), StorePreview},
    {"flags", "", "N", "the polygon flag word N for every polygon (as a flag word parameter gives it)",
     [](CommandLineOptions& o, std::string_view v, std::string&) {
         // Kept as typed and not checked here. flagsGiven records that the option was used, which
         // CheckOptions needs to refuse a second flag word given as a parameter.
         o.flagsGiven = true;
         o.flagsText = v;
         return true;
     }},
    {"scale", "", "S", "multiply the brush's size by S (greater than 0); the textures keep their place",
     [](CommandLineOptions& o, std::string_view v, std::string& why) { return ParseScale(v, o.placement.scale, why); }},
    {"offset", "", "X,Y,Z", "move the brush by X,Y,Z editor units, after --scale",
     [](CommandLineOptions& o, std::string_view v, std::string& why) { return ParseOffset(v, o.placement, why); }},
    {"merge", "", "", "join adjacent triangles in one plane that place their texture the same way into convex polygons",
     [](CommandLineOptions& o, std::string_view, std::string&) { return StoreTrue(&CommandLineOptions::merge, o); }},
    {"max-corners", "", "N", "with --merge: polygons of at most N corners, 3 to 32 (default 16)", StoreMaxCorners},
    {"batch", "", "", "convert every file named and every scene (.ase, .obj, ...) in each folder named, in parallel",
     [](CommandLineOptions& o, std::string_view, std::string&) { return StoreTrue(&CommandLineOptions::batch, o); }},
    {"recursive", "", "", "with --batch: also the scenes in the folders' folders",
     [](CommandLineOptions& o, std::string_view, std::string&) {
         return StoreTrue(&CommandLineOptions::recursive, o);
     }},
    {"out-dir", "", "DIR", "with --batch: write every T3D file into DIR (made when missing)",
     [](CommandLineOptions& o, std::string_view v, std::string& why) {
         // An empty outDir means beside each scene, so an empty value would silently act as if the
         // option were missing.
         if (v.empty()) {
             why = "the folder is empty";
             return false;
         }
         o.outDir = v;
         return true;
     }},
    {"jobs", "", "N", "with --batch: convert N files at a time (default: the usable cores)", StoreJobs},
};

} // namespace

// The span refers to a static array, so it and pointers to its rows stay valid for the whole run.
std::span<const CommandLineOption> CommandLineOptionTable()
{
    return kOptionRows;
}

// An empty parameter is no flag: its first character is the terminating zero.
static bool IsFlagMarker(char c)
{
#ifdef _WIN32
    return c == '/' || c == '-';
#else
    return c == '-';
#endif
}

CConverterCommandLine::CConverterCommandLine() : m_bUninstall(false), m_nPolyFlags(0), m_nParamCount(0) { }

// Only the first call sets the reason and whether the usage is shown with it. An empty
// m_strInvalid is what marks that no reason is held, so reason must not be empty.
void CConverterCommandLine::MakeInvalid(std::string reason, bool showUsage)
{
    m_bInvalid = true;
    if (m_strInvalid.empty()) {
        m_strInvalid = std::move(reason);
        m_bShowUsage = showUsage;
    }
}

// Takes the parameters by position: ASE path, T3D path, flag word. param has lost its flag marker,
// so flag is the only sign that it had one.
void CConverterCommandLine::ParseParam(const char* param, bool flag, bool /*last*/)
{
    // The text that messages quote. Without a noted spelling it is put together with the
    // platform's marker, which on Windows may differ from the one typed.
    const std::string typed =
        !m_strTyped.empty() ? m_strTyped : (flag ? std::string(kFlagMarker) : std::string()) + param;
    // Cleared before the early return, so a noted spelling is used for one parameter only.
    m_strTyped.clear();
    // Once invalid, the line's first reason stands and nothing more is kept.
    if (m_bInvalid)
        return;
    const int oldCount = m_nParamCount;
    // Stops at 3, which sends the fourth and every later parameter to the default case and lets
    // CheckOptions read 3 as a flag word given.
    m_nParamCount = std::min(oldCount + 1, 3);
    switch (oldCount) {
    case 0:
        m_strASEPath = param;
        if (flag) {
            if (std::strcmp(param, "UNINSTALL") == 0)
                m_bUninstall = true;
            else
                MakeInvalid(Quoted(typed) + ": the only flag that may come first is " + kFlagMarker + "UNINSTALL");
        }
        break;
    case 1:
        m_strT3DPath = param;
        // Compares the two texts as typed, so another spelling of the same file passes here;
        // ConvertFromCommandLine checks the targets again with TargetsRefusal.
        if (flag)
            MakeInvalid(Quoted(typed) + ": a flag word must come after the T3D path");
        else if (m_strT3DPath == m_strASEPath)
            MakeInvalid(Quoted(typed) + " names the ASE file itself");
        break;
    case 2:
        // The text is stored beside the number, and both go into the conversion job.
        m_nPolyFlags = SaturatingAtoi(param);
        m_strPolyFlags = param;
        if (flag)
            m_strPolyFlagsMarker = typed.substr(0, 1);
        // The message shows the corrected form: where the marker is "-", a bare 64 is answered
        // with (-64).
        if (!flag)
            MakeInvalid(Quoted(typed) + ": a flag word begins with " + kFlagMarker + " (" + kFlagMarker + typed + ")");
        break;
    default:
        MakeInvalid(Quoted(typed) + ": too many parameters; give an ASE path, a T3D path and a flag word at most" +
                    TooManyHint());
        break;
    }
}

// Unlike ParseParam, this goes on storing after the line has become invalid, so a --help behind a
// faulty option is still recorded.
void CConverterCommandLine::ParseOption(const CommandLineOption& option, std::string_view argument,
                                        std::string_view value)
{
    std::string why;
    if (!option.store(m_options, value, why))
        MakeInvalid(std::string(argument) + ": " + why);
}

// Shows no usage, since the message itself points to --help.
void CConverterCommandLine::RejectUnknownOption(std::string_view argument)
{
    MakeInvalid("unknown option " + std::string(argument) + " (" + kCommand + " --help lists the options)", false);
}

void CConverterCommandLine::RejectOption(std::string reason)
{
    MakeInvalid(std::move(reason));
}

// Derives the path only when a valid line gave one parameter. Otherwise the stored path is
// returned, which is empty when none was given.
std::string CConverterCommandLine::GetT3DPath() const
{
    return m_nParamCount == 1 && !m_bInvalid ? DerivedT3DPath(m_strASEPath) : m_strT3DPath;
}

// Keeps the path as typed; repeats and folders are dealt with in PlanBatch. Where "/" is a flag
// marker, a path that begins with it is refused here.
void CConverterCommandLine::AddBatchPath(const char* param)
{
    if (IsFlagMarker(param[0])) {
        MakeInvalid(Quoted(param) + ": with --batch the flag word is given as --flags N");
        return;
    }
    m_batchPaths.emplace_back(param);
    // However many paths there are, they count as one parameter.
    if (m_nParamCount == 0)
        m_nParamCount = 1;
}

// Checks what depends on several options at once, and so must run after all of them and all
// parameters are stored. The rules for a single conversion come after the batch branch, which
// returns first.
void CConverterCommandLine::CheckOptions()
{
    const CommandLineOptions& o = m_options;
    if (o.maxCorners != 0 && !o.merge) {
        MakeInvalid("--max-corners belongs to --merge (polyquill --merge --max-corners N ...)");
        return;
    }
    if (o.batch) {
        if (m_batchPaths.empty())
            MakeInvalid(std::string("--batch needs the files or folders to convert (") + kCommand + " --batch " +
                        kExampleFolder + ")");
        return;
    }
    // Under --batch this is not reached, because the value then names a folder and needs no
    // ending. No return is needed after it: a later fault cannot replace the reason.
    if (!o.preview.empty() && !PreviewNameAccepted(o.preview))
        MakeInvalid(std::string("--preview: ") + (PreviewWritesPng() ? "the picture's name ends in .svg or .png"
                                                                     : "the picture's name ends in .svg"));
    // Each of these would have no effect on a single conversion, so it is refused rather than
    // ignored; the first one found is named.
    for (const auto& [given, name] : {std::pair{o.recursive, "--recursive"}, std::pair{!o.outDir.empty(), "--out-dir"},
                                      std::pair{o.jobs != 0, "--jobs"}})
        if (given) {
            MakeInvalid(std::string(name) + " belongs to --batch (" + kCommand + " --batch " + name + " ...)");
            return;
        }
    // A count of 3 means that the third parameter, the flag word, was given.
    if (o.flagsGiven && m_nParamCount == 3)
        MakeInvalid("two flag words: give either --flags N or a flag word parameter");
    else if ((o.flagsGiven || !o.placement.IsIdentity()) && m_nParamCount == 0)
        MakeInvalid("no scene to convert: give its ASE path");
}

// Works on the file name alone, so a dot in a folder's name does not cut the path:
// maps.old/box.ase splits into "maps.old/" and "box" and gives maps.old/box.t3d.
std::string DerivedT3DPath(const std::string& asePath)
{
    const std::size_t nameStart = NameStartOf(asePath, SeparatorRule::kAnySlash);
    return asePath.substr(0, nameStart) + StemOf(std::string_view(asePath).substr(nameStart)) + ".t3d";
}

// Knows no named options: "--merge" reaches ParseParam as the flag "-merge". The overload for
// CConverterCommandLine sorts those out first.
void ParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* param = argv[i];
        const bool flag = IsFlagMarker(param[0]);
        info.ParseParam(flag ? param + 1 : param, flag, i + 1 == argc);
    }
}

namespace {

// Returns a row of the static table, or null when none matches. Most rows have no short name and
// are skipped in a short search.
const CommandLineOption* FindOption(std::string_view name, bool shortName)
{
    for (const CommandLineOption& option : CommandLineOptionTable())
        if (shortName ? !option.shortName.empty() && option.shortName == name : option.name == name)
            return &option;
    return nullptr;
}

// The letter after the two dashes separates options from numbers: "--64" stays a parameter, loses
// one dash as its marker and arrives as the flag word -64. The tests run left to right, so a short
// text is not read past its end.
bool IsNamedOption(const char* param)
{
    return param[0] == '-' && param[1] == '-' && std::isalpha(static_cast<unsigned char>(param[2])) != 0;
}

} // namespace

// The first loop handles the options and sets everything else aside in rest; the second hands
// those on once it is known whether --batch was given.
void ParseCommandLine(CConverterCommandLine& info, int argc, const char* const* argv)
{
    // The program's name fills place 0, so both loops start at 1; argc may be 0.
    std::vector<const char*> rest{argc > 0 ? argv[0] : ""};
    for (int i = 1; i < argc; ++i) {
        const std::string_view param = argv[i];
        const CommandLineOption* option = nullptr;
        std::string_view argument = param, value;
        bool hasValue = false;
        if (IsNamedOption(argv[i])) {
            // Only the first "=" splits, so a value may hold more of them: "--scale=2" gives
            // "--scale" and "2". Without one, npos makes the whole text the argument.
            const std::size_t equals = param.find('=');
            argument = param.substr(0, equals);
            hasValue = equals != std::string_view::npos;
            if (hasValue)
                value = param.substr(equals + 1);
            option = FindOption(argument.substr(2), false);
            if (option == nullptr) {
                // It is unknown whether such an option takes a value, so the next argument is
                // treated on its own.
                info.RejectUnknownOption(argument);
                continue;
            }
        } else if (param.size() == 2 && param[0] == '-') {
            // "-v" finds its row; "-5" finds none and stays a parameter, so one-digit flag words
            // still work.
            option = FindOption(param.substr(1), true);
        }
        if (option == nullptr) {
            rest.push_back(argv[i]);
            continue;
        }
        // hasValue, not an empty value, tells whether "=" was typed. "--out-dir=" thus goes on to
        // its store function, which refuses the empty text, instead of taking the next argument.
        if (option->value.empty() && hasValue) {
            info.RejectOption(std::string(argument) + " takes no value");
            continue;
        }
        if (!option->value.empty() && !hasValue) {
            if (i + 1 == argc) {
                info.RejectOption(std::string(argument) + " needs a value: " + std::string(argument) + " " +
                                  std::string(option->value));
                continue;
            }
            // The next argument is the value whatever it begins with, which lets "--offset -8,0,0"
            // work. Stepping i keeps it from being read again as a parameter.
            value = argv[++i];
        }
        info.ParseOption(*option, argument, value);
    }
    for (std::size_t k = 1; k < rest.size(); ++k) {
        const char* param = rest[k];
        if (info.GetOptions().batch) {
            info.AddBatchPath(param);
            continue;
        }
        const bool flag = IsFlagMarker(param[0]);
        // Must come before ParseParam, which gets the text without its marker but quotes it as
        // typed.
        info.NoteTyped(param);
        info.ParseParam(flag ? param + 1 : param, flag, k + 1 == rest.size());
    }
    info.CheckOptions();
}

// Serves the single conversion and each file of a batch, so a new option that affects conversion
// is carried over here once. The paths are arguments because in a batch they differ from file to
// file.
FileConversion FileConversionFor(const CConverterCommandLine& cmdInfo, const std::string& asePath,
                                 const std::string& t3dPath)
{
    FileConversion job;
    job.asePath = asePath;
    job.t3dPath = t3dPath;
    job.customFlags = static_cast<PolyFlags>(cmdInfo.GetPolyFlags());
    // Flags are derived from the scene exactly when no flag word was given.
    job.deriveFlags = !cmdInfo.HasPolyFlags();
    job.flagWordGiven = cmdInfo.HasPolyFlags();
    job.flagWordText = cmdInfo.GetPolyFlagsText();
    job.flagWordMarker = cmdInfo.GetPolyFlagsMarker();
    job.placement = cmdInfo.GetOptions().placement;
    job.lenient = cmdInfo.GetOptions().lenient;
    job.import.yUp = cmdInfo.GetOptions().yUp;
    job.import.upGiven = cmdInfo.GetOptions().upGiven;
    job.textureSizes = cmdInfo.GetOptions().textures;
    // Without --merge, mergeCorners keeps its initial value. CheckOptions has already refused
    // --max-corners without --merge.
    if (cmdInfo.GetOptions().merge)
        job.mergeCorners = cmdInfo.GetOptions().maxCorners != 0 ? cmdInfo.GetOptions().maxCorners : kEditorMostCorners;
    // Under --batch the option holds a folder, and the caller sets each file's picture path
    // itself.
    if (!cmdInfo.GetOptions().batch)
        job.picturePath = cmdInfo.GetOptions().preview;
    return job;
}

// Expects a line that parsed as valid and is not a batch. Either stream may be null, which
// silences it; the status is returned all the same.
int ConvertFromCommandLine(const CConverterCommandLine& cmdInfo, std::ostream* diagnostics, std::ostream* output)
{
    FileConversion job = FileConversionFor(cmdInfo, cmdInfo.GetASEPath(), cmdInfo.GetT3DPath());
    job.programEndsAfter = true; // a run of the command line converts one file
    // Checked before ConvertFile is called, so a refused target ends the run with nothing
    // converted.
    const std::string refusal = TargetsRefusal(job.asePath, job.t3dPath, job.picturePath);
    if (!refusal.empty()) {
        if (diagnostics)
            *diagnostics << "polyquill: " << refusal << '\n' << CommandLineUsage() << '\n';
        return STATUS_INVALID;
    }
    // The second argument is false only when both streams are null and nobody could read the
    // messages.
    const FileOutcome outcome = ConvertFile(job, diagnostics != nullptr || output != nullptr);
    // What was read leniently is said even when the conversion then fails.
    if (diagnostics)
        for (const std::string& warning : outcome.warnings)
            *diagnostics << "polyquill: warning: " << warning << '\n';
    // A picture that failed follows the summary of the brush that was written.
    if (output && cmdInfo.GetOptions().verbose && !outcome.summary.empty())
        *output << outcome.summary << '\n';
    if (outcome.status != STATUS_CONVERTED && diagnostics)
        *diagnostics << "polyquill: " << outcome.failure << '\n';
    return outcome.status;
}

const char* CommandLineUsage()
{
#ifdef _WIN32
    return "usage: polyquill-cli scene.ase [out.t3d [/flags]] | polyquill-cli /UNINSTALL | polyquill-cli --help";
#else
    return "usage: polyquill scene.ase [out.t3d [-flags]] | polyquill -UNINSTALL | polyquill --help";
#endif
}

// Builds the option list from the table that the parser searches, so a new row shows up here
// without further work.
std::string CommandLineHelp()
{
    std::ostringstream out;
    out << CommandLineUsage() << "\n\n"
        << "Converts an ASE scene into one Unreal Editor brush (T3D).\n\n"
        << "  scene.ase       the scene to read\n"
        << "  out.t3d         the brush to write; without it, the ASE path cut at its file name's first \".\" "
           "with \".t3d\" appended\n"
        << "  " << kFlagMarker << "flags          a decimal polygon flag word for every polygon\n"
        << "  " << kFlagMarker << "UNINSTALL      removes the stored settings\n\n"
        << "Options (anywhere on the line):\n";
    auto namesOf = [](const CommandLineOption& option) {
        // Four blanks stand in for "-v, ", so the long names start in the same column with or
        // without a short one.
        std::string names = option.shortName.empty() ? "    " : Joined({"-", option.shortName, ", "});
        names += Joined({"--", option.name});
        if (!option.value.empty())
            names += Joined({" ", option.value});
        return names;
    };
    // The helps line up behind the longest names.
    std::size_t column = 16;
    for (const CommandLineOption& option : CommandLineOptionTable())
        column = std::max(column, namesOf(option).size() + 2);
    for (const CommandLineOption& option : CommandLineOptionTable()) {
        const std::string names = namesOf(option);
        out << "  " << names << std::string(column - names.size(), ' ') << option.help << '\n';
    }
    out << "\nMany files at once: " << kCommand << " --batch [options] PATH...\n"
        << "  Converts every file named and every *.ase (any case) in each folder named, each to the T3D path its\n"
        << "  name gives (or into --out-dir), several at a time; the options apply to every file and the flag word\n"
        << "  is --flags N; --preview DIR writes one picture per file into DIR (made when missing), named after\n"
        << "  its T3D file with .svg (a.t3d gives DIR/a.svg). Two files that would write one T3D path or one\n"
        << "  picture make the line invalid. At the end, one line\n"
        << "  for each file that failed or warned and a count: \"40 files: 37 converted, 3 refused, 5 warnings\".\n"
        << "  The exit status is 0 when every file converted, else the highest status of a failed file.\n";
    out << "\nA flag word " << kFlagMarker << "N gives every polygon the Unreal polygon flag word N (" << kFlagMarker
        << "64 is PF_Modulated), instead of flags derived from the scene; " << kFlagNamesPlace
        << " lists the flag names.\n\n"
        << "Exit status:\n"
        << "  0  converted (warnings included), uninstalled, or help shown\n"
        << "  2  invalid command line, or no parameters and no windows\n"
        << "  3  the ASE file could not be read or was refused\n"
        << "  4  the T3D file could not be written, or its --preview picture\n\n"
        << "Results, shown as \"(result N)\" in a failure's message:\n";
    for (const ResultMeaning& result : kResultMeanings)
        out << "  " << result.value << std::string(std::max<std::size_t>(16 - std::strlen(result.value), 1), ' ')
            << result.meaning << '\n';
    return out.str();
}
