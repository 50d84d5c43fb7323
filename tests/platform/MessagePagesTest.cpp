// The engine's errors as the program's error page tells them, without a
// display: each common error, known by its domain and code, in Korean with
// the page's host where the engine named one; the status bar's short reason
// agreeing with it; anything else kept in the engine's own words below a
// Korean line, whichever language the engine and the C library use; and how
// to trust a certificate on the page of a refused one.
#include "platform/MessagePages.h"

#include <gtest/gtest.h>

#include <netdb.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::WebErrorStatus;

// The top-level name invalid is reserved and never resolves. The host is the one in the resolver
// messages below, and the Korean lines name it without the port.
constexpr const char* kUri = "https://kr.talvern.invalid:8443/ko-kr/game/";

// One engine error and what must come of it. The domain, code and message go into a GError; the
// lines and the status are the expected results.
struct ErrorCase {
    const char* name;
    // Kept as a function and not as its quark, so that a test can tell a row's domain by comparing
    // function addresses.
    GQuark (*domain)();
    int code;
    std::string message;
    // One entry for each line on the page, without markup. Empty means the engine gave no words to
    // show.
    std::vector<std::string> lines;
    WebErrorStatus status;
};

// Puts the cause after the prefix in the words the C library uses at that moment. The code alone
// cannot tell these cases apart: ECONNREFUSED and ETIMEDOUT both come as SOUP_STATUS_CANT_CONNECT,
// so the cause has to be read from the text.
std::string ConnectFailed(int error)
{
    return std::string("Could not connect: ") + g_strerror(error);
}

// Does the same for name lookups, whose causes have their own numbers and texts: EAI_NONAME says
// the name does not exist, EAI_AGAIN that the answer may come later.
std::string ResolveFailed(int error)
{
    return std::string("Error resolving \u201ckr.talvern.invalid\u201d: ") + gai_strerror(error);
}

