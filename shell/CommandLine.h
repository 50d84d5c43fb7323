// The program's command line: its options as rows of one table, given to
// wxWidgets' parser, and the answers to the options that only ask something
// (help, version) or are wrong, given before any window is needed, and the
// refusal of a start that would need one without a display.
#pragma once

#include <wx/cmdline.h>

#include <optional>

namespace shell {

// Puts every row of the command-line table into `parser`.
void DescribeCommandLine(wxCmdLineParser& parser);

// For --help and --version: what they ask, written on stdout, and 0; for a
// command line the table does not allow: why on stderr, and 2. Nothing for a
// command line that starts the program.
std::optional<int> AnswerCommandLine(int argc, char** argv);

// For a start that needs a window while neither DISPLAY nor WAYLAND_DISPLAY
// names a display: says so on stderr, with how a batch is run on a server
// for --compare and --crawl, and returns true. Asked before the toolkit starts, whose
// own message would be in English.
bool RefuseStartWithoutDisplay(int argc, char** argv);

} // namespace shell
