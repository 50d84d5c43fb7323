"""Pages for comparing the two editions, below game/compare/.

planted: one pair with a planted difference of every kind the comparison
finds (each marked with an id the tests name); tamper: the same pair with a
page script that tries to see and change the program's extraction; large: a
pair of about N elements (?n=2000) for the benchmark; shop and events: link
targets of one edition only; ok.png and missing.png: an image that loads and
one that does not; route: a page that moves to route-2 by a history route
of its own; neutral: a documentation page of text that reads the same in
both editions (a shortcut table, formats, sizes, file names, text marked
translate="no", a name with its Hangul form on the US page), its Korean
lang on the first div below body, and two sentences that are still left
untranslated; long: a long pair with an English sentence on the Korean page
near the top and one long untranslated sentence far down, right below lazily
loaded images without a size of their own (tall.png), so that the page grows
above it once it has been scrolled to.
"""

import base64
import html
import struct
import zlib

from server import Page

PNG = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==")

TEXTS = {
    "ko-kr": {
        "lang": "ko",
        "title": "탈번 비교 시험",
        "description": "두 판을 비교하는 시험 페이지",
        "intro": "이번 주의 새로운 소식을 전해 드립니다",
        "latin": "Read the full patch notes",
        "hangul": "모든 용사를 환영합니다",
        "features": ("빠른 전투", "새 지도", "길드 전쟁"),
        "only": ("events", "이벤트 안내"),
        "image": "missing.png",
        "table": "점수",
    },
    "en-us": {
        "lang": "en",
        "title": "TALVERN compare test",
        "description": None,
        "intro": "Here is the news of this week",
        "latin": "Read the full patch notes for every class",
        "hangul": "Welcome, all 용사님",
        "features": ("Fast battles", "New maps"),
        "only": ("shop", "Visit the shop"),
        "image": "ok.png",
        "table": "Scores",
    },
}


def grey_png(width, height):
    """A grey PNG of that size."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = (b"\x00" + b"\x80" * width) * height
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


TALL_PNG = grey_png(40, 400)
LAZY_IMAGES = 4

SAME_TEXT = "Limited time offer for new players"
FAR_TEXT = SAME_TEXT + (
    " far down the long page, with every reward of the season and a second chance for the players who missed the"
    " first one")
BRAND = "TALVERN Online"

NEUTRAL_TEXTS = {
    "ko-kr": {
        "html_lang": "", "div_lang": ' lang="ko"',
        "title": "단축키 안내", "description": "편집기 단축키와 형식 안내", "site": "도움말",
        "action": "동작", "keys": "키", "actions": ("실행 취소", "밑줄", "종료", "명령 팔레트"),
        "credit": "최지희", "first": "편집기를 엽니다",
    },
    "en-us": {
        "html_lang": ' lang="en"', "div_lang": "",
        "title": "Keyboard shortcuts", "description": "Editor shortcuts and formats", "site": "Help",
        "action": "Action", "keys": "Keys", "actions": ("Undo", "Underline", "Quit", "Command palette"),
        "credit": "Choi Ji-Hui(최지희)", "first": "Open the editor",
    },
}

SHORTCUTS = ("Ctrl + Z", "Shift+U", "Alt + F4", "Cmd+Shift+P")
NEUTRAL_PARAGRAPHS = ("PNG, JPEG, BMP, GIF, TIFF", "X, Y", "1920 x 1080", "60 fps", "16 GB", "3.5 mm", "100%",
                      "config.json", ".png, .jpg", "setup.exe")


def neutral(locale):
    t = NEUTRAL_TEXTS[locale]
    rows = "".join(f"<tr><td>{html.escape(a)}</td><td>{html.escape(k)}</td></tr>"
                   for a, k in zip(t["actions"], SHORTCUTS))
    paragraphs = "".join(f"<p>{html.escape(p)}</p>" for p in NEUTRAL_PARAGRAPHS)
    return (
        f'<!DOCTYPE html>\n<html{t["html_lang"]}><head><meta charset="utf-8">'
        f'<title>{html.escape(t["title"])}</title>'
        f'<meta name="description" content="{html.escape(t["description"])}"></head>\n'
        f'<body><header><p>{html.escape(t["site"])}</p></header>\n'
        f'<div{t["div_lang"]}><h1>{html.escape(t["title"])}</h1>\n'
        f'<table><tr><th>{html.escape(t["action"])}</th><th>{html.escape(t["keys"])}</th></tr>{rows}</table>\n'
        f'{paragraphs}\n'
        f'<p><var>maximum players</var></p>\n'
        f'<p translate="no">Limited Edition Soundtrack</p>\n'
        f'<div its-translate="no"><p>Silver Moon Orchestra</p></div>\n'
        f'<div translate="no"><p translate="yes">Read the license terms</p></div>\n'
        f'<p>{html.escape(t["credit"])}</p>\n'
        f'<section id="guide"><div><div><ul><li>{html.escape(t["first"])}</li>'
        f'<li><p>Press Ctrl+Z to undo the last change</p></li></ul></div></div></section>\n'
        f'</div></body></html>\n')


TAMPER_SCRIPT = """
<script>
  // Everything a page could do to the program's scripts, were they in its world;
  // what it notices of them is written into #seen.
  const seen = [];
  JSON.stringify = () => '{"blocks": []}';
  Array.prototype.push = function () { seen[seen.length] = 'push'; return 0; };
  Array.from = () => [];
  document.querySelectorAll = () => [];
  document.createTreeWalker = () => null;
  Element.prototype.getAttribute = () => 'tampered';
  window.getComputedStyle = () => ({display: 'none'});
  Object.defineProperty(document, 'title', {get: () => 'tampered title'});
  window.fetch = () => Promise.reject(new Error('tampered'));
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver(() => { seen[seen.length] = 'mutation'; }).observe(
      document.body, {attributes: true, subtree: true});
    setInterval(() => { document.getElementById('seen').textContent = seen.join(',') || 'nothing'; }, 20);
  });
