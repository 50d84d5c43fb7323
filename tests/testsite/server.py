#!/usr/bin/env python3
"""The project's two-edition test site, served over HTTPS on loopback.

Usage: server.py DIR [--port N] [--log FILE] [--arrivals FILE] [--spans FILE] [--ready-file FILE]
                 [--parent PID] [--delay MS] [--subresources N] [--redirect FROM=TO]...
                 [--docs-pages N] [--docs-busy K]

Makes a fresh self-signed certificate for 127.0.0.2 and 127.0.0.3 in DIR, serves
both editions on both addresses with one port, logs every answer as a JSON line
(with --arrivals, every request as it arrives too, before it is answered; with
--spans, every request once answered with when it arrived and when its answer
was sent, to see how many were in flight at once) and
prints one JSON line (port, hosts, certificate) once both addresses listen.
Stops on SIGTERM or SIGINT.

For measuring loads: --delay holds every answer back by MS milliseconds, as a
wide-area round trip would; --subresources gives every page N images and,
once the page has loaded, a request for /LOCALE/game/load/done?page=PATH, so
that the request log shows when each page finished loading.
"""

import argparse
import base64
import dataclasses
import html
import importlib.util
import http.server
import json
import os
import re
import signal
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

KR_ADDRESS = "127.0.0.2"
US_ADDRESS = "127.0.0.3"
LOCALES = ("ko-kr", "en-us")
DEFAULT_SLOW_MS = 1500
MAX_SLOW_MS = 60000
DROP_PAUSE_S = 0.5
# The smallest PNG: one transparent pixel.
PIXEL_PNG = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==")
LOAD_PREFIX = "game/load/"


@dataclasses.dataclass
class LoadOptions:
    """What --delay and --subresources ask for; nothing by default."""
    delay_ms: int = 0
    subresources: int = 0


LOAD = LoadOptions()


@dataclasses.dataclass
class DocsOptions:
    """What --docs-pages and --docs-busy ask of the documentation site (pages/docs.py)."""
    pages: int = 300
    busy_every: int = 0


DOCS = DocsOptions()
# --redirect: request path (no query) -> the path its 302 leads to.
REDIRECTS = {}

OPENSSL_CONFIG = f"""\
[req]
distinguished_name = dn
x509_extensions = leaf
prompt = no
[dn]
CN = TALVERN test site
[leaf]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:{KR_ADDRESS}, IP:{US_ADDRESS}
subjectKeyIdentifier = hash
"""

TEXTS = {
    "ko-kr": {
        "lang": "ko",
        "site": "탈번",
        "home": "게임 홈",
        "news": "새소식",
        "article": "새소식 {n}",
        "tab": "탭",
        "kr-only": "한국판 전용 안내",
        "us-only": "미국판 전용 안내",
        "old": "옛 새소식 주소",
        "slow": "느린 페이지",
        "form": "입력 양식",
        "field": "이름",
        "notes": "메모",
        "section": "아래 단락",
        "missing": "없는 페이지",
        "outside": "사이트 밖",
        "error": "서버 오류",
        "not-found": "페이지를 찾을 수 없습니다",
        "moved": "새소식으로 옮겼습니다",
        "waited": "{ms} 밀리초 기다린 뒤 보낸 페이지입니다",
        "following": "따라가기 시험 페이지",
        "compare": "비교 시험 페이지",
    },
    "en-us": {
        "lang": "en",
        "site": "TALVERN",
        "home": "Game Home",
        "news": "News",
        "article": "News {n}",
        "tab": "Tab",
        "kr-only": "Korean edition only",
        "us-only": "US edition only",
        "old": "Old news address",
        "slow": "Slow page",
        "form": "Form",
        "field": "Name",
        "notes": "Notes",
        "section": "Section below",
        "missing": "Missing page",
        "outside": "Outside the site",
        "error": "Server error",
        "not-found": "Page not found",
        "moved": "Moved to the news",
        "waited": "Sent after waiting {ms} ms",
        "following": "Following test pages",
        "compare": "Comparison test page",
    },
}

