"""Pages whose counterpart has another address in the other edition, below game/pairs/.

Each edition's index (game/pairs/) links its own pages, with the same link id in
both; the counterpart named in the table is where the other edition's view is
to land. Absolute addresses use the other edition's host (127.0.0.2 Korean,
127.0.0.3 US) and the port the request came on.

  link id         Korean page            US page               told by
  pair-news-a     news/101               news/7                hreflang links in the head (en-US, ko-KR)
  pair-news-b     news/102               news/8                hreflang links in the head (en, ko)
  pair-guide      guide/chobo            guide/beginners       a Link response header
  pair-event      event/bom              event/spring          a language switcher link only
  pair-shop       shop/                  shop/                 the root swap (the Korean page's en-us
                                                               alternate points outside the site)
  pair-patch      patch/3                patch/notes           an en-us alternate that does not point
                                                               back: patch/notes names patch/2
  pair-patch-2    patch/2                patch/notes           reciprocal hreflang links
  pair-kr-only    kr-notice/             (404)                 exists in the Korean edition only
  pair-faq        faq/                   help/                 nothing: a pair only the user can pin
  pair-private    private/               private/              excluded by robots.txt

The root swap of every page with another address answers 404 (news/101 in the
US edition, news/7 in the Korean one, ...). Besides: /LOCALE/sitemap.xml lists
the edition's home, index and pages (not private/), and /robots.txt on either
host excludes game/pairs/private/ of both editions for every user agent.

With ?hold=1 the index's links carry it too, and a Korean page asked for with
it is answered only once the US edition has asked for a page of the section
(not the index) since it last asked for the index: the page the US tab is
sent to when the Korean one is clicked. The follow's first request then
reaches the site before the Korean page can be read, however the machine
times the two loads.
"""

import html
import threading

from server import KR_ADDRESS, US_ADDRESS, Page, TEXTS, document

PREFIX = "game/pairs/"
OTHER = {"ko-kr": "en-us", "en-us": "ko-kr"}
ADDRESS = {"ko-kr": KR_ADDRESS, "en-us": US_ADDRESS}

# (link id, Korean page, US page) as the index lists them; None where the edition has no such page.
PAIRS = (
    ("pair-news-a", "news/101", "news/7"),
    ("pair-news-b", "news/102", "news/8"),
    ("pair-guide", "guide/chobo", "guide/beginners"),
    ("pair-event", "event/bom", "event/spring"),
    ("pair-shop", "shop/", "shop/"),
    ("pair-patch", "patch/3", "patch/notes"),
    ("pair-patch-2", "patch/2", "patch/notes"),
    ("pair-kr-only", "kr-notice/", None),
    ("pair-faq", "faq/", "help/"),
    ("pair-private", "private/", "private/"),
)

# How each page names its counterpart: (hreflang, Korean page, US page) in the head.
HEAD_ALTERNATES = {
    ("ko-kr", "news/101"): ("en-US", "news/7"),
    ("en-us", "news/7"): ("ko-KR", "news/101"),
    ("ko-kr", "news/102"): ("en", "news/8"),
    ("en-us", "news/8"): ("ko", "news/102"),
    ("ko-kr", "patch/3"): ("en-us", "patch/notes"),
    ("ko-kr", "patch/2"): ("en-us", "patch/notes"),
    ("en-us", "patch/notes"): ("ko-kr", "patch/2"),
}
LINK_HEADERS = {
    ("ko-kr", "guide/chobo"): ("en-us", "guide/beginners"),
    ("en-us", "guide/beginners"): ("ko-kr", "guide/chobo"),
}
# The switcher link: (its lang attribute, its text, the other edition's page).
SWITCHERS = {
    ("ko-kr", "event/bom"): ("en", "English", "event/spring"),
    ("en-us", "event/spring"): ("", "한국어", "event/bom"),
}
# How long a held Korean page waits for the US edition's request at most.
HOLD_LIMIT_S = 10
US_REQUESTS = threading.Condition()
# US pages of the section asked for since the US index, guarded by US_REQUESTS.
us_pages_since_index = 0

TITLES = {
    "ko-kr": {"index": "짝 시험 페이지", "page": "짝 페이지 {name}", "back": "짝 목록"},
    "en-us": {"index": "Pair test pages", "page": "Pair page {name}", "back": "Pair list"},
}


