#include "import/IsolatedRead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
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

// Exit codes of the child besides 0 (its parent went away).
constexpr int kOutOfMemory = 86;
constexpr int kFailed = 87;

constexpr std::uint64_t kMiB = 1024 * 1024;

using Clock = std::chrono::steady_clock;

// The process's address space now, from the kernel's own count. Plain
// system calls: a stream would take the locale's lock, which another thread
// of the parent may have held when the child was forked.
std::uint64_t AddressSpaceNow()
{
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[64];
    const ssize_t n = read(fd, text, sizeof text);
    close(fd);
    std::uint64_t pages = 0;
    for (ssize_t k = 0; k < n && text[k] >= '0' && text[k] <= '9'; ++k)
        pages = pages * 10 + static_cast<std::uint64_t>(text[k] - '0');
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// MSG_NOSIGNAL: a peer that died gives an error here, never SIGPIPE.
bool SendAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

template <typename T>
void Append(std::string& bytes, T value)
{
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes.append(raw, sizeof raw);
}

// Exactly size bytes, or false at the peer's end or, given one, the
// deadline (then late is set).
bool ReceiveAll(int fd, char* bytes, std::size_t size, const Clock::time_point* deadline, bool* late = nullptr)
{
    while (size > 0) {
        if (deadline != nullptr) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) {
                if (late != nullptr)
                    *late = true;
                return false;
            }
            pollfd wait{fd, POLLIN, 0};
            const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left, 1000 * 1000)));
            if (ready < 0 && errno != EINTR)
                return false;
            if (ready <= 0)
                continue;
        }
        const ssize_t n = read(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

template <typename T>
bool Receive(int fd, T& value, const Clock::time_point* deadline, bool* late = nullptr)
{
    char raw[sizeof value];
    if (!ReceiveAll(fd, raw, sizeof raw, deadline, late))
        return false;
    std::memcpy(&value, raw, sizeof value);
    return true;
}

// What the parent asks for one file. The function pointers are of this very
// program, which the child is a copy of.
struct Request {
    std::string path;
    std::uint64_t memory = 0; // 0: no cap
    ImageSizeReader imageSize = nullptr;
    ImporterStandIn standIn = nullptr;
};

std::string RequestBytes(const Request& r)
{
    std::string bytes;
    Append(bytes, static_cast<std::uint64_t>(r.path.size()));
    bytes += r.path;
    Append(bytes, r.memory);
    Append(bytes, reinterpret_cast<std::uintptr_t>(r.imageSize));
    Append(bytes, reinterpret_cast<std::uintptr_t>(r.standIn));
    return bytes;
}

bool ReceiveRequest(int fd, Request& r)
{
    std::uint64_t size = 0;
    std::uintptr_t imageSize = 0, standIn = 0;
    if (!Receive(fd, size, nullptr) || size > (1u << 20))
        return false;
    r.path.resize(static_cast<std::size_t>(size));
    if (!ReceiveAll(fd, r.path.data(), r.path.size(), nullptr) || !Receive(fd, r.memory, nullptr) ||
        !Receive(fd, imageSize, nullptr) || !Receive(fd, standIn, nullptr))
        return false;
    r.imageSize = reinterpret_cast<ImageSizeReader>(imageSize);
    r.standIn = reinterpret_cast<ImporterStandIn>(standIn);
    return true;
}

[[noreturn]] void OutOfMemory()
{
    _exit(kOutOfMemory);
}

// Only its own socket stays open: another thread's socket, inherited by this
// child, would keep that thread from seeing its own child's end.
void CloseOtherFiles(int keep)
{
    if (keep > 3)
        syscall(SYS_close_range, 3U, static_cast<unsigned>(keep - 1), 0U);
    syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0U, 0U);
}

// The cap counts from what the child holds now, so that an earlier file's
// memory kept by the allocator does not shrink the next file's share.
void CapMemory(std::uint64_t allowance)
{
    if (!MemoryCapApplies())
        return;
    const rlim_t soft = allowance == 0 ? RLIM_INFINITY : static_cast<rlim_t>(AddressSpaceNow() + allowance);
    const rlimit memory{soft, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &memory);
}

std::string Reply(const Request& r)
{
    WireResult result;
    if (r.standIn != nullptr)
        r.standIn(r.path, result);
    else
        result.outcome =
            static_cast<int>(ReadAssimpScene(r.path, r.imageSize, result.scene, result.format, result.reason));
    return EncodeWireResult(result);
}

