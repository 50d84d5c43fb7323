/*
 * Runs the test site's server as a child process and gives tests its hosts, certificate and
 * request logs. The constructor makes a temporary directory, spawns the server and polls for a
 * ready file, from which it reads the hosts and the certificate path; a failure in Start goes
 * through Stop, as destruction does. The server reports back through files in that directory. Its
 * two logs hold one JSON object per line and are read afresh at each query, from offsets that
 * ClearRequests moves forward.
 */
#include "tests/support/TestSite.h"

#include "res/Utf8.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The timeout message in Start says 15 s in words, so the two must change together.
constexpr auto kReadyTimeout = std::chrono::seconds(15);
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// A file that cannot be opened gives an empty string, so a log that does not exist yet reads as
// one without requests.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string MakeTemporaryDirectory()
{
    std::string pattern = (fs::temp_directory_path() / "talvern-site-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("TestSite: cannot create a temporary directory from " + pattern);
    return pattern;
}

// Reads the flat JSON objects the server writes: string and integer values,
// each kept as its text.
class FlatJsonReader {
public:
    explicit FlatJsonReader(std::string_view text) : m_text(text) {}

    // Turns {"status": 200, "path": "/a"} into "status" = "200" and "path" = "/a". A repeated key
    // keeps its last value, and text after the closing brace is not looked at. Nested objects,
    // arrays, true and null are refused, because Number finds no character it can take.
    std::map<std::string, std::string> Object()
    {
        std::map<std::string, std::string> fields;
        Expect('{');
        if (Peek() == '}') {
            ++m_pos;
            return fields;
        }
        for (;;) {
            std::string key = String();
            Expect(':');
            // Peek also steps over the spaces before the value, which Number does not do itself.
            fields[std::move(key)] = Peek() == '"' ? String() : Number();
            if (Peek() == '}')
                break;
            Expect(',');
        }
        ++m_pos;
        return fields;
    }

private:
    // Leaves m_pos on the character it returns, so the caller must step past it. Only spaces are
    // skipped, not tabs or newlines; at the end of the text it throws, so callers need no check of
    // their own.
    char Peek()
    {
        while (m_pos < m_text.size() && m_text[m_pos] == ' ')
            ++m_pos;
        if (m_pos == m_text.size())
            Fail("unexpected end");
        return m_text[m_pos];
    }

    void Expect(char c)
    {
        if (Peek() != c)
            Fail(std::string("expected '") + c + "'");
        ++m_pos;
    }

    // Takes the longest run of characters a number may contain without checking their order; the
    // text is converted, if at all, by whoever uses the field.
    std::string Number()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() &&
               std::string_view("-+.eE0123456789").find(m_text[m_pos]) != std::string_view::npos)
            ++m_pos;
        if (start == m_pos)
            Fail("expected a string or a number");
        return std::string(m_text.substr(start, m_pos - start));
    }

    std::string String()
    {
        Expect('"');
        std::string out;
        // Reads m_text directly, because Peek would drop spaces that belong to the string. If the
        // text ends before the closing quote, the Expect after the loop throws.
        while (m_pos < m_text.size() && m_text[m_pos] != '"') {
            const char c = m_text[m_pos++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos == m_text.size())
                Fail("unfinished escape");
            switch (const char e = m_text[m_pos++]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u':
                res::AppendUtf8(out, CodePoint());
                break;
            // An escaped quote, backslash or slash stands for itself.
            default:
                out += e;
                break;
            }
        }
        Expect('"');
        return out;
    }

    char32_t CodePoint()
    {
        const char32_t unit = Hex4();
        if (unit < 0xD800 || unit > 0xDBFF)
            return unit;
        // A character outside the BMP comes as a surrogate pair.
        if (m_text.substr(m_pos, 2) != "\\u")
            Fail("lone surrogate");
        m_pos += 2;
        const char32_t low = Hex4();
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }

    char32_t Hex4()
    {
        if (m_pos + 4 > m_text.size())
            Fail("short \\u escape");
        const std::string digits(m_text.substr(m_pos, 4));
        m_pos += 4;
        return static_cast<char32_t>(std::stoul(digits, nullptr, 16));
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::runtime_error("TestSite: bad JSON line from the server (" + what + "): " + std::string(m_text));
    }

    // A view, not a copy: the text must outlive the reader.
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// True once the child has exited (and is reaped); its status goes to `status`.
bool HasExited(int pid, int& status)
{
    // While the child runs waitpid returns 0, which counts as not exited. A child can be reaped
    // once only, so after a true answer the pid must not be waited for or signalled again.
    return waitpid(pid, &status, WNOHANG) == pid;
}

