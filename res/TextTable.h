// The program's own texts, by name. Together with the numbered string table
// (res/StringTable.h) they are every Korean text TALVERN shows: that table
// keeps the numbered entries of the system's design, this one the rest.
// It needs no wxWidgets, so that the display-free core reads it too; windows
// read it as wxString through res/Text.h.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace res {

// A text ending or starting in a space is a piece of a longer text that its
// user puts together; "%s", "%d" mark a format string's arguments.
enum class TextId {
    // Browser view
    KrViewTitle,
    PopupBlocked,
    Downloading,
    DownloadSaved,
    DownloadFailed,

    // Navigation, in the toolbar's tool tips and the page's context menu
    GoHome,
    GoBack,
    GoForward,

    // The address field and the tabs that follow each other
    AddressFieldTip,
    AddressOutsideQuestion,
    AddressNotOpenable,
    AddressNoTabOfEdition,
    UnpairedTab,
    PairedTabMark,

    // Where following found the other edition's page, when not by the root swap
    CounterpartPinned,
    CounterpartAlternate,
    CounterpartSwitcher,
    // The comparison's rows about the pair's counterparts
    KindCounterpart,
    AlternateOutsideSite,
    AlternateNotReciprocal,
    AlternatePageFailed,

    // Page context menu
    OpenLink,
    OpenLinkOutside,
    CopyLinkAddress,
    SaveLink,
    Reload,
    Copy,
    Paste,

    // Command line
    HelpSwitchHelp,
    VersionSwitchHelp,
    CompareOptionHelp,
    ReportOptionHelp,
    ResumeSwitchHelp,
    FileParameterHelp,
    KrHostVariableHelp,
    UsHostVariableHelp,
    ExtraCertificateVariableHelp,
    HelpIntroduction,
    HelpEnvironmentHeading,
    SeeHelp,

    // Start-up
    VendorName,
    CannotBeUsed,
    BatchListUnreadable,
    CompareWithoutReport,
    ResumeWithoutCompare,
    // A batch page's line of progress: its findings, or why it failed
    BatchFindings,
    BatchFailed,

    // Page dialogs
    PageMessageHeading,
    PageConfirmHeading,
    PagePromptHeading,
    PageLeaveHeading,
    LeaveWarning,
    Leave,
    Ok,
    Stay,
    Cancel,
    BlockFurtherDialogs,
    LoginRealm,
    LoginRetry,
    LoginRemembered,
    LoginHeading,
    LogIn,
    UserName,
    Password,

    // Page dialogs answered without asking, in a batch run
    AlertClosedUnasked,
    ConfirmCancelledUnasked,
    PromptCancelledUnasked,
    LeftUnasked,
    LoginCancelledUnasked,

    // Why a page failed, in a few words
    CauseConnectionRefused,
    CauseHostNameNotResolved,
    CauseCertificateIsInvalid,
    CauseBlockedPort,
    TimedOut,
    CauseDisconnected,
    CauseServerUnreachable,
    CausePageProcessEnded,
    CauseNothingShown,
    CauseOther,
    NetworkRestarted,

    // Why the two pages were not compared
    NoEditionTab,
    KrPageUnreadable,
    UsPageUnreadable,
    EditionPageFailed,
    EditionPageNotLoaded,
    EditionPageOutsideSite,
    PagesNotCounterparts,

    // Comparison pane
    ComparePaneCaption,
    CompareWaiting,
    AllowListButton,
    NotComparedSummary,
    ComparedSummary,
    LinksBeingChecked,
    UntranslatedShareSummary,
    KindUntranslated,
    KindWrongLanguage,
    KindStructure,
    KindMissingCounterpart,
    KindBroken,
    KindPageFacts,
    ProblemMissingKr,
    ProblemMissingUs,
    ProblemEqual,
    ProblemWrongLanguageKr,
    ProblemWrongLanguageUs,
    ProblemOk,
    ShowAgreeing,
    FindingColumn,
    DetailHint,
    SameTextInBoth,
    LatinOnKr,
    HangulOnUs,
    UsLinkWithoutKr,
    KrLinkWithoutUs,
    ImageFailed,
    LinkRequestFailed,
    LinkHttpStatus,
    LinkHttpStatusEnd,
    ElementHeading,
    ElementParagraph,
    ElementListItem,
    ElementLink,
    ElementImage,
    ElementTable,
    ElementFormField,
    FactTitle,
    FactLang,
    FactDescription,

    // Saving the comparison
    SaveCompareTitle,
    SaveCompareWildcard,
    SaveCompareFailed,

    // Allow list
    AllowListTitle,
    AllowListHint,

    // Batch comparison
    FolderStart,
    FolderMissing,
    FolderIsAFile,
    FolderNotWritable,
    ReportIsAFolder,
    ReportUnreadable,
    ReportNotJson,
    ReportOtherFormat,
    BatchNeedsDisplay,
    ReportCannotBeWritten,
    ResumeReportStart,
    ResumeReportIs,
    ResumeReportKept,
    NotKrUrl,
    NotKrUrlLine,
    KeptPagesStart,
    KeptPagesEnd,
    SignalStart,
    SignalStopped,
    BatchViewsRenewedStart,
    BatchViewsRenewedEnd,
    JobsOptionHelp,
    JobsValueName,
    JobsRefused,
    JobsWithoutCompare,
    BatchNoViews,
    BatchSettingMustBeCount,
    SettingNamed,