</script>"""


def planted(locale, tamper=False):
    t = TEXTS[locale]
    other = "en-us" if locale == "ko-kr" else "ko-kr"
    features = "".join(f"<li>{html.escape(f)}</li>" for f in t["features"])
    description = (f'<meta name="description" content="{html.escape(t["description"])}">'
                   if t["description"] else "")
    only, only_text = t["only"]
    return (
        f'<!DOCTYPE html>\n<html lang="{t["lang"]}"><head><meta charset="utf-8">'
        f'<title>{html.escape(t["title"])}</title>{description}'
        f'{TAMPER_SCRIPT if tamper else ""}</head>\n'
        f'<body data-edition="{locale}">\n'
        f'<h1 id="heading">{html.escape(t["title"])}</h1>\n'
        f'<p id="intro">{html.escape(t["intro"])}</p>\n'
        f'<p id="same">{html.escape(SAME_TEXT)}</p>\n'
        f'<p id="brand">{BRAND}</p>\n'
        f'<p id="latin">{html.escape(t["latin"])}</p>\n'
        f'<p id="hangul">{html.escape(t["hangul"])}</p>\n'
        f'<p id="price">12,900 - 2024.05.01</p>\n'
        f'<ul id="features">{features}</ul>\n'
        f'<p id="links"><a id="to-news" href="/{locale}/game/news/">{html.escape(t["intro"][:4])}</a> '
        f'<a id="to-only" href="/{locale}/game/compare/{only}">{html.escape(only_text)}</a> '
        f'<a id="to-gone" href="/{locale}/game/compare/gone">x</a></p>\n'
        f'<img id="picture" src="/{locale}/game/compare/{t["image"]}" alt="">\n'
        f'<table id="scores"><tr><th>{html.escape(t["table"])}</th></tr><tr><td>100</td></tr></table>\n'
        f'<output id="seen" hidden></output><div style="height: 3000px"></div>\n'
        f'<p id="far">{html.escape(SAME_TEXT)} at the bottom</p>\n'
        f'</body></html>\n')


def large(locale, count):
    """About `count` elements: sections of a heading, paragraphs, a list and links."""
    t = TEXTS[locale]
    parts = []
    for section in range(max(count // 10, 1)):
        parts.append(
            f'<section><h2>{html.escape(t["title"])} {section}</h2>'
            f'<p>{html.escape(t["intro"])} {section}</p><p>{html.escape(SAME_TEXT)} {section}</p>'
            f'<ul><li>{html.escape(t["features"][0])}</li><li>{html.escape(t["features"][1])}</li></ul>'
            f'<p><a href="/{locale}/game/news/{section}">{section}</a> '
            f'<a href="/{locale}/game/compare/{section}">{section}</a></p></section>')
    return (f'<!DOCTYPE html>\n<html lang="{t["lang"]}"><head><meta charset="utf-8">'
            f'<title>{html.escape(t["title"])}</title></head><body>{"".join(parts)}</body></html>\n')


def long_page(locale):
    """#latin, sixty paragraphs, unsized lazy images, the untranslated #far, sixty more."""
    t = TEXTS[locale]
    before = "".join(f"<p>{html.escape(t['intro'])} {i}</p>" for i in range(60))
    after = "".join(f"<p>{html.escape(t['features'][i % 2])} {i}</p>" for i in range(60))
    images = "".join(f'<img loading="lazy" src="/{locale}/game/compare/tall.png?{i}" alt="" style="display: block">'
                     for i in range(LAZY_IMAGES))
    return (f'<!DOCTYPE html>\n<html lang="{t["lang"]}"><head><meta charset="utf-8">'
            f'<title>{html.escape(t["title"])}</title>'
            f'<meta name="description" content="{html.escape(t["intro"])}"></head>\n'
            f'<body><h1>{html.escape(t["title"])}</h1><p id="latin">{html.escape(t["latin"])}</p>{before}\n<div id="gallery">{images}</div>\n'
            f'<p id="far">{html.escape(FAR_TEXT)}</p>\n{after}</body></html>\n')


