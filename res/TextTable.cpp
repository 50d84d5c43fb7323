/*
 * Holds the program's named texts in a constant array and hands them out by TextId, either as a
 * view or converted to UTF-8. The entries are written as a plain array, copied into kTexts at
 * compile time and checked there by InIdOrder, so that the number of a TextId is also its index.
 * TextView does the indexing; Utf8Text takes its text from TextView and encodes it one character
 * at a time; TextTable exposes the whole array. Nothing in the table changes at run time, so the
 * functions need no set-up and no order of calls.
 */
#include "res/TextTable.h"

#include "res/Utf8.h"

#include <array>
#include <cstddef>

namespace res {
namespace {

// A plain array first: deducing a std::array of this many entries takes a
// fold over all of them, deeper than clang allows.
constexpr TextEntry kEntries[] = {
    TextEntry{TextId::KrViewTitle, L"탈버른"},
    TextEntry{TextId::PopupBlocked, L"팝업 창을 막았습니다: "},
    TextEntry{TextId::Downloading, L"다운로드 중: "},
    TextEntry{TextId::DownloadSaved, L"다운로드 완료: "},
    TextEntry{TextId::DownloadFailed, L"다운로드 실패: "},

    TextEntry{TextId::GoHome, L"홈"},
    TextEntry{TextId::GoBack, L"이전"},
    TextEntry{TextId::GoForward, L"다음"},

    TextEntry{TextId::AddressFieldTip,
              L"주소 (Ctrl+L): 두 판 중 한 판의 주소, 또는 /ko-kr/…, /en-us/…로 시작하는 경로"},
    TextEntry{TextId::AddressOutsideQuestion, L"사이트 밖의 주소입니다:\n%s\n\n기본 브라우저에서 열까요?"},
    TextEntry{TextId::AddressNotOpenable,
              L"열 수 있는 주소가 아닙니다: %s\n\n두 판 중 한 판의 주소(https://…)나 /ko-kr/…, /en-us/…로 시작하는 "
              L"경로를 입력하세요."},
    TextEntry{TextId::AddressNoTabOfEdition, L"%s 탭이 없습니다. 창 → 두 판 다시 열기로 연 다음 다시 입력하세요."},
    TextEntry{TextId::UnpairedTab, L"짝 없는 탭"},
    TextEntry{TextId::PairedTabMark, L"⇄ "},
    TextEntry{TextId::CounterpartPinned, L"대응 페이지: 고정한 짝"},
    TextEntry{TextId::CounterpartAlternate, L"대응 페이지: 페이지의 hreflang"},
    TextEntry{TextId::CounterpartSwitcher, L"대응 페이지: 언어 전환 링크"},
    TextEntry{TextId::KindCounterpart, L"대응 관계"},
    TextEntry{TextId::AlternateOutsideSite, L"사이트 밖을 가리킴"},
    TextEntry{TextId::AlternateNotReciprocal, L"가리킨 페이지가 이 페이지를 되가리키지 않음"},
    TextEntry{TextId::AlternatePageFailed, L"가리킨 페이지를 불러오지 못함"},

    TextEntry{TextId::OpenLink, L"열기"},
    TextEntry{TextId::OpenLinkOutside, L"기본 브라우저에서 열기"},
    TextEntry{TextId::CopyLinkAddress, L"링크 주소 복사"},
    TextEntry{TextId::SaveLink, L"링크 저장"},
    TextEntry{TextId::Reload, L"새로 고침"},
    TextEntry{TextId::Copy, L"복사"},
    TextEntry{TextId::Paste, L"붙여넣기"},

    TextEntry{TextId::HelpSwitchHelp, L"이 도움말을 보여 주고 끝냅니다"},
    TextEntry{TextId::VersionSwitchHelp, L"버전을 보여 주고 끝냅니다"},
    TextEntry{TextId::CompareOptionHelp, L"목록의 페이지마다 두 판을 비교합니다 (--report와 함께)"},
    TextEntry{TextId::ReportOptionHelp, L"비교 보고서를 쓸 파일 (JSON, 옆에 CSV)"},
    TextEntry{TextId::ResumeSwitchHelp,
              L"보고서에 이미 비교된 페이지는 건너뛰고 나머지를 덧붙입니다 (--compare 또는 --crawl과 함께)"},
    TextEntry{TextId::FileParameterHelp, L"파일"},
    TextEntry{TextId::KrHostVariableHelp, L"한국어판 사이트의 호스트 (호스트 또는 호스트:포트)"},
    TextEntry{TextId::UsHostVariableHelp, L"미국 영어판 사이트의 호스트 (호스트 또는 호스트:포트)"},
    TextEntry{TextId::ExtraCertificateVariableHelp, L"두 호스트에 대해서만 추가로 신뢰할 인증서 파일 (PEM)"},
    TextEntry{TextId::HelpIntroduction,
              L"한국어판과 미국 영어판 사이트를 탭 두 개에 나란히 보여 주고 같은 페이지로 맞춥니다.\n"
              L"파일 이름을 주면 그 파일을 첫 문서로 엽니다 (내용은 읽지 않습니다).\n\n"},
    TextEntry{TextId::HelpEnvironmentHeading, L"\n환경 변수:\n"},
    TextEntry{TextId::SeeHelp, L"자세한 내용은 'talvern --help'를 보십시오.\n"},

    TextEntry{TextId::VendorName, L"로컬 응용 프로그램 마법사에서 생성된 응용 프로그램"},
    TextEntry{TextId::CannotBeUsed, L"은(는) 쓸 수 없습니다: "},
    TextEntry{TextId::BatchListUnreadable, L"TALVERN: --compare의 목록 파일을 읽을 수 없습니다: "},
    TextEntry{TextId::CompareWithoutReport, L"TALVERN: --compare와 --report는 함께 주어야 합니다."},
    TextEntry{TextId::ResumeWithoutCompare,
              L"TALVERN: --resume은 --compare 또는 --crawl, 그리고 --report와 함께 주어야 합니다."},
    TextEntry{TextId::BatchFindings, L"건 발견"},
    TextEntry{TextId::BatchFailed, L"실패: "},

    TextEntry{TextId::PageMessageHeading, L" 페이지의 메시지"},
    TextEntry{TextId::PageConfirmHeading, L" 페이지의 확인 요청"},
    TextEntry{TextId::PagePromptHeading, L" 페이지의 입력 요청"},
    TextEntry{TextId::PageLeaveHeading, L" 페이지에서 나가시겠습니까?"},
    TextEntry{TextId::LeaveWarning, L"입력한 내용이 저장되지 않을 수 있습니다."},
    TextEntry{TextId::Leave, L"나가기"},
    TextEntry{TextId::Ok, L"확인"},
    TextEntry{TextId::Stay, L"머무르기"},
    TextEntry{TextId::Cancel, L"취소"},
    TextEntry{TextId::BlockFurtherDialogs, L"이 페이지의 대화 상자를 더 이상 보지 않기"},
    TextEntry{TextId::LoginRealm, L"영역: "},
    TextEntry{TextId::LoginRetry, L"\n사용자 이름이나 비밀번호가 맞지 않습니다. 다시 입력하십시오."},
    TextEntry{TextId::LoginRemembered, L"\n입력한 비밀번호는 프로그램을 끝낼 때까지만 기억합니다."},
    TextEntry{TextId::LoginHeading, L" 페이지에 로그인"},
    TextEntry{TextId::LogIn, L"로그인"},
    TextEntry{TextId::UserName, L"사용자 이름"},
    TextEntry{TextId::Password, L"비밀번호"},

    TextEntry{TextId::AlertClosedUnasked, L"페이지의 메시지 창을 띄우지 않고 닫았습니다"},
    TextEntry{TextId::ConfirmCancelledUnasked, L"페이지의 확인 요청을 묻지 않고 취소했습니다"},
    TextEntry{TextId::PromptCancelledUnasked, L"페이지의 입력 요청을 묻지 않고 취소했습니다"},
    TextEntry{TextId::LeftUnasked, L"페이지에서 묻지 않고 나갔습니다"},
    TextEntry{TextId::LoginCancelledUnasked, L"페이지의 로그인 요청을 묻지 않고 취소했습니다"},

    TextEntry{TextId::CauseConnectionRefused, L"연결 거부"},
    TextEntry{TextId::CauseHostNameNotResolved, L"이름을 찾을 수 없음"},
    TextEntry{TextId::CauseCertificateIsInvalid, L"인증서를 신뢰할 수 없음"},
    TextEntry{TextId::CauseBlockedPort, L"차단된 포트"},
    TextEntry{TextId::TimedOut, L"시간 초과"},
    TextEntry{TextId::CauseDisconnected, L"연결 끊김"},
    TextEntry{TextId::CauseServerUnreachable, L"서버에 닿을 수 없음"},
    TextEntry{TextId::CausePageProcessEnded, L"페이지 프로세스 끝남"},
    TextEntry{TextId::CauseNothingShown, L"빈 페이지"},
    TextEntry{TextId::CauseOther, L"연결 오류"},
    TextEntry{TextId::NetworkRestarted, L"브라우저 네트워크 프로세스가 다시 시작되어 두 판을 다시 불러왔습니다"},

    TextEntry{TextId::NoEditionTab, L"%s 탭이 없습니다"},
    TextEntry{TextId::KrPageUnreadable, L"한국판 페이지를 읽지 못했습니다"},
    TextEntry{TextId::UsPageUnreadable, L"미국판 페이지를 읽지 못했습니다"},
    TextEntry{TextId::EditionPageFailed, L"%s 페이지를 불러오지 못했습니다 (%s)"},
    TextEntry{TextId::EditionPageNotLoaded, L"%s 페이지를 아직 불러오지 않았습니다"},
    TextEntry{TextId::EditionPageOutsideSite, L"%s 페이지가 사이트 밖에 있습니다"},
    TextEntry{TextId::PagesNotCounterparts, L"두 판의 페이지가 서로 대응하지 않습니다"},

    TextEntry{TextId::ComparePaneCaption, L"비교"},
    TextEntry{TextId::CompareWaiting, L"두 판이 대응하는 페이지를 모두 불러오면 비교합니다."},
    TextEntry{TextId::AllowListButton, L"허용 목록(&L)..."},
    TextEntry{TextId::NotComparedSummary, L"비교하지 않았습니다: "},
    TextEntry{TextId::ComparedSummary, L"%s \u2194 %s: 발견 %d건%s"},
    TextEntry{TextId::LinksBeingChecked, L" (링크 확인 중...)"},
    TextEntry{TextId::UntranslatedShareSummary, L", 번역되지 않은 비율 %s%%"},
    TextEntry{TextId::KindUntranslated, L"번역되지 않은 텍스트 후보"},
    TextEntry{TextId::KindWrongLanguage, L"잘못된 언어"},
    TextEntry{TextId::KindStructure, L"구조"},
    TextEntry{TextId::KindMissingCounterpart, L"대응 페이지가 없는 링크"},
    TextEntry{TextId::KindBroken, L"깨진 부분"},
    TextEntry{TextId::KindPageFacts, L"페이지 정보"},
    TextEntry{TextId::ProblemMissingKr, L"한국판에 없음"},
    TextEntry{TextId::ProblemMissingUs, L"미국판에 없음"},
    TextEntry{TextId::ProblemEqual, L"두 판이 같음"},
    TextEntry{TextId::ProblemWrongLanguageKr, L"한국판 언어가 잘못됨"},
    TextEntry{TextId::ProblemWrongLanguageUs, L"미국판 언어가 잘못됨"},
    TextEntry{TextId::ProblemOk, L"문제 없음"},
    TextEntry{TextId::ShowAgreeing, L"같은 항목도 보기(&S)"},
    TextEntry{TextId::FindingColumn, L"항목"},
    TextEntry{TextId::DetailHint, L"항목을 고르면 두 판의 텍스트가 여기에 모두 나옵니다."},
    TextEntry{TextId::SameTextInBoth, L"두 판의 텍스트가 같음"},
    TextEntry{TextId::LatinOnKr, L"한국판의 영어 텍스트"},
    TextEntry{TextId::HangulOnUs, L"미국판의 한글 텍스트"},
    TextEntry{TextId::UsLinkWithoutKr, L"대응하는 한국판 링크 없음"},
    TextEntry{TextId::KrLinkWithoutUs, L"대응하는 미국판 링크 없음"},
    TextEntry{TextId::ImageFailed, L"이미지를 불러오지 못함"},
    TextEntry{TextId::LinkRequestFailed, L"링크에 요청할 수 없음"},
    TextEntry{TextId::LinkHttpStatus, L"링크가 HTTP "},
    TextEntry{TextId::LinkHttpStatusEnd, L" 응답"},
    TextEntry{TextId::ElementHeading, L"제목 "},
    TextEntry{TextId::ElementParagraph, L"문단"},
    TextEntry{TextId::ElementListItem, L"목록 항목"},
    TextEntry{TextId::ElementLink, L"링크"},
    TextEntry{TextId::ElementImage, L"이미지"},
    TextEntry{TextId::ElementTable, L"표"},
    TextEntry{TextId::ElementFormField, L"입력 칸"},
    TextEntry{TextId::FactTitle, L"페이지 제목"},
    TextEntry{TextId::FactLang, L"언어"},
    TextEntry{TextId::FactDescription, L"설명"},

    TextEntry{TextId::SaveCompareTitle, L"비교 결과 저장"},
    TextEntry{TextId::SaveCompareWildcard, L"JSON 파일 (*.json)|*.json"},
    TextEntry{TextId::SaveCompareFailed, L"비교 결과를 저장할 수 없습니다: "},

    TextEntry{TextId::AllowListTitle, L"두 판에서 같은 이름"},
    TextEntry{TextId::AllowListHint, L"두 판에 똑같이 쓰는 이름(게임 이름 등)을 한 줄에 하나씩 적으십시오."},

    TextEntry{TextId::FolderStart, L"폴더 "},
    TextEntry{TextId::FolderMissing, L"도, 그것을 만들 상위 폴더도 없습니다"},
    TextEntry{TextId::FolderIsAFile, L"은(는) 폴더가 아니라 파일입니다"},
    TextEntry{TextId::FolderNotWritable, L"에 파일을 만들 수 없습니다 (쓰기 권한 없음)"},
    TextEntry{TextId::ReportIsAFolder, L"은(는) 파일이 아니라 폴더입니다"},
    TextEntry{TextId::ReportUnreadable, L"읽을 수 없습니다"},
    TextEntry{TextId::ReportNotJson, L"JSON 파일이 아닙니다"},
    TextEntry{TextId::ReportOtherFormat, L"TALVERN의 비교 보고서(talvern-compare)가 아닙니다"},
    TextEntry{TextId::BatchNeedsDisplay,
              L"--compare와 --crawl은 두 판의 페이지를 화면에 불러와 비교하므로 디스플레이가 필요합니다. "
              L"서버에서는 Xvfb 안에서 실행하십시오 (예: xvfb-run talvern --compare 목록 --report 보고서)."},
    TextEntry{TextId::ReportCannotBeWritten, L"보고서를 쓸 수 없습니다: "},
    TextEntry{TextId::ResumeReportStart, L"TALVERN: --resume: 보고서 "},
    TextEntry{TextId::ResumeReportIs, L"은(는) "},
    TextEntry{TextId::ResumeReportKept, L". 덮어쓰지 않고 끝냅니다."},
    TextEntry{TextId::NotKrUrl, L"사이트의 한국판 URL이 아닙니다: "},
    TextEntry{TextId::NotKrUrlLine, L"사이트의 한국판 URL이 아닌 줄 "},
    TextEntry{TextId::KeptPagesStart, L"보고서에 이미 비교된 페이지 "},
    TextEntry{TextId::KeptPagesEnd, L"개는 다시 불러오지 않습니다"},
    TextEntry{TextId::SignalStart, L"신호 "},
    TextEntry{TextId::SignalStopped,
              L"을(를) 받아 멈췄습니다. 보고서에는 끝난 페이지만 있고 \"complete\": false입니다: "},
    TextEntry{TextId::BatchViewsRenewedStart, L"메모리를 돌려받으려고 페이지 보기를 "},
    TextEntry{TextId::BatchViewsRenewedEnd, L"번 새로 만들었습니다"},
    TextEntry{TextId::JobsOptionHelp, L"동시에 비교할 페이지 쌍의 수 (1-4, 기본: 코어 수의 절반)"},
    TextEntry{TextId::JobsValueName, L"수"},
    TextEntry{TextId::JobsRefused, L"TALVERN: --jobs의 값은 1에서 4까지의 정수여야 합니다: "},
    TextEntry{TextId::JobsWithoutCompare, L"TALVERN: --jobs는 --compare, --report와 함께 주어야 합니다."},
    TextEntry{TextId::BatchNoViews, L"페이지를 불러올 브라우저를 만들 수 없었습니다"},
    TextEntry{TextId::BatchSettingMustBeCount, L"\"은(는) 쓸 수 없습니다. 1 이상의 정수여야 합니다."},
    TextEntry{TextId::SettingNamed, L"설정 "},

    TextEntry{TextId::ReportColumnKrUrl, L"한국판 주소"},
    TextEntry{TextId::ReportColumnUsUrl, L"미국판 주소"},
    TextEntry{TextId::ReportColumnUntranslated, L"번역되지 않은 비율(%)"},
    TextEntry{TextId::ReportColumnKind, L"종류"},
    TextEntry{TextId::ReportColumnSubject, L"대상"},
    TextEntry{TextId::ReportColumnProblem, L"문제"},
    TextEntry{TextId::ReportColumnKrText, L"한국판 텍스트"},
    TextEntry{TextId::ReportColumnKrLocator, L"한국판 요소"},
    TextEntry{TextId::ReportColumnUsText, L"미국판 텍스트"},
    TextEntry{TextId::ReportColumnUsLocator, L"미국판 요소"},
    TextEntry{TextId::ReportColumnPages, L"페이지 수"},
    TextEntry{TextId::ReportPageFailed, L"비교하지 못한 페이지"},
    TextEntry{TextId::ReportSiteWide, L"사이트 전체"},
    TextEntry{TextId::ReportNewerVersion, L"이 TALVERN보다 새 버전이 쓴 비교 보고서입니다"},
    TextEntry{TextId::ReportPicturesNotWritten, L"화면 사진을 저장하지 못해 HTML 보고서에서 빠집니다: "},
    TextEntry{TextId::ReportHtmlTitle, L"TALVERN 비교 보고서"},
    TextEntry{TextId::ReportHtmlPartial, L"실행 중이거나 멈춘 실행의 보고서입니다. 끝난 페이지만 있습니다."},
    TextEntry{TextId::ReportHtmlSummary, L"요약"},
    TextEntry{TextId::ReportHtmlSiteWideHint,
              L"여러 페이지에 되풀이되는 항목은 여기에 한 번만 적고 각 페이지의 목록에서는 뺐습니다."},
    TextEntry{TextId::ReportHtmlPage, L"페이지"},
    TextEntry{TextId::ReportHtmlTotal, L"합계"},
    TextEntry{TextId::ReportHtmlNoLetters, L"글자 없음"},
    TextEntry{TextId::ReportHtmlNoFindings, L"차이가 없습니다."},
    TextEntry{TextId::ReportHtmlNoPicture, L"화면 사진이 없습니다."},
    TextEntry{TextId::ReportHtmlKrEdition, L"한국판"},
    TextEntry{TextId::ReportHtmlUsEdition, L"미국판"},
    TextEntry{TextId::ReportHtmlPageCount, L"%d개 페이지"},
    TextEntry{TextId::ReportHtmlNotCompared, L"비교하지 못했습니다: "},

    TextEntry{TextId::BwrapMissing, L"bubblewrap(bwrap)이 설치되어 있지 않습니다"},
    TextEntry{TextId::DbusProxyMissing, L"xdg-dbus-proxy가 설치되어 있지 않습니다"},
    TextEntry{TextId::NoNamespaces, L"이 컴퓨터에서는 bubblewrap이 네임스페이스를 만들 수 없습니다"},
    TextEntry{TextId::NoSandbox, L"TALVERN: 웹 페이지를 샌드박스 없이 실행합니다: "},
    TextEntry{TextId::CertificateStart, L"인증서 "},
    TextEntry{TextId::CertificateUnreadable, L"을(를) 읽을 수 없습니다: "},

    TextEntry{TextId::LoadErrorHeading, L"페이지를 열 수 없습니다"},
    TextEntry{TextId::StoppedHeading, L"페이지가 작동을 멈췄습니다"},
    TextEntry{TextId::CannotResolve,
              L"서버의 주소를 찾을 수 없습니다. 주소가 맞는지, 인터넷에 연결되어 있는지 확인하십시오."},
    TextEntry{TextId::CannotResolveProxy, L"프록시 서버의 주소를 찾을 수 없습니다. 프록시 설정을 확인하십시오."},
    TextEntry{TextId::CannotConnect, L"서버에 연결할 수 없습니다. 서버가 연결을 거부했거나 서버에 닿을 수 없습니다. "
                                     L"주소가 맞는지, 서버가 실행 중인지 "
                                     L"확인하십시오."},
    TextEntry{TextId::CannotConnectProxy, L"프록시 서버에 연결할 수 없습니다. 프록시 설정을 확인하십시오."},
    TextEntry{TextId::NotSecure, L"서버와 안전하게 연결하지 못했습니다."},
    TextEntry{TextId::ConnectionLost, L"서버와의 연결이 끊어졌습니다. 잠시 후 다시 시도하십시오."},
    TextEntry{TextId::MalformedResponse, L"서버의 응답을 알아볼 수 없습니다."},
    TextEntry{TextId::TooManyRedirects, L"서버가 이 페이지를 너무 여러 번 다른 주소로 보냈습니다."},
    TextEntry{TextId::CannotResolveNow,
              L"서버의 주소를 지금은 찾을 수 없습니다. 인터넷 연결을 확인하고 잠시 후 다시 시도하십시오."},
    TextEntry{TextId::ServerTimedOut, L"서버가 제시간에 응답하지 않았습니다. 잠시 후 다시 시도하십시오."},
    TextEntry{TextId::NetworkUnreachable, L"네트워크에 연결할 수 없습니다. 인터넷 연결을 확인하십시오."},
    TextEntry{TextId::HostUnreachable, L"서버에 연결할 수 없습니다. 인터넷 연결을 확인하십시오."},
    TextEntry{TextId::BadCertificate, L"서버의 인증서를 신뢰할 수 없어 안전하게 연결하지 않았습니다."},
    TextEntry{TextId::TransportError, L"서버와 주고받는 중에 오류가 생겼습니다."},
    TextEntry{TextId::UnknownProtocol, L"이 주소의 프로토콜은 열 수 없습니다."},
    TextEntry{TextId::FileDoesNotExist, L"파일이 없습니다."},
    TextEntry{TextId::CannotShowType, L"이 형식의 내용은 보여 줄 수 없습니다."},
    TextEntry{TextId::CannotShowAddress, L"이 주소는 열 수 없습니다."},
    TextEntry{TextId::RestrictedPort, L"이 주소의 포트는 보안을 위해 막혀 있어 연결하지 않았습니다."},
    TextEntry{TextId::OtherLoadError, L"페이지를 불러오는 중에 오류가 생겼습니다."},
    TextEntry{TextId::HttpBadRequest, L"서버가 요청을 잘못된 것으로 보고 처리하지 않았습니다."},
    TextEntry{TextId::HttpUnauthorized, L"이 페이지를 보려면 로그인해야 합니다."},
    TextEntry{TextId::HttpForbidden, L"이 페이지를 볼 권한이 없습니다."},
    TextEntry{TextId::HttpNotFound, L"페이지를 찾을 수 없습니다. 주소가 바뀌었거나 페이지가 없어졌을 수 있습니다."},
    TextEntry{TextId::HttpRequestTimeout, L"서버가 요청을 기다리다가 시간이 지났습니다. 다시 시도하십시오."},
    TextEntry{TextId::HttpGone, L"이 페이지는 없어졌습니다."},
    TextEntry{TextId::HttpTooManyRequests, L"요청이 너무 많습니다. 잠시 후 다시 시도하십시오."},
    TextEntry{TextId::HttpInternalError, L"서버에 내부 오류가 생겼습니다. 잠시 후 다시 시도하십시오."},
    TextEntry{TextId::HttpBadGateway, L"서버가 다른 서버에서 잘못된 응답을 받았습니다. 잠시 후 다시 시도하십시오."},
    TextEntry{TextId::HttpUnavailable, L"서버가 지금은 요청을 처리할 수 없습니다. 잠시 후 다시 시도하십시오."},
    TextEntry{TextId::HttpGatewayTimeout,
              L"서버가 다른 서버의 응답을 제시간에 받지 못했습니다. 잠시 후 다시 시도하십시오."},
    TextEntry{TextId::HttpOtherClientError, L"서버가 요청을 처리하지 않았습니다."},
    TextEntry{TextId::HttpOtherServerError, L"서버에 오류가 생겼습니다. 잠시 후 다시 시도하십시오."},
    TextEntry{TextId::ProcessOutOfMemory,
              L"이 페이지를 실행하던 프로세스가 허용된 것보다 많은 메모리를 써서 끝났습니다."},
    TextEntry{TextId::ProcessEnded, L"이 페이지를 실행하던 프로세스가 예기치 않게 끝났습니다."},

    TextEntry{TextId::HostNameEmpty, L"호스트 이름이 비어 있습니다"},
    TextEntry{TextId::BadBracketedIpv6, L"대괄호로 묶은 IPv6 주소가 올바르지 않습니다"},
    TextEntry{TextId::NotAHostName, L"DNS 이름도, IPv4 주소도, 대괄호로 묶은 IPv6 주소도 아닙니다"},
    TextEntry{TextId::HostValueEmpty, L"값이 비어 있습니다"},
    TextEntry{TextId::HostValueHasScheme, L"https:// 같은 스킴은 붙일 수 없습니다"},
    TextEntry{TextId::HostValueBadCharacter, L"공백, 제어 문자, ASCII가 아닌 문자는 쓸 수 없습니다"},
    TextEntry{TextId::HostValueHasPath, L"경로 없이 호스트와, 필요하면 포트만 적어야 합니다"},
    TextEntry{TextId::BadPort, L"포트는 1부터 65535까지의 숫자여야 합니다"},
    TextEntry{TextId::BuiltInKrHost, L"빌드에 넣은 TALVERN_KR_HOST"},
    TextEntry{TextId::StoredKrHost, L"설정 Site/KrHost"},
    TextEntry{TextId::EnvironmentKrHost, L"환경 변수 TALVERN_KR_HOST"},
    TextEntry{TextId::BuiltInUsHost, L"빌드에 넣은 TALVERN_US_HOST"},
    TextEntry{TextId::StoredUsHost, L"설정 Site/UsHost"},
    TextEntry{TextId::EnvironmentUsHost, L"환경 변수 TALVERN_US_HOST"},
    TextEntry{TextId::SettingValueStart, L"의 값 \""},
    TextEntry{TextId::SettingsAnd, L"와(과) "},
    TextEntry{TextId::SettingsSameValue, L"의 값이 모두 \""},
    TextEntry{TextId::HostsMustDiffer, L"\"입니다. 두 판은 서로 다른 호스트를 써야 합니다."},

    TextEntry{TextId::UsageHeading, L"사용법: "},
    TextEntry{TextId::CompareValueName, L"목록 파일"},
    TextEntry{TextId::ReportValueName, L"보고서 파일"},
    TextEntry{TextId::NoDisplay,
              L"TALVERN: 창을 열 디스플레이가 없습니다. 환경 변수 DISPLAY(Wayland에서는 WAYLAND_DISPLAY)가 "
              L"설정되어 있지 않습니다."},
    TextEntry{TextId::NoDisplayHint, L"그래픽 데스크톱 세션 안에서 실행하거나 DISPLAY에 X 디스플레이를 지정하십시오 "
                                     L"(예: DISPLAY=:0 talvern)."},
    TextEntry{TextId::SettingRefusedCaption, L"TALVERN 설정 오류"},
    TextEntry{TextId::SettingRefusedEnd, L"\n\n설정 파일은 바꾸지 않았습니다. 값을 고친 뒤 다시 시작하십시오."},
    TextEntry{TextId::EngineCannotResolve, L"\u201c%s\u201d의 주소를 찾을 수 없습니다: 그런 이름이 없습니다"},
    TextEntry{TextId::EngineCannotResolveNow,
              L"\u201c%s\u201d의 주소를 지금은 찾을 수 없습니다: 이름 서버가 일시적으로 답하지 않습니다"},
    TextEntry{TextId::EngineCannotResolveProxy, L"프록시 서버의 주소를 찾을 수 없습니다"},
    TextEntry{TextId::EngineCannotConnect, L"연결할 수 없습니다"},
    TextEntry{TextId::EngineConnectionRefused, L"연결할 수 없습니다: 연결이 거부되었습니다"},
    TextEntry{TextId::EngineCannotConnectProxy, L"프록시 서버에 연결할 수 없습니다"},
    TextEntry{TextId::EngineTimedOut, L"시간이 초과되었습니다: 서버가 응답하지 않았습니다"},
    TextEntry{TextId::EngineHostUnreachable, L"연결할 수 없습니다: 호스트에 이르는 경로가 없습니다"},
    TextEntry{TextId::EngineNetworkUnreachable, L"연결할 수 없습니다: 네트워크에 닿을 수 없습니다"},
    TextEntry{TextId::EngineConnectionReset, L"서버가 연결을 재설정했습니다"},
    TextEntry{TextId::EngineConnectionLost, L"연결이 예기치 않게 끊어졌습니다"},
    TextEntry{TextId::EngineBrokenPipe, L"연결이 끊어져 더 보낼 수 없습니다"},
    TextEntry{TextId::EngineTlsFailed, L"TLS로 안전하게 연결하지 못했습니다 (TLS 핸드셰이크 실패)"},
    TextEntry{TextId::EngineTlsHandshake, L"TLS 핸드셰이크에 실패했습니다"},
    TextEntry{TextId::EngineNotTls, L"서버가 TLS로 답하지 않았습니다"},
    TextEntry{TextId::EngineBadCertificate, L"받아들일 수 없는 TLS 인증서입니다"},
    TextEntry{TextId::EngineMalformedResponse, L"서버의 응답 형식이 잘못되었습니다"},
    TextEntry{TextId::EngineTooManyRedirects, L"리디렉션이 너무 많습니다"},
    TextEntry{TextId::EngineCancelled, L"불러오기가 취소되었습니다"},
    TextEntry{TextId::EngineTransportError, L"전송 중에 오류가 생겼습니다"},
    TextEntry{TextId::EngineUnknownProtocol, L"알 수 없는 프로토콜입니다"},
    TextEntry{TextId::EngineFileDoesNotExist, L"파일이 없습니다"},
    TextEntry{TextId::EngineCannotShowType, L"이 MIME 형식은 보여 줄 수 없습니다"},
    TextEntry{TextId::EngineCannotShowAddress, L"이 URL은 보여 줄 수 없습니다"},
    TextEntry{TextId::EngineRestrictedPort, L"제한된 네트워크 포트는 쓸 수 없습니다"},
    TextEntry{TextId::EngineBlankPage, L"요청한 페이지 대신 빈 페이지가 나타났습니다"},
    TextEntry{TextId::EngineOther, L"브라우저 엔진이 알린 오류 (원문):"},
    TextEntry{TextId::ExtraCertificateHint,
              L"이 서버의 인증서를 신뢰하려면 환경 변수 TALVERN_EXTRA_CERTIFICATE에 그 인증서의 PEM 파일을 "
              L"지정하고 다시 시작하십시오. 그 인증서는 설정된 두 호스트(한국판과 미국판)에 대해서만 "
              L"신뢰합니다."},

    TextEntry{TextId::CrawlSwitchHelp,
              L"두 판의 홈과 sitemap.xml에서 시작해 사이트 안의 페이지를 모두 돌아보며 비교하고, 한쪽 판에만 있는 "
              L"페이지를 찾습니다 (--report와 함께)"},
    TextEntry{TextId::MaxOptionHelp, L"--crawl이 방문할 페이지 수의 상한"},
    TextEntry{TextId::MaxValueName, L"페이지 수"},
    TextEntry{TextId::CrawlWithoutReport, L"TALVERN: --crawl과 --report는 함께 주어야 합니다."},
    TextEntry{TextId::CrawlWithCompare, L"TALVERN: --crawl과 --compare는 함께 쓸 수 없습니다. 하나만 주십시오."},
    TextEntry{TextId::MaxWithoutCrawl, L"TALVERN: --max는 --crawl과 함께 주어야 합니다."},
    TextEntry{TextId::MaxRefused, L"TALVERN: --max의 값은 1 이상의 정수여야 합니다: "},
    TextEntry{TextId::CrawlCounterpartExcluded, L"robots.txt가 대응 페이지를 막아 두 페이지 모두 불러오지 않았습니다"},
    TextEntry{TextId::CrawlNoCounterpart, L"다른 판에 대응 페이지가 없습니다"},
    TextEntry{TextId::CrawlRecordStart, L"TALVERN: --resume: 탐색 기록 "},
    TextEntry{TextId::CrawlRecordNotOurs,
              L"은(는) TALVERN의 탐색 기록(talvern-crawl)이 아닙니다. 덮어쓰지 않고 끝냅니다."},
    TextEntry{TextId::CrawlOneEditionStart, L"한쪽 판에만 있는 페이지 "},
    TextEntry{TextId::CrawlOneEditionEnd, L"개, 탐색 기록: "},
    TextEntry{TextId::CrawlKeptStart, L"탐색 기록에서 끝난 페이지 "},
    TextEntry{TextId::CrawlKeptEnd, L"개는 다시 불러오지 않습니다."},
    TextEntry{TextId::CrawlSitemapUnreadable, L"sitemap을 읽을 수 없어 건너뜁니다: "},
};

// std::to_array takes the length from kEntries, so adding a text needs no count to be changed. It
// copies the entries, but an entry is just an ID and a view: the characters stay in the string
// literals, which live as long as the program, so a view taken from kTexts does not dangle.
// constexpr has the copy made by the compiler, so the table is ready before the constructors of
// global objects run, and a global may read a text while it is being set up. The std::array form
// gives the functions below size() and a checked at().
constexpr auto kTexts = std::to_array(kEntries);

// Entry i is TextId i, so that a look-up is an index and no name is skipped.
constexpr bool InIdOrder()
{
    // Compares each entry's ID, as a number, with its place. The enumerators have no explicit
    // values, so they count up from 0: KrViewTitle is 0, DownloadFailed 4, GoHome 5. If the
    // DownloadFailed entry were left out, GoHome would stand at index 4 with ID 5 and the loop
    // would return false there. An entry given twice, or two entries swapped, fails in the same
    // way at the first place that does not match. The bound is the number of entries, so the loop
    // compares the entries present and does not count the names in the enum.
    for (std::size_t i = 0; i < kTexts.size(); ++i)
        if (static_cast<std::size_t>(kTexts[i].id) != i)
            return false;
    // Reaching this point means that kTexts[i].id equals i for each entry, so the IDs run 0, 1, 2
    // and on to the last entry without a gap or a repeat. TextView relies on exactly this.
    return true;
}
// The order is settled while compiling: a misplaced entry stops the build instead of showing the
// text of another name at run time, and the check costs nothing when the program runs. To add,
// move or delete a name, change the enum in res/TextTable.h and kEntries together, at the same
// place in both. A name added at the very end of the enum takes its entry at the very end of the
// list; without one, TextView has nothing to index for it and throws.
static_assert(InIdOrder(), "the entries must follow the order of TextId");

} // namespace

// Gives the whole table as a read-only view, for a caller that goes through the texts instead of
// asking for one by name. Since the order has been checked, position i of the span is the entry of
// TextId i, and the length of the span is the number of texts.
std::span<const TextEntry> TextTable()
{
    // The std::array converts to a span over its own elements, so no entry is copied. kTexts has
    // static storage, which keeps the span valid after the return; a local array here would leave
    // the caller with a span over dead memory.
    return kTexts;
}

// Finds a text by index alone, without a search, which works only because InIdOrder has been
// checked: TextId::GoBack is 6, and kTexts[6] holds L"이전". The text comes back just as it is
// written in the table. "%s", "%d" and "%%" are still in it, so ComparedSummary, for instance, has
// yet to be formatted with its arguments in the order string, string, number, string. Changing the
// order or type of such marks in an entry means changing its callers too. Spaces and line feeds at
// either end are also kept.
std::wstring_view TextView(TextId id)
{
    // The cast is needed because an enum class does not convert to an index by itself. at() checks
    // that index, so a TextId made from a number outside the table throws std::out_of_range
    // instead of reading past the array; a negative number turns into a very large std::size_t and
    // is refused in the same way. The view returned points into a string literal, so a caller may
    // keep it without copying the characters.
    return kTexts.at(static_cast<std::size_t>(id)).text;
}

// Turns the table's wide text into UTF-8 in one pass. The same code serves both widths of wchar_t:
// where it has 32 bits, as on Linux, an element is a whole code point and the joining step has
// nothing to do; where it has 16 bits, as on Windows, the two halves of a pair are joined before
// they are encoded. The result is a new string that belongs to the caller and is built again at
// each call, so a caller that needs it often may want to keep it. An ID without an entry throws
// from TextView before any conversion starts.
std::string Utf8Text(TextId id)
{
    // The view only borrows the table's characters, which neither change nor go away while the
    // loop reads them. Going through TextView means that the wide and the UTF-8 form of a text
    // come from the same entry and the same index check.
    const std::wstring_view text = TextView(id);
    // Starts empty and grows with each code point, so an empty text would give an empty string.
    // Its length counts bytes, not characters: 홈 (U+D648) is one element in the table but the
    // three bytes ED 99 88 in UTF-8. A position or length found in the wide text therefore does
    // not carry over to this string.
    std::string utf8;
    // An index is used rather than a range-for because one turn may use up two elements: the body
    // moves i on to the second half of a surrogate pair, and the loop's own ++i then goes to the
    // next character. Without that extra step the second half would be encoded again as a
    // character of its own.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Widened to char32_t because a joined pair needs more than 16 bits. Each half carries 10
        // bits: U+1F600 is stored as D83D DE00, which gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. The test on i + 1 keeps a first half at the very end of the text from reading
        // past it; such a half is passed on unjoined. Hangul syllables end at U+D7A3, just below
        // the range tested, so a Korean syllable is not taken for half of a pair.
        auto c = static_cast<char32_t>(text[i]);
        // A 16-bit wchar_t holds a character beyond U+FFFF as a surrogate pair.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
        // By now i stands on the last element used for c, whether that took one element or two.
        // Code points are handed over in the order of the text, so the bytes keep that order. In
        // UTF-8 an ASCII character such as those of "--report" or "%s" stays one byte with the
        // same value, a Hangul syllable takes three bytes, and a character beyond U+FFFF takes
        // four.
        res::AppendUtf8(utf8, c);
    }
    // The local string is returned by value, so it is moved or built in place rather than copied.
    // It shares no memory with the table: a caller may append other pieces to it or change it, and
    // the next call still starts from the text as written.
    return utf8;
}

} // namespace res
