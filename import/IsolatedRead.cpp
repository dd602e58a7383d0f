#include "import/IsolatedRead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PQ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PQ_ASAN 1
#endif
#endif

namespace {

std::atomic<ImporterStandIn> g_standIn{nullptr};

// Exit codes of the child besides 0.
constexpr int kOutOfMemory = 86;
constexpr int kFailed = 87;

constexpr std::uint64_t kMiB = 1024 * 1024;

// The program's address space now, from the kernel's own count.
std::uint64_t AddressSpaceNow()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    if (!(statm >> pages))
        return 0;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void OutOfMemory()
{
    _exit(kOutOfMemory);
}

// Only the pipe stays open: a pipe of another thread's read, inherited by
// this child, would keep that read from seeing its own child's end.
void CloseOtherFiles(int keep)
{
    if (keep > 3)
        syscall(SYS_close_range, 3U, static_cast<unsigned>(keep - 1), 0U);
    syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0U, 0U);
}

[[noreturn]] void RunChild(int out, const std::string& path, ImageSizeReader imageSize, std::uint64_t cap)
{
    CloseOtherFiles(out);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (cap != 0) {
        const rlimit memory{cap, cap};
        setrlimit(RLIMIT_AS, &memory);
    }
    std::set_new_handler(OutOfMemory);
    try {
        WireResult result;
        if (const ImporterStandIn standIn = g_standIn.load())
            standIn(path, result);
        else
            result.outcome = static_cast<int>(
                ReadAssimpScene(path, imageSize, result.scene, result.format, result.reason));
        _exit(WriteAll(out, EncodeWireResult(result)) ? 0 : kFailed);
    } catch (const std::bad_alloc&) {
        _exit(kOutOfMemory);
    } catch (...) {
        _exit(kFailed);
    }
}

// Everything the child writes until it closes the pipe, or false when the
// deadline passes first.
bool ReadUntilClosed(int in, std::chrono::steady_clock::time_point deadline, std::string& bytes)
{
    char chunk[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{in, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), 1000 * 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return true; // read as far as it came; the exit status tells the rest
        if (ready == 0)
            continue;
        const ssize_t n = read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

int WaitFor(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string MiB(std::uint64_t bytes)
{
    return std::to_string((bytes + kMiB - 1) / kMiB) + " MB";
}

AssimpOutcome Failed(std::string why, std::string& reason)
{
    reason = std::move(why);
    return AssimpOutcome::Failed;
}

} // namespace

IsolationLimits LimitsForFileSize(std::uint64_t size)
{
    IsolationLimits limits;
    const std::uint64_t kFloor = 1024 * kMiB;
    const std::uint64_t kPerByte = 64;
    limits.memoryBytes = size > kFloor / kPerByte ? size * kPerByte : kFloor;
    const std::uint64_t kSecondsFloor = 60, kSecondsPerMiB = 2;
    const std::uint64_t seconds = kSecondsFloor + kSecondsPerMiB * (size / kMiB);
    limits.seconds = static_cast<int>(std::min<std::uint64_t>(seconds, 24 * 3600));
    return limits;
}

bool MemoryCapApplies()
{
#ifdef PQ_ASAN
    return false;
#else
    return true;
#endif
}

void SetImporterStandIn(ImporterStandIn standIn)
{
    g_standIn.store(standIn);
}

AssimpOutcome ReadAssimpSceneIsolated(const std::string& path, ImageSizeReader imageSize,
                                      const IsolationLimits& limits, ImportedScene& scene, std::string& format,
                                      std::string& reason)
{
    const std::uint64_t cap =
        MemoryCapApplies() && limits.memoryBytes != 0 ? AddressSpaceNow() + limits.memoryBytes : 0;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return Failed("the importer could not be started (no pipe)", reason);
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return Failed("the importer could not be started (no process)", reason);
    }
    if (child == 0)
        RunChild(ends[1], path, imageSize, cap);
    close(ends[1]);
    std::string bytes;
    const bool finished =
        ReadUntilClosed(ends[0], std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds), bytes);
    close(ends[0]);
    if (!finished)
        kill(child, SIGKILL);
    const int status = WaitFor(child);
    if (!finished)
        return Failed("the importer took longer than " + std::to_string(limits.seconds) + " s reading it", reason);
    if (WIFSIGNALED(status))
        return Failed("the importer crashed reading it (signal " + std::to_string(WTERMSIG(status)) + ")", reason);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemory)
        return Failed("the importer ran out of memory reading it (limit " + MiB(limits.memoryBytes) + ")", reason);
    WireResult result;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !DecodeWireResult(bytes.data(), bytes.size(), result) ||
        result.outcome < static_cast<int>(AssimpOutcome::Read) || result.outcome > static_cast<int>(AssimpOutcome::Refused))
        return Failed("the importer failed reading it", reason);
    format = std::move(result.format);
    reason = std::move(result.reason);
    scene = std::move(result.scene);
    return static_cast<AssimpOutcome>(result.outcome);
}