// The rows are built on the first call and then shared, so the system's words in them are in the
// language set at that time. A test that changes the language needs rows of its own.
const std::vector<ErrorCase>& Cases()
{
    // Rows with the same domain and code differ only in their message, and so pin the reading of
    // the cause. With EACCES, a cause that has no Korean text, the general line comes first, the
    // engine's whole message follows, and the status falls back to ConnectionRefused. An unknown
    // error gets an introductory line above the original words, but with an empty message there is
    // no line at all, not an introduction to nothing.
    static const std::vector<ErrorCase> cases = {
        {"refused",
         &soup_http_error_quark,
         SOUP_STATUS_CANT_CONNECT,
         ConnectFailed(ECONNREFUSED),
         {"연결할 수 없습니다: 연결이 거부되었습니다"},
         WebErrorStatus::ConnectionRefused},
        {"connect timed out",
         &soup_http_error_quark,
         SOUP_STATUS_CANT_CONNECT,
         ConnectFailed(ETIMEDOUT),
         {"시간이 초과되었습니다: 서버가 응답하지 않았습니다"},
         WebErrorStatus::TimedOut},
        {"no route to host",
         &soup_http_error_quark,
         SOUP_STATUS_CANT_CONNECT,
         ConnectFailed(EHOSTUNREACH),
         {"연결할 수 없습니다: 호스트에 이르는 경로가 없습니다"},
         WebErrorStatus::ServerUnreachable},
        {"network unreachable",
         &soup_http_error_quark,
         SOUP_STATUS_CANT_CONNECT,
         ConnectFailed(ENETUNREACH),
         {"연결할 수 없습니다: 네트워크에 닿을 수 없습니다"},
         WebErrorStatus::ServerUnreachable},
        {"reset while connecting",
         &soup_http_error_quark,
         SOUP_STATUS_CANT_CONNECT,
         ConnectFailed(ECONNRESET),
         {"서버가 연결을 재설정했습니다"},
         WebErrorStatus::Disconnected},
        {"connect failed for another cause",
         &soup_http_error_quark,
         SOUP_STATUS_CANT_CONNECT,
         ConnectFailed(EACCES),
         {"연결할 수 없습니다", ConnectFailed(EACCES)},
         WebErrorStatus::ConnectionRefused},
        {"unknown host",
         &soup_http_error_quark,
         SOUP_STATUS_CANT_RESOLVE,
         ResolveFailed(EAI_NONAME),
         {"“kr.talvern.invalid”의 주소를 찾을 수 없습니다: 그런 이름이 없습니다"},
         WebErrorStatus::HostNameNotResolved},
        {"resolver not answering",
         &soup_http_error_quark,
         SOUP_STATUS_CANT_RESOLVE,
         ResolveFailed(EAI_AGAIN),
         {"“kr.talvern.invalid”의 주소를 지금은 찾을 수 없습니다: 이름 서버가 일시적으로 답하지 않습니다"},
         WebErrorStatus::HostNameNotResolved},
        {"resolver error of GIO",
         &g_resolver_error_quark,
         G_RESOLVER_ERROR_NOT_FOUND,
         ResolveFailed(EAI_NONAME),
         {"“kr.talvern.invalid”의 주소를 찾을 수 없습니다: 그런 이름이 없습니다"},
         WebErrorStatus::HostNameNotResolved},
        {"untrusted certificate",
         &g_tls_error_quark,
         G_TLS_ERROR_BAD_CERTIFICATE,
         "Unacceptable TLS certificate",
         {"받아들일 수 없는 TLS 인증서입니다"},
         WebErrorStatus::CertificateIsInvalid},
        {"TLS handshake",
         &soup_http_error_quark,
         SOUP_STATUS_SSL_FAILED,
         "Error performing TLS handshake: An unexpected TLS packet was received.",
         {"TLS로 안전하게 연결하지 못했습니다 (TLS 핸드셰이크 실패)"},
         WebErrorStatus::CertificateIsInvalid},
        {"GIO handshake",
         &g_tls_error_quark,
         G_TLS_ERROR_HANDSHAKE,
         "Peer sent fatal TLS alert: Handshake failed",
         {"TLS 핸드셰이크에 실패했습니다"},
         WebErrorStatus::CertificateIsInvalid},
        {"timed out",
         &g_io_error_quark,
         G_IO_ERROR_TIMED_OUT,
         "Socket I/O timed out",
         {"시간이 초과되었습니다: 서버가 응답하지 않았습니다"},
         WebErrorStatus::TimedOut},
        {"host unreachable",
         &g_io_error_quark,
         G_IO_ERROR_HOST_UNREACHABLE,
         g_strerror(EHOSTUNREACH),
         {"연결할 수 없습니다: 호스트에 이르는 경로가 없습니다"},
         WebErrorStatus::ServerUnreachable},
        {"reset",
         &g_io_error_quark,
         G_IO_ERROR_CONNECTION_CLOSED,
         std::string("Error receiving data: ") + g_strerror(ECONNRESET),
         {"서버가 연결을 재설정했습니다"},
         WebErrorStatus::Disconnected},
        {"terminated",
         &soup_http_error_quark,
         SOUP_STATUS_IO_ERROR,
         "Connection terminated unexpectedly",
         {"연결이 예기치 않게 끊어졌습니다"},
         WebErrorStatus::Disconnected},
        {"too many redirects",
         &soup_http_error_quark,
         SOUP_STATUS_TOO_MANY_REDIRECTS,
         "Too many redirects",
         {"리디렉션이 너무 많습니다"},
         WebErrorStatus::Unknown},
        {"cancelled",
         &webkit_network_error_quark,
         WEBKIT_NETWORK_ERROR_CANCELLED,
         "Load request cancelled",
         {"불러오기가 취소되었습니다"},
         WebErrorStatus::Unknown},
        {"cancelled in GIO",
         &g_io_error_quark,
         G_IO_ERROR_CANCELLED,
         "Operation was cancelled",
         {"불러오기가 취소되었습니다"},
         WebErrorStatus::Unknown},
        {"restricted port",
         &webkit_policy_error_quark,
         WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
         "Not allowed to use restricted network port",
         {"제한된 네트워크 포트는 쓸 수 없습니다"},
         WebErrorStatus::BlockedPort},
        {"blank page",
         &platform::BlankPageErrorDomain,
         platform::kBlankPageError,
         "A blank page was shown in place of the page asked for",
         {"요청한 페이지 대신 빈 페이지가 나타났습니다"},
         WebErrorStatus::NothingShown},
        {"unknown code of a known domain",
         &g_io_error_quark,
         G_IO_ERROR_NOT_FOUND,
         "Error opening file /nowhere: No such file or directory",
         {"브라우저 엔진이 알린 오류 (원문):", "Error opening file /nowhere: No such file or directory"},
         WebErrorStatus::Unknown},
        {"unknown domain",
         [] { return g_quark_from_static_string("talvern-test-error-quark"); },
         7,
         "Something went wrong",
         {"브라우저 엔진이 알린 오류 (원문):", "Something went wrong"},
         WebErrorStatus::Unknown},
        {"unknown without words",
         [] { return g_quark_from_static_string("talvern-test-error-quark"); },
         7,
         "",
         {},
         WebErrorStatus::Unknown},
    };
    return cases;
}

