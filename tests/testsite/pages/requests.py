"""Pages that ask the browser for more than showing them, below game/requests/:
new windows (window.open, target=_blank, a popup without a click), downloads
(attachments, a body the engine cannot show, the download attribute, unsafe
names, an answer cut off mid-way), script dialogs raised while loading, a page
that raises one dialog after another for ever, a page that asks before it is
left, a page behind an HTTP login, and a page slow in one edition only.
"""

import base64
import html
import itertools
import json
import time
import urllib.parse

from server import Page, document

# The one account of the login page.
LOGIN_USER = "talvern"
LOGIN_PASSWORD = "test-password"
LOGIN_REALM = "TALVERN test"

# Every file answer has a body of its own, so that two downloads of one name
# can be told apart.
_answer_numbers = itertools.count(1)

CUT_SIZE = 2 * 1024 * 1024
CUT_SENT = 256 * 1024
# A name with leading dots, Windows separators and control characters.
UNSAFE_NAME = "..\\..\\\x01evil\x1f\x7f.txt"
# Names with "/": this WebKit's network process ends on such an answer to a
# page load ("free(): invalid pointer") before any handler sees it.
SLASHED_NAMES = {
    "download-slashed": ("outside/sub/slashed.txt", ""),
    "download-climbing": ("../../outside/sub/climbing.txt", ""),
    "download-slashed-cut": ("outside/sub/cut.bin", "&amp;cut=1"),
}


def _windows(locale):
    root = f"/{locale}/game"
    return f"""
<p><button id="open-in-site" onclick="document.body.dataset.opened = String(window.open('{root}/news/1?tab=b'))">in</button>
<button id="open-outside" onclick="document.body.dataset.opened = String(window.open('/outside/popup'))">out</button></p>
<p><a id="blank-in-site" href="{root}/news/2?tab=a" target="_blank">blank in</a>
<a id="blank-outside" href="/outside/blank" target="_blank">blank out</a></p>
<p><a id="link-in-site" href="{root}/news/3?tab=a">link in</a>
<a id="link-outside" href="/outside/link">link out</a></p>"""


def _popup(locale):
    return f"""
<p id="popup">popup</p>
<script>window.addEventListener('load', () => {{
  document.body.dataset.popup = String(window.open('/{locale}/game/news/2?tab=b'));
}});</script>"""


def _downloads(locale):
    files = f"/{locale}/game/requests/files"
    unsafe = urllib.parse.quote(UNSAFE_NAME, safe="")
    return f"""
<p><a id="download-report" href="{files}/report.txt?disposition=attachment">report</a></p>
<p><a id="download-unsafe" href="{files}/unsafe?disposition=attachment&amp;name={unsafe}">unsafe</a></p>
<p><a id="download-octet" href="{files}/data.bin">octet</a></p>
<p><a id="download-attribute" href="{files}/plain.txt?type=text" download="notes.txt">attribute</a></p>
<p><a id="download-cut" href="{files}/cut.bin?disposition=attachment&amp;cut=1">cut</a></p>""" + "".join(
        f'<p><a id="{link}" href="{files}/slashed?disposition=attachment&amp;name={urllib.parse.quote(name, safe="")}'
        f'{extra}">{link}</a></p>' for link, (name, extra) in SLASHED_NAMES.items())


def _file(request, name):
    number = next(_answer_numbers)
    text = request.query.get("type", [""])[0] == "text"
    body = f"{name} #{number}\n".encode("utf-8")
    headers = {}
    if request.query.get("disposition", [""])[0] == "attachment":
        given = request.query.get("name", [name])[0]
        quoted = given.replace("\\", "\\\\").replace('"', '\\"').encode("utf-8").decode("latin-1")
        headers["Content-Disposition"] = f'attachment; filename="{quoted}"'
    if request.query.get("cut", [""])[0]:
        return Page(200, body.ljust(CUT_SIZE, b"."), content_type="application/octet-stream", headers=headers,
                    drop_after=CUT_SENT)
    return Page(200, body, content_type="text/plain; charset=utf-8" if text else "application/octet-stream",
                headers=headers)


