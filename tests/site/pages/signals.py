"""Pages for what the browser layer tells of a page, below game/signals/.

  page?n=N   a long page with parts part-1 ... part-3 to move to, a link
             "next" to page?n=N+1, a field, a text area and editable text
"""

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
               f'{parts}')
    return Page(200, document(request.locale, f"signals-{html.escape(str(number))}", f"signals {number}", content))


def route(request):
    rest = request.rest
    if rest == "game/signals/page":
        return page(request)
    return None