// Reads one file per request until the parent closes its end; dies on a
// fault, which the parent reports for that file.
[[noreturn]] void Serve(int fd)
{
    CloseOtherFiles(fd);
    // A fault ends the child by its own signal, whatever handler the program
    // (or a sanitizer) installed for itself.
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(fault, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::set_new_handler(OutOfMemory);
    try {
        Request request;
        while (ReceiveRequest(fd, request)) {
            CapMemory(request.memory);
            const std::string reply = Reply(request);
            CapMemory(0);
            std::string size;
            Append(size, static_cast<std::uint64_t>(reply.size()));
            if (!SendAll(fd, size.data(), size.size()) || !SendAll(fd, reply.data(), reply.size()))
                break;
        }
        _exit(0);
    } catch (const std::bad_alloc&) {
        _exit(kOutOfMemory);
    } catch (...) {
        _exit(kFailed);
    }
}

enum : std::int32_t { kStart = 1, kWait = 2 };

struct StarterOrder {
    std::int32_t what;
    std::int32_t pid; // of the reader to wait for
};

bool SendWithFile(int socket, std::int32_t value, int fd)
{
    iovec part{&value, sizeof value};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        message.msg_control = room;
        message.msg_controllen = sizeof room;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    ssize_t n;
    while ((n = sendmsg(socket, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) { }
    return n == static_cast<ssize_t>(sizeof value);
}

bool ReceiveWithFile(int socket, std::int32_t& value, int& fd)
{
    iovec part{&value, sizeof value};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = room;
    message.msg_controllen = sizeof room;
    ssize_t n;
    while ((n = recvmsg(socket, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) { }
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
            std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return n == static_cast<ssize_t>(sizeof value);
}

// The starter: forks a reader per order and waits for one when asked, so
// that the parent learns how it ended; ends with the parent's socket.
[[noreturn]] void StartReaders(int control)
{
    CloseOtherFiles(control);
    for (;;) {
        StarterOrder order{};
        if (!Receive(control, order, nullptr))
            _exit(0);
        if (order.what == kWait) {
            int status = 0;
            while (waitpid(order.pid, &status, 0) < 0 && errno == EINTR) { }
            const std::int32_t value = status;
            SendAll(control, reinterpret_cast<const char*>(&value), sizeof value);
            continue;
        }
        int ends[2] = {-1, -1};
        pid_t child = -1;
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
            child = fork();
            if (child == 0)
                Serve(ends[1]);
            close(ends[1]);
        }
        SendWithFile(control, child, child > 0 ? ends[0] : -1);
        if (ends[0] >= 0)
            close(ends[0]);
    }
}

// Readers are forked by a process of their own, itself forked while the
// program had one thread (PrepareIsolatedReads) or else at the first read.
// A child forked while other threads run holds every lock they held then;
// glibc's allocator takes care of that, a sanitizer's does not, and its
// first allocation can wait for ever.
class Starter {
public:
    void Prepare()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fd < 0)
            Launch();
    }

    // A fresh reader and the parent's end of its socket.
    bool StartReader(pid_t& pid, int& fd)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_fd < 0 && !Launch())
                return false;
            if (Order({kStart, 0}) && ReceiveStarted(pid, fd))
                return true;
            Reap(); // ended from outside: one fresh starter takes the order
        }
        return false;
    }

    // Waits for a reader to end; its wait status (0 when no one can say).
    int WaitFor(pid_t pid)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        int status = 0;
        if (m_fd < 0 || !Order({kWait, pid}) || !ReceiveStatus(status)) {
            Reap();
            return 0;
        }
        return status;
    }

private:
    bool Launch()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        const pid_t child = fork();
        if (child < 0) {
            close(ends[0]);
            close(ends[1]);
            return false;
        }
        if (child == 0)
            StartReaders(ends[1]);
        close(ends[1]);
        m_pid = child;
        m_fd = ends[0];
        return true;
    }

    void Reap()
    {
        if (m_fd < 0)
            return;
        close(m_fd);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
        m_fd = -1;
        m_pid = -1;
    }

    bool Order(StarterOrder order) const { return SendAll(m_fd, reinterpret_cast<const char*>(&order), sizeof order); }

    bool ReceiveStarted(pid_t& pid, int& fd) const
    {
        std::int32_t child = -1;
        fd = -1;
        if (!ReceiveWithFile(m_fd, child, fd) || child <= 0) {
            if (fd >= 0)
                close(fd);
            return false;
        }
        pid = child;
        return fd >= 0;
    }

    bool ReceiveStatus(int& status) const
    {
        std::int32_t value = 0;
        const bool received = Receive(m_fd, value, nullptr);
        status = value;
        return received;
    }

    std::mutex m_mutex;
    int m_fd = -1;
    pid_t m_pid = -1;
};