# Raised while the page loads, in one edition or both; the answer is shown on
# the page and reported to the site.
DIALOG_SCRIPTS = {
    "alert": "(alert({message}), 'ok')",
    "confirm": "confirm({message})",
    "prompt": "prompt({message}, 'default answer')",
}


def _dialog(request):
    kind = request.query.get("kind", ["alert"])[0]
    where = request.query.get("in", ["both"])[0]
    if kind not in DIALOG_SCRIPTS:
        return None
    script = ""
    if where in ("both", request.locale):
        message = json.dumps(f"{kind} from {request.locale}")
        script = f"""<script>
const answer = String({DIALOG_SCRIPTS[kind].format(message=message)});
document.getElementById('answer').textContent = answer;
fetch('/{request.locale}/game/requests/answered?kind={kind}&value=' + encodeURIComponent(answer));
</script>"""
    return f'<p id="answer"></p>{script}'


def _dialog_loop(request):
    """One dialog after another for ever in one edition or both, each asked as
    soon as the last is answered; the page counts the answers and keeps the last."""
    kind = request.query.get("kind", ["alert"])[0]
    where = request.query.get("in", ["both"])[0]
    if kind not in DIALOG_SCRIPTS:
        return None
    if where not in ("both", request.locale):
        return '<p id="answers">0</p>'
    message = json.dumps(f"{kind} loop from {request.locale}")
    return f"""<p id="answers">0</p><p id="answer"></p>
<script>
let answers = 0;
function ask() {{
  const answer = String({DIALOG_SCRIPTS[kind].format(message=message)});
  answers += 1;
  document.getElementById('answers').textContent = String(answers);
  document.getElementById('answer').textContent = answer;
  setTimeout(ask, 0);
}}
window.addEventListener('load', () => setTimeout(ask, 0));
</script>"""


def _slow_in(request):
    """Answered after ms milliseconds in the edition named by in, at once in the other."""
    if request.query.get("in", [""])[0] == request.locale:
        time.sleep(min(max(int(request.query.get("ms", ["1500"])[0]), 0), 60000) / 1000)
    return f'<p id="slow-in">{html.escape(request.locale)}</p>'


def _leave(locale):
    return f"""
<p><a id="leave-to-news" href="/{locale}/game/news/">news</a></p>
<script>window.addEventListener('beforeunload', event => {{
  event.preventDefault();
  event.returnValue = '';
}});</script>"""


def _login(request):
    expected = base64.b64encode(f"{LOGIN_USER}:{LOGIN_PASSWORD}".encode()).decode()
    given = request.headers.get("Authorization", "") if request.headers else ""
    if given == f"Basic {expected}":
        return Page(200, document(request.locale, "logged-in", "login",
                                  f'<p id="user">{html.escape(LOGIN_USER)}</p>'))
    return Page(401, document(request.locale, "login-required", "login", '<p id="status">401</p>'),
                headers={"WWW-Authenticate": f'Basic realm="{LOGIN_REALM}"'})


def route(request):
    if not request.rest.startswith("game/requests/"):
        return None
    rest = request.rest[len("game/requests/"):]
    locale = request.locale
    pages = {
        "windows/": lambda: _windows(locale),
        "popup/": lambda: _popup(locale),
        "downloads/": lambda: _downloads(locale),
        "dialog/": lambda: _dialog(request),
        "dialog-loop/": lambda: _dialog_loop(request),
        "slow-in/": lambda: _slow_in(request),
        "leave/": lambda: _leave(locale),
    }
    if rest in pages:
        content = pages[rest]()
        if content is None:
            return None
        return Page(200, document(locale, f"requests-{rest.rstrip('/')}", rest.rstrip("/"), content))
    if rest.startswith("files/"):
        return _file(request, rest[len("files/"):])
    if rest == "login/":
        return _login(request)
    if rest == "answered":
        return Page(204, b"", content_type="text/plain")
    return None