def host_port(request):
    host = request.headers.get("Host", "") if request.headers else ""
    return host.rpartition(":")[2] if ":" in host else "443"


def absolute(request, locale, page):
    return f"https://{ADDRESS[locale]}:{host_port(request)}/{locale}/{PREFIX}{page}"


def pages_of(locale):
    column = 1 if locale == "ko-kr" else 2
    return {pair[column] for pair in PAIRS if pair[column]}


def is_held(request):
    return request.query.get("hold") == ["1"]


def note_us_request(page):
    global us_pages_since_index
    with US_REQUESTS:
        us_pages_since_index = 0 if page == "" else us_pages_since_index + 1
        US_REQUESTS.notify_all()


def wait_for_us_request():
    with US_REQUESTS:
        US_REQUESTS.wait_for(lambda: us_pages_since_index > 0, timeout=HOLD_LIMIT_S)


def index(request):
    column = 1 if request.locale == "ko-kr" else 2
    query = "?hold=1" if is_held(request) else ""
    items = "".join(
        f'<li><a id="{pair[0]}" href="/{request.locale}/{PREFIX}{pair[column]}{query}">{html.escape(pair[0])}</a></li>'
        for pair in PAIRS if pair[column])
    title = TITLES[request.locale]["index"]
    return Page(200, document(request.locale, "pairs", title, f'<ul id="pairs">{items}</ul>'))


def pair_page(request, page):
    locale = request.locale
    other = OTHER[locale]
    texts = TITLES[locale]
    content = f'<p><a id="to-pairs" href="/{locale}/{PREFIX}">{html.escape(texts["back"])}</a></p>'
    if switcher := SWITCHERS.get((locale, page)):
        lang, text, target = switcher
        lang_attribute = f' lang="{lang}"' if lang else ""
        content += (f'<p><a id="language-switcher" href="{absolute(request, other, target)}"{lang_attribute}>'
                    f"{html.escape(text)}</a></p>")
    body = document(locale, f"pair-{page.strip('/').replace('/', '-')}", texts["page"].format(name=page), content)
    head = ""
    if alternate := HEAD_ALTERNATES.get((locale, page)):
        hreflang, target = alternate
        head = (f'<link rel="alternate" hreflang="{TEXTS[locale]["lang"]}" href="{absolute(request, locale, page)}">'
                f'<link rel="alternate" hreflang="{hreflang}" href="{absolute(request, other, target)}">')
    if (locale, page) == ("ko-kr", "shop/"):
        head = f'<link rel="alternate" hreflang="en-us" href="https://127.0.0.4:{host_port(request)}/en-us/{PREFIX}shop/">'
    headers = {}
    if link := LINK_HEADERS.get((locale, page)):
        hreflang, target = link
        headers["Link"] = f'<{absolute(request, other, target)}>; rel="alternate"; hreflang="{hreflang}"'
    return Page(200, body.replace("</head>", head + "</head>", 1), headers=headers)


def sitemap(request):
    locale = request.locale
    home = f"https://{ADDRESS[locale]}:{host_port(request)}/{locale}/game/"
    addresses = [home, absolute(request, locale, "")]
    addresses += sorted(absolute(request, locale, page) for page in pages_of(locale) if page != "private/")
    entries = "".join(f"<url><loc>{html.escape(address)}</loc></url>" for address in addresses)
    body = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">{entries}</urlset>\n')
    return Page(200, body, content_type="application/xml; charset=utf-8")


def route_root(request):
    """/robots.txt, on either host."""
    if request.rest != "/robots.txt":
        return None
    port = host_port(request)
    lines = ["User-agent: *", f"Disallow: /ko-kr/{PREFIX}private/", f"Disallow: /en-us/{PREFIX}private/", ""]
    lines += [f"Sitemap: https://{ADDRESS[locale]}:{port}/{locale}/sitemap.xml" for locale in ("ko-kr", "en-us")]
    return Page(200, "\n".join(lines) + "\n", content_type="text/plain; charset=utf-8")


def route(request):
    rest = request.rest
    if rest == "sitemap.xml":
        return sitemap(request)
    if not rest.startswith(PREFIX):
        return None
    page = rest[len(PREFIX):]
    if request.locale == "en-us" and request.method == "GET":
        note_us_request(page)
    if page == "":
        return index(request)
    if page in pages_of(request.locale):
        if request.locale == "ko-kr" and is_held(request):
            wait_for_us_request()
        return pair_page(request, page)
    return None