# Link ids and the page each one leads to, shown on every page of an edition.
NAV_LINKS = (
    ("to-home", "home", "game/"),
    ("to-news", "news", "game/news/"),
    ("to-article", "article", "game/news/1?tab=a"),
    ("to-kr-only", "kr-only", "game/kr-only/"),
    ("to-us-only", "us-only", "game/us-only/"),
    ("to-old", "old", "game/old/"),
    ("to-slow", "slow", "game/slow/"),
    ("to-form", "form", "game/form/"),
    ("to-500", "error", "game/500/"),
    ("to-missing", "missing", "game/missing/"),
    ("to-outside", "outside", None),
    ("to-following", "following", "game/following/"),
    # The page with differences planted for the compare pane to find.
    ("to-compare", "compare", "game/compare/planted"),
)

ARTICLE = re.compile(r"game/news/([1-3])")


def load_page_modules():
    """Every pages/*.py beside this file: each has route(request) returning a Page or None."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
    # The modules import this one by name, whether it runs as a program or not.
    sys.modules.setdefault("server", sys.modules[__name__])
    modules = []
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else ():
        if name.endswith(".py") and not name.startswith("_"):
            found = importlib.util.spec_from_file_location(f"pages.{name[:-3]}", os.path.join(folder, name))
            module = importlib.util.module_from_spec(found)
            found.loader.exec_module(module)
            modules.append(module)
    return modules


def make_certificate(directory):
    """Writes cert.pem and key.pem into directory and returns their paths."""
    config = os.path.join(directory, "openssl.cnf")
    cert = os.path.join(directory, "cert.pem")
    key = os.path.join(directory, "key.pem")
    with open(config, "w", encoding="ascii") as out:
        out.write(OPENSSL_CONFIG)
    subprocess.run(
        ["openssl", "req", "-x509", "-new", "-config", config,
         "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", key, "-out", cert, "-days", "30"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return cert, key


class RequestLog:
    """One JSON line per answer, flushed at once so readers see it in order;
    and, given a second file, one line per request there as it arrives, so
    that a slow answer's request shows before its answer does."""

    def __init__(self, path, arrivals_path=None, spans_path=None):
        self._file = open(path, "a", encoding="utf-8")
        self._arrivals = open(arrivals_path, "a", encoding="utf-8") if arrivals_path else None
        self._spans = open(spans_path, "a", encoding="utf-8") if spans_path else None
        self._lock = threading.Lock()

    def write(self, host, method, path, status):
        self._append(self._file, {"host": host, "method": method, "path": path, "status": status})

    def arrived(self, host, method, path):
        if self._arrivals:
            self._append(self._arrivals, {"host": host, "method": method, "path": path})

    def span(self, host, method, path, status, start, end):
        if self._spans:
            self._append(self._spans, {"host": host, "method": method, "path": path, "status": status,
                                       "start": round(start, 6), "end": round(end, 6)})

    def _append(self, file, fields):
        line = json.dumps({"time": round(time.time(), 3), **fields}, ensure_ascii=False)
        with self._lock:
            file.write(line + "\n")
            file.flush()

    def close(self):
        self._file.close()
        for extra in (self._arrivals, self._spans):
            if extra:
                extra.close()


@dataclasses.dataclass
class Page:
    status: int
    body: str | bytes
    location: str = ""
    content_type: str = "text/html; charset=utf-8"
    headers: dict = dataclasses.field(default_factory=dict)
    # Sends only this many bytes of the body, then drops the connection.
    drop_after: int | None = None


@dataclasses.dataclass
class Request:
    """What a page module sees of one request."""
    method: str
    path: str  # path and query as sent
    locale: str
    rest: str  # the path after "/<locale>/"
    query: dict
    headers: object  # the request's headers (email.message.Message)


def document(locale, page, title, content):
    texts = TEXTS[locale]
    links = "".join(
        f'<li><a id="{link_id}" href="{f"/{locale}/{target}" if target else "/outside/"}">'
        f"{html.escape(texts[name].format(n=1))}</a></li>"
        for link_id, name, target in NAV_LINKS)
    full_title = f"{texts['site']} {title}"
    return (
        f'<!DOCTYPE html>\n<html lang="{texts["lang"]}"><head><meta charset="utf-8">'
        f"<title>{html.escape(full_title)}</title></head>\n"
        f'<body data-edition="{locale}" data-page="{page}">'
        f'<h1 id="heading">{html.escape(full_title)}</h1>\n{load_markup(locale)}{content}\n'
        f'<ul id="nav">{links}</ul></body></html>\n')


