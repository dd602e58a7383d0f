// Where the writer's document goes. A fresh temporary file beside the target
// takes the target's place only once the document is complete and closed, so
// a failure or an interrupt leaves the target as it was. Where no such file
// can be made (a folder that takes no new file, a name too long for the
// temporary's, a target that is no plain file), the target itself is written
// as a plain open would.
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
public:
    enum class Outcome { Done, NotWritten, NotPlaced };

    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when nothing can be written; then no file is made.
    bool Open(const std::string& path);
    std::FILE* File() const { return m_file; }
    // Closes the complete document and puts it in the target's place.
    Outcome Finish();
    // Closes an unfinished document: a temporary is removed, the target itself
    // keeps what it took.
    void Abandon();

private:
    std::FILE* m_file = nullptr;
    std::string m_target;
    std::string m_temporary; // empty when the target itself is written
};
