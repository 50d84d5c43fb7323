#!/usr/bin/env python3
"""A documentation site of N page pairs made from one template, for runs of
the batch comparison at the size of a whole site.

Every pair has the same file name in both editions, /ko-kr/docs/SECTION/NAME
and /en-us/docs/SECTION/NAME, and the pages of a pair differ the way a
translated documentation site does: navigation to the section's pages and to
the neighbouring pages, a shared footer left in English on the Korean pages,
a table of keyboard shortcuts ("Ctrl + Z"), a code listing, images, and
pages fully translated, partly translated (a paragraph and a table heading
still in English) or not translated at all (the Korean page is the English
one under its Korean address). Page n's kind is fixed by n alone, so runs
over the same N see the same site.

As a program it writes the list of Korean paths of an N-pair site, one a
line, for --compare:

    docsite.py --pages 1000 > list.txt

server.py serves the site with --docs-pages N (see pages/README.md).
"""

import argparse
import html

SECTIONS = ("getting-started", "editor", "scripting", "shortcuts", "reference", "publishing")
IMAGES = 12

# Translation kinds by page number modulo 10.
FULL, PARTLY, NONE = "full", "partly", "none"


def kind_of(number):
    rest = number % 10
    return NONE if rest == 9 else PARTLY if rest >= 6 else FULL


def section_of(number):
    return SECTIONS[number % len(SECTIONS)]


def name_of(number):
    return f"topic-{number:05d}"


def path_of(number):
    return f"docs/{section_of(number)}/{name_of(number)}"


def number_of(rest, pages):
    """The page number of a path below /LOCALE/ (docs/SECTION/NAME), or None."""
    parts = rest.split("/")
    if len(parts) != 3 or parts[0] != "docs" or not parts[2].startswith("topic-"):
        return None
    digits = parts[2][len("topic-"):]
    if len(digits) != 5 or not digits.isdigit():
        return None
    number = int(digits)
    if number >= pages or parts[1] != section_of(number):
        return None
    return number


TEXTS = {
    "ko-kr": {
        "lang": "ko",
        "site": "탈번 문서",
        "title": "{section} 안내 {n}",
        "sections": {
            "getting-started": "시작하기", "editor": "편집기", "scripting": "스크립트",
            "shortcuts": "단축키", "reference": "참고 자료", "publishing": "게시하기",
        },
        "intro": "이 문서는 {section} 기능의 {n}번째 항목을 설명합니다.",
        "body": ("편집기에서 장면을 열고 필요한 개체를 선택합니다.",
                 "변경 내용은 자동으로 저장되지만 직접 저장할 수도 있습니다.",
                 "스크립트를 실행하기 전에 설정을 확인하십시오."),
        "shortcuts": "단축키", "action": "동작", "keys": "키",
        "actions": ("실행 취소", "다시 실행", "저장", "찾기"),
        "code": "예제 코드",
        "figure": "그림 {n}: 편집기 화면",
        "previous": "이전 문서", "next": "다음 문서", "index": "목차", "missing": "없는 문서",
    },
    "en-us": {
        "lang": "en",
        "site": "TALVERN Docs",
        "title": "{section} guide {n}",
        "sections": {
            "getting-started": "Getting started", "editor": "Editor", "scripting": "Scripting",
            "shortcuts": "Shortcuts", "reference": "Reference", "publishing": "Publishing",
        },
        "intro": "This page explains item {n} of the {section} features.",
        "body": ("Open a scene in the editor and select the objects you need.",
                 "Changes are saved automatically, but you can also save by hand.",
                 "Check the settings before you run a script."),
        "shortcuts": "Shortcuts", "action": "Action", "keys": "Keys",
        "actions": ("Undo", "Redo", "Save", "Find"),
        "code": "Example code",
        "figure": "Figure {n}: the editor",
        "previous": "Previous page", "next": "Next page", "index": "Contents", "missing": "Missing page",
    },
}

KEYS = ("Ctrl + Z", "Ctrl + Shift + Z", "Ctrl + S", "Ctrl + F")

FOOTER = ('<footer id="footer"><p>Copyright TALVERN Studio. All rights reserved.</p>'
          '<p><a href="/{locale}/docs/">Terms of use</a> | Privacy</p></footer>')

CODE = """function onStart(scene) {{
    const player = scene.find("player-{n}");
    player.speed = {speed};
    return player;
}}"""


def esc(text):
    return html.escape(text, quote=True)