using OwnedError = std::unique_ptr<GError, decltype(&g_error_free)>;

// The literal form takes the message as it is, so a percent sign in it is not read as a format.
// GLib copies the text, and the returned pointer frees the error with g_error_free.
OwnedError MakeError(const ErrorCase& c)
{
    return {g_error_new_literal(c.domain(), c.code, c.message.c_str()), &g_error_free};
}

// The lines and the status are taken from the same error, so the page and the status bar cannot
// drift apart: a change to how one of them reads a cause fails here unless the other still agrees
// with the table.
TEST(MessagePages, EngineErrorsAreToldInKoreanByDomainAndCode)
{
    for (const ErrorCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const OwnedError error = MakeError(c);
        EXPECT_EQ(platform::EngineErrorLines(kUri, *error), c.lines);
        EXPECT_EQ(platform::ErrorStatusOf(*error), c.status);
    }
}

TEST(MessagePages, ThePageShowsTheEngineLinesAndTheCertificateHintOnlyForARefusedCertificate)
{
    for (const ErrorCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const OwnedError error = MakeError(c);
        const std::string page = platform::LoadErrorPage(kUri, *error);
        // The lines are joined with <br> and not escaped here, so a row's text must not contain &,
        // < or >, or the search below would miss the escaped form on the page. The EACCES row, for
        // example, becomes its Korean line, <br>, and the engine's message.
        std::string shown;
        for (const std::string& line : c.lines)
            shown += (shown.empty() ? "" : "<br>") + line;
        // A row without lines has no paragraph to look for; only the check for the hint applies to
        // it.
        if (!shown.empty()) {
            EXPECT_NE(page.find("<p id=\"engine-message\">" + shown + "</p>"), std::string::npos) << page;
        }
        // Domain and code must both match. The two handshake rows also have the status
        // CertificateIsInvalid, and one of them shares this domain, yet neither may show the hint:
        // trusting a certificate would not help there. Comparing two booleans checks both
        // directions, the hint present where it belongs and absent elsewhere.
        const bool refusedCertificate = c.domain == &g_tls_error_quark && c.code == G_TLS_ERROR_BAD_CERTIFICATE;
        EXPECT_EQ(page.find("TALVERN_EXTRA_CERTIFICATE") != std::string::npos, refusedCertificate) << page;
    }
}