ROUTE_SCRIPT = """
<script>
  // A route of the page's own: the address and the text change, nothing loads.
  function go() {
    history.pushState({}, '', location.pathname.replace(/route$/, 'route-2'));
    document.getElementById('routed').textContent = 'Second route offer for new players';
  }
</script>"""


def routed(locale):
    t = TEXTS[locale]
    return (f'<!DOCTYPE html>\n<html lang="{t["lang"]}"><head><meta charset="utf-8">'
            f'<title>{html.escape(t["title"])}</title>{ROUTE_SCRIPT}</head>'
            f'<body><p id="routed">{html.escape(t["intro"])}</p>'
            f'<button id="go" onclick="go()">go</button></body></html>\n')


def route(request):
    if not request.rest.startswith("game/compare/"):
        return None
    name = request.rest[len("game/compare/"):]
    locale = request.locale
    if name == "planted":
        return Page(200, planted(locale))
    if name == "route":
        return Page(200, routed(locale))
    if name == "neutral":
        return Page(200, neutral(locale))
    if name == "tamper":
        return Page(200, planted(locale, tamper=True))
    if name == "large":
        try:
            count = min(max(int(request.query.get("n", ["2000"])[0]), 10), 20000)
        except ValueError:
            count = 2000
        return Page(200, large(locale, count))
    if name == "long":
        return Page(200, long_page(locale))
    if name == "tall.png":
        return Page(200, TALL_PNG, content_type="image/png")
    if name == "ok.png":
        return Page(200, PNG, content_type="image/png")
    if name in ("events", "shop") and TEXTS[locale]["only"][0] == name:
        return Page(200, f'<!DOCTYPE html><html lang="{TEXTS[locale]["lang"]}"><title>{name}</title></html>')
    return Page(404, "<!DOCTYPE html><title>404</title>")