def page(locale, number, pages):
    """The HTML of page `number` of an N-pair site in `locale`."""
    kind = kind_of(number)
    # An untranslated Korean page is the English one under the Korean address.
    words = TEXTS["en-us" if locale == "ko-kr" and kind == NONE else locale]
    english = TEXTS["en-us"]
    section = section_of(number)
    section_name = words["sections"][section]
    title = words["title"].format(section=section_name, n=number)
    partly = locale == "ko-kr" and kind == PARTLY

    neighbours = []
    if number > 0:
        neighbours.append(("to-previous", words["previous"], path_of(number - 1)))
    if number + 1 < pages:
        neighbours.append(("to-next", words["next"], path_of(number + 1)))
    # Every seventh page links to a page the site does not have, in both editions.
    if number % 7 == 3:
        neighbours.append(("to-missing", words["missing"], f"docs/{section}/{name_of(pages + number)}"))
    nav = "".join(f'<li><a id="{link_id}" href="/{locale}/{target}">{esc(text)}</a></li>'
                  for link_id, text, target in neighbours)
    sections = "".join(f'<li><a href="/{locale}/{path_of(first)}">{esc(words["sections"][name])}</a></li>'
                       for first, name in enumerate(SECTIONS) if first < pages)

    body = "".join(f"<p>{esc(line)}</p>" for line in words["body"])
    if partly:
        body += f'<p id="left-in-english">{esc(english["body"][number % 3])}</p>'
    heading_words = english if partly else words
    rows = "".join(f"<tr><td>{esc(action)}</td><td><kbd>{esc(keys)}</kbd></td></tr>"
                   for action, keys in zip(words["actions"], KEYS))
    table = (f'<table id="shortcuts"><caption>{esc(words["shortcuts"])}</caption>'
             f'<tr><th>{esc(heading_words["action"])}</th><th>{esc(heading_words["keys"])}</th></tr>{rows}</table>')
    code = esc(CODE.format(n=number, speed=3 + number % 5))
    image = number % IMAGES
    figure = (f'<figure><img src="/{locale}/docs/images/figure-{image}.svg" width="320" height="180" '
              f'alt="{esc(words["figure"].format(n=image))}">'
              f'<figcaption>{esc(words["figure"].format(n=image))}</figcaption></figure>')
    return (
        f'<!DOCTYPE html>\n<html lang="{TEXTS[locale]["lang"]}"><head><meta charset="utf-8">'
        f"<title>{esc(title)} - {esc(words['site'])}</title></head>\n"
        f'<body data-edition="{locale}" data-page="docs" data-kind="{kind}">'
        f'<nav id="sections"><p>{esc(words["index"])}</p><ul>{sections}</ul></nav>\n'
        f'<main><h1 id="heading">{esc(title)}</h1>\n'
        f'<p id="intro">{esc(words["intro"].format(section=section_name, n=number))}</p>{body}\n'
        f'{table}\n<h2>{esc(words["code"])}</h2><pre><code>{code}</code></pre>\n{figure}</main>\n'
        f'<ul id="nav">{nav}</ul>\n{FOOTER.format(locale=locale)}</body></html>\n')


def image(number):
    """Figure `number`, a small SVG the same in both editions."""
    hue = number * 30 % 360
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="320" height="180">'
            f'<rect width="320" height="180" fill="hsl({hue},60%,70%)"/>'
            f'<text x="20" y="100" font-size="32">{number}</text></svg>')


def index(locale, pages):
    """/LOCALE/docs/: the first page of each section."""
    words = TEXTS[locale]
    items = "".join(f'<li><a href="/{locale}/{path_of(first)}">{esc(words["sections"][name])}</a></li>'
                    for first, name in enumerate(SECTIONS) if first < pages)
    return (f'<!DOCTYPE html>\n<html lang="{words["lang"]}"><head><meta charset="utf-8">'
            f'<title>{esc(words["site"])}</title></head><body data-edition="{locale}" data-page="docs-index">'
            f'<h1 id="heading">{esc(words["site"])}</h1><ul id="sections">{items}</ul>'
            f'{FOOTER.format(locale=locale)}</body></html>\n')


def main():
    parser = argparse.ArgumentParser(description="Write the Korean paths of an N-pair documentation site.")
    parser.add_argument("--pages", type=int, default=300, help="how many page pairs (default: 300)")
    args = parser.parse_args()
    if args.pages < 1:
        parser.error("--pages takes a number of 1 or more")
    for number in range(args.pages):
        print(f"/ko-kr/{path_of(number)}")


if __name__ == "__main__":
    main()