std::string DescribeExit(int status)
{
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "was killed by signal " + std::to_string(WTERMSIG(status));
    return "stopped";
}

// The requests of a log the server writes, from `offset` on.
std::vector<SiteRequest> ReadRequestLog(const fs::path& path, std::size_t offset)
{
    const std::string log = ReadFile(path);
    std::vector<SiteRequest> requests;
    // A line without its newline is still being written: it is not logged yet.
    for (std::size_t begin = offset, end; (end = log.find('\n', begin)) != std::string::npos; begin = end + 1) {
        auto fields = FlatJsonReader(std::string_view(log).substr(begin, end - begin)).Object();
        // A field the line lacks becomes an empty string, and atoi turns that into status 0.
        requests.push_back({fields["host"], fields["path"], std::atoi(fields["status"].c_str()), fields["method"]});
    }
    return requests;
}

// Where a line written after the log's last whole one would begin.
std::size_t EndOfLastLine(const fs::path& path)
{
    const std::string log = ReadFile(path);
    const std::size_t lastNewline = log.rfind('\n');
    // For "a\nbc" the newline is at 1 and the result is 2: the unfinished "bc" is kept, and counts
    // as a new request once its newline is written.
    return lastNewline == std::string::npos ? 0 : lastNewline + 1;
}

int Spawn(const std::vector<std::string>& arguments, const std::string& outputPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in order, so stdout is already the file here. Duplicating it, rather than
    // opening the file again, gives both streams one write position, so neither overwrites the
    // other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("TestSite: cannot start " + arguments[0] + ": " + std::strerror(error));
    return pid;
}

} // namespace

TestSite::TestSite(int port, const std::vector<std::string>& options) : m_directory(MakeTemporaryDirectory())
{
    // The destructor does not run for an object whose constructor throws, so the server and the
    // directory must be cleaned up here. The directory is made before the try: if that fails there
    // is nothing to stop.
    try {
        Start(port, options);
    } catch (...) {
        Stop();
        throw;
    }
}

TestSite::~TestSite()
{
    Stop();
}

void TestSite::Start(int port, const std::vector<std::string>& options)
{
    const fs::path directory(m_directory);
    const std::string readyPath = (directory / "ready.json").string();
    const std::string outputPath = (directory / "server.out").string();
    m_logPath = (directory / "requests.log").string();
    m_arrivalsPath = (directory / "arrivals.log").string();

    std::vector<std::string> arguments({TALVERN_PYTHON3, TALVERN_TEST_SITE_SERVER, m_directory, "--log", m_logPath,
                                        "--arrivals", m_arrivalsPath, "--ready-file", readyPath, "--parent",
                                        std::to_string(getpid()), "--port", std::to_string(port)});
    arguments.insert(arguments.end(), options.begin(), options.end());
    // Stored before anything below can throw, so that Stop finds the child.
    m_pid = Spawn(arguments, outputPath);

    const auto deadline = Clock::now() + kReadyTimeout;
    // The file's appearance is the signal, and its content is read straight afterwards, so it must
    // be complete once it can be seen. Looking for an exit in each round reports a server that
    // fails early at once, with its output, instead of after the full timeout.
    while (!fs::exists(readyPath)) {
        int status = 0;
        if (HasExited(m_pid, status)) {
            // The child is already reaped; with the pid kept, Stop would signal a process that may
            // no longer be this one.
            m_pid = -1;
            throw std::runtime_error("TestSite: the server " + DescribeExit(status) + " before it was ready:\n" +
                                     ReadFile(outputPath));
        }
        if (Clock::now() > deadline)
            throw std::runtime_error("TestSite: the server was not ready within 15 s:\n" + ReadFile(outputPath));
        std::this_thread::sleep_for(kPollInterval);
    }

    // The temporary string lives until the end of this statement, long enough for the reader's
    // view of it. Fields that are absent come out empty below and are caught by the check.
    auto ready = FlatJsonReader(ReadFile(readyPath)).Object();
    m_hosts = {ready["kr"], ready["us"]};
    m_certificatePath = ready["cert"];
    if (m_hosts.kr.empty() || m_hosts.us.empty() || m_certificatePath.empty())
        throw std::runtime_error("TestSite: the ready line lacks hosts or certificate: " + ReadFile(readyPath));
}