Starter& TheStarter()
{
    static Starter starter;
    return starter;
}

// One reading child per converting thread, started on its first file and
// again after one that ended it: a batch starts one per thread, not per file.
class Worker {
public:
    ~Worker() { Stop(); }

    bool Running() const { return m_pid > 0; }

    bool Start() { return TheStarter().StartReader(m_pid, m_fd); }

    bool Send(const std::string& bytes) { return SendAll(m_fd, bytes.data(), bytes.size()); }

    // The reply's bytes; false when the child ended or the deadline passed
    // (then late is set).
    bool Answer(Clock::time_point deadline, std::string& bytes, bool& late)
    {
        std::uint64_t size = 0;
        if (!Receive(m_fd, size, &deadline, &late) || size > (std::uint64_t{1} << 40))
            return false;
        bytes.resize(static_cast<std::size_t>(size));
        return ReceiveAll(m_fd, bytes.data(), bytes.size(), &deadline, &late);
    }

    // The child's wait status; kill first when it is still at work.
    int End(bool kill)
    {
        if (kill)
            ::kill(m_pid, SIGKILL); // its starter has not waited for it yet, so the pid is still its own
        close(m_fd);
        const int status = TheStarter().WaitFor(m_pid);
        m_pid = -1;
        m_fd = -1;
        return status;
    }

private:
    void Stop()
    {
        if (Running())
            End(false); // the child ends on the closed socket
    }

    pid_t m_pid = -1;
    int m_fd = -1;
};

thread_local Worker t_worker;

std::string MiB(std::uint64_t bytes)
{
    return std::to_string((bytes + kMiB - 1) / kMiB) + " MB";
}

AssimpOutcome Failed(std::string why, std::string& reason)
{
    reason = std::move(why);
    return ASSIMP_FAILED;
}

// A child that was idle may have been ended from outside: one fresh child
// takes the request then.
bool SendRequest(const std::string& request)
{
    if (t_worker.Running() && t_worker.Send(request))
        return true;
    if (t_worker.Running())
        t_worker.End(true);
    return t_worker.Start() && t_worker.Send(request);
}

AssimpOutcome WhyItEnded(int status, const IsolationLimits& limits, std::string& reason)
{
    if (WIFSIGNALED(status))
        return Failed("the importer crashed reading it (signal " + std::to_string(WTERMSIG(status)) + ")", reason);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemory)
        return Failed("the importer ran out of memory reading it (limit " + MiB(limits.memoryBytes) + ")", reason);
    return Failed("the importer failed reading it", reason);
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

void PrepareIsolatedReads()
{
    TheStarter().Prepare();
}

void SetImporterStandIn(ImporterStandIn standIn)
{
    g_standIn.store(standIn);
}

AssimpOutcome ReadAssimpSceneIsolated(const std::string& path, ImageSizeReader imageSize, const IsolationLimits& limits,
                                      ImportedScene& scene, std::string& format, std::string& reason)
{
    const Request request{path, limits.memoryBytes, imageSize, g_standIn.load()};
    if (!SendRequest(RequestBytes(request))) {
        if (t_worker.Running())
            t_worker.End(true);
        return Failed("the importer could not be started", reason);
    }
    std::string bytes;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.seconds);
    bool late = false;
    if (!t_worker.Answer(deadline, bytes, late)) {
        const int status = t_worker.End(true); // a child that ended already keeps its own status
        if (late && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            return Failed("the importer took longer than " + std::to_string(limits.seconds) + " s reading it", reason);
        return WhyItEnded(status, limits, reason);
    }
    WireResult result;
    if (!DecodeWireResult(bytes.data(), bytes.size(), result) || result.outcome < static_cast<int>(ASSIMP_READ) ||
        result.outcome > static_cast<int>(ASSIMP_REFUSED)) {
        t_worker.End(true);
        return Failed("the importer failed reading it", reason);
    }
    format = std::move(result.format);
    reason = std::move(result.reason);
    scene = std::move(result.scene);
    return static_cast<AssimpOutcome>(result.outcome);
}
