#include "conversion/CConverterCommandLine.h"

#include "ase/ASE.h"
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

int ConvertFromCommandLine(CConverterCommandLine& cmdInfo, std::ostream* diagnostics)
{
    const PolyFlags customFlags = static_cast<PolyFlags>(cmdInfo.GetPolyFlags());
    const bool deriveFlags = !cmdInfo.HasPolyFlags();

    ASE scene;
    const int loaded = scene.Load(cmdInfo.GetASEPath());
    if (loaded != 0) {
        if (diagnostics)
            *diagnostics << "polyquill: cannot read \"" << cmdInfo.GetASEPath() << "\": result " << loaded
                         << '\n';
        return STATUS_NOT_READ;
    }

    const std::vector<TEXTURESIZE> sizes(scene.materials.size(), TEXTURESIZE{256, 256});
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
