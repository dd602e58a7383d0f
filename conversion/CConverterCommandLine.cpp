#include "conversion/CConverterCommandLine.h"

#include "ase/ASE.h"
#include "ase/FileNameOf.h"
#include "import/ImportScene.h"
#include "t3d/StemOf.h"
#include "t3d/WriteT3D.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <vector>

CConverterCommandLine::CConverterCommandLine()
    : m_bUninstall(false), m_nPolyFlags(0), m_nParamCount(0)
{
}

void CConverterCommandLine::ParseParam(const char* param, bool flag, bool /*last*/)
{
    const int oldCount = m_nParamCount;
    // Once invalid the count stays at 1000; it never climbs towards overflow.
    m_nParamCount = oldCount >= 3 ? 1000 : oldCount + 1;
    switch (oldCount) {
    case 0:
        m_strASEPath = param;
        if (flag) {
            if (std::strcmp(param, "UNINSTALL") == 0)
                m_bUninstall = true;
            else
                MakeInvalid();
        }
        break;
    case 1:
        m_strT3DPath = param;
        if (flag || m_strT3DPath == m_strASEPath)
            MakeInvalid();
        break;
    case 2:
        m_nPolyFlags = SaturatingAtoi(param);
        if (!flag)
            MakeInvalid();
        break;
    default:
        MakeInvalid();
        break;
    }
}

const std::string& CConverterCommandLine::GetT3DPath()
{
    if (m_nParamCount == 1)
        m_strT3DPath = DerivedT3DPath(m_strASEPath);
    return m_strT3DPath;
}

void CConverterCommandLine::RejectSelfOverwrite()
{
    if (!HasParams() || !IsValid() || IsUninstall())
        return;
    std::error_code error;
    const std::string& t3dPath = GetT3DPath();
    if (std::filesystem::equivalent(m_strASEPath, t3dPath, error))
        MakeInvalid();
}

int SaturatingAtoi(std::string_view text)
{
    std::size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

// Both everywhere: Windows takes "/" too, and scenes made on Windows are
// often named with backslashes on Linux.
static bool IsFolderSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::string DerivedT3DPath(const std::string& asePath)
{
    std::size_t nameStart = asePath.size();
    while (nameStart > 0 && !IsFolderSeparator(asePath[nameStart - 1]))
        --nameStart;
    return asePath.substr(0, nameStart) + StemOf(std::string_view(asePath).substr(nameStart)) + ".t3d";
}

void ParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* param = argv[i];
#ifdef _WIN32
        const bool flag = param[0] == '/' || param[0] == '-';
#else
        const bool flag = param[0] == '-';
#endif
        info.ParseParam(flag ? param + 1 : param, flag, i + 1 == argc);
    }
}

namespace {

// An ASE file as it always was: 256 x 256 for every texture.
int LoadASE(const std::string& path, ASE& scene, std::vector<TEXTURESIZE>& sizes, std::ostream* diagnostics)
{
    const int loaded = scene.Load(path);
    if (loaded != 0) {
        if (diagnostics)
            *diagnostics << "polyquill: cannot read \"" << path << "\": result " << loaded << '\n';
        return STATUS_NOT_READ;
    }
    sizes.assign(scene.materials.size(), TEXTURESIZE{256, 256});
    return STATUS_CONVERTED;
}

// Another format through its importer; a file no importer knows is refused
// by the ASE reader, as every such file was before.
int LoadOther(const std::string& path, ASE& scene, std::vector<TEXTURESIZE>& sizes, std::ostream* diagnostics)
{
    std::string reason;
    const int imported = ImportScene(path, ImportOptions{}, scene, sizes, reason);
    if (imported == IMPORT_NO_READER)
        return LoadASE(path, scene, sizes, diagnostics);
    if (imported != IMPORT_READ) {
        if (diagnostics)
            *diagnostics << "polyquill: cannot read \"" << path << "\": " << reason << '\n';
        return STATUS_NOT_READ;
    }
    scene.name = FileNameOfPath(path);
    for (TEXTURESIZE& size : sizes)
        if (size.width <= 0 || size.height <= 0)
            size = TEXTURESIZE{256, 256};
    return STATUS_CONVERTED;
}

} // namespace

int ConvertFromCommandLine(CConverterCommandLine& cmdInfo, std::ostream* diagnostics)
{
    const PolyFlags customFlags = static_cast<PolyFlags>(cmdInfo.GetPolyFlags());
    const bool deriveFlags = !cmdInfo.HasPolyFlags();

    ASE scene;
    std::vector<TEXTURESIZE> sizes;
    const std::string& path = cmdInfo.GetASEPath();
    const int loaded = ReadsAsASE(path) ? LoadASE(path, scene, sizes, diagnostics)
                                        : LoadOther(path, scene, sizes, diagnostics);
    if (loaded != STATUS_CONVERTED)
        return loaded;

    const std::string& t3dPath = cmdInfo.GetT3DPath();
    const int written = WriteT3D(scene, t3dPath, sizes, customFlags, deriveFlags);
    if (written != 0) {
        if (diagnostics)
            *diagnostics << "polyquill: cannot write \"" << t3dPath << "\": result " << written << '\n';
        return STATUS_NOT_WRITTEN;
    }
    return STATUS_CONVERTED;
}

const char* CommandLineUsage()
{
#ifdef _WIN32
    return "usage: Polyquill scene.ase [out.t3d [/flags]] | Polyquill /UNINSTALL";
#else
    return "usage: polyquill scene.ase [out.t3d [-flags]] | polyquill -UNINSTALL";
#endif
}
