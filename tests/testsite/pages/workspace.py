"""Pages for scrolling the two editions together, below game/workspace/.

sections: six sections with the same ids in both editions, whose texts are of
different lengths (the Korean ones three times as long), so that the same
section lies at a different height in each; headings: the same six headings
without any id; plain: one long text without ids or headings, of different
lengths, so that only the fraction of the scrollable height corresponds; us-fails: a
page that loads in the Korean edition and fails with 500 in the US edition.
"""

import html

from server import Page

SECTIONS = 6
# Paragraphs per section: the Korean edition says it at greater length.
LENGTHS = {"ko-kr": 9, "en-us": 3}
WORDS = {"ko-kr": "두 판의 같은 단락을 나란히 놓고 읽습니다.", "en-us": "The same section, read side by side."}


def paragraphs(locale, count):
    return "".join(f"<p>{html.escape(WORDS[locale])} {n}</p>" for n in range(count))


def body(locale, title, content):
    lang = "ko" if locale == "ko-kr" else "en"
    return (f'<!DOCTYPE html>\n<html lang="{lang}"><head><meta charset="utf-8"><title>{html.escape(title)}</title>'
            '<style>body { margin: 0; font: 16px/24px sans-serif; } section, div { margin: 0; }</style>'
            f'</head>\n<body data-edition="{locale}">{content}'
            '<div style="height: 1200px"></div></body></html>\n')


def sections(locale, with_ids):
    parts = []
    for n in range(SECTIONS):
        id_attribute = f' id="s{n}"' if with_ids else ""
        parts.append(f"<section{id_attribute}><h2>{n}</h2>{paragraphs(locale, LENGTHS[locale] * (1 + n % 3))}</section>")
    return "".join(parts)


def route(request):
    if not request.rest.startswith("game/workspace/"):
        return None
    name = request.rest[len("game/workspace/"):]
    locale = request.locale
    if name == "sections":
        return Page(200, body(locale, "sections", sections(locale, with_ids=True)))
    if name == "headings":
        return Page(200, body(locale, "headings", sections(locale, with_ids=False)))
    if name == "plain":
        return Page(200, body(locale, "plain", paragraphs(locale, 40 * LENGTHS[locale])))
    if name == "us-fails":
        return Page(200 if locale == "ko-kr" else 500, body(locale, "us-fails", paragraphs(locale, 1)))
    return None
