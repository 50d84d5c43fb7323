"""Pages for following between the editions, below game/following/.

Pages that send themselves on by script or by refresh, a Korean edition that is
slow on request, a redirect out of the edition's root, a share link to a page
outside both editions, a single-page route made with history.pushState and a
fragment move. Pages report what they did with an image request to
game/following/report?WHAT&n=N so that tests can read it from the request log.

  (the index)        links "ping" (ping/script/b), "list" (list/?krms=3000), "spa" (spa/)
  ping/script/{a,b}  ko-kr a and en-us b send themselves to the other letter
                     with location.replace after 200 ms; the other two stay
  ping/meta/{a,b}    the same with <meta http-equiv=refresh content=0>
  slow/N?krms=MS     article N, with a link "next" to N+1; the Korean edition
                     answers after MS ms (<= 60000)
  list/              links slow-1 ... slow-5 to slow/N?krms=... (krms from the list's query)
  away/              a 302 to /en-us/game/following/landed on the same host in
                     the Korean edition (outside its root); a page in the US one
  landed/            a plain page
  share/             a link "share" to /en-us/game/following/shared?u=<US page>
                     on the Korean host: outside both editions
  shared             a plain page
  refresh/           reloads itself every second in the US edition
  spa/...            one document whose links push routes; it renders the route
                     on popstate too and reports every render
  fragment/          a long page with a link to #part; it reports hash changes
  router/...         one document with a history-mode router: it keeps its route
                     and position in history.state, renders the route named by
                     the state, writes a state of its own on a popstate that
                     brings none, and reports every render with the state's route
"""

import html
import re
import time

from server import MAX_SLOW_MS, Page, document

ONE_PIXEL_GIF = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00"
                 b",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")

# Which edition's page of each letter sends itself on.
PING_SENDS = {("ko-kr", "a"): "b", ("en-us", "b"): "a"}

# Numbered, so that the same report twice is asked for twice.
REPORT = """<script>
let reports = 0;
function report(what) {
  new Image().src = '/' + location.pathname.split('/')[1] + '/game/following/report?' + what + '&n=' + ++reports;
}
</script>"""


def plain(request, name, content=""):
    return Page(200, document(request.locale, f"following-{name}", name, content))


def ping(request, kind, letter):
    target = PING_SENDS.get((request.locale, letter))
    if not target:
        return plain(request, f"ping-{kind}-{letter}")
    if kind == "script":
        sender = f"<script>setTimeout(() => location.replace('{target}'), 200);</script>"
        return plain(request, f"ping-{kind}-{letter}", sender)
    page = plain(request, f"ping-{kind}-{letter}")
    page.body = page.body.replace("<head>", f'<head><meta http-equiv="refresh" content="0;url={target}">', 1)
    return page


def slow(request, number):
    try:
        ms = min(max(int(request.query.get("krms", ["0"])[0]), 0), MAX_SLOW_MS)
    except ValueError:
        ms = 0
    if request.locale == "ko-kr":
        time.sleep(ms / 1000)
    following = f"/{request.locale}/game/following/slow/{int(number) % 5 + 1}?krms={ms}"
    return plain(request, f"slow-{number}", f'<p><a id="next" href="{following}">next</a></p>')


def slow_list(request):
    krms = html.escape(request.query.get("krms", ["0"])[0])
    links = "".join(f'<li><a id="slow-{n}" href="/{request.locale}/game/following/slow/{n}?krms={krms}">{n}</a></li>'
                    for n in range(1, 6))
    return plain(request, "list", f"<ul>{links}</ul>")


def share(request):
    host = request.headers.get("Host", "") if request.headers else ""
    kr_host = re.sub(r"^127\.0\.0\.3", "127.0.0.2", host)
    us_page = f"https://{re.sub(r'^127[.]0[.]0[.]2', '127.0.0.3', host)}/en-us/game/news/1?tab=a"
    link = f"https://{kr_host}/en-us/game/following/shared?u={us_page}"
    return plain(request, "share", f'<p><a id="share" href="{html.escape(link)}">share</a></p>')


