// The command line's parameters reach a CCommandLineInfo one by one, in order,
// with the flag marker ("/" or "-" on Windows, "-" elsewhere) already removed.
#pragma once

class CCommandLineInfo {
public:
    virtual ~CCommandLineInfo() = default;
    virtual void ParseParam(const char* param, bool flag, bool last) = 0;
};
