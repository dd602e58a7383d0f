// The command-line grammar: nothing; a flag UNINSTALL (later parameters
// ignored); or an ASE path, an optional T3D path and an optional flag holding
// a decimal polygon flag word.
#pragma once

#include "conversion/CCommandLineInfo.h"

#include <iosfwd>
#include <string>
#include <string_view>

class CConverterCommandLine : public CCommandLineInfo {
public:
    CConverterCommandLine();

    void ParseParam(const char* param, bool flag, bool last) override;

    bool HasParams() const { return m_nParamCount != 0; }
    bool IsValid() const { return m_nParamCount < 4; }
    bool IsUninstall() const { return m_bUninstall; }
    const std::string& GetASEPath() const { return m_strASEPath; }
    const std::string& GetT3DPath();
    bool HasPolyFlags() const { return m_nParamCount == 3; }
    int GetPolyFlags() const { return m_nPolyFlags; }

    // A conversion must never overwrite its own source: invalid when the T3D
    // path (given or derived) names the same existing file as the ASE path.
    void RejectSelfOverwrite();

private:
    void MakeInvalid() { m_nParamCount = 1000; }

    bool m_bUninstall;
    std::string m_strASEPath;
    std::string m_strT3DPath;
    int m_nPolyFlags;
    int m_nParamCount;
};

// A decimal number as the flag word and the Advanced dialog's sizes are read:
// leading white space, one sign, the digits up to the first other character;
// no digits give 0; beyond the 32-bit range, the nearest limit.
int SaturatingAtoi(std::string_view text);

// The ASE path's folder kept whole, its file name cut at the first "." and
// ".t3d" appended. Folders end at "\" and, on POSIX systems, also at "/".
std::string DerivedT3DPath(const std::string& asePath);

// Hands each argument to info in order, removing the flag marker: "/" or "-"
// on Windows, only "-" elsewhere ("/" begins every absolute path there).
void ParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv);

// Exit statuses of the command-line program.
enum ConversionStatus : int {
    STATUS_CONVERTED = 0,
    STATUS_INVALID = 2,
    STATUS_NOT_READ = 3,
    STATUS_NOT_WRITTEN = 4,
};

// Converts with 256 x 256 for every texture and derived flags unless a flag
// word was given. Says what failed in one line on diagnostics, when given.
int ConvertFromCommandLine(CConverterCommandLine& cmdInfo, std::ostream* diagnostics);

// One line on how to use the command line.
const char* CommandLineUsage();