    // The batch report's files: the CSV's columns, the HTML report
    ReportColumnKrUrl,
    ReportColumnUsUrl,
    ReportColumnUntranslated,
    ReportColumnKind,
    ReportColumnSubject,
    ReportColumnProblem,
    ReportColumnKrText,
    ReportColumnKrLocator,
    ReportColumnUsText,
    ReportColumnUsLocator,
    ReportColumnPages,
    ReportPageFailed,
    ReportSiteWide,
    ReportNewerVersion,
    ReportPicturesNotWritten,
    ReportHtmlTitle,
    ReportHtmlPartial,
    ReportHtmlSummary,
    ReportHtmlSiteWideHint,
    ReportHtmlPage,
    ReportHtmlTotal,
    ReportHtmlNoLetters,
    ReportHtmlNoFindings,
    ReportHtmlNoPicture,
    ReportHtmlKrEdition,
    ReportHtmlUsEdition,
    ReportHtmlPageCount,
    ReportHtmlNotCompared,

    // Sandbox and extra certificate
    BwrapMissing,
    DbusProxyMissing,
    NoNamespaces,
    NoSandbox,
    CertificateStart,
    CertificateUnreadable,

    // The program's own error pages
    LoadErrorHeading,
    StoppedHeading,
    CannotResolve,
    CannotResolveProxy,
    CannotConnect,
    CannotConnectProxy,
    NotSecure,
    ConnectionLost,
    MalformedResponse,
    TooManyRedirects,
    CannotResolveNow,
    ServerTimedOut,
    NetworkUnreachable,
    HostUnreachable,
    BadCertificate,
    TransportError,
    UnknownProtocol,
    FileDoesNotExist,
    CannotShowType,
    CannotShowAddress,
    RestrictedPort,
    OtherLoadError,
    HttpBadRequest,
    HttpUnauthorized,
    HttpForbidden,
    HttpNotFound,
    HttpRequestTimeout,
    HttpGone,
    HttpTooManyRequests,
    HttpInternalError,
    HttpBadGateway,
    HttpUnavailable,
    HttpGatewayTimeout,
    HttpOtherClientError,
    HttpOtherServerError,
    ProcessOutOfMemory,
    ProcessEnded,

    // Site hosts
    HostNameEmpty,
    BadBracketedIpv6,
    NotAHostName,
    HostValueEmpty,
    HostValueHasScheme,
    HostValueBadCharacter,
    HostValueHasPath,
    BadPort,
    BuiltInKrHost,
    StoredKrHost,
    EnvironmentKrHost,
    BuiltInUsHost,
    StoredUsHost,
    EnvironmentUsHost,
    SettingValueStart,
    SettingsAnd,
    SettingsSameValue,
    HostsMustDiffer,

    // Command line usage, a start without a display, a refused setting's box
    UsageHeading,
    CompareValueName,
    ReportValueName,
    NoDisplay,
    NoDisplayHint,
    SettingRefusedCaption,
    SettingRefusedEnd,
    // The engine's words on the program's error page, in Korean; "%s" is
    // the host of the page
    EngineCannotResolve,
    EngineCannotResolveNow,
    EngineCannotResolveProxy,
    EngineCannotConnect,
    EngineConnectionRefused,
    EngineCannotConnectProxy,
    EngineTimedOut,
    EngineHostUnreachable,
    EngineNetworkUnreachable,
    EngineConnectionReset,
    EngineConnectionLost,
    EngineBrokenPipe,
    EngineTlsFailed,
    EngineTlsHandshake,
    EngineNotTls,
    EngineBadCertificate,
    EngineMalformedResponse,
    EngineTooManyRedirects,
    EngineCancelled,
    EngineTransportError,
    EngineUnknownProtocol,
    EngineFileDoesNotExist,
    EngineCannotShowType,
    EngineCannotShowAddress,
    EngineRestrictedPort,
    EngineBlankPage,
    EngineOther,
    ExtraCertificateHint,

    // The whole-site crawl
    CrawlSwitchHelp,
    MaxOptionHelp,
    MaxValueName,
    CrawlWithoutReport,
    CrawlWithCompare,
    MaxWithoutCrawl,
    MaxRefused,
    CrawlCounterpartExcluded,
    CrawlNoCounterpart,
    CrawlRecordStart,
    CrawlRecordNotOurs,
    CrawlOneEditionStart,
    CrawlOneEditionEnd,
    CrawlKeptStart,
    CrawlKeptEnd,
    CrawlSitemapUnreadable,
};

struct TextEntry {
    TextId id;
    std::wstring_view text;
};

// Every entry, in the order of TextId.
std::span<const TextEntry> TextTable();

// A text for a room without wxWidgets.
std::wstring_view TextView(TextId id);

// The same text in UTF-8, for messages built as std::string.
std::string Utf8Text(TextId id);

} // namespace res
