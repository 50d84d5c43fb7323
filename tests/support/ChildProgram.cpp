/*
 * Starts a program with posix_spawn under an edited environment and polls it with waitpid until it
 * ends or a timeout passes. A child can be reaped once only, so the first poll that sees the end
 * stores the status, and later waits and the destructor go by the stored value. CloseBoxWithReturn
 * builds on those polls and drives the program's window through xdotool commands run by the shell.
 * The other helpers read a file, poll a condition and keep a temporary home folder.
 */
#include "tests/support/ChildProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {

// The result points into `strings`, so that vector must stay alive and unchanged while the array
// is in use. The closing null is how posix_spawn finds the end of argv and of the environment.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProgram::ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& overrides, const std::filesystem::path& stderrFile,
                           const std::filesystem::path& stdoutFile)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        // Hosts and certificate come only from what the test gives.
        if (!overrides.contains(name) && !name.starts_with("TALVERN_"))
            variables.push_back(variable);
    }
    // The loop above left these names out, so an overridden variable appears once, with its new
    // value.
    for (const auto& [name, value] : overrides)
        variables.push_back(name + "=" + value);
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!stdoutFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Both temporary arrays live until the end of this full expression, and so through the call.
    // The error is the return value, not errno.
    const int error = posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(),
                                  Pointers(variables).data());
    posix_spawn_file_actions_destroy(&actions);
    // A constructor that throws runs no destructor, so the destructor's kill never sees a pid from
    // a failed start.
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

ChildProgram::~ChildProgram()
{
    // Once a status is stored the child is reaped and its pid may belong to another process, so it
    // must not be signalled. Otherwise the blocking waitpid collects the killed child.
    if (!m_status) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool ChildProgram::Wait(std::chrono::milliseconds timeout)
{
    using namespace std::chrono_literals;
    // The child is looked at before the clock, so a timeout of 0 still makes one check.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_status) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_status = status;
        else if (std::chrono::steady_clock::now() >= deadline)
            return false;
        else
            std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string ChildProgram::WaitForEnd(std::chrono::milliseconds timeout)
{
    if (!Wait(timeout))
        return {};
    return WIFEXITED(*m_status) ? "exit status " + std::to_string(WEXITSTATUS(*m_status))
                                : "signal " + std::to_string(WTERMSIG(*m_status));
}

std::optional<int> ChildProgram::WaitForExit(std::chrono::milliseconds timeout)
{
    if (!Wait(timeout) || !WIFEXITED(*m_status))
        return std::nullopt;
    return WEXITSTATUS(*m_status);
}

std::string CloseBoxWithReturn(ChildProgram& program, const std::string& title, std::chrono::milliseconds timeout)
{
    using namespace std::chrono_literals;
    // One deadline covers both loops: time spent finding the window is taken from the time for
    // pressing Return.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) + " --name '" +
                               title + "'";
    std::string window;
    while (window.empty() && std::chrono::steady_clock::now() < deadline) {
        if (!program.WaitForEnd(0ms).empty())
            return {};
        const std::string found = Output(search + " 2>/dev/null");
        // The search prints one id per line and the first is taken: "41\n57\n" gives "41".
        window = found.substr(0, found.find('\n'));
        if (window.empty())
            std::this_thread::sleep_for(100ms);
    }
    // A box just mapped may not take keys yet: Return again until it goes.
    while (!window.empty() && std::chrono::steady_clock::now() < deadline) {
        Output("xdotool windowfocus --sync " + window + " key Return 2>/dev/null");
        // This wait is also the pause between two key presses.
        if (!program.WaitForEnd(1s).empty())
            break;
    }
    return window;
}

std::string Output(const std::string& command)
{
    // If popen fails the pointer is null, the loop is skipped and the result is empty. Otherwise
    // pclose waits for the command to end.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TemporaryHome::TemporaryHome(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's in place, so `pattern` then holds the real path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary home from " + pattern);
    m_path = pattern;
    std::filesystem::create_directory(ConfigHome());
}

TemporaryHome::~TemporaryHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace testing_support
