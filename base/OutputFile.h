// A file written whole or not at all: the brush document, the picture and the
// settings file. A fresh temporary file beside the target takes the target's
// place only once it is complete and closed, so a failure, an interrupt or a
// kill leaves the target as it was. Where no such file can be made (a folder
// that takes no new file, a name too long for the temporary's, a target that
// is no plain file), the target itself is written as a plain open would.
//
// Closing flushes the stream and checks it; the file is not forced to the
// disk (no fsync): the replacement is whole for everything that can happen to
// the program, and forcing a brush of half a gigabyte out would cost its
// conversion seconds. What a power cut leaves is the file system's to order.
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
public:
    enum Outcome : int { OUTPUT_DONE, OUTPUT_NOT_WRITTEN, OUTPUT_NOT_PLACED };

    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when nothing can be written; then no file is made. A new file
    // gets newFileMode (less the umask, POSIX); a replaced one keeps its own
    // permissions, writable by its owner.
    bool Open(const std::string& path, unsigned newFileMode = 0666);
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
