// The parser on any argument list, named options included: NUL bytes split
// the input into arguments.
#include "conversion/CConverterCommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args{"polyquill"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    args.push_back(current);

    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    CConverterCommandLine cmd;
    ParseCommandLine(cmd, static_cast<int>(argv.size()), argv.data());
    // The accessors must hold whatever was parsed.
    const bool consistent = cmd.IsValid() || cmd.HasParams();
    if (!consistent)
        __builtin_trap();
    // Every invalid line says why.
    if (!cmd.IsValid() && cmd.GetInvalidReason().empty())
        __builtin_trap();
    (void)cmd.GetT3DPath();
    (void)SaturatingAtoi(args.back());
    return 0;
}
