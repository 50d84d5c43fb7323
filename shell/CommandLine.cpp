#include "shell/CommandLine.h"

#include <wx/msgout.h>

#include <iostream>

namespace shell {

namespace {

constexpr int kUsageError = 2;

struct CommandLineRow {
    wxCmdLineEntryType kind;
    const char* shortName;
    const char* longName;
    const wchar_t* description;
    int flags;
};

// Options are rows: a new one is one more line here.
constexpr CommandLineRow kCommandLine[] = {
    {wxCMD_LINE_SWITCH, "h", "help", L"이 도움말을 보여 주고 끝냅니다", wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, nullptr, "version", L"버전을 보여 주고 끝냅니다", 0},
    {wxCMD_LINE_OPTION, nullptr, "compare", L"목록의 페이지마다 두 판을 비교합니다 (--report와 함께)", 0},
    {wxCMD_LINE_OPTION, nullptr, "report", L"비교 보고서를 쓸 파일 (JSON, 옆에 CSV)", 0},
    {wxCMD_LINE_SWITCH, nullptr, "resume", L"보고서에 이미 비교된 페이지는 건너뛰고 나머지를 덧붙입니다 (--compare와 함께)", 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, L"파일", wxCMD_LINE_PARAM_OPTIONAL},
};

struct EnvironmentRow {
    const char* name;
    const wchar_t* description;
};

constexpr EnvironmentRow kEnvironment[] = {
    {"TALVERN_KR_HOST", L"한국어판 사이트의 호스트 (호스트 또는 호스트:포트)"},
    {"TALVERN_US_HOST", L"미국 영어판 사이트의 호스트 (호스트 또는 호스트:포트)"},
    {"TALVERN_EXTRA_CERTIFICATE", L"두 호스트에 대해서만 추가로 신뢰할 인증서 파일 (PEM)"},
};

std::string HelpText(const wxCmdLineParser& parser)
{
    wxString text = wxString(L"한국어판과 미국 영어판 사이트를 탭 두 개에 나란히 보여 주고 같은 페이지로 맞춥니다.\n"
                             L"파일 이름을 주면 그 파일을 첫 문서로 엽니다 (내용은 읽지 않습니다).\n\n") +
                    parser.GetUsageString() + L"\n환경 변수:\n";
    for (const EnvironmentRow& row : kEnvironment)
        text += wxString::Format("  %-27s ", row.name) + row.description + "\n";
    return text.utf8_string();
}

} // namespace

void DescribeCommandLine(wxCmdLineParser& parser)
{
    for (const CommandLineRow& row : kCommandLine) {
        switch (row.kind) {
        case wxCMD_LINE_SWITCH:
            parser.AddSwitch(row.shortName ? row.shortName : "", row.longName, row.description, row.flags);
            break;
        case wxCMD_LINE_OPTION:
            parser.AddOption(row.shortName ? row.shortName : "", row.longName, row.description,
                             wxCMD_LINE_VAL_STRING, row.flags);
            break;
        case wxCMD_LINE_PARAM:
            parser.AddParam(row.description, wxCMD_LINE_VAL_STRING, row.flags);
            break;
        case wxCMD_LINE_USAGE_TEXT:
        case wxCMD_LINE_NONE:
            break;
        }
    }
}

std::optional<int> AnswerCommandLine(int argc, char** argv)
{
    wxCmdLineParser parser(argc, argv);
    DescribeCommandLine(parser);
    // The parser's own messages in UTF-8, whatever the session's encoding.
    wxMessageOutputStderr toStderr(stderr, wxConvUTF8);
    wxMessageOutput* const previous = wxMessageOutput::Set(&toStderr);
    const int parsed = parser.Parse(false);
    wxMessageOutput::Set(previous);

    if (parsed == -1) {
        std::cout << HelpText(parser) << std::flush;
        return 0;
    }
    if (parsed != 0) {
        std::cerr << wxString(L"자세한 내용은 'talvern --help'를 보십시오.\n").utf8_string() << std::flush;
        return kUsageError;
    }
    if (parser.Found("version")) {
        std::cout << "TALVERN " TALVERN_VERSION "\n" << std::flush;
        return 0;
    }
    return std::nullopt;
}

} // namespace shell