// Asks with SIGTERM, and after 5 s forces the end with SIGKILL. The pid is then reset, so a second
// call sends no signal. The directory goes last, when the server can no longer write into it, and
// through the overload that reports errors by value, since an exception leaving a noexcept
// function would end the test program.
void TestSite::Stop() noexcept
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        const auto deadline = Clock::now() + kStopTimeout;
        while (!HasExited(m_pid, status)) {
            if (Clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(kPollInterval);
        }
        m_pid = -1;
    }
    std::error_code ignored;
    fs::remove_all(m_directory, ignored);
}

std::size_t TestSite::CountRequests(const std::string& host, const std::string& path) const
{
    const auto requests = Requests();
    return std::ranges::count_if(
        requests, [&](const SiteRequest& request) { return request.host == host && request.path == path; });
}

// The prefix "/ko-kr/game/" counts both "/ko-kr/game/" and "/ko-kr/game/?q=1", where CountRequests
// would take the first alone.
std::size_t TestSite::CountRequestsFrom(const std::string& host, const std::string& prefix) const
{
    const auto requests = Requests();
    return std::ranges::count_if(
        requests, [&](const SiteRequest& request) { return request.host == host && request.path.starts_with(prefix); });
}

// Fits the `overrides` of ChildProgram, which drops inherited TALVERN_ variables, so the program
// sees these hosts and this certificate and not those of the surrounding shell.
std::map<std::string, std::string> TestSite::ProgramEnvironment(const std::filesystem::path& home,
                                                                const std::filesystem::path& configHome) const
{
    return {
        {"HOME", home.string()},
        {"XDG_CONFIG_HOME", configHome.string()},
        {"TALVERN_KR_HOST", m_hosts.kr},
        {"TALVERN_US_HOST", m_hosts.us},
        {"TALVERN_EXTRA_CERTIFICATE", m_certificatePath},
    };
}

std::vector<SiteRequest> TestSite::Requests() const
{
    return ReadRequestLog(m_logPath, m_logOffset);
}

std::vector<SiteRequest> TestSite::Arrivals() const
{
    return ReadRequestLog(m_arrivalsPath, m_arrivalsOffset);
}

// Only the offsets move; the files stay as they are for the server to go on writing. A request
// taken before this call but answered after it is therefore gone from Arrivals, yet still turns up
// in Requests.
void TestSite::ClearRequests()
{
    m_logOffset = EndOfLastLine(m_logPath);
    m_arrivalsOffset = EndOfLastLine(m_arrivalsPath);
}

std::u16string U16(std::string_view ascii)
{
    return {ascii.begin(), ascii.end()};
}

// Keeps the low 8 bits of each unit, which is right for ASCII alone: U+D55C would become 0x5C, a
// backslash.
std::string Narrow(std::u16string_view text)
{
    return {text.begin(), text.end()};
}

// The address is bound with port 0, so the kernel picks a free port, and getsockname reads back
// which one. The socket never listens and is closed before the return. The port is stored in
// network byte order, hence ntohs. The local variable hides the function of the same name, so the
// call needs its "::".
int ClosedPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
    socklen_t length = sizeof address;
    bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    close(socket);
    return ntohs(address.sin_port);
}

} // namespace testing_support
