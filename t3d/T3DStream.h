// The writer's output: whole lines gathered in one large buffer and handed on
// in big blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Where the document's bytes go. Write raises on failure.
class T3DSink {
public:
    virtual void Write(const char* data, std::size_t size) = 0;
    // True once a Write has raised: what it took in part must not be followed.
    virtual bool Failed() const { return false; }

protected:
    ~T3DSink() = default;
};

// Keeps the document in memory (tests, fuzzing).
class StringSink final : public T3DSink {
public:
    void Write(const char* data, std::size_t size) override { text.append(data, size); }
    std::string text;
};

// Nothing reaches the sink before Flush or a full buffer, and the writer
// finishes each line before it can fail, so flushing after a failure leaves
// exactly the complete lines.
class T3DStream {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

    explicit T3DStream(T3DSink& sink, std::size_t blockSize = kBlockSize);
    T3DStream(const T3DStream&) = delete;
    T3DStream& operator=(const T3DStream&) = delete;

    void Text(std::string_view text);
    void Unsigned(std::uint64_t value);
    void EndLine();
    void Line(std::string_view text);
    // label, then x,y,z as "%+013.6f" numbers, then the line end.
    void RealsLine(std::string_view label, double x, double y, double z);
    // Text that stands ready, handed to the sink as it is when it is large.
    void Pass(std::string_view text);
    void Flush();

private:
    char* Room(std::size_t size);

    T3DSink& m_sink;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity;
    std::size_t m_used = 0;
};