def refresh(request):
    page = plain(request, "refresh")
    if request.locale != "en-us":
        return page
    page.body = page.body.replace("<head>", '<head><meta http-equiv="refresh" content="1">', 1)
    return page


def spa(request):
    base = f"/{request.locale}/game/following/spa/"
    links = "".join(f'<li><a id="route-{n}" href="{base}route-{n}">route {n}</a></li>' for n in range(1, 4))
    script = f"""<script>
function render() {{
  const route = location.pathname.slice({len(base)}) || 'start';
  document.getElementById('route').textContent = route;
  report('spa=' + route);
}}
document.addEventListener('click', event => {{
  const link = event.target.closest('a[id^=route-]');
  if (!link) return;
  event.preventDefault();
  history.pushState(null, '', link.href);
  render();
}});
addEventListener('popstate', render);
addEventListener('DOMContentLoaded', render);
</script>"""
    return plain(request, "spa", f'{REPORT}{script}<p id="route"></p><ul id="routes">{links}</ul>')


def router(request):
    base = f"/{request.locale}/game/following/router/"
    links = "".join(f'<li><a id="view-{n}" href="{base}view-{n}">view {n}</a></li>' for n in range(1, 4))
    script = f"""<script>
const routeAt = () => location.pathname.slice({len(base)}) || 'start';
let position = history.state ? history.state.position : 0;
function render(state) {{
  document.getElementById('route').textContent = state.route;
  report('router=' + state.route + '/' + routeAt());
}}
if (!history.state)
  history.replaceState({{route: routeAt(), position}}, '');
document.addEventListener('click', event => {{
  const link = event.target.closest('a[id^=view-]');
  if (!link) return;
  event.preventDefault();
  history.pushState({{route: link.id, position: ++position}}, '', link.href);
  render(history.state);
}});
addEventListener('popstate', event => {{
  let state = event.state;
  if (!state) {{
    state = {{route: routeAt(), position: ++position}};
    history.replaceState(state, '');
  }}
  position = state.position;
  render(state);
}});
addEventListener('DOMContentLoaded', () => render(history.state));
</script>"""
    return plain(request, "router", f'{REPORT}{script}<p id="route"></p><ul id="views">{links}</ul>')


def fragment(request):
    script = "<script>addEventListener('hashchange', () => report('hash=' + location.hash.slice(1)));</script>"
    return plain(request, "fragment", f'{REPORT}{script}<p><a id="to-part" href="#part">part</a></p>'
                                      '<div style="height:3000px"></div><section id="part"><p>part</p></section>')


def index(request):
    base = f"/{request.locale}/game/following/"
    links = (("ping", "ping/script/b"), ("list", "list/?krms=3000"), ("spa", "spa/"))
    items = "".join(f'<li><a id="{name}" href="{base}{target}">{name}</a></li>' for name, target in links)
    return plain(request, "index", f"<ul>{items}</ul>")


def route(request):
    rest = request.rest
    if not rest.startswith("game/following/"):
        return None
    rest = rest[len("game/following/"):]
    if rest == "":
        return index(request)
    if rest == "report":
        return Page(200, ONE_PIXEL_GIF, content_type="image/gif")
    if match := re.fullmatch(r"ping/(script|meta)/([ab])", rest):
        return ping(request, *match.groups())
    if match := re.fullmatch(r"slow/([1-5])", rest):
        return slow(request, match.group(1))
    if rest == "list/":
        return slow_list(request)
    if rest == "away/":
        if request.locale == "ko-kr":
            return Page(302, "", "/en-us/game/following/landed/")
        return plain(request, "away")
    if rest in ("landed/", "shared"):
        return plain(request, rest.strip("/"))
    if rest == "share/":
        return share(request)
    if rest == "refresh/":
        return refresh(request)
    if rest == "spa/" or rest.startswith("spa/route-"):
        return spa(request)
    if rest == "fragment/":
        return fragment(request)
    if rest == "router/" or rest.startswith("router/view-"):
        return router(request)
    return None
