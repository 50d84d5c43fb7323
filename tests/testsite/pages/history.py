"""Pages for following through the history and around what the user does, below game/history/.

  page/N       article N (1-9), with a link "next" to N+1
  form/        a form with a text field "name" and a text area "notes", never sent
  carousel/    rewrites its own address with history.replaceState every 100 ms
               (#slide-1, #slide-2, ...) 30 times in the US edition, then stops;
               the Korean page stays still
"""

import re

from server import Page, document


def plain(request, name, content=""):
    return Page(200, document(request.locale, f"history-{name}", name, content))


def article(request, number):
    following = f"/{request.locale}/game/history/page/{number % 9 + 1}"
    return plain(request, f"page-{number}", f'<p><a id="next" href="{following}">next</a></p>')


def form(request):
    return plain(request, "form", '<form onsubmit="return false"><input id="name" name="name" size="20">'
                                  '<textarea id="notes" name="notes"></textarea></form>')


def carousel(request):
    if request.locale != "en-us":
        return plain(request, "carousel")
    script = """<script>
let slide = 0;
const turn = setInterval(() => {
  history.replaceState(null, '', '#slide-' + ++slide);
  document.getElementById('slide').textContent = slide;
  if (slide === 30) clearInterval(turn);
}, 100);
</script>"""
    return plain(request, "carousel", f'<p id="slide">0</p>{script}')


def route(request):
    rest = request.rest
    if not rest.startswith("game/history/"):
        return None
    rest = rest[len("game/history/"):]
    if match := re.fullmatch(r"page/([1-9])", rest):
        return article(request, int(match.group(1)))
    if rest == "form/":
        return form(request)
    if rest == "carousel/":
        return carousel(request)
    return None