// The program reads the C library in Korean (LANGUAGE=ko), as it does once
// it has set its language, while the engine's network process may write its
// words untranslated, or translated.
class KoreanSession : public ::testing::Test {
protected:
    // Saves the language and the locale before changing them, because both belong to the whole
    // process and would otherwise carry over into later tests.
    void SetUp() override
    {
        const char* const language = std::getenv("LANGUAGE");
        // Copied into a string of our own, since the pointer from getenv may become invalid once
        // setenv changes the variable below.
        m_language = language ? std::optional<std::string>(language) : std::nullopt;
        // With a null locale this only asks for the current one. The answer is copied because the
        // next setlocale call may overwrite it.
        m_locale = std::setlocale(LC_ALL, nullptr);
        setenv("LANGUAGE", "ko", 1);
        std::setlocale(LC_ALL, "C.UTF-8");
    }

    void TearDown() override
    {
        // A variable that was not set is removed again and not left empty, so that later code
        // finds the environment as it was.
        if (m_language)
            setenv("LANGUAGE", m_language->c_str(), 1);
        else
            unsetenv("LANGUAGE");
        std::setlocale(LC_ALL, m_locale.c_str());
    }

private:
    // Holds nullopt when LANGUAGE was not set, which is different from set but empty.
    std::optional<std::string> m_language;
    std::string m_locale;
};

// The same cause must be found whether the engine's process wrote it in English or in the C
// library's current language. Matching only against strerror would miss the English words in a
// Korean session, and matching only English would miss the translated ones.
TEST_F(KoreanSession, CausesAreKnownInTheEnginesWordsTranslatedOrNot)
{
    // Built inside the test, after SetUp, so that strerror answers under the Korean setting. The
    // untranslated rows spell out the English text for the same reason: asking the C library could
    // give the translation. Where no Korean catalogue is installed, strerror stays English and the
    // translated row must still give the same result.
    const ErrorCase cases[] = {
        {"refused, untranslated",
         &soup_http_error_quark,
         SOUP_STATUS_CANT_CONNECT,
         "Could not connect: Connection refused",
         {"연결할 수 없습니다: 연결이 거부되었습니다"},
         WebErrorStatus::ConnectionRefused},
        {"refused, translated",
         &soup_http_error_quark,
         SOUP_STATUS_CANT_CONNECT,
         std::string("연결할 수 없습니다: ") + std::strerror(ECONNREFUSED),
         {"연결할 수 없습니다: 연결이 거부되었습니다"},
         WebErrorStatus::ConnectionRefused},
        {"unknown host, untranslated",
         &soup_http_error_quark,
         SOUP_STATUS_CANT_RESOLVE,
         "Error resolving \u201ckr.talvern.invalid\u201d: Name or service not known",
         {"\u201ckr.talvern.invalid\u201d의 주소를 찾을 수 없습니다: 그런 이름이 없습니다"},
         WebErrorStatus::HostNameNotResolved},
        {"reset, untranslated",
         &g_io_error_quark,
         G_IO_ERROR_CONNECTION_CLOSED,
         "Error receiving data: Connection reset by peer",
         {"서버가 연결을 재설정했습니다"},
         WebErrorStatus::Disconnected},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OwnedError error = MakeError(c);
        EXPECT_EQ(platform::EngineErrorLines(kUri, *error), c.lines);
        EXPECT_EQ(platform::ErrorStatusOf(*error), c.status);
    }
}

TEST(MessagePages, TheEnginesWordsAreEscaped)
{
    // The domain is unknown on purpose: only then do the engine's words surely reach the page,
    // where a known error may be told by a Korean line alone.
    const OwnedError error(
        g_error_new_literal(g_quark_from_static_string("talvern-test-error-quark"), 1, "<b>bold</b> & more"),
        &g_error_free);
    const std::string page = platform::LoadErrorPage(kUri, *error);
    // Finding the escaped text shows that the words were kept, and the next check that the raw tag
    // is not on the page as well.
    EXPECT_NE(page.find("&lt;b&gt;bold&lt;/b&gt; &amp; more"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b>bold"), std::string::npos) << page;
}

} // namespace