def load_markup(locale):
    """The images and the load report of --subresources, in a block of fixed height below the heading."""
    if not LOAD.subresources:
        return ""
    images = "".join(f'<img src="/{locale}/{LOAD_PREFIX}image/{n}.png" width="16" height="16" alt="">'
                     for n in range(LOAD.subresources))
    report = (f'addEventListener("load", () => {{ new Image().src = "/{locale}/{LOAD_PREFIX}done?page=" + '
              f'encodeURIComponent(location.pathname + location.search); }});')
    return f'<div id="load-images" style="height:200px">{images}</div><script>{report}</script>\n'


def load_resource(rest):
    """An image of --subresources, or the answer to a load report."""
    if re.fullmatch(r"image/[0-9]+\.png", rest):
        return Page(200, PIXEL_PNG, content_type="image/png")
    if rest == "done":
        return Page(204, b"", content_type="text/plain")
    return None


def not_found(locale):
    texts = TEXTS[locale or "en-us"]
    return Page(404, document(locale or "en-us", "not-found", texts["not-found"],
                              '<p id="status">404</p>'))


def news_list(locale):
    items = "".join(
        f'<li><a id="to-article-{n}" href="/{locale}/game/news/{n}?tab=a">'
        f'{html.escape(TEXTS[locale]["article"].format(n=n))}</a></li>' for n in (1, 2, 3))
    return f'<ul id="news-list">{items}</ul>'


def article(locale, number, query):
    texts = TEXTS[locale]
    tab = query.get("tab", ["a"])[0]
    other = "b" if tab == "a" else "a"
    content = (
        f'<p id="tab">{html.escape(texts["tab"])} <span id="tab-name">{html.escape(tab)}</span></p>'
        f'<p><a id="to-tab-{other}" href="/{locale}/game/news/{number}?tab={other}">'
        f'{html.escape(texts["tab"])} {other}</a></p>')
    return Page(200, document(locale, "article", texts["article"].format(n=number), content))


def slow(locale, query):
    try:
        ms = min(max(int(query.get("ms", [DEFAULT_SLOW_MS])[0]), 0), MAX_SLOW_MS)
    except ValueError:
        ms = DEFAULT_SLOW_MS
    time.sleep(ms / 1000)
    texts = TEXTS[locale]
    return Page(200, document(locale, "slow", texts["slow"],
                              f'<p id="waited">{html.escape(texts["waited"].format(ms=ms))}</p>'))


