// A built program run as a child process with its stderr in a file, for
// tests that start it as a user would; killed if still running when this goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A fresh home folder with an empty settings folder in it, for one start of
// the program; removed with everything in it when this goes.
class TemporaryHome {
public:
    explicit TemporaryHome(const std::string& prefix);
    ~TemporaryHome();

    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path ConfigHome() const { return m_path / "config"; }

private:
    std::filesystem::path m_path;
};

class ChildProgram {
public:
    // The environment is this process's, less every TALVERN_ variable, with
    // `overrides` on top; stdout goes to `stdoutFile` when one is given;
    // throws if the program cannot be started.
    ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& overrides, const std::filesystem::path& stderrFile,
                 const std::filesystem::path& stdoutFile = {});
    ~ChildProgram();

    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t Pid() const { return m_pid; }

    // How the program ended: "exit status N" or "signal N"; empty while it
    // still runs after `timeout`.
    std::string WaitForEnd(std::chrono::milliseconds timeout);
    // The exit status once the program has ended by itself; nothing if it
    // still runs after `timeout` or was killed by a signal.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

private:
    bool Wait(std::chrono::milliseconds timeout);

    pid_t m_pid = -1;
    std::optional<int> m_status; // waitpid's status once the program has ended
};

// Waits while `program` runs for a visible window of its own whose title
// matches the xdotool pattern `title`, then presses Return in it until the
// program ends. The window's id; empty if none came before `timeout` or the
// program ended first.
std::string CloseBoxWithReturn(ChildProgram& program, const std::string& title, std::chrono::milliseconds timeout);

// Asks `done` every 50 ms until it is true (then true) or `timeout` has passed.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// What `command` writes on stdout, run by the shell.
std::string Output(const std::string& command);
// The whole content of `file`; empty if it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

} // namespace testing_support
