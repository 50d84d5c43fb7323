"""Pages for what the browser layer tells of a page, below game/signals/.

  page?n=N   a long page with parts part-1 ... part-3 to move to, a link
             "next" to page?n=N+1, a field, a text area and editable text;
             with &moves=1 it moves by itself once loaded (a route pushed, one
             put in its place, a fragment) and then asks for
             report?active=A&state=S&result=R: whether it has had the user's
             gesture, its history state's value and what pushState gave back
  report     an empty answer
"""

MOVES = """<script>
addEventListener('load', () => setTimeout(() => {
  const result = history.pushState({value: 1}, '', location.search + '&route=1');
  history.replaceState({value: history.state.value + 1}, '', location.search.replace('route=1', 'route=2'));
  const state = history.state.value;
  location.hash = 'part-1';
  new Image().src = 'report?active=' + navigator.userActivation.hasBeenActive + '&state=' + state +
                    '&result=' + result;
}, 0));
</script>"""

import html

from server import Page, document


def page(request):
    try:
        number = int(request.query.get("n", ["0"])[0])
    except ValueError:
        number = 0
    parts = "".join(f'<div style="height:1500px"></div><section id="part-{n}"><p>part {n}</p></section>'
                    for n in range(1, 4))
    content = (f'<p><a id="next" href="page?n={number + 1}">next</a></p>'
               '<p><input id="field"> <textarea id="notes" rows="2" cols="20"></textarea></p>'
               '<div id="editable" contenteditable="true">edit</div>'
               f'{parts}{MOVES if request.query.get("moves") else ""}')
    return Page(200, document(request.locale, f"signals-{html.escape(str(number))}", f"signals {number}", content))


def route(request):
    rest = request.rest
    if rest == "game/signals/page":
        return page(request)
    if rest == "game/signals/report":
        return Page(200, "", content_type="text/plain")
    return None