def route(path_and_query, method="GET", headers=None):
    """The page for a request path; both locales are served on both hosts.
    Pages of the modules in pages/ come first; then the site's own."""
    url = urllib.parse.urlsplit(path_and_query)
    match = re.fullmatch(r"/(ko-kr|en-us)/(.*)", url.path)
    if not match:
        return not_found(None)
    locale, rest = match.groups()
    if (target := REDIRECTS.get(url.path)) is not None:
        location = target + (f"?{url.query}" if url.query else "")
        return Page(302, document(locale, "moved", TEXTS[locale]["moved"], ""), location)
    texts = TEXTS[locale]
    query = urllib.parse.parse_qs(url.query)
    request = Request(method, path_and_query, locale, rest, query, headers)
    if rest.startswith(LOAD_PREFIX) and (page := load_resource(rest[len(LOAD_PREFIX):])):
        return page
    for module in PAGE_MODULES:
        if (page := module.route(request)) is not None:
            return page

    if rest == "game/":
        return Page(200, document(locale, "home", texts["home"], (
            f'<p><a id="to-section" href="#section">{html.escape(texts["section"])}</a></p>'
            f'{news_list(locale)}'
            f'<div style="height:3000px"></div>'
            f'<section id="section"><p>{html.escape(texts["section"])}</p></section>')))
    if rest == "game/news/":
        return Page(200, document(locale, "news", texts["news"], news_list(locale)))
    if match := ARTICLE.fullmatch(rest):
        return article(locale, match.group(1), query)
    if rest in ("game/kr-only/", "game/us-only/"):
        page = rest.split("/")[1]
        # Each of the two exists in its own edition only.
        if (page == "kr-only") != (locale == "ko-kr"):
            return not_found(locale)
        return Page(200, document(locale, page, texts[page], f'<p id="{page}">{html.escape(texts[page])}</p>'))
    if rest == "game/old/":
        return Page(302, document(locale, "old", texts["moved"], ""), f"/{locale}/game/news/")
    if rest == "game/slow/":
        return slow(locale, query)
    if rest == "game/form/":
        return Page(200, document(locale, "form", texts["form"], (
            f'<p><label for="field">{html.escape(texts["field"])}</label> <input id="field" autofocus></p>'
            f'<p><label for="notes">{html.escape(texts["notes"])}</label> '
            f'<textarea id="notes" rows="4" cols="40"></textarea></p>')))
    if rest == "game/500/":
        return Page(500, document(locale, "error", texts["error"], '<p id="status">500</p>'))
    return not_found(locale)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TalvernTestSite/1"
    # Drops connections that stay silent, including a client stuck in the handshake.
    timeout = 60

    def setup(self):
        self.request.settimeout(self.timeout)
        # Headers and body go out in separate writes: without this the body
        # waits for the client's delayed acknowledgement, some 40 ms.
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.request.do_handshake()
        super().setup()

    def do_GET(self):
        self.answered()

    def do_HEAD(self):
        self.answered()

    def answered(self):
        start = time.time()
        page = self.routed()
        self.answer(page)
        self.wfile.flush()
        self.server.log.span(self.logged_host(), self.command, self.logged_path(), page.status, start, time.time())

    def routed(self):
        self.server.log.arrived(self.logged_host(), self.command, self.logged_path())
        if LOAD.delay_ms:
            time.sleep(LOAD.delay_ms / 1000)
        return route(self.path, self.command, self.headers)

    def answer(self, page):
        data = page.body.encode("utf-8") if isinstance(page.body, str) else page.body
        self.send_response(page.status)
        self.send_header("Content-Type", page.content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        if page.location:
            self.send_header("Location", page.location)
        for name, value in page.headers.items():
            self.send_header(name, value)
        self.end_headers()
        if self.command == "HEAD":
            return
        if page.drop_after is None:
            self.wfile.write(data)
            return
        self.wfile.write(data[:page.drop_after])
        self.wfile.flush()
        # Long enough for the client to take in what was sent before it is cut off.
        time.sleep(DROP_PAUSE_S)
        self.close_connection = True
        self.request.shutdown(socket.SHUT_RDWR)

    def log_request(self, code="-", size="-"):
        self.server.log.write(self.logged_host(), getattr(self, "command", "") or "", self.logged_path(), int(code))

    def logged_host(self):
        headers = getattr(self, "headers", None)
        return headers.get("Host", "") if headers else ""

    def logged_path(self):
        # The request line arrives as Latin-1; a client that sent raw UTF-8 gets it back readable.
        return getattr(self, "path", "").encode("latin-1", "replace").decode("utf-8", "replace")

    def log_message(self, format, *args):
        pass  # every answer is in the request log already


class SiteServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def __init__(self, address, context, log):
        super().__init__(address, Handler, bind_and_activate=False)
        # The handshake runs in the connection's own thread, so a slow client cannot stall accept.
        self.socket = context.wrap_socket(self.socket, server_side=True, do_handshake_on_connect=False)
        self.log = log
        try:
            socketserver.TCPServer.server_bind(self)
            self.server_activate()
        except OSError:
            self.server_close()
            raise
        self.server_name, self.server_port = self.socket.getsockname()[:2]

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        # Clients that reject the certificate or go away mid-answer are normal here.
        if not isinstance(error, (ssl.SSLError, ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)


def listen(context, log, port):
    """Both servers on one port number: the given one, or a free one found by trying."""
    attempts = 1 if port else 50
    for _ in range(attempts):
        kr = SiteServer((KR_ADDRESS, port), context, log)
        try:
            return kr, SiteServer((US_ADDRESS, kr.server_port), context, log)
        except OSError:
            kr.server_close()
            if port:
                raise
    raise OSError(f"no port free on both {KR_ADDRESS} and {US_ADDRESS}")


def write_ready(info, ready_file):
    line = json.dumps(info)
    print(line, flush=True)
    if ready_file:
        # Written whole and renamed, so a reader never sees half a line.
        partial = ready_file + ".partial"
        with open(partial, "w", encoding="utf-8") as out:
            out.write(line + "\n")
        os.replace(partial, ready_file)


def watch_parent(parent, stop):
    while not stop.wait(0.5):
        if os.getppid() != parent:
            stop.set()


def main():
    parser = argparse.ArgumentParser(description="Serve the two-edition test site over HTTPS on loopback.")
    parser.add_argument("directory", help="where the certificate, key and default log go")
    parser.add_argument("--port", type=int, default=0, help="port for both hosts (default: a free one)")
    parser.add_argument("--log", help="request log, one JSON line per answer (default: DIRECTORY/requests.log)")
    parser.add_argument("--arrivals", help="also log every request as it arrives, one JSON line each, to this file")
    parser.add_argument("--spans", help="also log every request once answered, with its arrival and end times")
    parser.add_argument("--ready-file", help="also write the ready line to this file")
    parser.add_argument("--parent", type=int, help="stop when this process is no longer the parent")
    parser.add_argument("--delay", type=int, default=0, metavar="MS", help="hold every answer back this long")
    parser.add_argument("--subresources", type=int, default=0, metavar="N",
                        help="N images on every page, and a request once the page has loaded")
    parser.add_argument("--redirect", action="append", default=[], metavar="FROM=TO",
                        help="answer the path FROM (/en-us/game/news/1) with a 302 to the path TO, query kept")
    parser.add_argument("--docs-pages", type=int, default=DOCS.pages, metavar="N",
                        help=f"page pairs of the documentation site below docs/ (default: {DOCS.pages})")
    parser.add_argument("--docs-busy", type=int, default=0, metavar="K",
                        help="answer the first request for every K-th Korean docs page 503 or 429, Retry-After: 1")
    args = parser.parse_args()
    if args.delay < 0 or args.subresources < 0 or args.docs_busy < 0 or args.docs_pages < 1:
        parser.error("--delay, --subresources and --docs-busy take a number of 0 or more, --docs-pages of 1 or more")
    DOCS.pages, DOCS.busy_every = args.docs_pages, args.docs_busy
    LOAD.delay_ms, LOAD.subresources = args.delay, args.subresources
    for redirect in args.redirect:
        source, _, target = redirect.partition("=")
        if not re.fullmatch(r"/(ko-kr|en-us)/[^?#=]*", source) or not re.fullmatch(r"/[^?#]*", target):
            parser.error(f"--redirect {redirect}: FROM is a path of an edition, /LOCALE/..., and TO a path")
        REDIRECTS[source] = target

    directory = os.path.abspath(args.directory)
    os.makedirs(directory, exist_ok=True)
    try:
        cert, key = make_certificate(directory)
    except OSError as error:
        sys.exit(f"server.py: cannot run openssl: {error}")
    except subprocess.CalledProcessError as error:
        sys.exit(f"server.py: openssl could not make the certificate:\n{error.stderr.decode(errors='replace')}")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    log_path = os.path.abspath(args.log or os.path.join(directory, "requests.log"))
    log = RequestLog(log_path, args.arrivals and os.path.abspath(args.arrivals),
                     args.spans and os.path.abspath(args.spans))

    stop = threading.Event()
    for signum in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signum, lambda *_: stop.set())
    try:
        servers = listen(context, log, args.port)
    except OSError as error:
        sys.exit(f"server.py: cannot listen on {KR_ADDRESS} and {US_ADDRESS}: {error}")
    threads = [threading.Thread(target=server.serve_forever, args=(0.1,), daemon=True) for server in servers]
    for thread in threads:
        thread.start()
    if args.parent:
        threading.Thread(target=watch_parent, args=(args.parent, stop), daemon=True).start()

    port = servers[0].server_port
    write_ready({
        "port": port,
        "kr": f"{KR_ADDRESS}:{port}",
        "us": f"{US_ADDRESS}:{port}",
        "cert": cert,
        "log": log_path,
        "kr_home": f"https://{KR_ADDRESS}:{port}/ko-kr/game/",
        "us_home": f"https://{US_ADDRESS}:{port}/en-us/game/",
    }, args.ready_file)

    stop.wait()
    for server in servers:
        server.shutdown()
        server.server_close()
    log.close()


PAGE_MODULES = load_page_modules()

if __name__ == "__main__":
    main()
